// The GpGaleb family's day report per model, stored through the program's own path, the
// interim and periodic reports, and the operator operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/modalscript.h"
#include "tests/vido/fiscal/gpgaleb/gpgaleb_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"

namespace {

using rt::Money;

Money P(long long para) { return Money::FromPara(para); }

template <class Driver>
class Reports : public vt::GpGalebDbTest<Driver> {
protected:
    // One day: 220.23 paid 123.45 in cash, 90.00 by cheque and 6.78 by card.
    void SellOneDay() {
        // The article is 220.23 for one piece, so the three payments add up to it exactly.
        this->sim.Device().AddArticle(1, "\xC4", P(22023), "Roba");
        ASSERT_TRUE(this->fp.TrsHdr());
        ASSERT_TRUE(this->fp.TrsLine(1, 1));
        ASSERT_TRUE(this->fp.TrsEnd(P(12345), P(9000), P(678)));
        this->sim.Device().SetClock(rt::Date::FromYmd(2026, 12, 12), "21:30:05");
        // Draining here leaves tests to see only the report's commands.
        this->Sent();
    }
    // Drains the sent commands into one space-separated string.
    std::string Joined() {
        std::string out;
        for (const auto& s : this->Sent()) out += (out.empty() ? "" : " ") + s;
        return out;
    }
    // broj, iznos, gotovina, cek, kartica, t2, t9 of the stored reports.
    std::vector<std::vector<std::string>> Stored() {
        // Joined to the document on kid and dokid, and ordered by dokid so that rows come in the
        // order they were stored.
        return this->Rows(
            "select r.broj::text, r.iznos::text, r.gotovina::text, r.cek::text, "
            "r.kartica::text, r.t2::text, r.t9::text from " +
            this->Year() + ".vido_report r join " + this->Year() +
            ".vido_dok d on d.kid=r.kid and d.dokid=r.dokid order by r.dokid");
    }
};

using GpGalebReports = Reports<vt::GpGaleb>;
using GpGaleb350Reports = Reports<vt::GpGaleb350>;
using Fp600Reports = Reports<vt::Fp600>;

// The row expected after one SellOneDay: number 1, total and t2 220.23, cash, cheque and card as
// paid, and t9 0.00.
const std::vector<std::string> kDay{"1", "220.23", "123.45", "90.00", "6.78", "220.23", "0.00"};

// The report sends 62:, 110: and then 69:0A; the reply left in cRet starts "1,", and 1 is stored
// as the number.
TEST_F(GpGalebReports, DayReportNumberedByTheZReply) {
    SellOneDay();
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    EXPECT_EQ(Joined(), "62: 110: 69:0A");
    EXPECT_EQ(fp.cRet.substr(0, 2), "1,");
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], kDay);
}

TEST_F(GpGaleb350Reports, DayReportReadsSixFields) {
    SellOneDay();
    ASSERT_TRUE(fp.Message("110"));
    EXPECT_EQ(fp.cRet, "12345,0,678,9000,0,0");
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], kDay);
}

// Fp600 adds 64: after 69:0A and takes the stored number from its answer.
TEST_F(Fp600Reports, DayReportNumberedBy64) {
    SellOneDay();
    ASSERT_TRUE(fp.Message("110"));
    EXPECT_EQ(fp.cRet, "12345,678,9000,0,0");
    Sent();
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    EXPECT_EQ(Joined(), "62: 110: 69:0A 64:");
    // A second day whose 64 goes unanswered is stored numbered 0.
    sim.SetFaults({.dropCommand = 64});
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    boxes.Clear();
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], kDay);
    EXPECT_EQ(rows[1][0], "0");
}

// Without an answer to 62, nothing else goes out. A refused 110 asks whether to go on. "Ne" stops
// before 69 (nothing stored, Z count 0); "Da" makes the report and stores the payments as 0.00.
TEST_F(GpGalebReports, NothingSentOrStoredWithoutTheClockAndTheSumsQuestion) {
    SellOneDay();
    sim.SetFaults({.dropCommand = 62});
    EXPECT_FALSE(fp.Izvestaj(nullptr, "D"));
    EXPECT_EQ(Joined(), "62:");
    sim.SetFaults({});
    boxes.Clear();

    sim.Device().SetRefused(110);
    {
        vt::ModalScript script;
        script.Press("Ne");
        EXPECT_FALSE(fp.Izvestaj(nullptr, "D"));
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text,
                  "Iznosi placanja nisu procitani iz FP-a.\nUraditi dnevni izvestaj ipak ?");
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
    }
    EXPECT_EQ(Joined(), "62: 110:");
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(sim.Device().ZCount(), 0);
    {
        vt::ModalScript script;
        script.Press("Da");
        EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    }
    EXPECT_EQ(Joined(), "62: 110: 69:0A");
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2] + rows[0][3] + rows[0][4], "0.000.000.00");
    boxes.Clear();
}

