// The simulated framed-protocol device on its own: the line side (frames, refusals,
// faults) and the device model (articles, receipt, payments, day totals, reports, clock).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/framedfiscaldevice.h"
#include "tests/support/framedlink.h"
#include "vido/fiscal/framed/framedprotocol.h"

namespace fp = vido::framed;

namespace {

// These tests drive the simulated framed-protocol device through FramedDeviceLink the way a
// program on the line would, and read the device model's state directly to check what the requests
// did. SimTest::Ask packs one request with the next sequence number and feeds it. It then expects
// exactly one reply that passes CheckReply and echoes that sequence and command, and takes the
// device error from the reply's status bytes. The first two tests feed raw frames instead, to
// check cutting, refusal with NAK and the fault settings. The rest walk the device model's
// commands.
class SimTest : public ::testing::Test {
protected:
    // One request through the line; the reply's data, its device error in *error.
    std::string Ask(int command, const std::string& data, int* error = nullptr) {
        // The assignment inside the call stores the new sequence in seq first, so the check on the
        // reply's third byte compares it with the number this request carried.
        auto out = link.Feed(fp::PackRequest(seq = fp::NextSeq(seq), command, data));
        EXPECT_EQ(out.size(), 1u);
        // A failed EXPECT does not stop the test, so this return keeps out.back() from being
        // called on an empty vector.
        if (out.empty()) return "<none>";
        std::string replyData, status;
        EXPECT_EQ(fp::CheckReply(out.back().bytes, &replyData, &status), 0);
        EXPECT_EQ(out.back().bytes[2], char(seq));
        EXPECT_EQ(out.back().bytes[3], char(command));
        int code = fp::StatusError(status);
        // With an error pointer the caller expects the code and checks it itself; without one, any
        // device error fails the test and names the command and data.
        if (error) *error = code;
        else EXPECT_EQ(code, 0) << command << " " << data;
        return replyData;
    }

    vt::FramedFiscalDevice device;
    vt::FramedDeviceLink link{device};
    // A field, so the successive Asks of one test take successive sequence numbers.
    int seq = 31;
};

const std::string kTaxA = "\xC0", kTaxD = "\xC4";

TEST_F(SimTest, LineCutsFramesAndRefusesDamagedOnes) {
    std::string frame = fp::PackRequest(0x20, 74, "X");
    // Noise before a frame, and a frame in two pieces.
    EXPECT_TRUE(link.Feed("\x16zz" + frame.substr(0, 4)).empty());
    auto out = link.Feed(frame.substr(4));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes.front(), fp::kSoh);
    // Two frames in one read get two replies.
    EXPECT_EQ(link.Feed(frame + frame).size(), 2u);
    std::string bad = frame;
    // Flipping one bit near the end spoils the frame: the link answers NAK and does not count it.
    // Requests() therefore still holds only the three sound frames fed before it.
    bad[bad.size() - 2] ^= 0x01;
    out = link.Feed(bad);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, std::string(1, fp::kNak));
    EXPECT_EQ(link.Requests().size(), 3u);
}

TEST_F(SimTest, Faults) {
    std::string frame = fp::PackRequest(0x20, 74, "X");
    // Fields not named keep their defaults, so each SetFaults here replaces the previous fault set
    // whole instead of adding to it.
    link.SetFaults({.delayMs = 400, .synBytes = 3});
    auto out = link.Feed(frame);
    // Three SYN bytes and then the reply make four outputs; their waits together make up the 400
    // ms delay.
    ASSERT_EQ(out.size(), 4u);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[std::size_t(i)].bytes, "\x16");
        total += out[std::size_t(i)].waitMs;
    }
    EXPECT_EQ(total + out[3].waitMs, 400);

    link.SetFaults({.corruptChecksum = true});
    out = link.Feed(frame);
    ASSERT_EQ(out.size(), 1u);
    std::string data, status;
    EXPECT_EQ(fp::CheckReply(out[0].bytes, &data, &status), 41);

    link.SetFaults({.nak = true});
    out = link.Feed(frame);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, "\x15");

    // Commands() grows only when the model carries a request out. A dropped reply still adds one,
    // while a silent link leaves the count as it was.
    int before = int(device.Commands().size());
    link.SetFaults({.dropReply = true});
    EXPECT_TRUE(link.Feed(frame).empty());
    EXPECT_EQ(int(device.Commands().size()), before + 1);  // carried out, not answered

    link.SetFaults({.silent = true});
    EXPECT_TRUE(link.Feed(frame).empty());
    EXPECT_EQ(int(device.Commands().size()), before + 1);  // not even heard
}

