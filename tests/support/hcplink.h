#pragma once
// The line side of a simulated HCP fiscal printer, apart from any transport: bytes from
// the line go in, the bytes to send back come out, each after a wait. It cuts request
// frames of either length width out of the stream, accepts a sound one (06) or refuses it
// (0F), lets the device model answer with a reply frame as wide as the request, takes the
// driver's 06 or 0F for that reply (sending it again on 0F), applies the faults a test
// asks for, and logs every frame and acknowledgement both ways.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/hcpdevice.h"
#include "tests/support/lineoutput.h"

namespace vt {

struct HcpFaults {
    int refuse = 0;             // answer 0F to this many request frames
    int corruptReply = 0;       // send this many replies with a wrong check
    bool paperNotice = false;   // 07 00 lateMs after the acceptance, the reply lateMs later
    int statusCode = 0;         // 07 and this code instead of a reply
    bool splitStatus = false;   // with statusCode: the 07 now, its code lateMs later
    bool damaged = false;       // 09 instead of a reply
    bool silent = false;        // hear nothing, answer nothing (switched off)
    bool acceptOnly = false;    // 06 and then nothing
    bool ackWithReply = false;  // 06 and the reply in one write
    int replyPieces = 1;        // the reply in this many writes, pieceMs apart
    int pieceMs = 0;
    std::string surplus{};  // bytes sent right behind the reply
    int lateMs = 0;         // wait between the acceptance and the answer
    // Aimed at one command byte, after that many of its requests went through as usual:
    // from that request on hear nothing (silentFrom), or carry it out and send the 06
    // without the reply (dropReplyOf, once), or refuse it with the error reply errorCode
    // without carrying it out (errorOf, once), or carry it out, send the 06 and the first
    // half of the reply and then hear nothing, as a line cut mid-reply (cutReplyOf).
    int silentFrom = 0;
    int dropReplyOf = 0;
    int errorOf = 0;
    int errorCode = 0;
    int cutReplyOf = 0;
    int after = 0;
    bool errorStays = false;  // errorOf refuses every request of it, not only the next
    // 07 00 lateMs after the acceptance of this command's next request, then its reply.
    int paperNoticeOf = 0;
    // With lateOf, lateMs holds back only the reply to this command's request after lateAfter
    // of them went through, once.
    int lateOf = 0;
    int lateAfter = 0;
};

// One entry of the line log: a frame or an acknowledgement, and who sent it.
struct HcpLineEvent {
    bool fromDriver;
    std::string bytes;
};

class HcpDeviceLink {
public:
    explicit HcpDeviceLink(HcpDevice& device) : device_(device) {}

    std::vector<LineOutput> Feed(std::string_view bytes);

    // Replaces the faults; the counts (refuse, corruptReply) are used up as they act.
    void SetFaults(const HcpFaults& faults);
    // The sound request frames accepted, in order.
    std::vector<std::string> Requests() const;
    std::vector<HcpLineEvent> Log() const;
    // The log as text: "> 02 01 24 00 25" from the driver, "< 06" from the device.
    std::vector<std::string> LogLines() const;

private:
    // Takes the driver's 06 or 0F for the last reply; false when the next byte is neither.
    bool TakeAcknowledgement(std::vector<LineOutput>& out);
    // Cuts one request frame from pending_ and answers it; false while none is complete.
    bool TakeRequest(std::vector<LineOutput>& out);
    void Answer(const std::string& frame, int width, std::vector<LineOutput>& out);
    // The faults aimed at the request's command; true when they took it.
    bool Aimed(const std::string& frame, int width, std::vector<LineOutput>& out);
    // The reply frame as it goes out this time: corrupted while the fault lasts.
    std::string Outgoing();
    void Emit(std::vector<LineOutput>& out, int waitMs, std::string bytes);

    HcpDevice& device_;
    mutable std::mutex mu_;
    HcpFaults faults_;
    std::string pending_;
    std::string reply_;  // the last reply frame, until the driver acknowledges it
    std::vector<std::string> requests_;
    std::vector<HcpLineEvent> log_;
};

// Bytes as upper-case hex pairs joined by blanks: "02 01 24 00 25".
std::string Hex(std::string_view bytes);

}  // namespace vt
