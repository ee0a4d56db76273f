// Frames, checksum, reply test, status bits and error texts of the framed protocol, byte
// for byte and without any port.
#include <gtest/gtest.h>

#include <string>

#include "vido/fiscal/framed/framedprotocol.h"

namespace fp = vido::framed;
using namespace std::string_literals;

namespace {

// Each byte is printed as two hex digits and a space. buf holds those three characters and the
// terminator. The final space is removed so the result matches the literals.
std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Status bytes in which every tested bit is in its good state.
const std::string kGood = "\x80\x80\x80\x80\x80\xBA"s;

// Every test reply uses SEQ 0x20 and command 74, and kGood unless a status is given.
std::string Reply(const std::string& data, const std::string& status = kGood) {
    return fp::PackReply(0x20, 74, data, status);
}

}  // namespace

// A request frame is 01, a length byte (0x24 plus the data size, so 0x25 for one byte), SEQ, CMD,
// the data, 05, four checksum bytes, and 03. The checksum here is 0x25+0x20+0x4A+0x58+0x05 =
// 0x00EC, written as four nibbles each plus 0x30: 30 30 3E 3C. The empty request sums to 0x88,
// which gives 30 30 38 38.
TEST(FramedProtocol, WorkedRequestFrames) {
    EXPECT_EQ(Hex(fp::PackRequest(0x20, 74, "X")), "01 25 20 4A 58 05 30 30 3E 3C 03");
    EXPECT_EQ(Hex(fp::PackRequest(0x21, 62, "")), "01 24 21 3E 05 30 30 38 38 03");
    EXPECT_EQ(fp::CalcBcc("\x25\x20\x4A\x58\x05"), "\x30\x30\x3E\x3C");
}

// 31 lies just below the range, so the first step gives 0x20. Starting from 31, 96 steps reach
// 0x20 + 95 = 0x7F, and one more step wraps back to 0x20.
TEST(FramedProtocol, SequenceRunsFrom0x20To0x7FAndWraps) {
    EXPECT_EQ(fp::NextSeq(31), 0x20);  // a new driver's first request
    EXPECT_EQ(fp::NextSeq(0x20), 0x21);
    EXPECT_EQ(fp::NextSeq(0x7E), 0x7F);
    EXPECT_EQ(fp::NextSeq(0x7F), 0x20);
    int seq = 31;
    for (int i = 0; i < 96; ++i) seq = fp::NextSeq(seq);
    EXPECT_EQ(seq, 0x7F);
    EXPECT_EQ(fp::NextSeq(seq), 0x20);
}

// 300 bytes is more than a frame holds. The data is cut to kMaxData, the length byte stops at
// 0xFF, and the checksum still covers the bytes from the length byte through 05 of the cut frame.
TEST(FramedProtocol, DataLongerThanAFrameHoldsIsCut) {
    std::string frame = fp::PackRequest(0x20, 42, std::string(300, 'A'));
    ASSERT_EQ(frame.size(), fp::kMaxData + 10);
    EXPECT_EQ(static_cast<unsigned char>(frame[1]), 0xFF);
    EXPECT_EQ(frame.substr(frame.size() - 5, 4), fp::CalcBcc(frame.substr(1, frame.size() - 6)));
}

// Counting from the end, a reply is 03, four checksum bytes, 05, six status bytes, and a separator
// before them, so the separator sits at size-13. Code 41 means the checksum is wrong. Code 42
// means the start or end byte is wrong; both lie outside the checksum. Code 43 covers a wrong
// separator, trailing bytes, and a reply too short to hold a frame.
TEST(FramedProtocol, ReplyTest) {
    const std::string good = Reply("P,12,5");
    std::string badSum = good;
    // Flips the low bit of the last checksum byte.
    badSum[badSum.size() - 2] ^= 0x01;
    std::string badMarker = good;  // separator replaced: markers wrong, sum wrong too
    badMarker[good.size() - 13] = 0x07;
    // A wrong start byte is outside the checksum: markers wrong, checksum right.
    std::string badStart = good;
    badStart[0] = 0x02;
    // Same sum, wrong markers: swap the end byte and a data byte's worth elsewhere.
    std::string badEnd = good;
    badEnd.back() = 0x04;
    struct Case {
        const char* name;
        std::string reply;
        int error;
        std::string data, status;
    } cases[] = {
        {"good", good, 0, "P,12,5", kGood},
        {"empty data", Reply(""), 0, "", kGood},
        {"checksum wrong", badSum, 41, "", ""},
        {"start wrong", badStart, 42, "", ""},
        {"end wrong", badEnd, 42, "", ""},
        {"separator wrong", badMarker, 43, "", ""},
        {"trailing bytes after the end", good + "\x16\x03", 43, "", ""},
        {"short reply", "\x01\x24\x20\x4A\x04\x05\x03"s, 43, "", ""},
        {"empty reply", "", 43, "", ""},
    };
    for (const auto& c : cases) {
        // Both outputs start as "stale", so every failing case shows that CheckReply empties data
        // and status.
        std::string data = "stale", status = "stale";
        EXPECT_EQ(fp::CheckReply(c.reply, &data, &status), c.error) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
    }
}

