// The HCP frame as pure functions: building requests of both widths, the check, cutting
// and testing reply frames, and what the answer wait takes a byte for.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/hcplink.h"
#include "vido/fiscal/hcp/hcpframe.h"

namespace hcp = vido::hcp;
using vt::Hex;
using namespace std::string_literals;

namespace {

// A short request starts with 02, a one-byte length and the command; a long one starts with 03, a
// two-byte little-endian length and the command. The length counts the command and its parameters.
// The 16-bit check follows, high byte first, as the sum of every byte after the first. For
// example, 03 + 30 + FF + FF = 0x231 gives "02 31".
TEST(HcpFrame, RequestsOfBothWidths) {
    struct Case {
        int command;
        std::string params;
        bool longFrame;
        std::string hex;
    } cases[] = {
        {0x24, "", false, "02 01 24 00 25"},
        {0x0B, std::string(8, '\x01'), true, "03 09 00 0B 01 01 01 01 01 01 01 01 00 1C"},
        {0x30, "\xFF\xFF", false, "02 03 30 FF FF 02 31"},
        {0x13, "", true, "03 01 00 13 00 14"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(hcp::PackRequest(c.command, c.params, c.longFrame)), c.hex) << c.hex;
}

// The short length byte holds at most 255: 254 parameters plus the command fit, in a 259-byte
// frame, while 255 parameters give an empty result. A long length of 301 is written "2D 01", and
// 65536 does not fit.
TEST(HcpFrame, LengthThatDoesNotFitIsRefused) {
    EXPECT_EQ(hcp::PackRequest(0x21, std::string(254, 'a'), false).size(), 259u);
    EXPECT_EQ(hcp::PackRequest(0x21, std::string(255, 'a'), false), "");
    std::string longFrame = hcp::PackRequest(0x21, std::string(300, 'a'), true);
    EXPECT_EQ(Hex(longFrame.substr(0, 4)), "03 2D 01 21");
    EXPECT_EQ(hcp::PackRequest(0x21, std::string(65535, 'a'), true), "");
}

TEST(HcpFrame, CheckIsKeptToSixteenBits) {
    // CalcBcc skips the first byte, so only the 300 bytes of 0xFF count. Their sum, 76500 =
    // 0x12AD4, keeps only 0x2AD4.
    std::string frame = "\x03" + std::string(300, '\xFF');  // 300 * 255 = 76500
    EXPECT_EQ(Hex(hcp::CalcBcc(frame)),
              Hex(std::string{char((76500 >> 8) & 0xFF), char(76500 & 0xFF)}));
    EXPECT_EQ(Hex(hcp::CalcBcc("\x02")), "00 00");
    // A long frame whose sum passes 16 bits still checks out at the other end.
    std::string big = hcp::PackFrame("\x21" + std::string(400, '\xFE'), 2);
    EXPECT_TRUE(hcp::CheckFrame(big, 2));
}

// A late reply ahead of an acceptance is known as a whole frame of either width with its
// check right, and only then.
TEST(HcpFrame, AWholeFrameOfEitherWidth) {
    // WholeFrameSize gives a frame's size only when the frame starts the buffer, has fully arrived
    // and its check holds. Bytes after it are ignored, and anything else gives 0.
    const std::string shortReply = hcp::PackFrame("\x24\x0F\x11", 1);
    const std::string longReply = hcp::PackFrame("\x13"s + std::string(300, '\x06'), 2);
    std::string damaged = shortReply;
    damaged.back() = char(damaged.back() ^ 1);
    struct Case {
        std::string buffer;
        std::size_t size;
    } cases[] = {
        {shortReply, shortReply.size()},
        {shortReply + "\x06\x02", shortReply.size()},
        {longReply, longReply.size()},
        {shortReply.substr(0, 4), 0},
        {damaged, 0},
        {"\x06" + shortReply, 0},
    };
    // FrameSize reads the length from one byte for width 1 and from two little-endian bytes for
    // width 2, whatever the first byte is. It adds 4 or 5 framing bytes, so "03 05 00" at width 2
    // gives 10. It gives 0 until the length bytes have come.
    for (const auto& c : cases) EXPECT_EQ(hcp::WholeFrameSize(c.buffer), c.size) << Hex(c.buffer);
}

TEST(HcpFrame, ReplyFramesAreCutByTheRequestsWidth) {
    std::string reply = "\x02\x02\x7F\x12\x00\x93"s;
    struct Case {
        std::string buffer;
        int width;
        std::size_t size;
    } cases[] = {
        {"", 1, 0},         {"\x02", 1, 0},           {reply, 1, 6},
        {"\x03\x05", 2, 0}, {"\x03\x05\x00"s, 2, 10}, {"\x02\x05\x00"s, 2, 10},
        {"\x03\x05", 1, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hcp::FrameSize(c.buffer, c.width), c.size) << Hex(c.buffer) << "/" << c.width;

    // The check 00 93 is 02 + 7F + 12. One byte past the frame makes the check fail.
    EXPECT_TRUE(hcp::CheckFrame(reply, 1));
    EXPECT_FALSE(hcp::CheckFrame("\x02\x02\x7F\x12\x00\x94"s, 1));
    EXPECT_FALSE(hcp::CheckFrame(reply + '\0', 1));  // not a whole frame
    // FrameData returns the bytes the length covers, between the header and the check.
    EXPECT_EQ(Hex(hcp::FrameData(reply, 1)), "7F 12");
    EXPECT_EQ(Hex(hcp::FrameData("\x03\x02\x00\x24\x11\x00\x37"s, 2)), "24 11");
}

// A code is read only from exactly two bytes starting with 7F. Any other data gives 0, the same as
// an error code of 0.
TEST(HcpFrame, ErrorReplies) {
    struct Case {
        std::string data;
        int code;
    } cases[] = {
        {"\x7F\x12", 18},    {"\x7F\xDA", 218}, {std::string("\x7F\x00", 2), 0},
        {"\x7F\x12\x01", 0}, {"\x24\x12", 0},   {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(hcp::ErrorFrameCode(c.data), c.code) << Hex(c.data);
}

// FindAnswer reports the first byte it knows. An 02 or 03 starts a frame. A 07 is a status whose
// next byte is its code, -1 until that byte comes, even when that byte is 02. A 09 is damaged.
// Other bytes, such as 55, 66 and 11, are passed over.
TEST(HcpFrame, WhatTheAnswerWaitFindsFirst) {
    using M = hcp::AnswerMark;
    struct Case {
        std::string buffer;
        M::Kind kind;
        std::size_t pos;
        int code;
    } cases[] = {
        {"", M::kNothing, 0, -1},
        {"\x55\x66", M::kNothing, 0, -1},
        {"\x55\x02\x01", M::kFrame, 1, -1},
        {"\x03\x01", M::kFrame, 0, -1},
        {"\x07", M::kStatus, 0, -1},  // its code has not come yet
        {std::string("\x07\x00", 2), M::kStatus, 0, 0},
        {"\x07\xDA", M::kStatus, 0, 218},
        {"\x07\x02", M::kStatus, 0, 2},  // a code, not the start of a frame
        {"\x11\x09\x02", M::kDamaged, 1, -1},
    };
    for (const auto& c : cases) {
        M m = hcp::FindAnswer(c.buffer);
        EXPECT_EQ(m.kind, c.kind) << Hex(c.buffer);
        // The position and code carry meaning only when something was found.
        if (c.kind == M::kNothing) continue;
        EXPECT_EQ(m.pos, c.pos) << Hex(c.buffer);
        EXPECT_EQ(m.code, c.code) << Hex(c.buffer);
    }
}

}  // namespace
