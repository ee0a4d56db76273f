// The HCP printers (TFpHcp, TFpHcpSecunda) on their simulator behind a pseudo-terminal.
// The device has no closing command: the payment that covers the receipt closes it.
#include <memory>
#include <string>

#include "platform/serial/comports.h"
#include "tests/support/hcpprinter.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcp/tfphcp.h"
#include "vido/fiscal/hcp/tfphcpsecunda.h"

namespace {

constexpr int kPort = 41;
// One read waits this long, so a silent device is given up after 20 of them.
constexpr int kReadWait = 20;
constexpr int kSell = 0x30;
constexpr int kPay = 0x33;
constexpr int kNewArticle = 0x0C;
constexpr int kVoidLine = 0x32;
constexpr int kDayTotals = 0x56;

// The driver class with its read wait short whatever the settings say.
template <class Driver>
class QuickHcp : public Driver {
public:
    void Init(const vido::FpArgs& args) override {
        Driver::Init(args);
        this->SetReadWait(kReadWait);
    }
};

template <class Driver>
class HcpRig : public vt::FaultRig {
public:
    ~HcpRig() override { sim_.Stop(); }  // no answer may reach the printer once it is gone
    std::string ClassName() const override { return Driver::kClassName; }
    bool Start() override {
        return sim_.IsValid() && platform::serial::SetComPortPath(kPort, sim_.Path());
    }
    vido::FpArgs Args() const override { return {{}, {}, kPort, {}, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override { return QuickDriver(); }
    static std::unique_ptr<vido::TFpDriver> QuickDriver() {
        return std::make_unique<QuickHcp<Driver>>();
    }
    vt::FiscalDeviceModel& Device() override { return printer_.Model(); }
    bool Arm(vt::MatrixFault fault) override {
        using F = vt::MatrixFault;
        vt::HcpFaults f;
        switch (fault) {
            case F::None: break;
            // The first line, refused for its quantity (an unknown article would be programmed
            // again and the line sent again).
            case F::Refusal:
                f = {.errorOf = kSell, .errorCode = vt::HcpPrinter::kBadQuantity};
                break;
            case F::Silence:
            case F::CrashMidReceipt:  // the program ends while sending line 2
                f = {.silentFrom = kSell, .after = 1};
                break;
            case F::CorruptChecksum: f = {.corruptReply = 1}; break;
            case F::DelayedReply: f = {.lateMs = 150}; break;  // the limit is 20 reads of 20 ms
            case F::DropMidReceipt: f = {.cutReplyOf = kSell, .after = 1}; break;
            case F::CloseReplyDropped: f = {.dropReplyOf = kPay}; break;
            case F::LateReply: f = {.lateMs = 600, .lateOf = kSell, .lateAfter = 1}; break;
            default: return false;
        }
        sim_.SetFaults(f);
        return true;
    }
    void Disarm() override {
        sim_.SetFaults({});
        printer_.ForgetAfter(0);
    }
    bool SilentFromLine(int line) override {
        sim_.SetFaults({.silentFrom = kSell, .after = line - 1});
        return true;
    }
    // The first part (cash) taken, the second not heard.
    bool SilentAfterFirstPayment() override {
        sim_.SetFaults({.silentFrom = kPay, .after = 1});
        return true;
    }
    bool RefusePaymentPart(int parts) override {
        sim_.SetFaults(
            {.errorOf = kPay, .errorCode = vt::HcpPrinter::kBadQuantity, .after = parts});
        return true;
    }
    bool StateShowsTotal(bool on) override {
        printer_.StateTellsTotal(on);
        return true;
    }
    bool ForgetArticlesMidReceipt(const std::vector<std::string>& names) override {
        printer_.ForgetAfter(1, names);
        return true;
    }
    bool LoseArticleReply() override {
        sim_.SetFaults({.dropReplyOf = kNewArticle});
        return true;
    }
    // Every payment refused with the device's error reply: the receipt stays open.
    bool RefusePayment() override {
        sim_.SetFaults(
            {.errorOf = kPay, .errorCode = vt::HcpPrinter::kBadQuantity, .errorStays = true});
        return true;
    }
    // The day's totals (0x56), refused with the device's error reply every time.
    bool RefuseTakings() override {
        sim_.SetFaults(
            {.errorOf = kDayTotals, .errorCode = vt::HcpPrinter::kBadQuantity, .errorStays = true});
        return true;
    }
    // The line void, the protocol's one: refused with the device's error reply.
    bool RefuseVoid() override {
        sim_.SetFaults({.errorOf = kVoidLine, .errorCode = vt::HcpPrinter::kUnknownArticle});
        return true;
    }

private:
    vt::PtyHcpDevice sim_;
    vt::HcpPrinter printer_{sim_.Device()};
};

const vt::RigRegistration hcpRig(
    vido::TFpHcp::kClassName, [] { return std::make_unique<HcpRig<vido::TFpHcp>>(); },
    &HcpRig<vido::TFpHcp>::QuickDriver);
const vt::RigRegistration secundaRig(
    vido::TFpHcpSecunda::kClassName, [] { return std::make_unique<HcpRig<vido::TFpHcpSecunda>>(); },
    &HcpRig<vido::TFpHcpSecunda>::QuickDriver);

}  // namespace
