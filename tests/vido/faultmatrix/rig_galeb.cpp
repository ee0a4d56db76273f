// The framed family's own drivers: the Galeb on its pty simulator and the Gen200n on the
// same device over 127.0.0.1.

#include "tests/support/ptyframeddevice.h"
#include "tests/support/tcpframeddevice.h"
#include "tests/vido/faultmatrix/framedrig.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/framed/tfpgen200n.h"

namespace {

// Runs the framed driver on the pty simulator on port 25, with line faults aimed at command 52
// once one of them has been heard.
class GalebRig : public vt::FramedPtyRig<vt::PtyFramedDevice, vido::TFpGaleb> {
public:
    // The program ends while sending line 2: the device never hears it.
    GalebRig() : FramedPtyRig(25, {.command = 52, .after = 1}) {}
    vt::FiscalDeviceModel& Device() override { return sim_.Device().Model(); }
    // The receipt's state is asked (76) once before its lines and once before its payment:
    // the second goes unheard.
    bool SilentBeforePayment() override {
        // Only command 76 is silenced, so the other commands still get answers; returning true
        // reports that the fault was set up.
        sim_.SetFaults({.silent = true, .onlyCommand = 76, .after = 1});
        return true;
    }
};

// Drives the Gen200n over TCP to its simulator; unlike GalebRig, every fault is set by hand on
// sim_, which holds all the rig's state.
class Gen200nRig : public vt::FaultRig {
public:
    std::string ClassName() const override { return vido::TFpGen200n::kClassName; }
    bool Start() override { return sim_.IsValid(); }
    // Writes the simulator's host and port into the settings, the same pair that Args hands to
    // Init.
    void Settings() override {
        SysPos->SetNoIVar("Pos_Ip", vt::TcpFramedDevice::kHost);
        SysPos->SetNoIVar("Pos_Port", sim_.Port());
    }
    vido::FpArgs Args() const override {
        return {{}, vt::TcpFramedDevice::kHost, sim_.Port(), {}, {}};
    }
    std::unique_ptr<vido::TFpDriver> NewDriver() override { return QuickDriver(); }
    static std::unique_ptr<vido::TFpDriver> QuickDriver() {
        auto fp = std::make_unique<vido::TFpGen200n>();
        fp->SetReplyTime(50);  // half a second
        return fp;
    }
    vt::FiscalDeviceModel& Device() override { return sim_.Device().Model(); }
    bool Arm(vt::MatrixFault fault) override {
        // A refusal is set on the device model, not as a framed fault, so it needs no line count.
        if (fault == vt::MatrixFault::Refusal) {
            sim_.Device().SetRefused(52, "");
            return true;
        }
        vt::FramedFaults faults;
        // FramedLineFaults returns false for a fault it cannot map, and Arm passes that on so the
        // matrix skips it.
        if (!vt::FramedLineFaults(fault, {.command = 52, .after = 1}, &faults)) return false;
        sim_.SetFaults(faults);
        return true;
    }
    // Both kinds of fault are undone here, because Arm and the Refuse methods each set only one of
    // them.
    void Disarm() override {
        sim_.SetFaults({});
        sim_.Device().SetRefused(0);
    }
    bool SilentAfterPayment(int parts, bool replyLost) override {
        sim_.SetFaults(vt::SilentAfterPayments(parts, replyLost));
        return true;
    }
    std::vector<std::string> Heard() const override { return sim_.Heard(); }
    bool RefusePayment() override {
        sim_.Device().SetRefused(53, "");
        return true;
    }
    bool RefuseTakings() override {
        sim_.Device().SetRefused(110, "");
        return true;
    }
    bool RefuseCard() override {
        sim_.Device().SetRefused(53, "D");
        return true;
    }

private:
    vt::TcpFramedDevice sim_;
};

// These objects are built at namespace scope during static initialisation, and each one keys a rig
// factory and its quick-driver builder by the driver's class name.
const vt::RigRegistration kGaleb(
    vido::TFpGaleb::kClassName, [] { return std::make_unique<GalebRig>(); },
    &GalebRig::QuickDriver);
const vt::RigRegistration kGen200n(
    vido::TFpGen200n::kClassName, [] { return std::make_unique<Gen200nRig>(); },
    &Gen200nRig::QuickDriver);

}  // namespace