// The length, SEQ and command are changed, and the checksum is rebuilt over the bytes from the
// length byte through 05. This leaves only the frame test to pass or fail: CheckReply does not
// hold these fields against any request.
TEST(FramedProtocol, ReplyIsAcceptedWhateverItsLenSeqAndCmd) {
    std::string reply = Reply("X");
    reply[1] = 0x7A;
    reply[2] = 0x55;
    reply[3] = 0x01;
    std::string body = reply.substr(1, reply.size() - 6);
    reply.replace(reply.size() - 5, 4, fp::CalcBcc(body));
    std::string data, status;
    EXPECT_EQ(fp::CheckReply(reply, &data, &status), 0);
    EXPECT_EQ(data, "X");
}

// -1 means keep waiting and 0 means a complete reply has arrived. A NAK byte (0x15) anywhere gives
// 32, even with a whole reply in the same read. Leading 0x16 wait bytes do not stop a reply from
// counting.
TEST(FramedProtocol, WaitEndsOnRefusalFirstThenOnEndByte) {
    const std::string reply = Reply("P");
    EXPECT_EQ(fp::ReplyState(""), -1);
    EXPECT_EQ(fp::ReplyState(reply.substr(0, 8)), -1);
    EXPECT_EQ(fp::ReplyState(reply), 0);
    EXPECT_EQ(fp::ReplyState("\x16\x16" + reply), 0);
    EXPECT_EQ(fp::ReplyState(reply + "\x15"), 32);  // NAK in the same read as a reply
    EXPECT_EQ(fp::ReplyState("\x15" + reply), 32);
}

// The 0x16 bytes placed before and inside the frame are all removed. What remains is the exact
// packed reply, which CheckReply then accepts.
TEST(FramedProtocol, WaitBytesInsideAReplyAreDropped) {
    const std::string reply = Reply("12,5");
    std::string withSyn = "\x16" + reply.substr(0, 6) + "\x16\x16" + reply.substr(6);
    std::string clean = fp::DropSyn(withSyn);
    EXPECT_EQ(clean, reply);
    std::string data, status;
    EXPECT_EQ(fp::CheckReply(clean, &data, &status), 0);
    EXPECT_EQ(data, "12,5");
}

