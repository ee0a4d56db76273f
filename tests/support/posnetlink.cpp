/*
 * Turns bytes from the line into timed reply pieces. Feed appends them to pending_ and, one item
 * per pass, cuts a status byte or a whole frame out under mu_. It asks the device for the reply
 * outside the lock. Fault decisions for each request are made under the lock from the per-command
 * counts in seen_ and the one-shot latches. Outgoing then reshapes the reply text. A held reply
 * blocks the feeding thread in Hold until another thread calls Release.
 */
#include "tests/support/posnetlink.h"

#include <cctype>
#include <chrono>
#include <utility>

namespace vt {

namespace posnet = vido::posnet;

// Clearing the latches and counts makes every named fault one-shot again, with strikeAfter counted
// from zero; holding_ and stopping_ are left as they are.
void PosNetDeviceLink::SetFaults(const PosNetFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
    deaf_ = dropped_ = corrupted_ = delayed_ = false;
    late_.clear();
    seen_.clear();
}

// stopping_ never goes back to false, so after Release(true) each later Hold returns at once.
void PosNetDeviceLink::Release(bool stopping) {
    std::lock_guard lock(mu_);
    holding_ = false;
    stopping_ = stopping_ || stopping;
    released_.notify_all();
}

bool PosNetDeviceLink::Holding() const {
    std::lock_guard lock(mu_);
    return holding_;
}

std::vector<std::string> PosNetDeviceLink::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<PosNetRequest> PosNetDeviceLink::Parsed() const {
    std::lock_guard lock(mu_);
    return parsed_;
}

// The wait gives up mu_, so Release can take it from the test thread while Feed stays blocked
// here.
void PosNetDeviceLink::Hold() {
    std::unique_lock lock(mu_);
    if (stopping_) return;
    holding_ = true;
    // Bounded, so a test that forgets to release cannot hang.
    released_.wait_for(lock, std::chrono::seconds(20), [this] { return !holding_; });
    // After a timeout the predicate is still false; clearing holding_ keeps Holding() from
    // reporting a reply that has already gone out.
    holding_ = false;
}

std::vector<LineOutput> PosNetDeviceLink::Outgoing(std::string reply, bool ack, bool corrupt) {
    PosNetFaults f;
    {
        std::lock_guard lock(mu_);
        // The faults are copied under the lock and used unlocked, so a SetFaults during a hold
        // cannot change this reply halfway.
        f = faults_;
    }
    // The acknowledgement is rebuilt from only its first parameter.
    if (ack && f.ackOneField) {
        PosNetRequest parsed;
        bool ok = false;
        ParsePosNetFrame(reply, parsed, ok);
        reply = posnet::MsgPack(posnet::kAckCommand, {parsed.params.front()});
    }
    // Two checksum digits come before a two-byte end mark: in a 20-byte reply the digits sit at 16
    // and 17.
    const std::size_t digits = reply.size() - 4;
    // '0' becomes '1' and anything else becomes '0', so the digit always differs from the one the
    // device sent.
    if (f.badChecksum || corrupt) reply[digits] = reply[digits] == '0' ? '1' : '0';
    // The test picks a reply whose digits hold a letter, so the lower case shows.
    if (f.lowerCase)
        for (std::size_t i = digits; i < digits + 2; ++i)
            reply[i] = char(std::tolower(static_cast<unsigned char>(reply[i])));
    // The hold comes after shaping and before returning, so the whole Feed call stalls with the
    // reply ready.
    if (f.hold) Hold();
    // The first piece lacks only the final "\"; the second brings it, plus the surplus, splitMs
    // later.
    if (f.splitMs >= 0)
        return {{f.delayMs, reply.substr(0, reply.size() - 1)}, {f.splitMs, "\\" + f.surplus}};
    return {{f.delayMs, reply + f.surplus}};
}

std::vector<LineOutput> PosNetDeviceLink::Feed(std::string_view bytes) {
    std::vector<LineOutput> out;
    bool silent = false;
    {
        std::lock_guard lock(mu_);
        pending_.append(bytes);
        // Read once per call; a silentFrom or cut seen in the loop widens it for the frames that
        // follow.
        silent = faults_.silent || deaf_;
    }
    for (;;) {
        std::string frame;
        bool status = false;
        {
            std::lock_guard lock(mu_);
            // Outside a frame only the status query means anything.
            if (!pending_.empty() && pending_[0] != posnet::kEsc) {
                status = pending_[0] == posnet::kStatusQuery;
                pending_.erase(0, 1);
                if (status) requests_.push_back("<16>");
            } else {
                const std::size_t end = posnet::FrameLength(pending_);
                // An unfinished frame stays in pending_ and is completed by a later Feed.
                if (end == std::string::npos) break;
                frame = pending_.substr(0, end);
                pending_.erase(0, end);
            }
        }
        if (status) {
            // A status query during silence is recorded but gets no answer.
            if (silent) continue;
            out.push_back({0, device_.Status()});
            continue;
        }
        if (frame.empty()) continue;
        PosNetRequest request;
        bool ok = false;
        // Bytes that do not parse as a frame are discarded and never recorded.
        if (!ParsePosNetFrame(frame, request, ok)) continue;
        bool drop = false;
        bool corrupt = false;
        bool cut = false;
        bool late = false;
        std::string before;
        int lateMs = 0;
        {
            std::lock_guard lock(mu_);
            requests_.push_back(ok ? request.Text() : "<bad>");
            if (ok) parsed_.push_back(request);
            // Only sound requests count. With strikeAfter 2, the third "*l" is the first one due.
            const bool due = ok && ++seen_[request.command] > faults_.strikeAfter;
            auto is = [&](const std::string& command) { return due && request.command == command; };
            deaf_ = deaf_ || is(faults_.silentFrom);
            silent = silent || deaf_;
            drop = !dropped_ && is(faults_.dropReplyOf);
            dropped_ = dropped_ || drop;
            corrupt = !corrupted_ && is(faults_.corruptOf);
            corrupted_ = corrupted_ || corrupt;
            // cut also sets deaf_, so after half of this reply every later frame goes unanswered.
            cut = !silent && is(faults_.cutReplyOf);
            deaf_ = deaf_ || cut;
            late = !silent && !delayed_ && is(faults_.lateReplyOf);
            delayed_ = delayed_ || late;
            // A held-back reply is taken only when this request will be answered and is not itself
            // held back.
            if (!silent && !late) before = std::exchange(late_, std::string());
            // lateAfter is decremented after the test: with 1, the first matching request passes
            // and the second gets lateMs. Clearing lateOf makes it happen once.
            if (ok && request.command == faults_.lateOf && faults_.lateAfter-- == 0) {
                faults_.lateOf.clear();
                lateMs = faults_.lateMs;
            }
        }
        if (silent) continue;
        std::string reply = ok ? device_.Handle(request)
                               : device_.Refuse(request.command, PosNetDevice::kBadChecksum);
        if (late) {
            std::lock_guard lock(mu_);
            late_ = reply;
            continue;
        }
        // The held-back reply goes out even when this request's own reply is dropped or empty.
        if (!before.empty()) out.push_back({0, before});
        // An empty reply means the handler asked for silence.
        if (reply.empty() || drop) continue;
        if (cut) {
            out.push_back({0, reply.substr(0, reply.size() / 2)});
            // The rest of the batch is abandoned; deaf_ already silences what follows.
            break;
        }
        const bool ack = posnet::FrameCommand(reply) == posnet::kAckCommand;
        for (auto& piece : Outgoing(std::move(reply), ack, corrupt)) {
            // std::exchange puts the extra delay on the first piece only.
            piece.waitMs += std::exchange(lateMs, 0);
            out.push_back(std::move(piece));
        }
    }
    return out;
}

}  // namespace vt
