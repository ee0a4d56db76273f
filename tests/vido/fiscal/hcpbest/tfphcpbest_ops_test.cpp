// The device operations of the local XML service driver on the simulated service: what
// does nothing, the reports with their failure messages, the device articles, the open
// receipt's state and closing; the device-articles screen driven by clicks; the daily
// report's question about the mirror.
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/hcpbest/hcpbest_db_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/tfpartikli.h"
#include "vido/shell/appsys.h"

namespace {

using Kinds = std::vector<std::string>;
using vt::HcpBestFaults;
using vt::HcpBestService;

// Runs without the database fixture; the two helpers build fault sets for the simulated service,
// and each test resets them with SetFaults({}) when it needs a clean service again.
class HcpBestOps : public vt::HcpBestTest {
protected:
    void SetUp() override {
        vt::HcpBestTest::SetUp();
        vido::APPSYS();  // the settings row the test article reads
    }
    // The service refuses every document of this kind with error 103, which the tests expect to
    // see as "Fpp:[103] Komanda se ne može izvršiti." in the device box.
    HcpBestFaults Refusing(const std::string& kind) {
        HcpBestFaults f;
        f.failCommand = kind;
        f.failNumber = "103";
        return f;
    }
    // The given text is sent back in place of the service's own reply, so a test can feed an exact
    // answer such as a receipt state.
    HcpBestFaults Raw(const std::string& reply) {
        HcpBestFaults f;
        f.rawReply = reply;
        return f;
    }
};

// Each of these operations reports success without a single document reaching the service:
// Accepted() stays 0 and no box is shown.
TEST_F(HcpBestOps, OperationsThatSendNothing) {
    EXPECT_TRUE(fp.Papir());
    EXPECT_TRUE(fp.Poruka("Za uplatu:", "120.00 Din"));
    EXPECT_TRUE(fp.Depozit(rt::Money::FromPara(100)).Bool());
    EXPECT_TRUE(fp.Letnje());
    EXPECT_TRUE(fp.Zimsko());
    EXPECT_TRUE(fp.Fioka());
    EXPECT_TRUE(fp.Status());
    EXPECT_EQ(sim.Accepted(), 0);
    EXPECT_EQ(Boxes(), "");
    // A refund's printed proof: the device prints no free text, and says so.
    fp.Tekst();
    EXPECT_EQ(Boxes(), "");
    // Only a call that has lines draws the warning, and neither call sends a document.
    fp.Tekst({"NEFISKALNI TEKST"});
    EXPECT_EQ(Boxes(), "Paznja | Nije podrzano od strane Fp-a.");
    EXPECT_EQ(sim.Accepted(), 0);
}

// Each report letter maps to its own command. A refused report still returns true, but it shows
// the device error box and then a warning for that report, which Boxes() joins with " || ".
TEST_F(HcpBestOps, ReportsAndTheirFailures) {
    const rt::Date from = rt::Date::FromYmd(2025, 2, 1), to = rt::Date::FromYmd(2025, 2, 28);
    struct Case {
        const char* tip;
        const char* command;
        const char* failed;
    };
    const Case cases[] = {
        {"P", "PRESEK_STANJA", "Komanda preseka neuspesno izvedena."},
        {"R", "PERIODICNI_IZVESTAJ", "Komanda periodicnog neuspesno izvedena."},
        {"A", "PRODATI_ARTIKLI", "Komanda prodatih artikala neuspesno izvedena."},
        {"D", "DNEVNI_IZVESTAJ", "Komanda dnevnog izvestaja neuspesno izvedena."},
    };
    // The faults are swapped for each case, so each refusal hits only the command under test.
    for (const Case& c : cases) {
        sim.SetFaults(Refusing(c.command));
        EXPECT_TRUE(fp.Izvestaj(nullptr, c.tip, from, to)) << c.tip;
        EXPECT_EQ(sim.Commands().back(), c.command) << c.tip;
        EXPECT_EQ(Boxes(),
                  "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[103] Komanda se ne "
                  "može izvršiti. || Paznja | " +
                      std::string(c.failed))
            << c.tip;
    }
    sim.SetFaults({});
    // "D" is left out here, because the daily report asks a question about the mirror; the last
    // test covers it.
    for (const char* tip : {"P", "R", "A"}) {
        EXPECT_TRUE(fp.Izvestaj(nullptr, tip, from, to)) << tip;
        EXPECT_EQ(Boxes(), "") << tip;
    }
    // After P, R and A, the second-to-last document is the periodic report. Its dates go as
    // DDMMYY, so 2025-02-01 becomes 010225 and 2025-02-28 becomes 280225, and the journal line
    // uses the same form.
    const auto docs = sim.Documents();
    EXPECT_EQ(docs[docs.size() - 2], vido::hcpbest::PeriodicDocument(from, to));
    EXPECT_NE(docs[docs.size() - 2].find("FROM='010225' TO='280225'"), std::string::npos);
    const auto journal = sim.Device().Journal();
    EXPECT_EQ(journal[journal.size() - 2], "PERIODICNI 010225-280225");
    const auto sent = sim.Documents().size();
    // An unknown report letter returns true and adds no document.
    EXPECT_TRUE(fp.Izvestaj(nullptr, "X"));
    EXPECT_EQ(sim.Documents().size(), sent);  // another kind sends nothing
}

// Kli_Obveznik decides the test article's tax: 3 for a VAT payer and 0 otherwise. The article
// always goes under number 32000.
TEST_F(HcpBestOps, TestArticleByVatPayer) {
    for (bool payer : {true, false}) {
        SysPos->SetNoIVar("Kli_Obveznik", payer);
        sim.Device().RemoveArticle(32000);  // a held number is refused to a new article
        EXPECT_TRUE(fp.ArtikalTest());
        EXPECT_EQ(sim.Documents().back(), vido::hcpbest::TestArticleDocument(payer ? 3 : 0));
        EXPECT_EQ(sim.Device().FindArticle(32000)->tax, payer ? "3" : "0");
    }
    // When programming is refused, ArtikalTest returns false; the box is taken here without
    // checking its wording.
    sim.SetFaults(Refusing("N"));
    EXPECT_FALSE(fp.ArtikalTest());
    Boxes();
}

// The delete document carries only the number, so the name argument has no effect. Deleting a
// number the device does not hold returns false and shows error 18.
TEST_F(HcpBestOps, DeletingArticles) {
    sim.Device().SetArticle(4, {"Mleko", "2", rt::Money::FromPara(12000), "", 0});
    sim.Device().SetArticle(5, {"Hleb", "3", rt::Money::FromPara(4500), "", 0});
    EXPECT_TRUE(fp.ArtikalBrisi(4, "ignored"));
    EXPECT_EQ(sim.Documents().back(), vido::hcpbest::DeleteArticleDocument(4));
    EXPECT_FALSE(sim.Device().FindArticle(4));
    EXPECT_FALSE(fp.ArtikalBrisi(4, "Mleko"));  // no such article
    EXPECT_EQ(Boxes(), "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[18] Nepostojeći artikal.");
    EXPECT_TRUE(fp.ArtikleBrisi().Bool());
    EXPECT_TRUE(sim.Device().Articles().empty());
    sim.SetFaults(Refusing("OBRISI_SVE_ARTIKLE"));
    EXPECT_TRUE(fp.ArtikleBrisi().Bool());  // true whatever happened
    Boxes();
}

// RacunInfo returns whether a receipt is open together with its subtotal in para.
TEST_F(HcpBestOps, ReceiptState) {
    struct Case {
        const char* name;
        HcpBestFaults faults;
        std::pair<bool, rt::Money> info;
        std::string boxes;
    };
    // Code 38 with ERROR_FISCAL_BILL_NOT_STARTED means no receipt is open, and shows no box. A
    // MEDJUZBIR of 98730 is 987.30, and a subtotal of 0 still means open. A refused query gives
    // (false, 0) and shows two boxes.
    const Case cases[] = {
        {"not started",
         Raw(HcpBestService::Reply("38", {}, "ERROR_FISCAL_BILL_NOT_STARTED")),
         {false, rt::Money()},
         ""},
        {"subtotal",
         Raw(HcpBestService::Reply("0", {"<STANJE_RACUNA MEDJUZBIR=\"98730\"/>"})),
         {true, rt::Money::FromPara(98730)},
         ""},
        {"zero subtotal",
         Raw(HcpBestService::Reply("0", {"<STANJE_RACUNA MEDJUZBIR=\"0\"/>"})),
         {true, rt::Money()},
         ""},
        {"failed",
         Refusing("STANJE_RACUNA"),
         {false, rt::Money()},
         "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[103] Komanda se ne može izvršiti. || "
         "Paznja | Informacija o stanju racuna nije dostupna."},
    };
    for (const Case& c : cases) {
        sim.SetFaults(c.faults);
        EXPECT_EQ(fp.RacunInfo(), c.info) << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
    }
    // The open receipt on the device is paid in cash and closed.
    sim.SetFaults({});
    // One article at 987.30 is sold once on an open receipt, so the subtotal is 98730 para.
    // RacunPlati closes the receipt with a cash document for that amount, and the device counts
    // one closed receipt.
    sim.Device().SetArticle(1, {"Mleko", "2", rt::Money::FromPara(98730), "", 0});
    sim.Device().Open();
    sim.Device().Sell(1, 1);
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(true, rt::Money::FromPara(98730)));
    EXPECT_TRUE(fp.RacunPlati(rt::Money::FromPara(98730)));
    EXPECT_EQ(sim.Documents().back(),
              vido::hcpbest::CashClosingDocument(rt::Money::FromPara(98730)));
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    EXPECT_EQ(sim.Device().ReceiptsClosed(), 1);
}

