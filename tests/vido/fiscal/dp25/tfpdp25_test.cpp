// The DP 25 driver's class, frame and transport, device text and reply fields, against the
// simulated printer and a line that answers with bytes a test gives.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/fakeclock.h"
#include "tests/support/ptyendpoint.h"
#include "tests/vido/fiscal/dp25/dp25_fixture.h"
#include "vido/fiscal/dp25/dp25drivers.h"
#include "vido/fiscal/framed/framedprotocol.h"

namespace {

using vt::Dp25;
namespace fp = vido::framed;

// Writes each byte as two upper-case hex digits with one space between pairs, so a frame mismatch
// shows byte by byte; the bytes 0x01 and 0xAB give "01 AB".
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Builds a byte string from integer codes, one char per code, so frames and status bytes above
// 0x7F can be written as numbers.
std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += char(c);
    return s;
}

const std::string kWell = Bytes({0x80, 0x80, 0x80, 0x80, 0x86, 0x9A});

// A reply as the printer frames it (its LEN counts one byte less than the simulator's).
std::string DeviceReply(const std::string& data, const std::string& status) {
    // The length byte is 0x2A plus the data size, so the data "P" gives 0x2B, as the hex in the
    // reply test shows; the next two bytes stay the same whatever the request's sequence was.
    const std::string body =
        char(0x2A + data.size()) + std::string("\x20\x4A") + data + fp::kSep + status + fp::kEnq;
    // The checksum is taken over the body only, without the start byte, so changing the start byte
    // leaves the checksum right.
    return fp::kSoh + body + fp::CalcBcc(body) + fp::kEtx;
}

// A line that answers every batch of bytes with the reply a test has set.
class ScriptedLine {
public:
    // Setting a reply also clears what was received, so Received() afterwards holds only the bytes
    // of the next request.
    void Reply(std::string bytes) {
        std::lock_guard lock(mu_);
        reply_ = std::move(bytes);
        received_.clear();
    }
    std::string Received() {
        std::lock_guard lock(mu_);
        return received_;
    }
    // The endpoint calls this with each batch the driver writes; it answers only when the batch
    // holds ETX and a reply is set, so an empty reply leaves the driver with silence.
    vt::PtyEndpoint endpoint{[this](std::string_view in) {
        // The callback and the test's Reply and Received all touch reply_ and received_, so each
        // of them takes mu_.
        std::lock_guard lock(mu_);
        received_ += in;
        std::vector<vt::LineOutput> out;
        if (!reply_.empty() && in.find(fp::kEtx) != std::string_view::npos)
            out.push_back({0, reply_});
        return out;
    }};

private:
    std::mutex mu_;
    std::string reply_;
    std::string received_;
};

class Dp25Line : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.endpoint.IsValid());
        // Points the port number kPort at the pseudo-terminal, so the driver's Open reaches this
        // scripted line.
        ASSERT_TRUE(platform::serial::SetComPortPath(kPort, line.endpoint.Path()));
        // SysApp is made once and kept across tests.
        if (!SysApp) SysApp = vido::TType::New();
        fp.Init({{}, {}, kPort, {}, {}});
        fp.Create();
        // A short reply time keeps failing cases from waiting the full device time; the silence
        // test sets kReplyTime back.
        fp.SetReplyTime(50);
        ASSERT_TRUE(fp.Open());
    }
    void TearDown() override {
        // Only an open connection is closed, so a SetUp that failed before Open leaves nothing to
        // close.
        if (fp.lConnected) fp.Close();
    }
    // A port number apart from vt::kDp25Port.
    static constexpr int kPort = vt::kDp25Port + 1;
    ScriptedLine line;
    vt::MessageRecorder messages;
    Dp25 fp;
};

