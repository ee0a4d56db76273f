#pragma once
// The escape-framed text protocol of the PosNet fiscal printers, as pure functions:
// ESC "P", a two-character command, each parameter's text closed by the byte of its type
// mark, two hex checksum digits, ESC "\". Driver and device simulator build and read
// frames only through these.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"

namespace vido::posnet {

inline constexpr char kEsc = 27;
inline constexpr char kStatusQuery = 16;  // sent alone, outside any frame
inline constexpr const char* kFrameStart = "\x1bP";
inline constexpr const char* kEndMark = "\x1b\\";
inline constexpr const char* kAckCommand = "#Z";

// A request parameter: its text and its type mark, "*" text (closed by LF), "^" small
// number (US), "@" amount or quantity (TAB). Another mark leaves the pair out.
struct Param {
    std::string text;
    std::string mark;
};
using Params = std::vector<Param>;

// The byte that closes a parameter of the mark, 0 for a mark that has none.
char Terminator(std::string_view mark);

// One character: 255 combined by exclusive or with every byte of data.
std::string CheckSum(std::string_view data);
// The checksum of data as two upper-case hex digits.
std::string CheckDigits(std::string_view data);

// The frame of a command. A "*" text has its LF, TAB, US and ESC made blanks, so no text
// can shift the fields after it or end the frame.
std::string MsgPack(std::string_view command, const Params& params);

// The first parameter too wide for the device (an "@" text over 8 characters, a "^" text
// over 3), nullptr when every one fits.
const Param* Oversized(const Params& params);

// The length of bytes up to and including the first end mark; npos while there is none.
std::size_t FrameLength(std::string_view bytes);

// Whether the two characters before the end mark are the checksum digits of what lies
// between ESC "P" and them (compared as text: lower-case digits fail).
bool ChecksumOk(std::string_view reply);

// The command of a frame (its third and fourth characters), "" for a shorter text.
std::string FrameCommand(std::string_view frame);

// Whether the frame is an acknowledgement that names another command than `command` in its
// first field: a late answer to an earlier request, no answer to this one.
bool AcknowledgesOther(std::string_view frame, std::string_view command);

// The reply's fields: a number for each field closed by US or TAB, the text for each
// closed by LF; what follows the last terminator is dropped.
std::vector<rt::Value> MsgUnPack(std::string_view reply);

// Whether the frame's command is one of the three reports the device needs long for.
bool IsReportCommand(std::string_view frame);

// The device's text for its error code ("Nepoznata greska" for a code it does not list).
std::string ErrMsg(long long code);

// The text of a port or transport error number ("Nepoznata greška" for another number).
std::string TransportErrorText(int error);

// The three lines of the box of a command the device refused.
std::string DeviceErrorText(std::string_view command, std::string_view code, std::string_view text);

// What one exchange brought: the reply's fields, or an acknowledgement's verdict.
struct Reply {
    enum class Kind { Fields, Accepted, Refused };
    Kind kind = Kind::Fields;
    std::vector<rt::Value> fields;

    bool Accepted() const { return kind == Kind::Accepted; }
    bool IsFields() const { return kind == Kind::Fields; }
    // Field n (1-based) of a field list; NIL past the list and for an acknowledgement.
    rt::Value Field(std::size_t n) const;
    // Whether field n is there and a number.
    bool HasNumber(std::size_t n) const { return Field(n).IsNumber(); }
    double Number(std::size_t n) const { return Field(n).Double(); }
};

}  // namespace vido::posnet
