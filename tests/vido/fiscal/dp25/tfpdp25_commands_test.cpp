// The DP 25 device commands and interface operations as the simulated printer parsed them.
#include <gtest/gtest.h>

#include <QSettings>

#include <memory>
#include <string>

#include "tests/vido/fiscal/articlescreen.h"
#include "tests/vido/fiscal/dp25/dp25_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"

namespace {

using rt::Money;
using vt::Dp25;

// Amounts are given in para, so P(1000) is 10.00.
Money P(long long para) { return Money::FromPara(para); }

class Dp25Commands : public vt::Dp25Test {
protected:
    // Every test here starts with fp already open on the simulator.
    void SetUp() override {
        Dp25Test::SetUp();
        ASSERT_TRUE(fp.Open());
    }
    // The article goes straight into the simulator's model, so the device knows it without the
    // driver sending a 107 command.
    void Article(long long plu, const std::string& tax, long long para, const std::string& name) {
        sim.Model().SetArticle(plu, {name, tax, P(para), "", 0});
    }
};

TEST_F(Dp25Commands, SaleLinesPaymentsAndReports) {
    Article(12, "\xC0", 1000, "A");
    ASSERT_TRUE(fp.TrsHdr());
    // With no password in the settings file, 48 carries password 0.
    EXPECT_EQ(Sent(), "48:1;0,1");
    struct Line {
        long long plu;
        double quantity;
        bool ok;
        const char* sent;
    };
    // Quantity 1 is sent bare and other quantities with three decimals; a negative one goes as S-
    // with its absolute value. A PLU or quantity of 0 is refused before anything is sent.
    const Line lines[] = {
        {12, 1, true, "52:S+12"},
        {12, 2.5, true, "52:S+12*2.500"},
        {12, -1, true, "52:S-12*1.000"},
        {0, 1, false, ""},
        {12, 0, false, ""},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.sent);
        EXPECT_EQ(fp.TrsLine(l.plu, l.quantity), l.ok);
        EXPECT_EQ(Sent(), l.sent);
    }
    // The subtotal is 10.00 × (1 + 2.5 − 1) = 25.00, read back from the device's 51 reply.
    EXPECT_EQ(fp.TrsSub(), P(2500));
    EXPECT_EQ(Sent(), "51:1");

    ASSERT_TRUE(fp.TrsEnd(P(10000), Money(), P(500)));
    // The third amount is paid first as D and the first as P, the zero middle one is not sent,
    // then 56 closes the receipt.
    EXPECT_EQ(Sent(), "53:D5.00 53:P100.00 56:");
    EXPECT_FALSE(fp.TrsEnd());  // nothing open: the close alone, refused
    EXPECT_EQ(Sent(), "56:");
    messages.Clear();

    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(12, 1));
    sim.Device().SetRefused(53, "D");
    EXPECT_FALSE(fp.TrsEnd(P(10000), Money(), P(500)));
    // A refused D payment stops TrsEnd there: neither the cash payment nor the close is sent, so
    // the receipt stays open until Cancel clears it in the model.
    EXPECT_EQ(Sent(), "48:1;0,1 52:S+12 53:D5.00");
    sim.Device().SetRefused(0);
    messages.Clear();
    // What is due comes back exactly: 50.60 sold, 20.00 paid.
    sim.Model().Cancel();
    Article(13, "\xC0", 5060, "B");
    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(13, 1));
    ASSERT_TRUE(fp.Message("53", "D20.00"));
    auto [open, due] = fp.TrsInfo();
    EXPECT_TRUE(open);
    // 20.00 paid straight through Message leaves 30.60 of 50.60 due, and TrsInfo reports it to the
    // para.
    EXPECT_EQ(due, P(3060));
    ASSERT_TRUE(fp.TrsEnd(due));
    Sent();

    EXPECT_TRUE(fp.PerRep(rt::Date::FromYmd(2024, 2, 1), rt::Date::FromYmd(2024, 3, 15)));
    EXPECT_TRUE(fp.InterSec());
    // The period's dates go as ddmmyy pairs, and InterSec sends 69 with 1.
    EXPECT_EQ(Sent(), "79:010224,150324 69:1");
    // Another password is refused as a command not allowed.
    EXPECT_FALSE(fp.Message("48", "1;9,1"));
    EXPECT_EQ(fp.nErrSub, 21);
}

