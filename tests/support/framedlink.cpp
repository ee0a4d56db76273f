/*
 * Passes framed requests from a byte stream to the FramedFiscalDevice and applies planned faults
 * to the replies. Feed collects bytes in pending_, cuts whole frames at each SOH by their LEN
 * byte, and hands each frame to Answer. Answer checks the frame's trailer, takes the next fault
 * for its command from plan_, and builds a reply through Reply or Refused before Shape turns it
 * into outputs. heard_ keeps every frame cut, requests_ only the frames that reach the device, and
 * lastStatus_ keeps the device's last status for refusals.
 */
#include "tests/support/framedlink.h"

#include "vido/fiscal/framed/framedprotocol.h"

namespace vt {

namespace fp = vido::framed;

namespace {

// Size of the request that starts at pending[0] (0x01), from its LEN byte; 0 while LEN
// has not arrived, npos for a LEN no request can have.
std::size_t FrameSize(const std::string& pending) {
    // LEN is the second byte, so two bytes are needed before the size is known.
    if (pending.size() < 2) return 0;
    auto len = static_cast<unsigned char>(pending[1]);
    if (len < 0x24) return std::string::npos;
    // LEN counts up from 0x20, and 0x24 is the smallest accepted. For example, LEN 0x2A gives 10 +
    // 6 = 16 bytes.
    return std::size_t(len - 0x20) + 6;  // 01, LEN..05, BCC, 03
}

bool SoundRequest(const std::string& frame) {
    std::size_t n = frame.size();
    // The minimum frame of 10 bytes keeps these indexes in range. The four BCC bytes must match
    // CalcBcc over LEN through ENQ.
    return frame[n - 1] == fp::kEtx && frame[n - 6] == fp::kEnq &&
           frame.substr(n - 5, 4) == fp::CalcBcc(frame.substr(1, n - 6));
}

}  // namespace

std::vector<FaultStep> FramedFaults::Plan() const {
    // The flat settings become one step for onlyCommand, plus a second step that drops replies to
    // dropCommand when one is set.
    FaultStep main{.command = onlyCommand, .after = after, .times = times};
    main.fault = {.delayMs = delayMs,
                  .fillBytes = synBytes,
                  .silent = silent,
                  .goesSilent = goesSilent,
                  .refusal = nak ? Refusal::Nak : Refusal::None,
                  .corruptChecksum = corruptChecksum,
                  .dropReply = dropReply,
                  .pieces = pieces,
                  .pieceGapMs = pieceGapMs,
                  .surplus = surplus,
                  .statusError = statusError};
    std::vector<FaultStep> steps{main};
    if (dropCommand != 0) steps.push_back({.command = dropCommand, .fault = {.dropReply = true}});
    return steps;
}

void FramedDeviceLink::SetFaults(const FramedFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
    plan_.Set(faults.Plan());
}

void FramedDeviceLink::SetPlan(std::vector<FaultStep> steps) {
    std::lock_guard lock(mu_);
    // faults_ is cleared, so the NAKs sent for bad frames use the default delayMs.
    faults_ = {};
    plan_.Set(std::move(steps));
}

FramedFaults FramedDeviceLink::Faults() const {
    std::lock_guard lock(mu_);
    return faults_;
}

std::vector<std::string> FramedDeviceLink::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<std::string> FramedDeviceLink::Heard() const {
    std::lock_guard lock(mu_);
    return heard_;
}

std::vector<FramedDeviceLink::Output> FramedDeviceLink::Feed(std::string_view bytes) {
    std::vector<Output> out;
    std::lock_guard lock(mu_);
    // A silent device hears nothing; the line still sees the frames go by.
    const bool silent = plan_.Silent();
    pending_ += bytes;
    for (;;) {
        // Bytes before an SOH are dropped, and a buffer with no SOH is emptied.
        auto start = pending_.find(fp::kSoh);
        if (start == std::string::npos) {
            pending_.clear();
            break;
        }
        pending_.erase(0, start);
        std::size_t size = FrameSize(pending_);
        if (size == std::string::npos) {
            // Only the SOH is dropped and a NAK is sent, so the loop resyncs on the next SOH.
            pending_.erase(0, 1);
            if (!silent) out.push_back({faults_.delayMs, std::string(1, fp::kNak)});
            continue;
        }
        // The partial frame stays in pending_ until more bytes arrive.
        if (size == 0 || pending_.size() < size) break;
        std::string frame = pending_.substr(0, size);
        pending_.erase(0, size);
        heard_.push_back(frame);
        if (silent) continue;
        for (auto& o : Answer(frame)) out.push_back(std::move(o));
    }
    return out;
}

namespace {

// Flips the bit a device error code names (10 x status byte + bit, 1-based byte).
void FlipStatus(std::string& status, int code) {
    // Code 30 flips bit 0 of byte 3 and code 13 flips bit 3 of byte 1. A code whose byte is 0 or
    // past the end flips nothing.
    if (code > 0 && std::size_t(code / 10) <= status.size() && code / 10 > 0)
        status[std::size_t(code / 10 - 1)] ^= char(1 << (code % 10));
}

}  // namespace

std::vector<FramedDeviceLink::Output> FramedDeviceLink::Answer(const std::string& frame) {
    // A frame with a bad trailer gets a NAK without using a fault step.
    if (!SoundRequest(frame)) return {{faults_.delayMs, std::string(1, fp::kNak)}};
    const Fault fault = plan_.Next(static_cast<unsigned char>(frame[3]));
    if (fault.silent) return {};
    if (fault.refusal == Refusal::Nak || fault.refusal == Refusal::Resend)
        return Shape(fault, std::string(1, fp::kNak), fp::kSyn);
    std::string reply =
        fault.refusal == Refusal::Error ? Refused(frame, fault) : Reply(frame, fault);
    if (fault.corruptChecksum) reply[reply.size() - 2] ^= 0x01;
    return Shape(fault, reply, fp::kSyn);
}

std::string FramedDeviceLink::Reply(const std::string& frame, const Fault& fault) {
    requests_.push_back(frame);
    std::string status;
    const int command = static_cast<unsigned char>(frame[3]);
    std::string data =
        device_.Handle(command, std::string_view(frame).substr(4, frame.size() - 10), &status);
    // Saved before any fault bit is flipped, so Refused starts from the device's own status.
    lastStatus_ = status;
    FlipStatus(status, fault.statusError);
    if (fault.paperOut) FlipStatus(status, 30);
    if (fault.displayOff) FlipStatus(status, 13);
    return fp::PackReply(static_cast<unsigned char>(frame[2]), command, data, status);
}

std::string FramedDeviceLink::Refused(const std::string& frame, const Fault& fault) {
    // Not carried out: no data, the status the device last gave with the error's bit.
    if (lastStatus_.empty()) device_.Handle(74, "", &lastStatus_);  // status only
    std::string status = lastStatus_;
    FlipStatus(status, fault.errorCode);
    return fp::PackReply(static_cast<unsigned char>(frame[2]), static_cast<unsigned char>(frame[3]),
                         "", status);
}

}  // namespace vt
