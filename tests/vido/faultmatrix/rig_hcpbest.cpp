// The local XML service driver on the simulated service on 127.0.0.1: one document per
// connection, no checksum of its own. Its waits are short settings so a silent service
// costs half a second.

#include <QDateTime>
#include <QSettings>

#include "tests/support/hcpbestservice.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"

namespace {

class HcpBestRig : public vt::FaultRig {
public:
    std::string ClassName() const override { return vido::TFpHcpBest::kClassName; }
    bool Start() override {
        if (!sim_.IsValid() || qEnvironmentVariableIsEmpty("VIDO_SETTINGS")) return false;
        QSettings ini(qEnvironmentVariable("VIDO_SETTINGS"), QSettings::IniFormat);
        ini.setValue(vido::hcpbest::kConnectWaitKey, 1000);
        ini.setValue(vido::hcpbest::kReadWaitKey, 500);
        // The start-up compares the device's clock with the computer's.
        sim_.SetClock(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString());
        Put({});
        return true;
    }
    void Settings() override {
        SysPos->SetNoIVar("Pos_Ip", vt::HcpBestService::kHost);
        SysPos->SetNoIVar("Pos_Port", sim_.Port());
    }
    vido::FpArgs Args() const override {
        return {{}, vt::HcpBestService::kHost, sim_.Port(), {}, {}};
    }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        return std::make_unique<vido::TFpHcpBest>();
    }
    vt::FiscalDeviceModel& Device() override { return sim_.Device(); }
    bool Arm(vt::MatrixFault fault) override {
        vt::HcpBestFaults f;
        switch (fault) {
            case vt::MatrixFault::None: break;
            case vt::MatrixFault::Refusal:  // the receipt document refused with a device error
                f.failCommand = "RACUN";
                f.failNumber = "39";
                f.failTimes = 1;
                break;
            case vt::MatrixFault::Silence: f.silentFrom = "PAY"; break;
            case vt::MatrixFault::DelayedReply:  // the reply in two writes, within the wait
                f.pieces = 2;
                f.pieceGapMs = 150;
                break;
            case vt::MatrixFault::DropMidReceipt: f.dropReplyOf = "RACUN"; break;
            case vt::MatrixFault::CloseReplyDropped: f.dropReplyOf = "PAY"; break;
            // The program ends after the receipt's lines went over, before its payment.
            case vt::MatrixFault::CrashMidReceipt: f.silentFrom = "PAY"; break;
            default: return false;
        }
        Put(f);
        return true;
    }
    void Disarm() override { Put({}); }
    bool Carried() override { return sim_.WaitCarried(); }
    // The payment document carried out and its reply held: nothing after it is answered.
    bool SilentAfterPayment(int parts, bool replyLost) override {
        if (parts != 1 || !replyLost) return false;
        vt::HcpBestFaults f;
        f.holdReplyOf = "PAY";
        Put(f);
        return true;
    }
    bool RefusePayment() override {  // the payment refused with a device error
        vt::HcpBestFaults f;
        f.failCommand = "PAY";
        f.failNumber = "39";
        Put(f);
        return true;
    }
    bool SilentFromReceipt() override {
        vt::HcpBestFaults f;
        f.silentFrom = "RACUN";
        Put(f);
        return true;
    }
    // The payment document carried out, its reply never sent, nothing answered after it.
    bool SilentAfterFirstPayment() override {
        vt::HcpBestFaults f;
        f.holdReplyOf = "PAY";
        Put(f);
        return true;
    }
    // The receipt document carried out and its reply held: nothing after it is answered.
    bool HeardNothingAfterLines() override {
        vt::HcpBestFaults f;
        f.holdReplyOf = "RACUN";
        Put(f);
        return true;
    }
    bool PayOnKeys() override { return sim_.PayOnKeys(); }
    bool LoseArticleReply() override {
        vt::HcpBestFaults f;
        f.dropReplyOf = "N";
        f.dropTimes = 1;
        Put(f);
        return true;
    }

private:
    // A receipt document sent while one is open is added to it, as a service may do: a
    // driver that sends its receipt again prints its lines twice.
    void Put(vt::HcpBestFaults f) {
        f.addToOpenReceipt = true;
        sim_.SetFaults(f);
    }

    vt::HcpBestService sim_;
};

const vt::RigRegistration kHcpBest(
    vido::TFpHcpBest::kClassName, [] { return std::make_unique<HcpBestRig>(); },
    [] { return std::unique_ptr<vido::TFpDriver>(std::make_unique<vido::TFpHcpBest>()); });

}  // namespace
