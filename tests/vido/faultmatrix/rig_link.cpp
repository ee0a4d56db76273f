// The request-file driver (TFpLink) on its simulated device program's folder. A receipt is
// one request ("F"); the driver looks for its answer on the drivers' clock, run fast here.
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "tests/support/fakeclock.h"
#include "tests/support/linkdevice.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/link/tfplink.h"

namespace {

class LinkRig : public vt::FaultRig {
public:
    std::string ClassName() const override { return vido::TFpLink::kClassName; }
    bool Start() override {
        Staging();
        // The driver's 30 s of looking for an answer pass in about 0.6 s.
        clock_ = std::make_unique<vt::FakeClock>(50);
        return sim_.IsValid() && work_.isValid();
    }
    void Settings() override {
        Staging();
        FaultRig::Settings();
    }
    vido::FpArgs Args() const override { return {sim_.Folder(), {}, {}, {}, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        Staging();
        return std::make_unique<vido::TFpLink>();
    }
    vt::FiscalDeviceModel& Device() override {
        sim_.Endpoint().Drain();
        return sim_.Model();
    }
    bool Arm(vt::MatrixFault fault) override {
        vt::LinkFault f;
        switch (fault) {
            case vt::MatrixFault::None: break;
            case vt::MatrixFault::Refusal: sim_.Refuse("F", "Nema papira"); return true;
            case vt::MatrixFault::Silence:
            case vt::MatrixFault::CrashMidReceipt: f.silent = true; break;
            case vt::MatrixFault::DelayedReply: f.delayMs = 150; break;
            case vt::MatrixFault::DropMidReceipt:  // the program stopped while writing the answer
                f.cut = true;
                f.split = 2;
                break;
            case vt::MatrixFault::CloseReplyDropped: f.dropAnswer = true; break;
            default: return false;  // no checksum: the files arrive whole
        }
        sim_.On("F", f);
        return true;
    }
    void Disarm() override { sim_.Clear(); }

private:
    // The staging folder the driver writes its files in first.
    void Staging() {
        if (SysApp) SysApp->SetNoIVar("Path", work_.path().toStdString());
    }

    QTemporaryDir work_;
    std::unique_ptr<vt::FakeClock> clock_;
    vt::LinkDevice sim_;
};

const vt::RigRegistration linkRig(vido::TFpLink::kClassName,
                                  [] { return std::make_unique<LinkRig>(); });

}  // namespace