TEST_F(SimTest, ClockAndSummerTime) {
    device.SetClock(rt::Date::FromYmd(2024, 3, 5), "14:07:55");
    std::string clock = Ask(62, "");
    // The reply gives the date as two-digit day, month and year, then the time; the hour sits at
    // offset 9.
    EXPECT_EQ(clock.substr(0, 14), "05-03-24 14:07");
    // Command 60 with "1" moves the reported hour one ahead (14 to 15); "0" takes it back.
    Ask(60, "1");
    EXPECT_EQ(Ask(62, "").substr(9, 2), "15");
    Ask(60, "0");
    EXPECT_EQ(Ask(62, "").substr(9, 2), "14");
}

TEST_F(SimTest, Articles) {
    EXPECT_EQ(Ask(107, "P" + kTaxD + "12,149.90," + std::string("Cokolada") + std::string(22, ' ')),
              "P");
    EXPECT_EQ(Ask(107, "P" + kTaxA + "3,5.00,Hleb"), "P");
    // The blanks padding the name to 30 characters come back unchanged in the read reply.
    EXPECT_EQ(Ask(107, "R12"), "P,12," + kTaxD + ",149.90,0,Cokolada" + std::string(22, ' '));
    EXPECT_EQ(Ask(107, "C12,99.50"), "P");
    EXPECT_EQ(Ask(107, "C99,1.00"), "F");
    // Three articles: the two added here and 65000, which the walk below shows the device already
    // holds.
    EXPECT_EQ(Ask(107, "I"), "P,10000,3");
    // The walk: first, next ... until false.
    EXPECT_EQ(Ask(107, "F").substr(0, 4), "P,3,");
    EXPECT_EQ(Ask(107, "N").substr(0, 5), "P,12,");
    EXPECT_EQ(Ask(107, "N").substr(0, 8), "P,65000,");
    EXPECT_EQ(Ask(107, "N"), "F");
    EXPECT_EQ(Ask(107, "D3"), "P");
    // Deleting the same article a second time is refused with F.
    EXPECT_EQ(Ask(107, "D3"), "F");
    EXPECT_EQ(Ask(107, "R3"), "F");
    EXPECT_EQ(device.Articles().at(12).price, rt::Money::FromPara(9950));
}