TEST(FramedProtocol, StatusBitTable) {
    // with() sets or clears one bit of a status byte numbered from 1, so each case moves a single
    // bit away from kGood.
    auto with = [](int byte, int bit, bool set) {
        std::string s = kGood;
        if (set) s[std::size_t(byte - 1)] |= char(1 << bit);
        else s[std::size_t(byte - 1)] &= char(~(1 << bit));
        return s;
    };
    EXPECT_EQ(fp::StatusError(kGood), 0);
    struct Case {
        int byte, bit;
        bool set;
        int code;
    } cases[] = {
        {1, 1, true, 11},
        {1, 2, true, 12},
        {1, 3, true, 13},
        {1, 4, true, 14},
        {2, 0, true, 20},
        {2, 1, true, 21},
        {2, 4, true, 24},
        {2, 5, true, 25},
        {3, 0, true, 30},
        {3, 2, true, 32},
        {5, 0, true, 50},
        {5, 2, true, 52},
        {5, 4, true, 54},
        {6, 0, true, 60},
        {6, 1, false, 61},
        {6, 2, true, 62},
        {6, 3, false, 63},
        {6, 4, false, 64},
        {6, 5, false, 65},
        // never looked at
        {4, 0, true, 0},
        {1, 0, true, 0},
        {1, 6, true, 0},
        {3, 7, false, 0},
        {6, 7, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fp::StatusError(with(c.byte, c.bit, c.set)), c.code)
            << "byte " << c.byte << " bit " << c.bit;
    // The earlier entry wins: no paper (3/0) and no display (1/3) report 13.
    std::string both = with(3, 0, true);
    // Adds byte 1, bit 3 (0x08) on top of byte 3, bit 0.
    both[0] |= 0x08;
    EXPECT_EQ(fp::StatusError(both), 13);
    EXPECT_EQ(fp::StatusError(""), 0);
    // StatusBit counts bytes from 0, so (2, 2) reads the byte that with() calls byte 3.
    EXPECT_FALSE(fp::StatusBit("", 2, 0));
    EXPECT_TRUE(fp::StatusBit(with(3, 2, true), 2, 2));
}

// A code with no entry, such as 40, gives an empty text.
TEST(FramedProtocol, DeviceTexts) {
    EXPECT_EQ(fp::DeviceErrorText(11), "Neispravna komanda");
    EXPECT_EQ(fp::DeviceErrorText(21), "Komanda nije dozvoljena u zadatom fiskalnom modu");
    EXPECT_EQ(fp::DeviceErrorText(30), "Nema papira");
    EXPECT_EQ(fp::DeviceErrorText(61), "FM formatirana");
    EXPECT_EQ(fp::DeviceErrorText(65), "Serijski broj i broj fiskalne memorije nisu programirani");
    EXPECT_EQ(fp::DeviceErrorText(40), "");
}

// ErrorText puts the code in brackets before the text. For 51 it adds "Fiskalni printer:", CR LF,
// and the device sub-code with its own text. ErrorTitle keeps an empty command as "[Fp550:]".
TEST(FramedProtocol, ErrorBoxes) {
    struct Case {
        int error;
        const char* text;
    } cases[] = {
        {11, "(11) COM port je vec otvoren"},
        {12, "(12) COM port se ne moze otvoriti"},
        {13, "(13) COM port se ne moze inicirati"},
        {21, "(21) COM port nije otvoren"},
        {22, "(22) COM port se ne moze zatvoriti"},
        {31, "(31) Uredjaj se ne odaziva"},
        {32, "(32) Poslata poruka ka FP-u nije ispravna"},
        {41, "(41) Ceksum primljene poruke nije ispravan"},
        {42, "(42) Poruka je ostecena."},
        {43, "(43) Poruka ostecena, Ceksum nije ispravan."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fp::ErrorText(c.error, 0, fp::SerialErrorText(c.error)), c.text);
    EXPECT_EQ(fp::ErrorText(51, 30, fp::DeviceErrorText(30)),
              "(51) Fiskalni printer:\r\n(30) Nema papira");
    EXPECT_EQ(fp::ErrorTitle("Fp550", "52"), "Greska [Fp550:52]");
    EXPECT_EQ(fp::ErrorTitle("Fp550", ""), "Greska [Fp550:]");
}

// A late reply to an earlier request (another SEQ or CMD) is dropped from the front of what
// was collected; the request's own reply, a damaged frame and a part still arriving stay.
TEST(FramedProtocol, RepliesToOtherRequestsAreDropped) {
    // The request being answered has SEQ 0x25 and command 56. Each late reply differs from it in
    // SEQ, in command, or in both.
    const std::string own = fp::PackReply(0x25, 56, "", kGood);
    const std::string lateStatus = fp::PackReply(0x24, 74, "", kGood);
    const std::string lateSameSeq = fp::PackReply(0x25, 74, "", kGood);
    const std::string lateSameCmd = fp::PackReply(0x23, 56, "", kGood);
    // With its last checksum byte flipped, this late frame is no longer removed, and the own reply
    // behind it stays as well.
    std::string damaged = lateStatus;
    damaged[damaged.size() - 2] ^= 0x01;
    struct Case {
        const char* name;
        std::string collected, rest;
    } cases[] = {
        {"own reply", own, own},
        {"late status reply, then own", lateStatus + own, own},
        {"late reply alone", lateStatus, ""},
        {"same SEQ, other CMD", lateSameSeq + own, own},
        {"same CMD, other SEQ", lateSameCmd + own, own},
        {"two late replies", lateSameCmd + "\x16"s + lateStatus + own.substr(0, 5),
         own.substr(0, 5)},
        {"damaged frame stays for the frame test", damaged + own, damaged + own},
        {"part of a reply", own.substr(0, 9), own.substr(0, 9)},
        {"wait bytes dropped", "\x16"s + own, own},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(fp::DropOtherReplies(c.collected, 0x25, 56)), Hex(c.rest)) << c.name;
        // What remains must read as complete exactly when it still holds an end byte 03, and as
        // still waiting otherwise.
        EXPECT_EQ(fp::ReplyState(fp::DropOtherReplies(c.collected, 0x25, 56)),
                  c.rest.find('\x03') == std::string::npos ? -1 : 0)
            << c.name;
    }
}
