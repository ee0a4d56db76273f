// The GpGaleb family's drivers on the framed pty simulator with their models' profiles.

#include "tests/support/ptyframeddevice.h"
#include "tests/vido/faultmatrix/framedrig.h"
#include "vido/fiscal/gpgaleb/tfp600.h"
#include "vido/fiscal/gpgaleb/tgpgaleb.h"
#include "vido/fiscal/gpgaleb/tgpgaleb350.h"

namespace {

template <class Driver, vt::FramedFiscalDevice::Profile (*profile)()>
class GpGalebRig : public vt::FramedPtyRig<vt::PtyFramedDevice, Driver> {
public:
    // The program ends while sending line 2: the device never hears it, and the next
    // start takes on the receipt holding line 1.
    explicit GpGalebRig(int port)
        : vt::FramedPtyRig<vt::PtyFramedDevice, Driver>(port, {.command = 52, .after = 1}) {
        this->sim_.Device().SetProfile(profile());
    }
    vt::FiscalDeviceModel& Device() override { return this->sim_.Device().Model(); }
};

template <class Driver, vt::FramedFiscalDevice::Profile (*profile)()>
vt::RigRegistration Register(int port) {
    using Rig = GpGalebRig<Driver, profile>;
    return {Driver::kClassName, [port] { return std::make_unique<Rig>(port); }, &Rig::QuickDriver};
}

const vt::RigRegistration kGpGaleb =
    Register<vido::TGpGaleb, vt::FramedFiscalDevice::GpGalebProfile>(21);
const vt::RigRegistration kGpGaleb350 =
    Register<vido::TGpGaleb350, vt::FramedFiscalDevice::GpGaleb350Profile>(22);
const vt::RigRegistration kFp600 =
    Register<vido::TFp600, vt::FramedFiscalDevice::GpGalebProfile>(23);

}  // namespace