TEST_F(GpGalebReports, OtherReportsAndCashOperations) {
    struct Case {
        std::string kind;
        bool ok;
        std::string sent;
    };
    // Kinds match exactly. "P" gives 69:2, "A" 111:0, and "R" the range as day, month and
    // two-digit year, so 5 Jan and 4 Feb 2026 give 050126,040226. Lowercase "d", "DD" and "" fail
    // unsent.
    for (const Case& c : {Case{"P", true, "69:2"},
                          {"R", true, "79:050126,040226"},
                          {"A", true, "111:0"},
                          {"d", false, ""},
                          {"DD", false, ""},
                          {"", false, ""}}) {
        EXPECT_EQ(fp.Izvestaj(nullptr, c.kind, rt::Date::FromYmd(2026, 1, 5),
                              rt::Date::FromYmd(2026, 2, 4)),
                  c.ok)
            << c.kind;
        EXPECT_EQ(Joined(), c.sent) << c.kind;
    }
    struct Cash {
        long long para;
        std::string sent;
    };
    // A deposit carries its sign, +150.00 or -20.50, and zero goes out as -0.00.
    for (const Cash& c : {Cash{15000, "70:+150.00"}, {-2050, "70:-20.50"}, {0, "70:-0.00"}}) {
        rt::Value r = fp.Depozit(P(c.para));
        EXPECT_EQ(Joined(), c.sent);
        EXPECT_EQ(r.Size(), 3u);
    }
    // Element 1 holds the running total: 150.00 - 20.50 + 0 + 10.00 = 139.50.
    EXPECT_EQ(Money::FromValue(fp.Depozit(P(1000))[1]), P(15000 - 2050 + 1000));
    sim.SetFaults({.silent = true});
    rt::Value none = fp.Depozit(P(100));
    // With the device silent, the three amounts add up to zero.
    EXPECT_EQ(Money::FromValue(none[1]) + Money::FromValue(none[2]) + Money::FromValue(none[3]),
              Money());
    boxes.Clear();
    sim.SetFaults({});
    EXPECT_TRUE(fp.Poruka());
    EXPECT_TRUE(fp.Letnje());
    EXPECT_TRUE(fp.Zimsko());
    Sent();
}

// The test article per class and VAT flag.
TEST_F(GpGalebReports, TestArticlePerClass) {
    struct Case {
        std::unique_ptr<vido::TFpGaleb> driver;
        bool payer;
        std::string sent;
    };
    // fp is closed before the four drivers are each opened on vt::kFramedPort, and reopened after
    // them.
    ASSERT_TRUE(fp.Close());
    // The PLU depends on the class: 1 for GpGaleb and GpGaleb550, 10000 for GpGaleb350 and 65000
    // for Fp600. The flag byte follows Kli_Obveznik, and the price is 1.00.
    Case cases[] = {
        {std::make_unique<vido::TGpGaleb>(), false,
         "107:P\xC0"
         "1,1.00,"},
        {std::make_unique<vido::TGpGaleb550>(), true,
         "107:P\x80"
         "1,1.00,"},
        {std::make_unique<vido::TGpGaleb350>(), false,
         "107:P\xC0"
         "10000,1.00,"},
        {std::make_unique<vido::TFp600>(), true,
         "107:P\x80"
         "65000,1.00,"},
    };
    for (Case& c : cases) {
        // The payer flag is set before each driver is initialised and opened.
        SysPos->SetNoIVar("Kli_Obveznik", c.payer);
        c.driver->Init({{}, {}, vt::kFramedPort, {}, {}});
        c.driver->Create();
        ASSERT_TRUE(c.driver->Open());
        EXPECT_TRUE(c.driver->ArtikalTest());
        c.driver->Close();
        auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        // The name is 22 characters, padded with 8 spaces to 30.
        EXPECT_EQ(sent[0], c.sent + "**** TEST ARTIKAL ****" + std::string(8, ' '));
    }
    ASSERT_TRUE(fp.Open());
}

using Screen = vt::ArticleScreen;

TEST_F(GpGalebReports, ReadingTheDevicesArticles) {
    // Once 65000 is deleted the device is empty; the read clears the screen, sets the bar's
    // maximum to 0 and leaves the bar hidden.
    fp.PluDel(65000);
    Screen screen;
    fp.ArtikleCitaj(screen);  // an empty device
    EXPECT_TRUE(screen.Hs().Empty());
    EXPECT_EQ(screen.ProgBar()->GetMax().Int(), 0);
    EXPECT_FALSE(screen.ProgBar()->isVisible());

    // The 35-character name is read back cut to 30, and "Lj" is padded to 30. The first flag reads
    // as tariff 3 and "Z" as -1.
    sim.Device().AddArticle(4, "\x80", P(14990), std::string(35, 'x'));
    sim.Device().AddArticle(5, "Z", P(500), "Lj");
    // The second read replaces the rows, still two, rather than adding to them.
    for (int round = 0; round < 2; ++round) {
        fp.ArtikleCitaj(screen);
        vido::THash& hs = screen.Hs();
        ASSERT_EQ(hs.RowCount(), 2);
        hs.GoTop();
        EXPECT_EQ(hs.Get("NAZIV").Text(), std::string(30, 'x'));
        EXPECT_EQ(hs.Get("TARIFA").Int(), 3);
        hs.Skip();
        EXPECT_EQ(hs.Get("TARIFA").Int(), -1);
        EXPECT_EQ(hs.Get("NAZIV").Text(), "Lj" + std::string(28, ' '));
    }
    // Silent on "I": emptied, the bar never shown.
    sim.SetFaults({.silent = true});
    screen.ProgBar()->SetMax(77);
    fp.ArtikleCitaj(screen);
    EXPECT_TRUE(screen.Hs().Empty());
    // The maximum stays at 77, so the read stopped before setting up the bar.
    EXPECT_EQ(screen.ProgBar()->GetMax().Int(), 77);
    boxes.Clear();
}

}  // namespace
