// The escape-framed printer (TFpPosNet) on its simulator behind a pseudo-terminal. The
// driver's waits count on a clock of its own, run here twenty times as fast: its 30-second
// question comes after a second and a half.
#include <QDateTime>

#include <chrono>
#include <memory>
#include <string>

#include "platform/serial/comports.h"
#include "tests/support/posnetmodel.h"
#include "tests/support/ptyposnetdevice.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/posnet/tfpposnet.h"

namespace {

constexpr int kPort = 42;
constexpr double kFaster = 20;

class QuickPosNet : public vido::TFpPosNet {
public:
    QuickPosNet() {
        SetClock([] {
            using namespace std::chrono;
            return kFaster * duration<double>(steady_clock::now().time_since_epoch()).count();
        });
    }
};

class PosNetRig : public vt::FaultRig {
public:
    ~PosNetRig() override { sim_.Stop(); }
    std::string ClassName() const override { return vido::TFpPosNet::kClassName; }
    bool Start() override {
        const QDateTime now = QDateTime::currentDateTime();
        model_.SetClock({now.date().year() % 100, now.date().month(), now.date().day(),
                         now.time().hour(), now.time().minute()});
        return sim_.IsValid() && platform::serial::SetComPortPath(kPort, sim_.Path());
    }
    vido::FpArgs Args() const override { return {{}, {}, kPort, 19200, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override { return QuickDriver(); }
    static std::unique_ptr<vido::TFpDriver> QuickDriver() {
        return std::make_unique<QuickPosNet>();
    }
    vt::FiscalDeviceModel& Device() override { return model_.Fiscal(); }
    bool Arm(vt::MatrixFault fault) override {
        using F = vt::MatrixFault;
        vt::PosNetFaults f;
        switch (fault) {
            case F::None: break;
            case F::Refusal: model_.Refuse("*l", kUnknownArticle); return true;
            case F::Silence: f.silentFrom = "*l"; break;
            // The program ends while sending line 2: the device holds line 1.
            case F::CrashMidReceipt: f = {.silentFrom = "*l", .strikeAfter = 1}; break;
            case F::CorruptChecksum: f.corruptOf = "*l"; break;
            case F::DelayedReply: f.delayMs = 200; break;  // 4 s on the driver's clock
            case F::DropMidReceipt: f.cutReplyOf = "*l"; break;
            case F::CloseReplyDropped: f.dropReplyOf = "*e"; break;
            case F::LateReply:  // past the driver's wait and its question (30 s on its clock)
                f.lateOf = "*l";
                f.lateAfter = 1;
                f.lateMs = 2500;
                break;
            default: return false;
        }
        sim_.SetFaults(f);
        return true;
    }
    void Disarm() override {
        sim_.SetFaults({});
        model_.Refuse("*l", 0);
        model_.Refuse("*e", 0);
        for (const char* command : kVoids) model_.Refuse(command, 0);
        for (const char* command : kOpening) model_.Refuse(command, 0);
    }
    bool RefuseOpening() override {
        for (const char* command : kOpening) model_.Refuse(command, kNotAllowed);
        return true;
    }
    bool RefuseTakings() override {
        model_.Refuse("$t", kNotAllowed);
        return true;
    }
    bool RefuseVoid() override {
        for (const char* command : kVoids) model_.Refuse(command, kNotAllowed);
        return true;
    }
    // The end command carries every part: carried out, its reply cut off, then silence.
    bool SilentAfterFirstPayment() override {
        sim_.SetFaults({.cutReplyOf = "*e"});
        return true;
    }
    bool RefusePayment() override {
        model_.Refuse("*e", kPaymentRefused);
        return true;
    }
    bool SilentFromLine(int line) override {
        sim_.SetFaults({.silentFrom = "*l", .strikeAfter = line - 1});
        return true;
    }
    // The end command pays and closes.
    bool SilentAfterClose() override { return SilentAfterFirstPayment(); }

private:
    static constexpr int kUnknownArticle = 20;
    static constexpr int kPaymentRefused = 1;
    static constexpr int kNotAllowed = 254;
    // The receipt's void and a line's.
    static constexpr const char* kVoids[] = {"*x", "*s"};
    // The receipt's opening and the day's totals.
    static constexpr const char* kOpening[] = {"*t", "$t"};
    vt::PtyPosNetDevice sim_;
    vt::PosNetModel model_{sim_.Device()};
};

const vt::RigRegistration posNetRig(
    vido::TFpPosNet::kClassName, [] { return std::make_unique<PosNetRig>(); },
    &PosNetRig::QuickDriver);

}  // namespace
