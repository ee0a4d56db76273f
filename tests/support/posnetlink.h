#pragma once
// The line side of a simulated escape-framed fiscal printer, apart from any transport:
// bytes from the line go in, the bytes to send back come out, each after a wait. It cuts
// frames out of the stream, checks their checksum (a wrong one is refused with code 2),
// lets the device model answer, answers the status byte 16 sent outside any frame, applies
// the faults a test asks for and records what it parsed.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/lineoutput.h"
#include "tests/support/posnetdevice.h"

namespace vt {

struct PosNetFaults {
    bool silent = false;        // answer nothing (frames are still recorded)
    int delayMs = 0;            // each answer after this wait
    bool hold = false;          // each reply held back until Release()
    bool badChecksum = false;   // reply digits wrong
    bool lowerCase = false;     // reply digits in lower case
    int splitMs = -1;           // >= 0: the end mark's "\" this long after the rest
    std::string surplus{};      // bytes right behind the end mark, in the same write
    bool ackOneField = false;   // acknowledgements carry only the command field
    std::string silentFrom{};   // from this command on (itself included) nothing is heard
    std::string dropReplyOf{};  // this command is carried out, its first reply lost
    std::string corruptOf{};    // this command's first reply with wrong digits
    // This command is carried out, the first half of its first reply sent, and from then on
    // nothing is heard: the line cut mid-reply.
    std::string cutReplyOf{};
    // This command is carried out, its first reply held back and sent only in front of the
    // reply to the next request: an answer that comes after its wait has ended.
    std::string lateReplyOf{};
    // Requests of a command let through before a fault named by that command strikes: with
    // 2, silentFrom "*l" lets the first two sale lines through and hears no third.
    int strikeAfter = 0;
    // The reply to this command's request after lateAfter of them went through, lateMs late.
    std::string lateOf{};
    int lateAfter = 0;
    int lateMs = 0;
};

class PosNetDeviceLink {
public:
    explicit PosNetDeviceLink(PosNetDevice& device) : device_(device) {}

    std::vector<LineOutput> Feed(std::string_view bytes);

    // Replaces the faults.
    void SetFaults(const PosNetFaults& faults);
    // Lets a held reply go; with stopping, no reply is held any more.
    void Release(bool stopping = false);
    // Whether a reply waits for Release.
    bool Holding() const;

    // The sound requests, as PosNetRequest::Text(), "<16>" for each status query, "<bad>"
    // for each frame with a wrong checksum; in order.
    std::vector<std::string> Requests() const;
    std::vector<PosNetRequest> Parsed() const;

private:
    // The reply as the faults send it.
    std::vector<LineOutput> Outgoing(std::string reply, bool ack, bool corrupt);
    void Hold();

    PosNetDevice& device_;
    mutable std::mutex mu_;
    std::condition_variable released_;
    PosNetFaults faults_;
    bool holding_ = false;
    bool stopping_ = false;
    bool deaf_ = false;                // silentFrom came
    bool dropped_ = false;             // dropReplyOf's reply was lost
    bool corrupted_ = false;           // corruptOf's reply went out wrong
    bool delayed_ = false;             // lateReplyOf's reply was held back
    std::string late_;                 // the held-back reply, still to go
    std::map<std::string, int> seen_;  // sound requests of each command since SetFaults
    std::string pending_;
    std::vector<std::string> requests_;
    std::vector<PosNetRequest> parsed_;
};

}  // namespace vt
