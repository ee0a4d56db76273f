// The exchange-folder driver (TFpComTrade) on its simulated device program's folder. A
// receipt is three requests: its articles ("1"), written to the device ("8"), then its
// lines and payments ("2"). Silence is asked about after a second, not a minute.
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "tests/support/comtradedevice.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "tests/vido/faultmatrix/quickcomtrade.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"

namespace {

class ComTradeRig : public vt::FaultRig {
public:
    std::string ClassName() const override { return vido::TFpComTrade::kClassName; }
    bool Start() override {
        Staging();
        return sim_.IsValid() && work_.isValid();
    }
    void Settings() override {
        Staging();
        FaultRig::Settings();
    }
    vido::FpArgs Args() const override { return {sim_.Folder(), {}, 2, 19200, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        Staging();
        return std::make_unique<fm::QuickComTrade>();
    }
    vt::FiscalDeviceModel& Device() override {
        sim_.Endpoint().Drain();
        return sim_.Device();
    }
    bool Arm(vt::MatrixFault fault) override {
        using F = vt::MatrixFault;
        vt::ComTradeFault f;
        std::string command = "2";
        switch (fault) {
            case F::None: break;
            case F::Refusal: f.answer = "112"; break;  // the printer's head up or no paper
            case F::Silence:
                command = "8";
                f.silent = true;
                break;
            case F::DelayedReply: f.delayMs = 300; break;
            case F::DropMidReceipt:
                command = "8";
                f.gone = true;
                break;
            case F::CloseReplyDropped: f.silent = true; break;
            case F::CrashMidReceipt: f.gone = true; break;  // the receipt's request never read
            default: return false;                          // no checksum: the files arrive whole
        }
        sim_.On(command, f);
        return true;
    }
    void Disarm() override {
        for (const char* command : {"1", "8", "2"}) sim_.On(command, {});
    }

private:
    // The staging folder the driver writes its files in first.
    void Staging() {
        if (SysApp) SysApp->SetNoIVar("Path", work_.path().toStdString());
    }

    QTemporaryDir work_;
    vt::ComTradeDevice sim_;
};

const vt::RigRegistration comTradeRig(vido::TFpComTrade::kClassName,
                                      [] { return std::make_unique<ComTradeRig>(); });

}  // namespace
