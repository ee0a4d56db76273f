/*
 * Turns bytes from the line into the device's timed writes. Feed buffers input in pending_ and
 * loops. While a reply waits in reply_, a leading 06 or 0F is taken as its acknowledgement.
 * Otherwise TakeRequest cuts out the next frame, which is refused, taken by Aimed or answered by
 * Answer. Emit logs each write and queues it with its wait, and the helpers run with mu_ already
 * held by Feed.
 */
#include "tests/support/hcplink.h"

#include <algorithm>
#include <cstdio>

#include "vido/fiscal/hcp/hcpframe.h"

namespace vt {

namespace hcp = vido::hcp;

// Each byte goes through unsigned char, so 0xFF prints as "FF" and not as a sign-extended value.
std::string Hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(static_cast<unsigned char>(c)));
        out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
}

void HcpDeviceLink::SetFaults(const HcpFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
}

std::vector<std::string> HcpDeviceLink::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<HcpLineEvent> HcpDeviceLink::Log() const {
    std::lock_guard lock(mu_);
    return log_;
}

std::vector<std::string> HcpDeviceLink::LogLines() const {
    std::vector<std::string> lines;
    // No lock here: Log takes mu_ itself, and the mutex is not recursive.
    for (const auto& e : Log()) lines.push_back((e.fromDriver ? "> " : "< ") + Hex(e.bytes));
    return lines;
}

std::vector<LineOutput> HcpDeviceLink::Feed(std::string_view bytes) {
    std::lock_guard lock(mu_);
    std::vector<LineOutput> out;
    if (faults_.silent) return out;
    pending_ += bytes;
    while (!pending_.empty() && !faults_.silent) {
        // A leading 06 or 0F counts as an acknowledgement only while a reply is outstanding. Any
        // other byte means the driver moved on, so the reply is forgotten and the byte is read as
        // the start of a request.
        if (!reply_.empty() && TakeAcknowledgement(out)) continue;
        reply_.clear();
        if (!TakeRequest(out)) break;
    }
    return out;
}

bool HcpDeviceLink::TakeAcknowledgement(std::vector<LineOutput>& out) {
    char c = pending_[0];
    if (c != hcp::kAck && c != hcp::kNak) return false;
    pending_.erase(0, 1);
    log_.push_back({true, std::string(1, c)});
    // 06 settles the reply; 0F sends it again through Outgoing, so an unspent corruptReply count
    // spoils the resend too.
    if (c == hcp::kAck) reply_.clear();
    else Emit(out, 0, Outgoing());
    return true;
}

bool HcpDeviceLink::TakeRequest(std::vector<LineOutput>& out) {
    auto start = pending_.find_first_of(std::string{hcp::kShort, hcp::kLong});
    if (start == std::string::npos) {
        pending_.clear();
        return false;
    }
    pending_.erase(0, start);
    int width = hcp::LengthWidth(pending_[0]);
    std::size_t size = hcp::FrameSize(pending_, width);
    // A frame not yet fully received stays in pending_, and the loop waits for the next Feed.
    if (size == 0 || pending_.size() < size) return false;
    std::string frame = pending_.substr(0, size);
    pending_.erase(0, size);
    log_.push_back({true, frame});
    // A frame that fails its check or is shorter than width + 4 bytes gets 0F and is neither
    // recorded nor passed to the device.
    if (!hcp::CheckFrame(frame, width) || size < std::size_t(width) + 4) {
        Emit(out, 0, std::string(1, hcp::kNak));
    } else if (faults_.refuse > 0) {
        --faults_.refuse;
        Emit(out, 0, std::string(1, hcp::kNak));
    } else if (!Aimed(frame, width, out)) {
        requests_.push_back(frame);
        Answer(frame, width, out);
    }
    return true;
}