TEST_F(Dp25Line, RequestFramesAndSequence) {
    std::string lamps;
    // Each hook records one letter per call, upper case for on and lower case for off, so the
    // order of lamp changes compares as a string.
    fp.SetTx = [&](bool on) { lamps += on ? "T" : "t"; };
    fp.SetRx = [&](bool on) { lamps += on ? "R" : "r"; };
    line.Reply(DeviceReply("P", kWell));
    ASSERT_TRUE(fp.Message("74", "X"));
    // One request turns transmit on and off before receive goes on and off.
    EXPECT_EQ(lamps, "TtRr");
    EXPECT_EQ(Hex(line.Received()), "01 25 20 4A 58 05 30 30 3E 3C 03");
    line.Reply(DeviceReply("P", kWell));
    ASSERT_TRUE(fp.Message("33"));
    // With no data the request is ten bytes, one fewer than the eleven-byte frame above, and its
    // length byte, 0x24, is one less than that frame's 0x25.
    const std::string empty = line.Received();
    EXPECT_EQ(empty.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(empty[1]), 0x24);
    // The request's sequence byte went from 0x20 to 0x21 between the two calls, although every
    // reply carried the same sequence.
    EXPECT_EQ(static_cast<unsigned char>(empty[2]), 0x21);  // the reply's SEQ differs: no matter
    // With nSEQ at 127 the next request carries 0x20 and nSEQ then reads 32, so the counter wraps
    // back to 32 instead of going past 127.
    fp.nSEQ = 127;
    line.Reply(DeviceReply("P", kWell));
    ASSERT_TRUE(fp.Message("74", "X"));
    EXPECT_EQ(static_cast<unsigned char>(line.Received()[2]), 0x20);
    EXPECT_EQ(fp.nSEQ, 32);
}

TEST_F(Dp25Line, RepliesAsTheDeviceSendsThem) {
    const std::string good = DeviceReply("P", kWell);
    ASSERT_EQ(Hex(good), "01 2B 20 4A 50 04 80 80 80 80 86 9A 05 30 34 30 3E 03");
    // Copies kWell with one status byte replaced, giving a reply in which a single condition is
    // set.
    auto status = [](int byte, int value) {
        std::string s = kWell;
        s[std::size_t(byte)] = char(value);
        return s;
    };
    std::string badBcc = good;
    // Flips the low bit of one of the four checksum bytes before ETX, so only the checksum
    // disagrees.
    badBcc[badBcc.size() - 3] ^= 0x01;
    std::string syn = good;
    // The later position is filled first, so index 5 still names the intended byte before the two
    // SYN bytes at index 1 shift everything; the reply then carries wait bytes both before and
    // inside the body and must still be accepted.
    syn.insert(5, 1, fp::kSyn);
    syn.insert(1, 2, fp::kSyn);
    std::string displayAndPaper = status(2, 0x81);
    // Adds a condition in byte 0 beside the paper condition in byte 2; the expected sub-error, 13,
    // belongs to byte 0, so the earlier status byte is reported first.
    displayAndPaper[0] = char(0x88);
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        int error, sub;
        std::string box;
        bool keepsData;
    };
    const Case cases[] = {
        {"good", good, true, 0, 0, "", true},
        {"no paper", DeviceReply("P", status(2, 0x81)), false, 51, 30,
         "Greska ! | Fiskalni printer:\r\n(30) Nema papira", true},
        {"no tax number", DeviceReply("P", status(4, 0x84)), false, 51, 51,
         "Greska ! | Fiskalni printer:\r\n(51) PIB nije zadat", true},
        {"earlier row first", DeviceReply("P", displayAndPaper), false, 51, 13,
         "Greska ! | Fiskalni printer:\r\n(13) Displej nije povezan", true},
        {"wait bytes", syn, true, 0, 0, "", true},
        {"refusal with an end byte", Bytes({0x15, 0x03}), false, 32, 0,
         "Greska ! | Poslata poruka ka FP-u nije ispravna.", false},
        {"bad checksum", badBcc, false, 41, 0, "Greska ! | Čeksum primljene poruke nije ispravan.",
         false},
        {"byte after the end", good + "X", false, 43, 0,
         "Greska ! | Poruka oštećena, čeksum nije ispravan.", false},
        {"short", good.substr(0, 11) + "\x03", false, 43, 0,
         "Greska ! | Poruka oštećena, čeksum nije ispravan.", false},
    };
    // Each case starts with stale cRet and cReg, so the checks show whether the reply replaced,
    // kept or cleared them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fp.cRet = "old";
        fp.cReg = "oldreg";
        line.Reply(c.reply);
        EXPECT_EQ(fp.Message("74", "X"), c.ok);
        EXPECT_EQ(fp.nError, c.error);
        EXPECT_EQ(fp.nErrSub, c.sub);
        EXPECT_EQ(vt::Boxes(messages), c.box);
        // A refusal (error 32) comes before any reply frame is read, so cRet keeps its stale value
        // and cReg is not checked.
        if (c.error == 32) {
            EXPECT_EQ(fp.cRet, "old");  // no reply examined
            continue;
        }
        // Status errors still keep the reply's data "P" and its six status bytes; frame errors
        // (41, 43) clear both.
        EXPECT_EQ(fp.cRet, c.keepsData ? "P" : "");
        EXPECT_EQ(fp.cReg.size(), c.keepsData ? 6u : 0u);
    }
    // The frame test alone: markers wrong, checksum right.
    std::string marker = good;
    // Only the start byte changes; since the checksum covers the body alone, CheckReply's marker
    // test by itself returns 42.
    marker[0] = 0x02;
    std::string data, st;
    EXPECT_EQ(fp::CheckReply(marker, &data, &st), 42);
}

