#pragma once
// The line side of a simulated framed-protocol device, apart from any transport: bytes
// from the line go in, the bytes to send back come out, each after a wait. It cuts the
// request frames out of the stream, refuses a damaged frame with NAK, lets the device
// model answer a sound one, and applies the faults a test asks for. A pseudo-terminal
// (PtyFramedDevice) or a socket carries the bytes.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/framedresponder.h"
#include "tests/support/lineoutput.h"

namespace vt {

struct FramedFaults {
    int delayMs = 0;               // wait before each answer
    int synBytes = 0;              // SYN bytes sent, spread over the wait, before the reply
    bool nak = false;              // refuse every request
    bool corruptChecksum = false;  // reply with a wrong checksum
    bool dropReply = false;        // carry the command out and answer nothing
    int dropCommand = 0;           // the same for this command only
    bool silent = false;           // hear nothing, answer nothing (switched off)
    // The faults above (but dropCommand) strike only requests of this command (0: every
    // one), and only the first `times` of them (0: all). A silence that strikes stays.
    int onlyCommand = 0;
    int times = 0;
    int after = 0;  // requests of onlyCommand let through before the faults strike
    // The reply in this many pieces, pieceGapMs apart (0: whole).
    int pieces = 0;
    int pieceGapMs = 0;
    std::string surplus = "";  // bytes sent pieceGapMs after the reply
    // A device error (10 x status byte + bit, 1-based byte) reported in the status, as a
    // refusal, "no paper" (30) or "no display" (13): the bit is flipped.
    int statusError = 0;
};

class FramedDeviceLink {
public:
    using Output = LineOutput;

    explicit FramedDeviceLink(FramedResponder& device) : device_(device) {}

    std::vector<Output> Feed(std::string_view bytes);

    void SetFaults(const FramedFaults& faults);
    FramedFaults Faults() const;
    // The sound request frames received, in order.
    std::vector<std::string> Requests() const;

private:
    std::vector<Output> Answer(const std::string& frame, FramedFaults faults);

    FramedResponder& device_;
    mutable std::mutex mu_;
    FramedFaults faults_;
    std::string pending_;
    std::vector<std::string> requests_;
    int struck_ = 0;  // requests the faults struck so far
    int passed_ = 0;  // requests of onlyCommand let through first
    bool fellSilent_ = false;
};

}  // namespace vt
