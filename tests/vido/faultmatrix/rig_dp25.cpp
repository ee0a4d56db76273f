// The DP 25 on its pty simulator: the framed line with the printer's own command set.

#include "tests/support/ptydp25device.h"
#include "tests/vido/faultmatrix/framedrig.h"
#include "vido/fiscal/dp25/tfpdp25.h"

namespace {

class Dp25Rig : public vt::FramedPtyRig<vt::PtyDp25Device, vido::TFpDp25> {
public:
    // The program ends at the payment, every line on the device: the printer can neither
    // take on a receipt of an earlier run nor cancel one, so the start-up closes it as it
    // stands.
    Dp25Rig() : FramedPtyRig(24, {.command = 53}) {}
    vt::FiscalDeviceModel& Device() override { return sim_.Model(); }
};

const vt::RigRegistration kDp25(vido::TFpDp25::kClassName,
                                [] { return std::make_unique<Dp25Rig>(); });

}  // namespace
