// The GpGaleb drivers' device commands as the simulated device received them, one table of
// cases each, and where a sequence stops.
#include <gtest/gtest.h>

#include <string>

#include "tests/vido/fiscal/gpgaleb/gpgaleb_fixture.h"

namespace {

using rt::Money;

// Builds Money from para, hundredths of the unit: P(15000) is sent as 150.00 and P(-500) as -5.00.
Money P(long long para) { return Money::FromPara(para); }

// Opens the driver in SetUp; a failed ASSERT there makes gtest skip the test body, so every test
// below starts with the driver open.
template <class Driver>
class OpenTest : public vt::GpGalebTest<Driver> {
protected:
    void SetUp() override {
        vt::GpGalebTest<Driver>::SetUp();
        ASSERT_TRUE(this->fp.Open());
    }
};
using Commands = OpenTest<vt::GpGaleb>;

// Blank or all-space lines send "33: 63:". A second line alone goes out under 35, padded to 20
// characters (five bytes plus 15 spaces). A 22-letter first line goes out under 47, cut to 20
// bytes.
TEST_F(Commands, DisplayHeaderTimeFeedAndDrawer) {
    struct Case {
        std::string line1, line2, sent;
    };
    const std::string twenty(20, ' ');
    const Case cases[] = {
        {"", "", "33: 63:"},
        {"  ", "", "33: 63:"},
        {"", "Hvala", "35:\xD5\xE2\xE0\xEB\xE0" + std::string(15, ' ')},
        {"ABVGDEZIKLMNOPRSTUFHCW", "",
         "47:\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(fp.DspOut(c.line1, c.line2));
        EXPECT_EQ(Sent(), c.sent) << c.line1 << "|" << c.line2;
    }
    // Five lines send only four, numbered 6 to 9, so "e" is dropped; an empty list sends nothing.
    fp.SetAdv({"a", "b", "c", "d", "e"});
    EXPECT_EQ(Sent(), "43:6a 43:7b 43:8c 43:9d");
    fp.SetAdv({});
    EXPECT_EQ(Sent(), "");
    // Only the exact strings "summer" (60:1) and "winter" (60:0) are accepted; "Summer" fails
    // without sending, so two commands are seen.
    EXPECT_TRUE(fp.DstSet("summer"));
    EXPECT_TRUE(fp.DstSet("winter"));
    EXPECT_FALSE(fp.DstSet("Summer"));
    EXPECT_EQ(Sent(), "60:1 60:0");
    // LineFeed and Papir(3) share command 44 with the line count first: one line gives 44:1,1 and
    // three give 44:3,1. Fioka sends 106:.
    EXPECT_TRUE(fp.LineFeed());
    EXPECT_TRUE(fp.Papir(3));
    EXPECT_TRUE(fp.Fioka());
    EXPECT_EQ(Sent(), "44:1,1 44:3,1 106:");
    EXPECT_EQ(sim.Device().DrawerOpened(), 1);
}

// Leading spaces are trimmed and the name padded or cut to 30: "  Sok" becomes Sok plus 27 spaces,
// and the 35-character name loses its last five. Tax indexes 0 and 8 give different flag bytes; 9
// and -1 are refused before anything is sent.
TEST_F(Commands, ArticleProgrammingReadsItsOwnFlag) {
    const std::string name35 = "Kafa " + std::string(30, 'x');
    EXPECT_TRUE(fp.PluAdd(7, "  Sok", "KOM", 0, P(15000)));
    EXPECT_EQ(Sent(),
              "107:P\xC0"
              "7,150.00,Sok" +
                  std::string(27, ' '));
    EXPECT_TRUE(fp.PluAdd(8, name35, "KOM", 8, P(100)));
    EXPECT_EQ(Sent(),
              "107:P\xCA"
              "8,1.00," +
                  name35.substr(0, 30));
    EXPECT_FALSE(fp.PluAdd(9, "X", "KOM", 9, P(100)));
    EXPECT_FALSE(fp.PluAdd(9, "X", "KOM", -1, P(100)));
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(sim.Device().Articles().at(7).name, "Sok" + std::string(27, ' '));

    // A device error on the reply still carries the flag.
    sim.Device().SetPaperOut(true);
    EXPECT_TRUE(fp.PluPrc(7, P(16000)));
    EXPECT_EQ(Sent(), "107:C7,160.00");
    EXPECT_FALSE(fp.PluPrc(99, P(100)));
    sim.Device().SetPaperOut(false);
    messages.Clear();
    // No reply of its own: never the flag of the reply before.
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.PluDel(7));
    sim.SetFaults({});
    // The name passed to ArtikalBrisi is not checked against the stored one; once 7 is gone, a
    // second PluDel fails.
    EXPECT_TRUE(fp.ArtikalBrisi(7, "anything"));
    EXPECT_FALSE(fp.PluDel(7));
    messages.Clear();
}

// Quantity 1 sends the bare PLU; other quantities get three decimals, so 1.0004 becomes 1.000. A
// negative quantity moves the sign onto the PLU, and PLU 0 or quantity 0 sends nothing.
TEST_F(Commands, SaleLines) {
    sim.Device().AddArticle(12, "\xC0", P(100), "A");
    ASSERT_TRUE(fp.TrsHdr());
    Sent();
    struct Case {
        long long plu;
        double quantity;
        const char* sent;
    };
    for (const Case& c : {Case{12, 1, "52:S12"},
                          {12, 2.5, "52:S12*2.500"},
                          {12, -1, "52:S-12*1.000"},
                          {12, 0.5, "52:S12*0.500"},
                          {12, 1.0004, "52:S12*1.000"},
                          {12, 12, "52:S12*12.000"},
                          {0, 1, ""},
                          {12, 0, ""}}) {
        // The call must succeed exactly when a command is expected, that is, when the expected
        // string is not empty.
        EXPECT_EQ(fp.TrsLine(c.plu, c.quantity), *c.sent != 0) << c.quantity;
        EXPECT_EQ(Sent(), c.sent);
    }
}

// The card (D) goes before cash (P), zero amounts are skipped, and 56 closes. A refused card stops
// the sequence there, with neither cash nor the close sent.
TEST_F(Commands, PaymentsInOrderUntilARefusal) {
    sim.Device().AddArticle(12, "\xC0", P(20000), "A");
    struct Case {
        Money cash, cheque, card;
        std::string refuse;
        const char* sent;
    };
    const Case cases[] = {
        {P(10000), P(0), P(5000), "", "53:D50.00 53:P100.00 56:"},
        {P(10000), P(2000), P(5000), "D", "53:D50.00"},
        {P(0), P(0), P(0), "", "56:"},
        {P(-500), P(0), P(0), "", "53:P-5.00 56:"},
        {P(15000), P(0), P(5000), "", "53:D50.00 53:P150.00 56:"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fp.TrsHdr());
        ASSERT_TRUE(fp.TrsLine(12, 1));
        Sent();
        sim.Device().SetRefused(c.refuse.empty() ? 0 : 53, c.refuse);
        bool got = fp.TrsEnd(c.cash, c.cheque, c.card);
        EXPECT_EQ(Sent(), c.sent);
        sim.Device().SetRefused(0);
        // TrsEnd's result must match whether the device closed the receipt. Any receipt still open
        // is then paid off with the amount TrsInfo reports, so each case starts with none open.
        EXPECT_EQ(got, !sim.Device().ReceiptOpen()) << c.sent;
        if (sim.Device().ReceiptOpen()) fp.TrsEnd(fp.TrsInfo().second);
        EXPECT_FALSE(sim.Device().ReceiptOpen());
        messages.Clear();
        Sent();
    }
}

// Each check sends its own 74:X and repeats it after every warning box. The display fails twice
// (the second box connects it and takes the paper), then passes. The paper fails once (the third
// box restores it), then passes. That makes five 74:X, then 106: and 48:.
TEST_F(Commands, OpeningChecksDisplayThenPaperAndOpensTheDrawer) {
    sim.Device().SetDisplayConnected(false);
    int shown = 0;
    messages.onShow = [&](const vt::ShownMessage& m) {
        if (m.title != "Paznja !") return;
        ++shown;
        if (shown == 2) {
            sim.Device().SetDisplayConnected(true);
            sim.Device().SetPaperOut(true);
        }
        if (shown == 3) sim.Device().SetPaperOut(false);
    };
    ASSERT_TRUE(fp.TrsHdr());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Sent(), "74:X 74:X 74:X 74:X 74:X 106: 48:4;7522,5");
    messages.onShow = nullptr;
    messages.Clear();

    // The drawer opens even when the opening is refused.
    EXPECT_FALSE(fp.TrsHdr());  // a receipt is open already
    // With both checks passing at once, only two 74:X go out.
    EXPECT_EQ(Sent(), "74:X 74:X 106: 48:4;7522,5");
    messages.Clear();

    // A device that falls silent during a check opens nothing.
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.TrsHdr());
    EXPECT_EQ(Sent(), "");
    messages.Clear();
}

TEST_F(Commands, ClockReadAndSilent) {
    sim.Device().SetClock(rt::Date::FromYmd(2026, 12, 10), "14:05:33");
    auto [date, time] = fp.GetClk();
    EXPECT_EQ(date, rt::Date::FromYmd(2026, 12, 10));
    EXPECT_EQ(time.substr(0, 5), "14:05");
    sim.SetFaults({.silent = true});
    // With no answer, Vreme gives an empty date and "__:__:__", and Box() demands exactly one
    // error box.
    auto [none, dashes] = fp.Vreme(rt::Date::Today(), "10:00:00");
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(dashes, "__:__:__");
    EXPECT_EQ(Box(), "Greska [Fp600:62] | (31) Uredjaj se ne odaziva");
}

}  // namespace