TEST_F(Dp25Commands, PasswordFromTheSettings) {
    // A password written into the test's own settings file changes what 48 carries, and no box is
    // shown.
    QSettings(qEnvironmentVariable("VIDO_SETTINGS"), QSettings::IniFormat)
        .setValue(vido::TFpDp25::kPasswordKey, "7");
    ASSERT_TRUE(fp.TrsHdr());
    EXPECT_EQ(Sent(), "48:1;7,1");
    EXPECT_TRUE(vt::Boxes(messages).empty());
}

TEST_F(Dp25Commands, DisplayArticlesAndCash) {
    fp.DspOut("", "");
    EXPECT_EQ(Sent(), "33:");
    fp.DspOut("", "Druga");
    // Two empty lines clear the display with 33. A second line alone goes with 35, padded to 20
    // characters.
    EXPECT_EQ(Sent(), "35:Druga" + std::string(15, ' '));
    fp.CpCyr = true;  // the display is written in Latin all the same
    fp.DspOut("Čaša", "");
    EXPECT_EQ(Sent(),
              "47:\xDD"
              "a\xFE"
              "a" +
                  std::string(16, ' '));

    // With CpCyr set the name is sent converted and padded to the 22 characters that MaxLength
    // allows. Group 3 picks a different tax letter from group 0.
    EXPECT_TRUE(fp.PluAdd(5, "Ćevapi", "KOM", 3, P(45000)));
    EXPECT_EQ(Sent(),
              "107:P\x80"
              "5,450.00,\x8E\xE5\xE2\xE0\xEF\xE8" +
                  std::string(16, ' '));
    fp.CpCyr = false;
    // A 30-letter name is cut to 22, and a price of 100 para goes as 1.00.
    EXPECT_TRUE(fp.PluAdd(6, std::string(30, 'X'), "KOM", 0, P(100)));
    EXPECT_EQ(Sent(),
              "107:P\xC0"
              "6,1.00," +
                  std::string(22, 'X'));
    EXPECT_TRUE(fp.PluAdd(12, "**** TEST ARTIKAL ****", "KOM", 0, P(100)));
    EXPECT_EQ(Sent(),
              "107:P\xC0"
              "12,1.00,**** TEST ARTIKAL ****");
    // Group 9 has no tax letter in aTar, so PluAdd fails without sending anything.
    EXPECT_FALSE(fp.PluAdd(7, "Bez grupe", "KOM", 9, P(100)));
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(fp.PluPrc(6, P(250)));
    EXPECT_FALSE(fp.PluPrc(99, P(250)));
    EXPECT_TRUE(fp.PluDel(12));
    // A price change goes as C even for an unknown PLU; PluPrc(99) fails only on the device's
    // refusal, after sending.
    EXPECT_EQ(Sent(), "107:C6,2.50 107:C99,2.50 107:D12");
    rt::Value got = fp.PluGet(5);
    ASSERT_EQ(got.Size(), 5u);
    // PluGet gives five fields, and the name comes back padded to 30.
    EXPECT_EQ(got[2].Text(), "Ćevapi" + std::string(24, ' '));
    EXPECT_EQ(got[3].Text(), "KOM");
    EXPECT_EQ(got[4].Int(), 3);

    // A lost answer is no answer: the last reply's "true" is not taken for it.
    sim.SetFaults({.dropReply = true});
    EXPECT_FALSE(fp.PluAdd(8, "Novi", "KOM", 0, P(100)));
    EXPECT_FALSE(fp.PluPrc(6, P(300)));
    // A lost subtotal reply yields a zero amount.
    EXPECT_EQ(fp.TrsSub(), Money());
    sim.SetFaults({});
    messages.Clear();

    struct Deposit {
        long long para;
        const char* sent;
        double in, out;
    };
    // The sign of the amount picks cash in or out. The reply's third and fourth fields are the
    // running totals, so after 1500.00 in and 250.50 out they read 1500 and 250.5.
    for (const Deposit& d : {Deposit{0, "70:0.00", 0, 0}, Deposit{150000, "70:1500.00", 1500, 0},
                             Deposit{-25050, "70:-250.50", 1500, 250.5}}) {
        SCOPED_TRACE(d.sent);
        Sent();
        rt::Value r = fp.Depozit(P(d.para));
        EXPECT_EQ(Sent(), d.sent);
        ASSERT_EQ(r.Size(), 4u);
        EXPECT_TRUE(r[1].Bool());
        EXPECT_DOUBLE_EQ(r[2].Double(), d.in);
        EXPECT_DOUBLE_EQ(r[3].Double(), d.out);
    }
    // Every article is deleted at once with 107:DA.
    EXPECT_TRUE(fp.ArtikleBrisi().Bool());
    EXPECT_EQ(Sent(), "107:DA");
    EXPECT_TRUE(sim.Model().Articles().empty());
}