TEST_F(Dp25Line, SilenceWaitsItsHundredSecondsOnTheClockOnly) {
    vt::FakeClock clock(100);
    // Restores the device's full reply time, which SetUp shortened.
    fp.SetReplyTime(vido::TFpDp25::kReplyTime);
    line.Reply(DeviceReply("P", kWell));
    // A first answered request leaves cRet at "P" and cReg at kWell, which the silent requests
    // below must not change.
    ASSERT_TRUE(fp.Message("74", "X"));
    for (bool midnight : {false, true}) {
        SCOPED_TRACE(midnight);
        // The clock's day turns 50 s into the wait: the elapsed time still counts.
        if (midnight) clock.Advance(86'400'000 - clock.NowMs() % 86'400'000 - 50'000);
        // An empty reply makes the line answer nothing.
        line.Reply("");
        const long long start = clock.NowMs();
        EXPECT_FALSE(fp.Message("74", "X"));
        // The wait is measured on the fake clock, so it must fall between 100 000 and 150 000 ms
        // of that clock even when the day turns during it.
        const long long waited = clock.NowMs() - start;
        EXPECT_GE(waited, 100'000);
        EXPECT_LT(waited, 150'000);
        // Silence gives error 31 and keeps the earlier reply's data and status.
        EXPECT_EQ(fp.nError, 31);
        EXPECT_EQ(vt::Boxes(messages), "Greska ! | Uređaj se ne odaziva.");
        EXPECT_EQ(fp.cRet, "P");
        EXPECT_EQ(fp.cReg, kWell);
    }
}

TEST(Dp25Status, BitTestAndTheInterfaceCall) {
    Dp25 fp;
    fp.Init({});
    // With no status bytes, every bit test answers false.
    EXPECT_FALSE(fp.Status(2, 0));
    EXPECT_FALSE(fp.Status(0, 3));
    fp.cReg = Bytes({0x80, 0x80, 0x81, 0x80, 0x86, 0x9A});
    // Each result matches one bit of cReg: byte 2 is 0x81 with bit 0 set, byte 0 is 0x80 without
    // bit 3, and byte 5 is 0x9A with bit 7 set.
    EXPECT_TRUE(fp.Status(2, 0));
    EXPECT_FALSE(fp.Status(0, 3));
    EXPECT_TRUE(fp.Status(5, 7));
    // The interface's call without arguments answers true and sends nothing (port closed).
    vt::MessageRecorder messages;
    EXPECT_TRUE(fp.Status(rt::Value()));
    EXPECT_TRUE(messages.Messages().empty());
    // The list form, with a byte and a bit, also answers true here.
    EXPECT_TRUE(fp.Status(rt::Value::List({2, 0})));
}

TEST(Dp25Text, ConversionBothWays) {
    Dp25 fp;
    fp.Init({});
    fp.Create();
    const char* cp852 = fp::kCp852;
    struct Case {
        const char* text;
        const char* to;
        std::string device;
        const char* back;
    };
    // Through the Cyrillic page, "Lj" and "Nj" come back as "LJ" and "NJ"; the bytes 0x03 and 0x05
    // and the newline become spaces on either page.
    const Case cases[] = {
        {"Ljubljana", fp::kCpFprCyr, Bytes({138, 243, 225, 154, 224, 237, 224}), "LJubljana"},
        {"Čaša", fp::kCpFprCyr, Bytes({215, 224, 248, 224}), "Čaša"},
        {"Čaša", fp::kCpFprLat, Bytes({221, 97, 254, 97}), "Čaša"},
        {"Đđ", fp::kCpFprLat, Bytes({218, 250}), "Đđ"},
        {"Njegoš džem", fp::kCpFprCyr, Bytes({140, 229, 227, 238, 248, 32, 159, 229, 236}),
         "NJegoš džem"},
        {"QWXY 12,5-%", fp::kCpFprCyr, "QWXY 12,5-%", "QWXY 12,5-%"},
        {"A\x03"
         "B\x05"
         "C\n",
         fp::kCpFprLat, "A B C ", "A B C "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text goes to the given device page and then back from kCpFpr to CP852; the device
        // bytes are compared as hex, so a wrong byte shows by its value.
        const std::string device = fp.FormatTxt(c.text, cp852, c.to);
        EXPECT_EQ(Hex(device), Hex(c.device));
        EXPECT_EQ(fp.FormatTxt(device, fp::kCpFpr, cp852), c.back);
    }
    // kCpFpr as a target, or an unknown source page, gives an empty string.
    EXPECT_EQ(fp.FormatTxt("Čaša", cp852, fp::kCpFpr), "");
    EXPECT_EQ(fp.FormatTxt("abc", "CP_1250", fp::kCpFprLat), "");
    // The case flags know the letters with marks.
    EXPECT_EQ(fp.FormatTxt("čćšžđ", cp852, fp::kCpFprLat, "A"), Bytes({221, 220, 222, 219, 218}));
    EXPECT_EQ(fp.FormatTxt(Bytes({221, 254}), fp::kCpFpr, cp852, "F"), "Čš");
    EXPECT_EQ(fp.FormatTxt(Bytes({253, 97}), fp::kCpFpr, cp852, "A"), "ČA");
}

TEST(Dp25Text, ReplyFields) {
    Dp25 fp;
    fp.Init({});
    struct Case {
        const char* data;
        const char* types;
        const char* values;  // each value's text, joined by "|"
        const char* after;   // cRet afterwards
    };
    const Case cases[] = {
        {"P12,ABC", "LNC", "true|12|ABC", "P,12,ABC"},
        {"F", "L", "false", "F"},
        {"P", "L", "true", "P"},
        {"1", "L", "true", "1"},
        {"", "L", "false", ""},
        {"7,A,B,C", "NC", "7|A,B,C", "7,A,B,C"},
        {"5,6,", "NNN", "5|6", "5,6,"},
        {"", "NN", "0", ""},
        {"01-02-24,x", "DC", "01.02.2024|x", "01-02-24,x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Each case loads cRet with the reply data, and Extract then reads one value per type
        // letter.
        fp.cRet = c.data;
        std::string got;
        // Values are joined by "|"; logical ones are written as true or false and the rest through
        // ToText.
        for (const rt::Value& v : fp.Extract(c.types))
            got += (got.empty() ? "" : "|") +
                   (v.IsLogical() ? std::string(v.Bool() ? "true" : "false") : v.ToText());
        EXPECT_EQ(got, c.values);
        // For example, "P12,ABC" with "LNC" gives true, 12 and ABC, and cRet becomes "P,12,ABC",
        // with a comma after the leading logical letter; with "NC", the last text field takes the
        // rest of the data, commas included.
        EXPECT_EQ(fp.cRet, c.after);
    }
}

}  // namespace
