// The cash-desk summary on a real database: the rows per type and fiscal flag, the footer
// totals, the cashier and period filters driven by clicks and keys, and midnight.
#include <QCheckBox>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "runtime/money.h"
#include "tests/support/click.h"
#include "tests/support/fitcheck.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/review_fixture.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/documents/tblagajna.h"

namespace {

using vido::TBlagajna;

// Opens the cash-desk summary over thirteen documents that differ in type, fiscal flag, payment
// split, cashier, day, kid, objekat and vd, then compares its rows and footers after clicks and
// Alt keys. Summary flattens each row of the dialog's data set into one pipe-separated string, and
// Footers reads the browse's footer texts, so each check is a plain vector comparison. The tests
// expect the keys to rerun with the cashier and period last applied, while the search icon takes
// the edited filters. The fixture's clock lambda reads today, so changing today moves the
// program's day.
class TBlagajnaDb : public vt::ReviewDbTest {
protected:
    void SetUp() override {
        vt::ReviewDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string d = Day(), y = Day(1);
        const Doc docs[] = {
            {1, "S", "01", d + " 08:00:00", "true", "850.00", "1000.00"},  // 150.00 change
            {2, "S", "01", d + " 09:00:00", "true", "1000.00", "400.00", "0", "600.00"},
            {3, "T", "01", d + " 10:00:00", "false", "-200.00", "-200.00"},
            {4, "E", "01", d + " 11:00:00", "false", "300.00", "0", "0", "0", "300.00"},
            {5, "P", "01", d + " 12:00:00", "false", "50.00", "0", "0", "0", "50.00"},
            {6, "V", "01", d + " 13:00:00", "null", "120.00", "0", "0", "0", "120.00"},
            {7, "X", "01", d + " 14:00:00", "false", "7.00", "7.00"},
            {8, "S", "02", d + " 15:00:00", "true", "70.00", "70.00"},
            {9, "S", "01", d + " 23:59:59", "true", "10.00", "10.00"},
            {10, "S", "01", y + " 23:59:59", "true", "5.00", "5.00"},
            {11, "S", "01", d + " 10:30:00", "true", "1.00", "1.00", "0", "0", "0", "002"},
            {12, "S", "01", d + " 10:30:00", "true", "2.00", "2.00", "0", "0", "0", "001", "002"},
            {13, "D", "01", d + " 21:00:00", "true", "3.00", "3.00", "0", "0", "0", "001", "001",
             "250"},
        };
        // Documents 1, 2 and 9 are cashier 01's fiscalised sales of today in kid 001, objekat 001
        // and vd 255. Document 8 belongs to the other cashier, 10 is yesterday at 23:59:59, 11 and
        // 12 differ in kid and objekat, 13 differs in type and vd, and 3 to 7 in type.
        for (const Doc& doc : docs) Insert(doc);
    }
    void TearDown() override {
        delete dlg.data();
        vt::ReviewDbTest::TearDown();
    }
    void Open() {
        dlg = new TBlagajna();
        dlg->Create();
        Show(dlg);
    }
    void Alt(Qt::Key key) { QTest::keyClick(dlg->Brw, key, Qt::AltModifier); }
    // Each row as "s naziv fp brn iznos gotovina cekovi kartice ostalo", fp T, F or -.
    std::vector<std::string> Summary() {
        std::vector<std::string> out;
        relata::TPgTable& ds = *dlg->Ds;
        for (long r = 1; r <= ds.RowCount(); ++r) {
            // Columns are looked up by name for every cell, so the text does not depend on the
            // query's column order.
            auto cell = [&](const char* name) { return ds.Cell(r, ds.ColPos(name)); };
            const rt::Value fp = cell("fp");
            // A null flag prints "-", which keeps the V document's row apart from the false ones.
            std::string s = rt::AllTrim(cell("s").ToText()) + "|" +
                            rt::AllTrim(cell("naziv").ToText()) + "|" +
                            (fp.IsNil()  ? "-"
                             : fp.Bool() ? "T"
                                         : "F") +
                            "|" + std::to_string(std::lround(cell("brn").Double()));
            // Money text has two decimals and no grouping (1860.00), while the footers group
            // thousands (1,860.00).
            for (const char* m : {"iznos", "gotovina", "cekovi", "kartice", "ostalo"})
                s += "|" + rt::Money::FromValue(cell(m)).Text();
            out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> Footers() {
        std::vector<std::string> out;
        // There is one entry per column, the empty ones included. Index 3 holds the count, and the
        // entries after it hold the amounts.
        for (const auto& col : dlg->Brw->Columns()) out.push_back(col.footer);
        return out;
    }

    QPointer<TBlagajna> dlg;
};

// This is documents 1, 2 and 9: 850 + 1,000 + 10 = 1,860. Cash is 850 + 400 + 10 = 1,260, without
// document 1's 150.00 change. Document 2's 600 goes under kartice.
const std::string kOwnSales = "S|Prodaja|T|3|1860.00|1260.00|0.00|600.00|0.00";

TEST_F(TBlagajnaDb, OpensWithTheOwnFiscalisedSalesOfToday) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Stanje blagajne");
    EXPECT_EQ(dlg->ChkMoji->text(), "Samo moja specifikacija");
    EXPECT_TRUE(dlg->ChkMoji->isChecked());
    EXPECT_TRUE(dlg->ChkDanasnji->isChecked());
    EXPECT_FALSE(dlg->LstKasiri->isEnabled());
    EXPECT_FALSE(dlg->EdtDatumOd->isEnabled());
    EXPECT_EQ(dlg->LstKasiri->currentText().toStdString(), "01 Ana Anić");
    EXPECT_EQ(dlg->EdtVremeOd->GetData().ToText(), "00:00:00");
    EXPECT_EQ(dlg->EdtVremeDo->GetData().ToText(), "23:59:59");
    // 850.00 paid with 1,000.00 keeps 850.00; 1,000.00 as 600.00 by card and 400.00 in cash
    EXPECT_EQ(Summary(), std::vector<std::string>{kOwnSales});
    EXPECT_EQ(Footers(), (std::vector<std::string>{"", "", "", "3", "1,860.00", "1,260.00", "0.00",
                                                   "600.00", "0.00"}));
}

TEST_F(TBlagajnaDb, FiscalFilterKeysGroupEveryTypeAndFlagWithAlgebraicTotals) {
    Open();
    struct Step {
        Qt::Key key;
        std::vector<std::string> rows;
        std::vector<std::string> footers;
    };
    // Alt+S lists every flag. The count is 8 and iznos is 1,860 + 300 + 50 − 200 + 120 + 7 =
    // 2,137, with the storno subtracting. Cash is 1,260 − 200 + 7 = 1,067, and ostalo is 300 + 50
    // + 120 = 470. Alt+N keeps only false flags, so the V row with its null flag drops out with
    // the sales: 300 + 50 − 200 + 7 = 157. Type X has no name, and its type and name columns are
    // blank.
    const std::vector<Step> steps = {
        {Qt::Key_S,
         {"E|Prodaja na odlozeno|F|1|300.00|0.00|0.00|0.00|300.00",
          "P|Popis|F|1|50.00|0.00|0.00|0.00|50.00", kOwnSales,
          "T|Storno|F|1|-200.00|-200.00|0.00|0.00|0.00",
          "V|Virmanska prodaja|-|1|120.00|0.00|0.00|0.00|120.00", "||F|1|7.00|7.00|0.00|0.00|0.00"},
         {"", "", "", "8", "2,137.00", "1,067.00", "0.00", "600.00", "470.00"}},
        {Qt::Key_N,
         {"E|Prodaja na odlozeno|F|1|300.00|0.00|0.00|0.00|300.00",
          "P|Popis|F|1|50.00|0.00|0.00|0.00|50.00", "T|Storno|F|1|-200.00|-200.00|0.00|0.00|0.00",
          "||F|1|7.00|7.00|0.00|0.00|0.00"},
         {"", "", "", "4", "157.00", "-193.00", "0.00", "0.00", "350.00"}},
        {Qt::Key_F,
         {kOwnSales},
         {"", "", "", "3", "1,860.00", "1,260.00", "0.00", "600.00", "0.00"}},
    };
    for (const Step& s : steps) {
        Alt(s.key);
        EXPECT_EQ(Summary(), s.rows);
        EXPECT_EQ(Footers(), s.footers);
    }
    Alt(Qt::Key_S);
    // true (row 3), false (row 4) and no value (row 5) each show their own image
    auto decoration = [&](int row) {
        // Column 2 of the browse model shows the flag as an image. The rows follow the Alt+S order
        // above (E, P, S, T, V, X), so rows 3 and 5 are both false.
        return qvariant_cast<QPixmap>(dlg->Brw->model()->index(row, 2).data(Qt::DecorationRole))
            .toImage();
    };
    EXPECT_FALSE(decoration(4).isNull());
    EXPECT_NE(decoration(4), decoration(2));
    EXPECT_NE(decoration(4), decoration(3));
    EXPECT_NE(decoration(2), decoration(3));
    EXPECT_EQ(decoration(3), decoration(5));
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tblagajna");
}

TEST_F(TBlagajnaDb, CashierAndPeriodTakeEffectOnlyThroughTheIcon) {
    Open();
    const QString yesterday = QString::fromStdString((today - 1).ToString());
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> rows;
    };
    // The steps run in order, and each keeps the filters left by the one before. Every cashier
    // adds document 8: 1,860 + 70 = 1,930. Yesterday's search finds document 10 at 23:59:59, so
    // the end second counts. Moving the end to 23:59:58 leaves nothing, hence the zero footers
    // after the loop.
    const std::vector<Step> steps = {
        {"every cashier chosen, no icon",
         [&] {
             vt::Click(dlg->ChkMoji);
             Choose(dlg->LstKasiri, "**");
         },
         {kOwnSales}},
        {"icon: every cashier",
         [&] { vt::Click(dlg->IcoSearch); },
         {"S|Prodaja|T|4|1930.00|1330.00|0.00|600.00|0.00"}},
        {"one cashier",
         [&] {
             Choose(dlg->LstKasiri, "02");
             vt::Click(dlg->IcoSearch);
         },
         {"S|Prodaja|T|1|70.00|70.00|0.00|0.00|0.00"}},
        {"own ticked ignores the list",
         [&] {
             vt::Click(dlg->ChkMoji);
             vt::Click(dlg->IcoSearch);
         },
         {kOwnSales}},
        {"yesterday typed, Alt+F keeps today",
         [&] {
             vt::Click(dlg->ChkDanasnji);
             TypeInto(dlg->EdtDatumOd, yesterday);
             TypeInto(dlg->EdtDatumDo, yesterday);
             Alt(Qt::Key_F);
         },
         {kOwnSales}},
        {"icon: yesterday, the end second inclusive",
         [&] { vt::Click(dlg->IcoSearch); },
         {"S|Prodaja|T|1|5.00|5.00|0.00|0.00|0.00"}},
        {"an empty period",
         [&] {
             TypeInto(dlg->EdtVremeDo, "23:59:58");
             vt::Click(dlg->IcoSearch);
         },
         {}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Summary(), s.rows) << s.what;
    }
    EXPECT_EQ(Footers(),
              (std::vector<std::string>{"", "", "", "0", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(boxes.Messages().empty()) << Shown();
}

TEST_F(TBlagajnaDb, TheHiddenUserWithTheBoxClearedSumsEveryCashier) {
    // User 000000 exists in korisnik, but the list selects no entry for it, so the opening
    // own-only summary is empty. Once the box is unticked, the query gets no Kasir value and sums
    // both cashiers, 1,930.00.
    SysUsr->SetNoIVar("Sifra", "000000");
    Open();
    EXPECT_EQ(dlg->LstKasiri->currentIndex(), -1);
    EXPECT_TRUE(Summary().empty());
    vt::Click(dlg->ChkMoji);
    vt::Click(dlg->IcoSearch);
    EXPECT_TRUE(dlg->Qry->GetNoIVar("Kasir").IsNil());
    EXPECT_EQ(Summary(),
              std::vector<std::string>{"S|Prodaja|T|4|1930.00|1330.00|0.00|600.00|0.00"});
}

TEST_F(TBlagajnaDb, AcrossMidnightTheIconTakesTheNewDayAndTheKeysKeepTheOld) {
    Open();
    // Day(-1) is tomorrow. Advancing today afterwards moves the clock the dialog reads. Alt+F
    // still shows the old day, and only the icon searches the new one, where it finds document 20
    // alone.
    Insert({20, "S", "01", Day(-1) + " 00:00:05", "true", "42.00", "42.00"});
    today = today + 1;
    Alt(Qt::Key_F);
    EXPECT_EQ(Summary(), std::vector<std::string>{kOwnSales});
    vt::Click(dlg->IcoSearch);
    EXPECT_EQ(Summary(), std::vector<std::string>{"S|Prodaja|T|1|42.00|42.00|0.00|0.00|0.00"});
    QTest::keyClick(dlg->Brw, Qt::Key_Escape);
    EXPECT_EQ(dlg->ModalResult(), 2);
}

// The filter row's captions are read whole beside their check boxes, and no control of the
// row covers another.
TEST_F(TBlagajnaDb, FilterCaptionsFitTheirBoxes) {
    Open();
    TBlagajna& d = *dlg;
    // These are the eight controls of the filter row. The nested loops test each of their 28 pairs
    // once.
    const std::vector<QWidget*> row = {d.ChkMoji,    d.LstKasiri,  d.ChkDanasnji, d.EdtDatumOd,
                                       d.EdtVremeOd, d.EdtDatumDo, d.EdtVremeDo,  d.IcoSearch};
    for (QWidget* w : row)
        EXPECT_TRUE(vt::ClippedTexts(w).empty()) << testing::PrintToString(vt::ClippedTexts(w));
    for (std::size_t i = 0; i < row.size(); ++i)
        for (std::size_t j = i + 1; j < row.size(); ++j)
            EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry())) << i << " " << j;
    vt::SaveScreenshot(&d, "tblagajna_filter");
}

}  // namespace
