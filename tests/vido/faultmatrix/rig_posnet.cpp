// The escape-framed printer (TFpPosNet) on its simulator behind a pseudo-terminal. The
// driver's waits count on a clock of its own: here every look at it moves it on by seconds,
// so its 30-second question comes after a few reads.
#include <QDateTime>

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
// Seconds the driver's clock moves on each time it is read (reads are 100 ms apart).
constexpr double kStep = 5;

class QuickPosNet : public vido::TFpPosNet {
public:
    QuickPosNet() {
        SetClock([this] { return now_ += kStep; });
    }

private:
    double now_ = 0;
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
    void Settings() override {
        SysPos->SetNoIVar("Pos_Driver", ClassName().substr(1));
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", kPort);
        SysPos->SetNoIVar("Pos_Speed", 19200);
    }
    vido::FpArgs Args() const override { return {{}, {}, kPort, 19200, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        return std::make_unique<QuickPosNet>();
    }
    vt::FiscalDeviceModel& Device() override { return model_.Fiscal(); }
    bool Arm(vt::Fault fault) override {
        using F = vt::Fault;
        vt::PosNetFaults f;
        switch (fault) {
            case F::Refusal: model_.Refuse("*l", kUnknownArticle); return true;
            case F::Silence: f.silentFrom = "*l"; break;
            case F::CorruptChecksum: f.corruptOf = "*l"; break;
            case F::DelayedReply: f.delayMs = 200; break;  // the question comes after 30 s
            case F::DropMidReceipt: f.cutReplyOf = "*l"; break;
            case F::CloseReplyDropped: f.dropReplyOf = "*e"; break;
            default: return false;
        }
        sim_.SetFaults(f);
        return true;
    }
    void Disarm() override {
        sim_.SetFaults({});
        model_.Refuse("*l", 0);
    }

private:
    static constexpr int kUnknownArticle = 20;
    vt::PtyPosNetDevice sim_;
    vt::PosNetModel model_{sim_.Device()};
};

const vt::RigRegistration posNetRig(vido::TFpPosNet::kClassName,
                                 [] { return std::make_unique<PosNetRig>(); });

}  // namespace