TEST_F(Dp25Commands, OperationsThatSendNothingOrLittle) {
    const rt::Date day = rt::Date::FromYmd(2024, 3, 15);
    // Vreme hands its date and time back unchanged and sends nothing, as do the other calls down
    // to the unknown reports d and X.
    auto [date, time] = fp.Vreme(day, "23:59:58");
    EXPECT_EQ(date, day);
    EXPECT_EQ(time, "23:59:58");
    EXPECT_FALSE(fp.Papir(3));
    EXPECT_FALSE(fp.Fioka());
    EXPECT_FALSE(fp.Letnje());
    EXPECT_FALSE(fp.Zimsko());
    fp.Tekst({"a", "b"});
    EXPECT_FALSE(fp.Izvestaj(nullptr, "d"));
    EXPECT_FALSE(fp.Izvestaj(nullptr, "X"));
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(fp.Izvestaj(nullptr, "A"));
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P"));
    EXPECT_TRUE(fp.Izvestaj(nullptr, "R", day, day));
    // Report A sends 111:0, P sends 69:1, and R sends its period through 79 with the day given
    // twice.
    EXPECT_EQ(Sent(), "111:0 69:1 79:150324,150324");
    // GetClk sends nothing and returns today's date with an eight-character time.
    auto [clockDate, clockTime] = fp.GetClk();
    EXPECT_EQ(clockDate, rt::Date::Today());
    EXPECT_EQ(clockTime.size(), 8u);
    EXPECT_EQ(Sent(), "");

    // ArtikalTest reads Kli_Obveznik from SysPos, which this fixture does not create.
    if (!SysPos) SysPos = vido::TType::New();
    SysPos->SetNoIVar("Kli_Obveznik", true);
    EXPECT_TRUE(fp.ArtikalTest());
    SysPos->SetNoIVar("Kli_Obveznik", false);
    EXPECT_TRUE(fp.ArtikalTest());
    // Each Kli_Obveznik value programs the test article at PLU 10000 with a different tax letter.
    // ArtikalBrisi then deletes it by number alone, whatever name it is given.
    EXPECT_TRUE(fp.ArtikalBrisi(10000, "drugo ime"));
    EXPECT_EQ(Sent(),
              "107:P\x80"
              "10000,1.00,**** TEST ARTIKAL **** 107:P\xC0"
              "10000,1.00,**** "
              "TEST ARTIKAL **** 107:D10000");
}