// Uses the database fixture, since the screen and the mirror use the stored tables.
class HcpBestScreen : public HcpBestDbTest {};

// The load button fills the grid from the service's article list with four columns: number, name
// (trimmed), tax and price. A price of 29 para shows as 0.29, and the progress bar is hidden once
// loading ends.
TEST_F(HcpBestScreen, ArticlesScreenReadsTheServiceAndAddsTheTestArticle) {
    sim.Device().SetArticle(3, {"Mleko", "2", rt::Money::FromPara(12050), "", 0});
    sim.Device().SetArticle(7, {"Šećer", "3", rt::Money::FromPara(29), "", 0});
    SysPos->SetNoIVar("Kli_Obveznik", true);
    auto* dlg = new vido::TFpArtikli();
    dlg->Create();
    dlg->Fp = &fp;
    dlg->show();
    QTest::mouseClick(dlg->BtnUcitaj, Qt::LeftButton);
    auto& hs = dlg->Hs();
    ASSERT_EQ(hs.RowCount(), 2);
    std::string rows;
    for (long r = 1; r <= hs.RowCount(); ++r)
        rows += hs.Cell(r, 1).ToText() + "|" + rt::AllTrim(hs.Cell(r, 2).Text()) + "|" +
                hs.Cell(r, 3).ToText() + "|" + hs.Cell(r, 4).ToText() + ";";
    EXPECT_EQ(rows, "3|Mleko|2|120.50;7|Šećer|3|0.29;");
    EXPECT_FALSE(dlg->ProgBar()->isVisible());
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "hcpbest_fpartikli");

    QTest::mouseClick(dlg->BtnTest, Qt::LeftButton);
    EXPECT_EQ(boxes.Take(), "Paznja | Test artikal uspesno unesen.");
    EXPECT_EQ(sim.Device().FindArticle(32000)->name, "*** TEST ARTIKAL ***");
    EXPECT_TRUE(Mirror().empty());  // the test article is never stored
    delete dlg;
}

