// The device commands and operator operations of the framed driver against the simulated
// device: the exact request data, what the device did, and where a sequence stops.
#include <gtest/gtest.h>

#include <string>

#include "runtime/text.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"

namespace {

using rt::Money;

// The driver is opened in SetUp, so every test starts on a connected driver.
class Commands : public vt::FramedDriverTest<vt::Galeb> {
protected:
    void SetUp() override {
        vt::FramedDriverTest<vt::Galeb>::SetUp();
        ASSERT_TRUE(fp.Open());
    }
    // Writes each byte as its decimal value followed by a space, so display bytes compare as
    // numbers whatever the source file's encoding.
    std::string Bytes(const std::string& s) {
        std::string out;
        for (unsigned char c : s) out += std::to_string(c) + " ";
        return out;
    }
};

// Only four of the six header lines go out, as command 43 with line numbers 6 to 9 in front of the
// text. Calling SetAdv() without lines sends nothing.
TEST_F(Commands, HeaderLinesSummerWinterDrawerAndPaper) {
    fp.SetAdv({"a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(Sent(), "43:6a 43:7b 43:8c 43:9d");
    EXPECT_EQ(sim.Device().Header(), (std::vector<std::string>{"a", "b", "c", "d"}));
    fp.SetAdv();
    EXPECT_EQ(Sent(), "");

    // DstSet refuses "Summer" without sending anything. Letnje and Zimsko send command 60 with 1
    // and 0.
    EXPECT_FALSE(fp.DstSet("Summer"));
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(fp.Letnje());
    EXPECT_TRUE(fp.Zimsko());
    EXPECT_EQ(Sent(), "60:1 60:0");
    // The drawer command is 106 with empty data. Papir() sends 1,1 and Papir(3) sends 3,1.
    EXPECT_TRUE(fp.Fioka());
    EXPECT_TRUE(fp.Papir());
    EXPECT_TRUE(fp.Papir(3));
    EXPECT_EQ(Sent(), "106: 44:1,1 44:3,1");
    EXPECT_EQ(sim.Device().DrawerOpened(), 1);
    EXPECT_EQ(Boxes(), "");
}

// The first line goes out as command 47 and the second as 35. Each is cut or padded with spaces to
// 20 bytes, and the text is converted even though CpCyr is false.
TEST_F(Commands, CustomerDisplayIsCyrillicAndTwentyBytes) {
    ASSERT_FALSE(fp.CpCyr);
    EXPECT_TRUE(fp.Poruka("Ljubljana", ""));
    EXPECT_EQ(Sent().substr(0, 3), "47:");
    std::string first = sim.Device().Display()[0];
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(Bytes(first.substr(0, 7)), "138 243 225 154 224 237 224 ");
    EXPECT_EQ(first.substr(7), std::string(13, ' '));

    EXPECT_TRUE(fp.Poruka("", "Ukupno: 150.00"));
    EXPECT_EQ(Sent().substr(0, 3), "35:");
    EXPECT_EQ(sim.Device().Display()[1].size(), 20u);

    // 28 characters are cut to 20 bytes.
    EXPECT_TRUE(fp.Poruka("Dža" + std::string(25, 'a')));
    EXPECT_EQ(sim.Device().Display()[0].size(), 20u);
    Sent();

    // A blank or missing line sends 33 and 63 with no data, and leaves both display lines empty.
    EXPECT_TRUE(fp.Poruka("   ", ""));
    EXPECT_TRUE(fp.Poruka());
    EXPECT_EQ(Sent(), "33: 63: 33: 63:");
    EXPECT_EQ(sim.Device().Display(), (std::vector<std::string>{"", ""}));

    // A display that does not answer still gives true, after its error box.
    sim.SetFaults({.silent = true});
    // Two boxes appear, one for each display command.
    EXPECT_TRUE(fp.Poruka("a", "b"));
    EXPECT_EQ(Boxes(),
              "Greska [Fp550:47] | (31) Uredjaj se ne odaziva || "
              "Greska [Fp550:35] | (31) Uredjaj se ne odaziva");
}

TEST_F(Commands, ArticlesProgrammedRepricedReadAndDeleted) {
    // The name is trimmed, then filled to 30 bytes with the device byte for Č and 22 spaces. Group
    // 3 goes out as byte 0x80.
    EXPECT_TRUE(fp.PluAdd(7, "  Čokolada  ", "KOM", 3, Money::FromPara(14990)));
    EXPECT_EQ(Sent(),
              "107:P\x80"
              "7,149.90,\xDDokolada" +
                  std::string(22, ' '));
    EXPECT_TRUE(fp.PluPrc(7, Money::FromPara(500)));
    EXPECT_EQ(Sent(), "107:C7,5.00");
    EXPECT_EQ(sim.Device().Articles().at(7).price, Money::FromPara(500));

    // PluGet returns a list indexed from 1: PLU, the 30-byte name, the tax group, and the price
    // read back from the device.
    rt::Value rec = fp.PluGet(7);
    ASSERT_EQ(rec.Size(), 4u);
    EXPECT_EQ(rec[1].Int(), 7);
    EXPECT_EQ(rec[2].Text(), "Čokolada" + std::string(22, ' '));
    EXPECT_EQ(rec[3].Int(), 3);
    EXPECT_EQ(rt::Money::FromValue(rec[4]), Money::FromPara(500));

    // "Q" is not in the tax table, so the group reads -1 while the other fields are still filled.
    sim.Device().AddArticle(8, "Q", Money::FromPara(100), "Keks, mali");
    rec = fp.PluGet(8);
    ASSERT_EQ(rec.Size(), 4u);
    EXPECT_EQ(rec[3].Int(), -1);  // a letter the tax table does not hold
    EXPECT_EQ(rt::AllTrim(rec[2].Text()), "Keks, mali");
    EXPECT_EQ(fp.PluGet(99).Size(), 0u);  // the device has no such article

    // Deleting works once. The device refuses a second delete of the same PLU.
    EXPECT_TRUE(fp.ArtikalBrisi(7, "whatever"));
    EXPECT_FALSE(fp.PluDel(7));  // gone already: the device answers false
    Sent();
    // Tax group 9 has no letter, so the call fails before any request is sent.
    EXPECT_FALSE(fp.PluAdd(9, "X", "KOM", 9, Money::FromPara(100)));  // no such tax group
    EXPECT_EQ(Sent(), "");

    // The test article: group 3 for a VAT payer, price 1.
    if (!SysPos) SysPos = vido::TType::New();
    // With Kli_Obveznik true, PLU 65000 is programmed in group 3 (byte 0x80) at 1.00. Its
    // 22-character name is padded with 8 spaces to 30 bytes.
    SysPos->SetNoIVar("Kli_Obveznik", true);
    EXPECT_TRUE(fp.ArtikalTest());
    EXPECT_EQ(Sent(),
              "107:P\x80"
              "65000,1.00,**** TEST ARTIKAL ****" +
                  std::string(8, ' '));
    EXPECT_EQ(Boxes(), "");
}

TEST_F(Commands, SaleLinesAndPayments) {
    sim.Device().AddArticle(12, "\xC0", Money::FromPara(1000), "Hleb");
    ASSERT_TRUE(fp.TrsHdr());
    // Opening a receipt asks for status twice (74:X), opens the drawer (106), and then sends 48.
    EXPECT_EQ(Sent(), "74:X 74:X 106: 48:4;7522,5");
    EXPECT_TRUE(fp.TrsLine(12, 1));
    EXPECT_TRUE(fp.TrsLine(12, 12.25));
    EXPECT_TRUE(fp.TrsLine(12, -1));
    // A zero quantity is refused without sending any request.
    EXPECT_FALSE(fp.TrsLine(12, 0));
    EXPECT_EQ(Sent(), "52:S12 52:S12*12 52:S12*0.250 52:S-12");
    // The second part is not sent when the first failed.
    EXPECT_FALSE(fp.TrsLine(99, 10.5));
    EXPECT_EQ(Sent(), "52:S99*10");
    Boxes();

    auto [open, due] = fp.TrsInfo();
    EXPECT_TRUE(open);
    EXPECT_EQ(due, Money::FromPara(12250));
    EXPECT_EQ(fp.TrsSub(), Money::FromPara(12250));
    Sent();

    // A refused cheque stops the run: no cash, no close.
    sim.Device().SetRefused(53, "C");
    // Card 20.00 goes out first and the cheque is refused, so neither the cash payment nor the
    // close is sent.
    EXPECT_FALSE(fp.TrsEnd(Money::FromPara(10000), Money::FromPara(5000), Money::FromPara(2000)));
    EXPECT_EQ(Sent(), "53:D+20.00 53:C+50.00");
    EXPECT_EQ(Boxes(),
              "Greska [Fp550:53] | (51) Fiskalni printer:\r\n(21) Komanda nije dozvoljena u "
              "zadatom fiskalnom modu");
    sim.Device().SetRefused(0);
    // After 20.00 paid by card, 122.50 − 20.00 = 102.50 remains. It is paid in cash before the
    // close (56).
    EXPECT_TRUE(fp.RacunPlati(Money::FromPara(10250)));
    EXPECT_EQ(Sent(), "53:P+102.50 56:");
    EXPECT_FALSE(sim.Device().ReceiptOpen());

    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(12, 15));
    Sent();
    // 15 × 10.00 = 150.00, covered exactly by 20.00 + 30.00 + 100.00, so the receipt closes.
    EXPECT_TRUE(fp.TrsEnd(Money::FromPara(10000), Money::FromPara(3000), Money::FromPara(2000)));
    EXPECT_EQ(Sent(), "53:D+20.00 53:C+30.00 53:P+100.00 56:");
    EXPECT_TRUE(fp.RacunInfo() == std::make_pair(false, Money()));
    // With no receipt open, TrsEnd sends 76 and then the close, which the device refuses.
    EXPECT_FALSE(fp.TrsEnd());  // nothing open: only the close, refused
    EXPECT_EQ(Sent(), "76:T 56:");
    Boxes();
}

// Each warning box changes the device. The first reconnects the display but takes the paper away,
// the second leaves the paper out, and the third puts it back. The three boxes add three status
// requests to the usual two.
TEST_F(Commands, OpeningWaitsForTheDisplayAndPaper) {
    sim.Device().SetDisplayConnected(false);
    int shown = 0;
    messages.onShow = [&](const vt::ShownMessage& m) {
        if (m.title != "Paznja !") return;
        ++shown;
        sim.Device().SetDisplayConnected(true);
        if (shown == 1) sim.Device().SetPaperOut(true);
        if (shown == 3) sim.Device().SetPaperOut(false);
    };
    ASSERT_TRUE(fp.TrsHdr());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Sent(), "74:X 74:X 74:X 74:X 74:X 106: 48:4;7522,5");
    auto boxes = Boxes();
    EXPECT_NE(boxes.find("Paznja ! | Displej nije povezan !\r\n\r\nPovezite displej kako bi "
                         "prodaja bila moguca !"),
              std::string::npos);
    EXPECT_NE(boxes.find("Paznja ! | Nema papira !\r\n\r\nZamenite papir kako bi prodaja bila "
                         "moguca !"),
              std::string::npos);
}

TEST_F(Commands, PaperWaitEndsWhenTheDeviceStopsAnswering) {
    sim.Device().SetPaperOut(true);
    messages.onShow = [&](const vt::ShownMessage& m) {
        // Going silent at the first warning ends the wait with false instead of showing another
        // box.
        if (m.title == "Paznja !") sim.SetFaults({.silent = true});
    };
    EXPECT_FALSE(fp.TrsHdr());
    EXPECT_EQ(Sent(), "74:X 74:X");  // the third status request went unheard; no 48
    EXPECT_FALSE(sim.Device().ReceiptOpen());
}

TEST_F(Commands, CashInAndOut) {
    // Depozit sends the signed amount as command 70 and returns a list of three values.
    rt::Value r = fp.Depozit(Money::FromPara(150000));
    EXPECT_EQ(Sent(), "70:+1500.00");
    ASSERT_EQ(r.Size(), 3u);
    EXPECT_EQ(Money::FromValue(r[1]), Money::FromPara(150000));
    EXPECT_EQ(Money::FromValue(r[2]), Money::FromPara(150000));
    r = fp.Depozit(Money::FromPara(-20000));
    fp.Depozit(Money());
    EXPECT_EQ(Sent(), "70:-200.00 70:-0.00");
    // r[1] follows the net deposits, 1500.00 − 200.00 = 1300.00, and r[3] holds the 200.00 taken
    // out.
    EXPECT_EQ(Money::FromValue(r[1]), Money::FromPara(130000));
    EXPECT_EQ(Money::FromValue(r[3]), Money::FromPara(20000));

    // On a silent device the list still has three entries, with r[1] zero.
    sim.SetFaults({.silent = true});
    r = fp.Depozit(Money::FromPara(100));
    ASSERT_EQ(r.Size(), 3u);
    EXPECT_EQ(Money::FromValue(r[1]), Money());
}

TEST_F(Commands, ReportsByTypeAndNonFiscalText) {
    // "d", "DD" and "" are refused before any request is sent.
    for (const char* tip : {"d", "DD", ""}) EXPECT_FALSE(fp.Izvestaj(nullptr, tip));
    EXPECT_EQ(Sent(), "");
    // Report "A" sends 111:0, "P" sends 69:2N, and "R" sends 79 with both dates as DDMMYY.
    EXPECT_TRUE(fp.Izvestaj(nullptr, "A"));
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P"));
    EXPECT_TRUE(
        fp.Izvestaj(nullptr, "R", rt::Date::FromYmd(2024, 1, 5), rt::Date::FromYmd(2024, 2, 7)));
    EXPECT_EQ(Sent(), "111:0 69:2N 79:050124,070224");

    // Tekst with no lines sends nothing. With lines it wraps them in 38 and 39, one 42 per line,
    // each converted because CpCyr is now set.
    fp.Tekst();
    fp.Tekst({});
    EXPECT_EQ(Sent(), "");
    fp.CpCyr = true;
    fp.Tekst({"Povrat", "Šifra 1"});
    EXPECT_EQ(Sent(), "38: 42:\xCF\xEE\xE2\xF0\xE0\xF2 42:\xD8\xE8\xF4\xF0\xE0 1 39:");

    EXPECT_TRUE(fp.GetStatus());
    // Against the simulator, Status gives false for (2, 0) and for no argument, and true for (5,
    // 3).
    EXPECT_FALSE(fp.Status(rt::Value::List({2, 0})));
    EXPECT_TRUE(fp.Status(rt::Value::List({5, 3})));
    EXPECT_FALSE(fp.Status());
}

}  // namespace
