/*
 * Set turns each step into a counted entry and notes a silence that holds from the start. Next,
 * once per sound request, counts the exchange, lays the fault of every matching step over a
 * default one and latches silence. Shape then spreads the reply's bytes over time as timed
 * outputs. One mutex guards the steps, counters and silence flag, so the front-end and the test
 * can call from different threads.
 */
#include "tests/support/faultplan.h"

namespace vt {

namespace {

template <class T>
void Take(T& into, const T& from) {
    // A field left at its default never overrides, so a later step cannot reset an earlier step's
    // true or nonzero field.
    if (from != T{}) into = from;
}

// The fields `more` sets laid over `into`.
void Overlay(Fault& into, const Fault& more) {
    Take(into.delayMs, more.delayMs);
    Take(into.fillBytes, more.fillBytes);
    Take(into.silent, more.silent);
    Take(into.goesSilent, more.goesSilent);
    Take(into.refusal, more.refusal);
    Take(into.errorCode, more.errorCode);
    Take(into.corruptChecksum, more.corruptChecksum);
    Take(into.dropReply, more.dropReply);
    Take(into.pieces, more.pieces);
    Take(into.pieceGapMs, more.pieceGapMs);
    Take(into.surplus, more.surplus);
    Take(into.statusError, more.statusError);
    Take(into.paperOut, more.paperOut);
    Take(into.displayOff, more.displayOff);
}

bool SilentFromTheStart(const FaultStep& s) {
    // Any key or count makes the silence wait for its exchange, so only an unkeyed step holds from
    // Set on.
    return s.fault.silent && s.exchange == 0 && s.command == 0 && s.after == 0 && s.times == 0;
}

}  // namespace

void FaultPlan::Set(std::vector<FaultStep> steps) {
    std::lock_guard lock(mu_);
    steps_.clear();
    silent_ = false;
    for (auto& s : steps) {
        silent_ = silent_ || SilentFromTheStart(s);
        steps_.push_back({std::move(s)});
    }
    exchanges_ = 0;
}

Fault FaultPlan::Next(int command) {
    std::lock_guard lock(mu_);
    Fault fault;
    // A latched silence returns before counting, so Exchanges stops growing.
    if (silent_) {
        fault.silent = true;
        return fault;
    }
    ++exchanges_;
    for (Counted& c : steps_) {
        const FaultStep& s = c.step;
        if ((s.exchange != 0 && s.exchange != exchanges_) ||
            (s.command != 0 && s.command != command))
            continue;
        // Passed counts only requests that matched the exchange and command keys.
        if (c.passed < s.after) {
            ++c.passed;
            continue;
        }
        if (s.times != 0 && c.struck >= s.times) continue;
        ++c.struck;
        Overlay(fault, s.fault);
    }
    silent_ = fault.silent || fault.goesSilent;
    // The request is carried out: its reply is the first thing the silence takes.
    if (fault.goesSilent) fault.dropReply = true;
    return fault;
}

bool FaultPlan::Silent() const {
    std::lock_guard lock(mu_);
    return silent_;
}

int FaultPlan::Exchanges() const {
    std::lock_guard lock(mu_);
    return exchanges_;
}

std::vector<LineOutput> Shape(const Fault& fault, const std::string& reply, char fill) {
    std::vector<LineOutput> out;
    if (fault.silent || fault.dropReply) return out;
    // delayMs 90, fillBytes 2: step 30, two fill bytes 30 ms apart, and the reply after the
    // remaining 30.
    const int step = fault.delayMs / (fault.fillBytes + 1);
    for (int i = 0; i < fault.fillBytes; ++i) out.push_back({step, std::string(1, fill)});
    int wait = fault.delayMs - step * fault.fillBytes;
    const std::size_t pieces = std::size_t(fault.pieces > 1 ? fault.pieces : 1);
    // Piece size rounds up: 4 bytes in 3 pieces gives size 2 and only two pieces, so fewer pieces
    // than asked can result.
    const std::size_t size = (reply.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < reply.size(); at += size, wait = fault.pieceGapMs)
        out.push_back({wait, reply.substr(at, size)});
    if (!fault.surplus.empty()) out.push_back({fault.pieceGapMs, fault.surplus});
    return out;
}

}  // namespace vt
