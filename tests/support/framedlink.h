#pragma once
// The line side of a simulated framed-protocol device, apart from any transport: bytes
// from the line go in, the bytes to send back come out, each after a wait. It cuts the
// request frames out of the stream, refuses a damaged frame with NAK, lets the device
// model answer a sound one, and applies the fault plan a test gives. A pseudo-terminal
// (PtyFramedDevice) or a socket (TcpFramedDevice) carries the bytes.
//
// The plan's faults in this protocol: a refusal is NAK (the device's way of asking for the
// frame again, so a resend request is the same byte); a device error, the paper out and the
// display missing are status bits (10 x status byte + bit, 1-based byte; paper 30,
// display 13), and a refusal with an error code is a reply without data whose status (the
// device's last) has that bit flipped; the checksum is the frame's BCC; the wait byte is SYN.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/faultplan.h"
#include "tests/support/framedresponder.h"
#include "tests/support/lineoutput.h"

namespace vt {

// The first faults of this protocol, kept as they were written: one fault for a set of
// requests, and a command whose reply is dropped. Plan() gives the same as a plan.
struct FramedFaults {
    int delayMs = 0;               // wait before each answer
    int synBytes = 0;              // SYN bytes sent, spread over the wait, before the reply
    bool nak = false;              // refuse every request
    bool corruptChecksum = false;  // reply with a wrong checksum
    bool dropReply = false;        // carry the command out and answer nothing
    int dropCommand = 0;           // the same for this command only
    bool silent = false;           // hear nothing, answer nothing (switched off)
    bool goesSilent = false;       // carry the request out, then hear and answer nothing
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

    std::vector<FaultStep> Plan() const;
};

class FramedDeviceLink {
public:
    using Output = LineOutput;

    explicit FramedDeviceLink(FramedResponder& device) : device_(device) {}

    std::vector<Output> Feed(std::string_view bytes);

    // A new plan, from the first faults or given whole; either starts its counts again.
    void SetFaults(const FramedFaults& faults);
    void SetPlan(std::vector<FaultStep> steps);
    // The first faults last set ({} once a plan was given whole).
    FramedFaults Faults() const;
    // The sound request frames received, in order.
    std::vector<std::string> Requests() const;
    // Every whole request frame that reached the line, also those refused or not heard.
    std::vector<std::string> Heard() const;

private:
    std::vector<Output> Answer(const std::string& frame);
    // The device's answer to a request the fault lets it carry out, status bits as it says.
    std::string Reply(const std::string& frame, const Fault& fault);
    std::string Refused(const std::string& frame, const Fault& fault);

    FramedResponder& device_;
    mutable std::mutex mu_;
    FramedFaults faults_;
    FaultPlan plan_;
    std::string pending_;
    std::vector<std::string> requests_;
    std::vector<std::string> heard_;
    std::string lastStatus_;  // of the device's last reply
};

}  // namespace vt
