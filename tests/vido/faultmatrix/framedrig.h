#pragma once
// A serial driver of the framed line (Galeb frame, BCC checksum, NAK, SYN) on its pty
// simulator: the faults put on through the line side's first faults and the device's
// refusal of a command. Sale lines are 52, the payment 53, the close 56 on every model.

#include <memory>
#include <string>

#include "platform/serial/comports.h"
#include "tests/support/framedlink.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"

namespace vt {

// The line's faults that let the device take `parts` payments (53) and then silence it, the
// last part's reply lost with it when replyLost.
inline FramedFaults SilentAfterPayments(int parts, bool replyLost) {
    if (replyLost) return {.goesSilent = true, .onlyCommand = 53, .times = 1, .after = parts - 1};
    return {.silent = true, .onlyCommand = 53, .times = 1, .after = parts};
}

// The line's faults for one of the matrix's; false when the line has none for it. The
// program ends (CrashMidReceipt) where the device stops hearing the request crashAt.
inline bool FramedLineFaults(MatrixFault fault, const FaultStep& crashAt, FramedFaults* out) {
    switch (fault) {
        case MatrixFault::None: *out = {}; return true;
        case MatrixFault::Silence:
            *out = {.silent = true, .onlyCommand = 53, .times = 1};
            return true;
        case MatrixFault::CorruptChecksum:
            *out = {.corruptChecksum = true, .onlyCommand = 53, .times = 1};
            return true;
        // Within the half second the rigs give the driver.
        case MatrixFault::DelayedReply:
            *out = {.delayMs = 200, .onlyCommand = 56, .times = 1};
            return true;
        // Line 2 carried out, its reply lost.
        case MatrixFault::DropMidReceipt:
            *out = {.dropReply = true, .onlyCommand = 52, .times = 1, .after = 1};
            return true;
        case MatrixFault::CloseReplyDropped:
            *out = {.dropReply = true, .onlyCommand = 56, .times = 1};
            return true;
        // Line 2's reply after the half second the driver waits, during its next wait.
        case MatrixFault::LateReply:
            *out = {.delayMs = 800, .onlyCommand = 52, .times = 1, .after = 1};
            return true;
        case MatrixFault::CrashMidReceipt:
            *out = {
                .silent = true, .onlyCommand = crashAt.command, .times = 1, .after = crashAt.after};
            return true;
        default: return false;
    }
}

// Sim: the pty simulator (Path, SetFaults, Device().SetRefused); Driver: the class.
template <class Sim, class Driver>
class FramedPtyRig : public FaultRig {
public:
    // crashAt: the request the device no longer hears when the program ends mid-receipt.
    FramedPtyRig(int port, FaultStep crashAt) : port_(port), crashAt_(crashAt) {}

    std::string ClassName() const override { return Driver::kClassName; }
    bool Start() override {
        return sim_.IsValid() && platform::serial::SetComPortPath(port_, sim_.Path());
    }
    void Settings() override {
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", port_);
    }
    vido::FpArgs Args() const override { return {{}, {}, port_, {}, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override { return QuickDriver(); }
    static std::unique_ptr<vido::TFpDriver> QuickDriver() {
        auto fp = std::make_unique<Driver>();
        fp->SetReplyTime(50);  // half a second
        return fp;
    }
    bool Arm(MatrixFault fault) override {
        if (fault == MatrixFault::Refusal) {  // the device refuses sale lines (not allowed)
            sim_.Device().SetRefused(52, "");
            return true;
        }
        FramedFaults faults;
        if (!FramedLineFaults(fault, crashAt_, &faults)) return false;
        sim_.SetFaults(faults);
        return true;
    }
    void Disarm() override {
        sim_.SetFaults({});
        sim_.Device().SetRefused(0);
    }
    bool RefusePayment() override {
        sim_.Device().SetRefused(53, "");
        return true;
    }
    // The day's sums (110).
    bool RefuseTakings() override {
        sim_.Device().SetRefused(110, "");
        return true;
    }
    bool RefuseCard() override {  // the card's payment command begins with its letter
        sim_.Device().SetRefused(53, "D");
        return true;
    }
    bool SilentFromLine(int line) override {
        sim_.SetFaults({.silent = true, .onlyCommand = 52, .after = line - 1});
        return true;
    }
    bool SilentAfterClose() override {
        sim_.SetFaults({.goesSilent = true, .onlyCommand = 56, .times = 1});
        return true;
    }
    bool SilentAfterPayment(int parts, bool replyLost) override {
        sim_.SetFaults(SilentAfterPayments(parts, replyLost));
        return true;
    }
    std::vector<std::string> Heard() const override { return sim_.Heard(); }
    bool LoseArticleReply() override {
        sim_.SetFaults({.dropReply = true, .onlyCommand = 107, .times = 1});
        return true;
    }

protected:
    Sim sim_;
    int port_;
    FaultStep crashAt_;
};

}  // namespace vt
