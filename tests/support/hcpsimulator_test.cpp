// The simulated HCP device's line side on its own: cutting frames of both widths out of
// the stream, accepting or refusing them, replies as wide as the request, the driver's
// acknowledgements, the faults, and the log; the printer model's article table and receipt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hcpdevice.h"
#include "tests/support/hcplink.h"
#include "tests/support/hcpprinter.h"
#include "vido/fiscal/hcp/hcpcommands.h"
#include "vido/fiscal/hcp/hcpframe.h"

namespace hcp = vido::hcp;
using namespace std::string_literals;

namespace {

// The outputs of one feed as hex, pieces joined by " | ", each piece's wait in front when
// it has one.
std::string Out(const std::vector<vt::LineOutput>& out) {
    // Joins the pieces one by one: a piece with waitMs 0 gets no prefix, so pieces {0, 06} and
    // {30, 07 00} read "06 | 30ms 07 00".
    std::string text;
    for (const auto& o : out) {
        if (!text.empty()) text += " | ";
        if (o.waitMs) text += std::to_string(o.waitMs) + "ms ";
        text += vt::Hex(o.bytes);
    }
    return text;
}

// One row of the parameterized suite: name also labels the generated test, faults are set on the
// link before the single Feed of request, and expected is the Out text of what comes back.
struct LinkCase {
    const char* name;
    vt::HcpFaults faults;
    std::string request;
    std::string expected;
};

class HcpLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(HcpLinkTest, AnswersAsTheFaultsSay) {
    vt::HcpDevice device;
    // 0x24 answers two fixed bytes, 0x0B echoes its params so the reply's width shows, and 0x38
    // answers an empty payload with error 18, which the cases read back as 7F 12 (18 is 0x12).
    device.On(0x24, [](std::string_view) { return vt::HcpAnswer{"\x11\x22"}; });
    device.On(0x0B, [](std::string_view params) { return vt::HcpAnswer{std::string(params)}; });
    device.On(0x38, [](std::string_view) { return vt::HcpAnswer{{}, 18}; });
    vt::HcpDeviceLink link(device);
    // The rows with {} show the link answering with no fault at all.
    link.SetFaults(GetParam().faults);
    EXPECT_EQ(Out(link.Feed(GetParam().request)), GetParam().expected);
}

// kShort24 goes out as 02 01 24 00 25, as the log test below shows; kLong0B carries params 01 02
// in the long form, whose reply starts with 03 where a short one starts with 02.
const std::string kShort24 = hcp::PackRequest(0x24, "", false);
const std::string kLong0B = hcp::PackRequest(0x0B, "\x01\x02", true);

// Reading the rows: 06 is the device accepting and 0F refusing; BadCheckRefused differs from the
// sound frame only in its last byte, 26 for 25; statusCode 218 shows as DA; SplitStatus sends 07
// with the acceptance and DA 40 ms later; Pieces cuts the seven reply bytes into three pieces 5 ms
// apart; Corrupt turns the reply's last byte from 5A into 5B.
INSTANTIATE_TEST_SUITE_P(
    Cases, HcpLinkTest,
    ::testing::Values(
        LinkCase{"ShortRequest", {}, kShort24, "06 | 02 03 24 11 22 00 5A"},
        LinkCase{"LongRequestLongReply", {}, kLong0B, "06 | 03 03 00 0B 01 02 00 11"},
        LinkCase{
            "InPiecesWithNoiseInFront", {}, "\x00\x00"s + kShort24, "06 | 02 03 24 11 22 00 5A"},
        LinkCase{"UnknownCommand", {}, hcp::PackRequest(0x99, "", false), "06 | 02 02 7F 66 00 E7"},
        LinkCase{"DeviceError", {}, hcp::PackRequest(0x38, "", false), "06 | 02 02 7F 12 00 93"},
        LinkCase{"BadCheckRefused", {}, "\x02\x01\x24\x00\x26"s, "0F"},
        LinkCase{"Refuse", {.refuse = 1}, kShort24, "0F"},
        LinkCase{"Paper",
                 {.paperNotice = true, .lateMs = 30},
                 kShort24,
                 "06 | 30ms 07 00 | 30ms 02 03 24 11 22 00 5A"},
        LinkCase{"Status", {.statusCode = 218}, kShort24, "06 | 07 DA"},
        LinkCase{"SplitStatus",
                 {.statusCode = 218, .splitStatus = true, .lateMs = 40},
                 kShort24,
                 "06 07 | 40ms DA"},
        LinkCase{"Damaged", {.damaged = true}, kShort24, "06 | 09"},
        LinkCase{"Silent", {.silent = true}, kShort24, ""},
        LinkCase{"AcceptOnly", {.acceptOnly = true}, kShort24, "06"},
        LinkCase{"AckWithReply", {.ackWithReply = true}, kShort24, "06 02 03 24 11 22 00 5A"},
        LinkCase{"Pieces",
                 {.replyPieces = 3, .pieceMs = 5},
                 kShort24,
                 "06 | 02 03 24 | 5ms 11 22 00 | 5ms 5A"},
        LinkCase{"Surplus", {.surplus = "\xAA"}, kShort24, "06 | 02 03 24 11 22 00 5A AA"},
        LinkCase{"Corrupt", {.corruptReply = 1}, kShort24, "06 | 02 03 24 11 22 00 5B"},
        LinkCase{"Late", {.lateMs = 700}, kShort24, "06 | 700ms 02 03 24 11 22 00 5A"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each fault counter is spent by the first frame it touches; the refused frame is logged but never
// counted as a request, and the driver's 0F brings back the last reply without running the handler
// again.
TEST(HcpLink, RefusalsAndCorruptionsAreUsedUpAndTheLogHoldsEveryFrame) {
    vt::HcpDevice device;
    device.On(0x24, [](std::string_view) { return vt::HcpAnswer{"\x11\x22"}; });
    vt::HcpDeviceLink link(device);
    link.SetFaults({.refuse = 1, .corruptReply = 1});
    EXPECT_EQ(Out(link.Feed(kShort24)), "0F");
    EXPECT_EQ(Out(link.Feed(kShort24)), "06 | 02 03 24 11 22 00 5B");
    EXPECT_EQ(Out(link.Feed("\x0F")), "02 03 24 11 22 00 5A");  // sent again, now sound
    // The driver's 06 after the sound reply closes the exchange, with nothing sent back.
    EXPECT_EQ(Out(link.Feed("\x06")), "");
    EXPECT_EQ(Out(link.Feed("\x06")), "");  // nothing waits for a second one
    // Only the accepted frame counts, and the resent reply never calls the 0x24 handler a second
    // time.
    EXPECT_EQ(link.Requests().size(), 1u);
    EXPECT_EQ(device.Commands(), std::vector<int>{0x24});
    // > marks the driver's bytes and < the device's; the device's acceptance and its reply are
    // separate lines.
    EXPECT_EQ(link.LogLines(),
              (std::vector<std::string>{"> 02 01 24 00 25", "< 0F", "> 02 01 24 00 25", "< 06",
                                        "< 02 03 24 11 22 00 5B", "> 0F", "< 02 03 24 11 22 00 5A",
                                        "> 06"}));
}

TEST(HcpLink, ARequestWithoutAcknowledgementStartsAfresh) {
    vt::HcpDevice device;
    vt::HcpDeviceLink link(device);
    // With no handler registered, 24 gets the unknown-command reply, which the driver never
    // acknowledges.
    EXPECT_EQ(Out(link.Feed(kShort24)), "06 | 02 02 7F 66 00 E7");
    // The driver gave up on the reply and sends its next request: answered as usual.
    EXPECT_EQ(Out(link.Feed(kShort24.substr(0, 2))), "");
    // The first two bytes alone give no output; once the rest arrives the frame is whole and
    // answered, with the unacknowledged reply left behind.
    EXPECT_EQ(Out(link.Feed(kShort24.substr(2))), "06 | 02 02 7F 66 00 E7");
}

TEST(HcpPrinterTable, AFullTableRefusesANewArticle) {
    vt::HcpDevice device;
    // Room for a single article, as this test shows: a second PLU is refused, while the first can
    // be written again.
    vt::HcpPrinter printer(device, 1);
    const std::string add7 =
        "\x07\x00\x00\x00"s
        "A\x01\x01\x00\x00\x00"s;
    const std::string add8 =
        "\x08\x00\x00\x00"s
        "B\x01\x01\x00\x00\x00"s;
    EXPECT_EQ(vt::Hex(device.Handle(0x0C, add7)), "0C");
    EXPECT_EQ(vt::Hex(device.Handle(0x0C, add8)), "7F 13");
    EXPECT_EQ(vt::Hex(device.Handle(0x0C, add7)), "0C");  // reprogrammed in its place
    // Params of only two bytes get a refusal of their own, different from the full-table one.
    EXPECT_EQ(vt::Hex(device.Handle(0x0C, "\x07\x00"s)), "7F 65");
}

TEST(HcpPrinterTable, RecordsOfOneReplyAreAsManyAsFit) {
    vt::HcpDevice device;
    // With width 40, three 13-byte records (39 bytes) fit beside the command byte; a fourth would
    // need 52.
    vt::HcpPrinter printer(device, 100, 40);
    for (long long plu : {3, 5, 8, 13}) printer.AddArticle(plu, {"Ime", 1, 100});  // 13 bytes
    struct Case {
        std::string plu;
        std::vector<unsigned long long> plus;
    } cases[] = {{"\x03\x00\x00\x00"s, {3, 5, 8}},
                 {"\x06\x00\x00\x00"s, {8, 13}},
                 {"\x0D\x00\x00\x00"s, {13}}};
    for (const auto& c : cases) {
        // Each read starts at the first programmed PLU not below the one given: from 6 it skips to
        // 8 and returns 8 and 13, the only two left.
        std::string reply = device.Handle(0x13, c.plu);
        std::vector<unsigned long long> plus;
        // substr(1) drops the command byte that opens a successful reply.
        for (const auto& r : vido::hcp::ArticleRecords(reply.substr(1))) plus.push_back(r.plu);
        EXPECT_EQ(plus, c.plus) << vt::Hex(c.plu);
    }
    // Past the last article (14 is above 13) the read is refused.
    EXPECT_EQ(vt::Hex(device.Handle(0x13, "\x0E\x00\x00\x00"s)), "7F 12");
}

TEST(HcpPrinterTable, AReceiptOpensWithASaleAndClosesWhenPaid) {
    vt::HcpDevice device;
    vt::HcpPrinter printer(device);
    printer.AddArticle(7, {"Hleb", 2, 150});
    const std::string pay = "\xC8\x00\x00\x00\x00\x00\x00\x00\x00"s;  // 2.00 cash
    // Paying before any sale is refused, since no receipt is open yet.
    EXPECT_EQ(vt::Hex(device.Handle(0x33, pay)), "7F 26");
    // Article 8 was never programmed, so this sale is refused and opens nothing, leaving the open
    // amount at zero.
    EXPECT_EQ(vt::Hex(device.Handle(0x30, "\x08\x00\x00\x00\xE8\x03\x00\x00"s)), "7F 12");
    // The open amount; the fields the protocol leaves unused carry noise.
    EXPECT_EQ(vt::Hex(device.Handle(0x38, "").substr(1, 4)), "00 00 00 00");
    EXPECT_EQ(vt::Hex(device.Handle(0x30, "\x07\x00\x00\x00\xD0\x07\x00\x00"s)), "30");
    std::string state = device.Handle(0x38, "");
    EXPECT_EQ(state.size(), 50u);  // command byte and the 49 of the record
    // 300 with the low byte first: the open amount after the sale on article 7.
    EXPECT_EQ(vt::Hex(state.substr(1, 4)), "2C 01 00 00");
    EXPECT_EQ(vt::Hex(device.Handle(0x33, pay)), "33");
    EXPECT_TRUE(printer.ReceiptOpen());
    // 300 open minus 200 paid leaves 100 due with the receipt still open; the second 200 covers it
    // and closes the receipt.
    EXPECT_EQ(printer.Due(), 100);
    EXPECT_EQ(vt::Hex(device.Handle(0x33, pay)), "33");
    EXPECT_FALSE(printer.ReceiptOpen());
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_EQ(vt::Hex(device.Handle(0x38, "").substr(17, 4)), "FF FF FF FF");
}

}  // namespace
