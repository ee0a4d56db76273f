// The DP 25 on its pty simulator: the framed line with the printer's own command set.

#include "tests/support/ptydp25device.h"
#include "tests/vido/faultmatrix/framedrig.h"
#include "vido/fiscal/dp25/tfpdp25.h"

namespace {

class Dp25Rig : public vt::FramedPtyRig<vt::PtyDp25Device, vido::TFpDp25> {
public:
    // The program ends while sending line 2: the device never hears it, and the next start
    // takes on the receipt holding line 1.
    Dp25Rig() : FramedPtyRig(24, {.command = 52, .after = 1}) {}
    vt::FiscalDeviceModel& Device() override { return sim_.Model(); }
    // The day's payment sums (65, "4").
    bool RefuseTakings() override {
        sim_.Device().SetRefused(65, "4");
        return true;
    }
};

const vt::RigRegistration kDp25(
    vido::TFpDp25::kClassName, [] { return std::make_unique<Dp25Rig>(); }, &Dp25Rig::QuickDriver);

}  // namespace