bool HcpDeviceLink::Aimed(const std::string& frame, int width, std::vector<LineOutput>& out) {
    const int command = static_cast<unsigned char>(hcp::FrameData(frame, width)[0]);
    auto aimed = [command](int at) { return at > 0 && command == at; };
    const bool silence = aimed(faults_.silentFrom);
    const bool drop = aimed(faults_.dropReplyOf);
    const bool error = aimed(faults_.errorOf);
    const bool cut = aimed(faults_.cutReplyOf);
    if (!silence && !drop && !error && !cut) return false;
    // after is spent once per matching request, whichever fault matched, before any of them acts.
    if (faults_.after > 0) {
        --faults_.after;
        return false;
    }
    if (silence) {
        faults_.silent = true;
        pending_.clear();
        return true;
    }
    const std::string ack(1, hcp::kAck);
    // The error reply is stored in reply_, so a 0F from the driver resends it; the device never
    // sees this request.
    if (error) {
        if (!faults_.errorStays) faults_.errorOf = 0;
        Emit(out, 0, ack);
        const std::string refusal{hcp::kErrorMark, char(faults_.errorCode)};
        reply_ = hcp::PackFrame(refusal, width);
        Emit(out, 0, reply_);
        return true;
    }
    requests_.push_back(frame);
    const std::string reply = device_.Handle(command, hcp::FrameData(frame, width).substr(1));
    Emit(out, 0, ack);
    if (drop) {
        faults_.dropReplyOf = 0;
        return true;
    }
    const std::string packed = hcp::PackFrame(reply, width);
    // Half the packed frame, rounded down: a 9-byte frame sends 4 bytes, then the device falls
    // silent and drops its buffer.
    Emit(out, 0, packed.substr(0, packed.size() / 2));
    faults_.silent = true;
    pending_.clear();
    return true;
}

void HcpDeviceLink::Answer(const std::string& frame, int width, std::vector<LineOutput>& out) {
    const std::string ack(1, hcp::kAck);
    const HcpFaults& f = faults_;
    // These three branches answer without calling the device, so the command is not carried out.
    if (f.acceptOnly) return Emit(out, 0, ack);
    if (f.damaged) {
        Emit(out, 0, ack);
        return Emit(out, f.lateMs, std::string(1, hcp::kDamaged));
    }
    if (f.statusCode > 0) {
        std::string code(1, char(f.statusCode));
        if (!f.splitStatus) {
            Emit(out, 0, ack);
            return Emit(out, f.lateMs, hcp::kStatus + code);
        }
        Emit(out, 0, ack + hcp::kStatus);
        return Emit(out, f.lateMs, code);
    }
    std::string data = hcp::FrameData(frame, width);
    bool paper = f.paperNotice;
    if (f.paperNoticeOf > 0 && static_cast<unsigned char>(data[0]) == f.paperNoticeOf) {
        paper = true;
        faults_.paperNoticeOf = 0;
    }
    int late = f.lateMs;
    // Example with lateOf 0x30 and lateAfter 2: the first two 0x30 requests answer at once while
    // lateAfter counts down to 0. The third waits lateMs and clears lateOf and lateMs. Other
    // commands meanwhile answer at once.
    if (f.lateOf > 0) {
        const bool aimed = static_cast<unsigned char>(data[0]) == f.lateOf;
        late = aimed && faults_.lateAfter == 0 ? f.lateMs : 0;
        // Once held back, that reply was the one: the replies after it come at once.
        if (aimed && faults_.lateAfter-- == 0) faults_.lateOf = faults_.lateMs = 0;
    }
    // reply_ keeps the clean frame for a resend on 0F; only the copy from Outgoing may be
    // corrupted or carry surplus.
    reply_ =
        hcp::PackFrame(device_.Handle(static_cast<unsigned char>(data[0]), data.substr(1)), width);
    std::string reply = Outgoing() + f.surplus;
    if (f.ackWithReply) return Emit(out, late, ack + reply);
    Emit(out, 0, ack);
    if (paper) Emit(out, late, std::string{hcp::kStatus, '\0'});
    // A replyPieces value below 1 counts as 1. A 10-byte reply in 3 pieces gives step 4 and writes
    // of 4, 4 and 2 bytes, the first after late and the rest pieceMs apart.
    std::size_t pieces = std::size_t(std::max(f.replyPieces, 1));
    std::size_t step = (reply.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < reply.size(); at += step)
        Emit(out, at == 0 ? late : f.pieceMs, reply.substr(at, step));
}

// Flips the lowest bit of the last byte on a copy, using up one corruptReply per call.
std::string HcpDeviceLink::Outgoing() {
    std::string reply = reply_;
    if (faults_.corruptReply > 0 && !reply.empty()) {
        --faults_.corruptReply;
        reply.back() = char(reply.back() ^ 0x01);
    }
    return reply;
}

void HcpDeviceLink::Emit(std::vector<LineOutput>& out, int waitMs, std::string bytes) {
    log_.push_back({false, bytes});
    out.push_back({waitMs, std::move(bytes)});
}

}  // namespace vt
