#pragma once
// The framed serial protocol of the fiscal printers, as pure functions over byte strings:
// request 01 LEN SEQ CMD DATA 05 BCC 03, reply 01 LEN SEQ CMD DATA 04 STATUS(6) 05 BCC 03.
// The drivers and the device simulator build and read frames only through these.

#include <string>
#include <string_view>
#include <vector>

namespace vido::framed {

inline constexpr char kSoh = 0x01;
inline constexpr char kEtx = 0x03;
inline constexpr char kSep = 0x04;  // reply: between DATA and STATUS
inline constexpr char kEnq = 0x05;  // request: after DATA; reply: after STATUS
inline constexpr char kNak = 0x15;  // the device refused the request
inline constexpr char kSyn = 0x16;  // the device asks for patience; dropped

// LEN is one byte of 0x20 + 4 + n, so a request carries at most this many data bytes.
inline constexpr std::size_t kMaxData = 219;
// An empty-data reply: 01 LEN SEQ CMD 04 STATUS(6) 05 BCC(4) 03.
inline constexpr std::size_t kMinReply = 17;
inline constexpr int kFirstSeq = 0x20;
inline constexpr int kLastSeq = 0x7F;

// Sequence number after `seq`: 0x20..0x7F, wrapping to 0x20.
int NextSeq(int seq);

// Sum of the bytes as four hex digits, each digit d as the byte 0x30 + d.
std::string CalcBcc(std::string_view span);

// The request frame; data longer than kMaxData is cut so the frame stays sound.
std::string PackRequest(int seq, int command, std::string_view data);

// The reply frame a device sends (used by the simulator and by tests).
std::string PackReply(int seq, int command, std::string_view data, std::string_view status);

// Where a wait for a reply stands after the bytes collected so far: a refusal anywhere
// wins (32), then an end byte anywhere (0); otherwise still waiting (-1).
int ReplyState(std::string_view collected);

// The collected bytes without their wait bytes.
std::string DropSyn(std::string_view collected);

// The collected bytes (wait bytes dropped) without the sound replies at their front that
// answer another request, their SEQ or CMD differing from seq and command: a reply that came
// after its own wait had ended must not answer the request that followed.
std::string DropOtherReplies(std::string_view collected, int seq, int command);

// Frame test of a reply, fields located from both ends: 0 good, 41 checksum wrong, 42
// markers wrong, 43 both. A reply shorter than kMinReply cannot hold its fields and fails
// both tests. On 0, data and status receive its DATA and STATUS; otherwise they are
// emptied.
int CheckReply(std::string_view reply, std::string* data, std::string* status);

// One device error a status bit reports, and the device's text for it.
struct StatusEntry {
    int byte;  // 1..6
    int bit;
    bool errorWhenSet;  // false: the error is the bit cleared
    const char* text;
    bool tested = true;  // false: a text of the device's that no status bit raises
};
using StatusTable = std::vector<StatusEntry>;

// The status bits and texts of the framed printers, in the order they are tested.
const StatusTable& GalebStatusTable();

// The first device error the status bytes report (10 x status byte + bit), 0 for none.
// Status shorter than 6 bytes reports nothing.
int StatusError(std::string_view status, const StatusTable& table = GalebStatusTable());

// Whether bit `bit` (0 = least significant) of status byte `byte` (0-based) is set;
// a byte the status does not hold reads as 0.
bool StatusBit(std::string_view status, int byte, int bit);

// The device's text for a status code, empty for an unknown one.
std::string DeviceErrorText(int code, const StatusTable& table = GalebStatusTable());

// The text of a transport error number on a serial port, empty for an unknown one.
std::string SerialErrorText(int error);

// The error box for an exchange or a port operation: title "Greska [<label>:<command>]",
// text "(<error>) <message>" (the number left out when not numbered); for device errors
// (51) the message is "Fiskalni printer:", CR LF, "(<code>) " and the device's text.
std::string ErrorTitle(std::string_view label, std::string_view command);
std::string ErrorText(int error, int deviceCode, std::string_view message, bool numbered = true);

}  // namespace vido::framed