TEST_F(SimTest, ReceiptPaymentsAndDayTotals) {
    device.AddArticle(12, kTaxD, rt::Money::FromPara(14990), "Cokolada");
    device.AddArticle(3, kTaxA, rt::Money::FromPara(5000), "Hleb");
    // The text after command 43's leading digit turns up as the journal's second line, checked
    // below.
    Ask(43, "6Kasir Petar");
    // Opens the receipt; RefusalsInTheStatusBytes shows the same request with 0000 refused as a
    // wrong password.
    Ask(48, "4;7522,5");
    EXPECT_TRUE(device.ReceiptOpen());
    Ask(52, "S12");
    // A quantity after the star: 2.5 x 50.00 = 125.00. The minus on the next line takes 50.00 off
    // again.
    Ask(52, "S3*2.500");
    Ask(52, "S-3");
    // Field 2 means nothing: the device fills it with noise, a different number each time.
    auto state = [this] {
        std::string reply = Ask(76, "T");
        const std::size_t first = reply.find(','), second = reply.find(',', first + 1);
        // Field 2 is replaced with a star so the expected strings can hold fixed values.
        return reply.replace(first + 1, second - first - 1, "*");
    };
    EXPECT_EQ(state(), "P,*,22490,0");  // 149.90 + 125.00 - 50.00
    EXPECT_EQ(Ask(51, "1").substr(0, 6), "22490,");
    Ask(53, "D+20.00");
    Ask(53, "P+300.00");
    EXPECT_EQ(state(), "P,*,22490,32000");
    std::set<std::string> unused;
    // Twenty replies are sampled, each cut to the status letter and field 2; more than one
    // distinct value shows that field 2 varies.
    for (int i = 0; i < 20; ++i) {
        const std::string reply = Ask(76, "T");
        unused.insert(reply.substr(0, reply.find(',', 2)));
    }
    EXPECT_GT(unused.size(), 1u) << "field 2 carries a meaning of its own";
    Ask(56, "");
    EXPECT_FALSE(device.ReceiptOpen());
    EXPECT_EQ(state(), "F,*,0,0");

    auto day = device.Day();
    EXPECT_EQ(day.receipts, 1);
    EXPECT_EQ(day.total, rt::Money::FromPara(22490));
    EXPECT_EQ(day.card, rt::Money::FromPara(2000));
    EXPECT_EQ(day.cash, rt::Money::FromPara(20490));  // 300.00 less the change
    EXPECT_EQ(Ask(110, ""), "20490,0,2000,0,22490");

    auto journal = device.Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal[0], "FISKALNI ISECAK");
    EXPECT_EQ(journal[1], "Kasir Petar");
    EXPECT_EQ(journal.back(), "KRAJ FISKALNOG ISECKA");

    // The Z report hands over the day and starts a new one.
    EXPECT_EQ(Ask(69, "0A"), "1,22490,7500,0,14990,0,0,0,0,0,0");
    EXPECT_EQ(device.ZCount(), 1);
    EXPECT_EQ(device.Day().receipts, 0);
    EXPECT_EQ(Ask(64, "").substr(0, 2), "1,");
}

TEST_F(SimTest, RefusalsInTheStatusBytes) {
    int error = 0;
    Ask(52, "S12", &error);
    EXPECT_EQ(error, 21);  // no receipt open
    Ask(48, "4;0000,5", &error);
    EXPECT_EQ(error, 11);  // wrong password
    Ask(48, "4;7522,5");
    Ask(48, "4;7522,5", &error);
    EXPECT_EQ(error, 21);  // already open
    Ask(52, "S777", &error);
    EXPECT_EQ(error, 11);  // no such article
    // A sold line makes the close below fail for want of payment rather than for an empty receipt.
    Ask(52, "S65000");
    Ask(56, "", &error);
    EXPECT_EQ(error, 21);  // not paid
    Ask(53, "D+5.00", &error);
    EXPECT_EQ(error, 20);  // card beyond the amount due
    // The refused card payment leaves nothing paid on the open receipt.
    EXPECT_EQ(device.ReceiptPaid(), rt::Money());
    Ask(200, "", &error);
    EXPECT_EQ(error, 11);
    device.SetPaperOut(true);
    Ask(74, "X", &error);
    EXPECT_EQ(error, 30);
    device.SetPaperOut(false);
    device.SetDisplayConnected(false);
    Ask(74, "X", &error);
    EXPECT_EQ(error, 13);
}

TEST_F(SimTest, DisplayDrawerDepositAndText) {
    Ask(47, "Prvi red");
    Ask(35, "Drugi red");
    EXPECT_EQ(device.Display(), (std::vector<std::string>{"Prvi red", "Drugi red"}));
    Ask(33, "");
    Ask(63, "");
    EXPECT_EQ(device.Display(), (std::vector<std::string>{"", ""}));
    Ask(106, "");
    EXPECT_EQ(device.DrawerOpened(), 1);
    // Amounts in para: after +1500.00 the drawer holds 150000 with 150000 in; -200.00 leaves
    // 130000 and records 20000 out.
    EXPECT_EQ(Ask(70, "+1500.00"), "P,150000,150000,0");
    EXPECT_EQ(Ask(70, "-200.00"), "P,130000,150000,20000");
    Ask(38, "");
    Ask(42, "Povracaj robe");
    Ask(39, "");
    auto journal = device.Journal();
    ASSERT_GE(journal.size(), 3u);
    // The text line is second from last because the closing line from command 39 follows it.
    EXPECT_EQ(journal[journal.size() - 2], "Povracaj robe");
}

}  // namespace
