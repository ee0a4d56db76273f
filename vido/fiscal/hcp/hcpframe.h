#pragma once
// The binary frame of the HCP fiscal printers, as pure functions over byte strings:
// start (02 short, 03 long), length (1 byte, or 2 bytes low first), command and
// parameters, then a 16-bit sum of every byte after the start, high byte first. Replies
// have the same layout, their length field as wide as the request's. The driver and the
// device simulator build and read frames only through these.

#include <cstddef>
#include <string>
#include <string_view>

namespace vido::hcp {

inline constexpr char kShort = 0x02;    // start of a frame with a 1-byte length
inline constexpr char kLong = 0x03;     // start of a frame with a 2-byte length
inline constexpr char kAck = 0x06;      // frame accepted
inline constexpr char kStatus = 0x07;   // a status code byte follows
inline constexpr char kDamaged = 0x09;  // the device got a damaged message
inline constexpr char kNak = 0x0F;      // frame refused: send it again
inline constexpr char kErrorMark = 0x7F;

// Width of the length field that goes with a start byte: 1 for 02, else 2.
int LengthWidth(char start);

// The check of a frame: the sum of its bytes from the second on, kept to 16 bits, as two
// bytes, high first.
std::string CalcBcc(std::string_view frame);

// A frame around data (the command byte and its parameters): 02 with a 1-byte length when
// width is 1, 03 with 2 bytes otherwise. Empty when the data's length does not fit.
std::string PackFrame(std::string_view data, int width);

// The request frame of a command; long frames have the 2-byte length.
std::string PackRequest(int command, std::string_view params, bool longFrame);

// Bytes a frame that starts at buffer[0] takes with its check; 0 while its length field
// has not all arrived.
std::size_t FrameSize(std::string_view buffer, int width);

// Whether a whole frame (FrameSize bytes) carries the right check.
bool CheckFrame(std::string_view frame, int width);

// Bytes a whole frame with the right check takes at buffer[0], read with either width of the
// length field (a reply's is its own request's); 0 when no such frame stands there.
std::size_t WholeFrameSize(std::string_view buffer);

// The data of a whole frame: command byte and what follows, without the check.
std::string FrameData(std::string_view frame, int width);

// The device's code when data is an error reply (7F and a code above 0), else 0.
int ErrorFrameCode(std::string_view data);

// What the answer wait finds first in the bytes collected so far.
struct AnswerMark {
    enum Kind { kNothing, kFrame, kStatus, kDamaged } kind = kNothing;
    std::size_t pos = 0;  // where the mark stands
    int code = -1;        // kStatus: the code byte, -1 while it has not arrived
};
// The earliest frame start, status byte or damage byte in buffer: a status code byte is
// read as a code, never as the start of a frame.
AnswerMark FindAnswer(std::string_view buffer);

}  // namespace vido::hcp