TEST_F(Dp25Commands, PaperAndDisplayChecks) {
    // The first two checks find no paper and return true with a box each; the third finds paper
    // and returns false.
    sim.Device().SetPaperOutFor(2);
    EXPECT_TRUE(fp.ProvPapir());
    EXPECT_TRUE(fp.ProvPapir());
    EXPECT_FALSE(fp.ProvPapir());
    EXPECT_EQ(vt::Boxes(messages),
              "Greska ! | Fiskalni printer:\r\n(30) Nema papira || Greska ! | "
              "Fiskalni printer:\r\n(30) Nema papira");
    sim.Device().SetCondition(13, true);
    // ProvDisplej is true only while condition 13 is set.
    EXPECT_TRUE(fp.ProvDisplej());
    sim.Device().SetCondition(13, false);
    EXPECT_FALSE(fp.ProvDisplej());
    // A printer that falls silent after reporting no paper does not keep the wait turning.
    sim.Device().SetCondition(30, true);
    EXPECT_TRUE(fp.ProvPapir());
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.ProvPapir());
    EXPECT_FALSE(fp.ProvDisplej());
}

using Screen = vt::ArticleScreen;

TEST_F(Dp25Commands, ReadingTheDevicesArticles) {
    Screen screen;
    // A row left in the hash must be gone after reading, even when the device holds no articles.
    screen.Hs().Append(rt::Value::List({"SIFRA"}), rt::Value::List({99}));
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(screen.Hs().RowCount(), 0);
    EXPECT_FALSE(screen.ProgBar()->isVisible());
    EXPECT_EQ(Sent(), "107:I 107:F");

    // Љ becomes two letters: a 22-letter name of them is cut to 30.
    const std::string lj(22, char(138));
    Article(3, "\x80", 1250, lj);
    Article(1, "\xC0", 100, "Hleb");
    Article(2, "X", 9999,
            "\xDD"
            "aj");
    fp.ArtikleCitaj(screen);
    vido::THash& hs = screen.Hs();
    ASSERT_EQ(hs.RowCount(), 3);
    EXPECT_EQ(Sent(), "107:I 107:F 107:N 107:N 107:N");
    // The progress bar's maximum is the number of articles read.
    EXPECT_EQ(screen.ProgBar()->GetMax().Int(), 3);
    hs.GoTop();
    // Rows come in PLU order with names padded to 30. TARIFA is the index of the tax letter in
    // aTar, or -1 for a letter it lacks.
    EXPECT_EQ(hs.Get("SIFRA").Int(), 1);
    EXPECT_EQ(hs.Get("NAZIV").Text(), "Hleb" + std::string(26, ' '));
    EXPECT_EQ(hs.Get("TARIFA").Int(), 0);
    hs.Skip();
    EXPECT_EQ(hs.Get("NAZIV").Text(), "Čaj" + std::string(27, ' '));
    EXPECT_EQ(hs.Get("TARIFA").Int(), -1);
    EXPECT_EQ(Money::FromValue(hs.Get("CENA")), P(9999));
    hs.Skip();
    EXPECT_EQ(hs.Get("NAZIV").Text(), "LJLJLJLJLJLJLJLJLJLJLJLJLJLJLJ");
    EXPECT_EQ(hs.Get("TARIFA").Int(), 3);

    // unfinished counts the reads that ended short, so a full read leaves it at 0 and each short
    // one adds 1.
    EXPECT_EQ(screen.unfinished, 0) << "read to the device's end";
    EXPECT_TRUE(screen.unlisted.empty());

    // A failed "N" keeps the rows read; a list that repeats itself ends at the repeat. Both
    // end short, and say so.
    sim.Device().SetRefused(107, "N");
    fp.ArtikleCitaj(screen);
    // Only the row from F survives the refused N, and unfinished rises to 1.
    EXPECT_EQ(hs.RowCount(), 1);
    EXPECT_EQ(screen.unfinished, 1);
    sim.Device().SetRefused(0);
    messages.Clear();
    sim.Device().SetRepeatingList(true);
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(hs.RowCount(), 1);
    EXPECT_EQ(screen.unfinished, 2);
    sim.Device().SetRepeatingList(false);
}

}  // namespace