// A list with numbers no article has: those rows are not listed, so nothing on the screen
// (nor its Delete) works on a number read as another.
TEST_F(HcpBestScreen, ArticlesOutsideTheirRangesAreNotListed) {
    // Every row but the last has a number, tax or price that is out of range or unparsable: an
    // exponent, a negative value, 20 digits, nan or 1e300. Only PLU 3 at 12050 para, shown as
    // 120.50, may be listed.
    std::string list = "<ARTICAL>";
    for (const char* row :
         {R"(PLU="1e300" VAT="2" PRC="100")", R"(PLU="-5" VAT="2" PRC="100")",
          R"(PLU="4" VAT="-1" PRC="100")", R"(PLU="5" VAT="2" PRC="nan")",
          R"(PLU="6" VAT="2" PRC="1e300")", R"(PLU="7e2" VAT="2" PRC="100")",
          R"(PLU="99999999999999999999" VAT="2" PRC="100")", R"(PLU="3" VAT="2" PRC="12050")"})
        list += std::string("<A DESC=\"X\" ") + row + "/>";
    HcpBestFaults f;
    f.rawReply = HcpBestService::Reply("0", {list + "</ARTICAL>"});
    sim.SetFaults(f);
    auto* dlg = new vido::TFpArtikli();
    dlg->Create();
    dlg->Fp = &fp;
    dlg->show();
    QTest::mouseClick(dlg->BtnUcitaj, Qt::LeftButton);
    auto& hs = dlg->Hs();
    ASSERT_EQ(hs.RowCount(), 1);
    EXPECT_EQ(hs.Cell(1, 1).ToText() + "|" + hs.Cell(1, 3).ToText() + "|" + hs.Cell(1, 4).ToText(),
              "3|2|120.50");
    delete dlg;
}

// One sale puts Mleko in the mirror under number 1 before the daily report is asked for.
TEST_F(HcpBestScreen, DailyReportEmptiesTheMirrorOnlyOnYes) {
    Article("000001", "Mleko", 1, "120.50");
    Line("001255000001", "000001", "1", "120.50");
    ASSERT_NE(Pairs(fp.Racun(&owner, "001255000001", *Pay(120.5, 120.5))).find("ZAVRSEN=.T."),
              std::string::npos);
    {
        // Answering "Ne" still runs the report, but it keeps both the mirror row and the device
        // article.
        vt::ModalScript script;
        script.Press("Ne");
        EXPECT_TRUE(fp.Izvestaj(&owner, "D"));
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
    }
    EXPECT_EQ(Mirror().size(), 1u);
    EXPECT_TRUE(sim.Device().FindArticle(1));
    {
        // Answering "Da" empties the mirror and the device's articles. ZCount is 2 because both
        // daily reports ran.
        vt::ModalScript script;
        script.Press("Da");
        EXPECT_TRUE(fp.Izvestaj(&owner, "D"));
    }
    EXPECT_TRUE(Mirror().empty());
    EXPECT_TRUE(sim.Device().Articles().empty());
    EXPECT_EQ(sim.Device().ZCount(), 2);
    // The next receipt numbers its articles from 1 again.
    Line("001255000002", "000001", "1", "120.50");
    ASSERT_NE(Pairs(fp.Racun(&owner, "001255000002", *Pay(120.5, 120.5))).find("ZAVRSEN=.T."),
              std::string::npos);
    // Column 3 of a mirror row is the device number, which after the emptying starts from 1 again.
    EXPECT_EQ(Mirror()[0][3], "1");
    EXPECT_EQ(boxes.Take(), "");
}

}  // namespace
