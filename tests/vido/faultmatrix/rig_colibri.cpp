// The drop-folder cash register (TFpColibri) on its simulated register's folder. Nothing
// comes back from the register: the receipt is done once its file reached "Bon", so the
// faults it can have are the folder's.
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "tests/support/colibriregister.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/colibri/tfpcolibri.h"

namespace {

class ColibriRig : public vt::FaultRig {
public:
    std::string ClassName() const override { return vido::TFpColibri::kClassName; }
    bool Start() override {
        Staging();
        return register_.IsValid() && work_.isValid();
    }
    void Settings() override {
        Staging();
        FaultRig::Settings();
    }
    vido::FpArgs Args() const override { return {register_.Folder(), {}, {}, {}, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        Staging();
        return std::make_unique<vido::TFpColibri>();
    }
    vt::FiscalDeviceModel& Device() override {
        register_.Drain();
        return register_.Device();
    }
    bool Arm(vt::MatrixFault fault) override {
        switch (fault) {
            case vt::MatrixFault::None: return true;
            case vt::MatrixFault::DropMidReceipt: register_.RemoveFolder("Bon"); return true;
            default: return false;  // no answer to refuse, lose, delay or corrupt
        }
    }
    void Disarm() override { register_.RestoreFolder("Bon"); }

private:
    // The staging folder the driver writes its files in first.
    void Staging() {
        if (SysApp) SysApp->SetNoIVar("Path", work_.path().toStdString());
    }

    QTemporaryDir work_;
    vt::ColibriRegister register_;
};

const vt::RigRegistration colibriRig(vido::TFpColibri::kClassName,
                                     [] { return std::make_unique<ColibriRig>(); });

}  // namespace
