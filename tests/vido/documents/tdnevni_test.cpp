// The stored daily reports on a real database: the order, the two figure lists and how they
// follow the cursor.
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/review_fixture.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/documents/tdnevni.h"
#include "vido/sale/saledialogs.h"

namespace {

using vido::TDnevni;

// Fixture for the daily-report dialog. The dialog is held in a QPointer, so it reads null once the
// dialog is destroyed and also when a test never calls Open.
class TDnevniDb : public vt::ReviewDbTest {
protected:
    void TearDown() override {
        // Deleting data() is harmless when the pointer is null, because delete on nullptr does
        // nothing. So tests that never open the dialog, or whose dialog is already gone, tear down
        // without a double delete.
        delete dlg.data();
        vt::ReviewDbTest::TearDown();
    }
    // Inserts one vido_report row. dokid is a fixed prefix followed by 100000 + broj, so broj 7
    // ends in "100007". iznos is the SQL expression gotovina + 30, which is cash plus the fixed
    // cek 10 and kartica 20: "100.00" stores 130.00. taxes is pasted as raw SQL for t0 and t1 and
    // defaults to "0, 0".
    void Report(const std::string& kid, int broj, const std::string& datum,
                const std::string& vreme, const std::string& gotovina,
                const std::string& taxes = "0, 0") {
        Exec("insert into " + Schema() +
             ".vido_report (kid, dokid, datum, vreme, broj, iznos, gotovina, cek, kartica, t0, "
             "t1) values ('" +
             kid + "', '001250" + std::to_string(100000 + broj) + "', '" + datum + "', '" + vreme +
             "', " + std::to_string(broj) + ", " + gotovina + " + 30, " + gotovina + ", 10, 20, " +
             taxes + ")");
    }
    // Builds the dialog with Create before Show; every test reads the widgets and Ds only after
    // this.
    void Open() {
        dlg = new TDnevni();
        dlg->Create();
        Show(dlg);
    }
    // The list's item texts from top to bottom, so whole expected lists can be compared at once.
    static std::vector<std::string> Entries(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // Joins the broj column of rows 1 to RowCount with single spaces. The dataset counts rows from
    // 1, and an empty dataset gives "".
    std::string Listed() {
        std::string s;
        for (long r = 1; r <= dlg->Ds->RowCount(); ++r)
            s += (s.empty() ? "" : " ") + dlg->Ds->Cell(r, dlg->Ds->ColPos("broj")).ToText();
        return s;
    }

    QPointer<TDnevni> dlg;
};

// Report 8 is later on the same day as report 7, and 6 and 3 lie on other days. The expected order
// "8 7 6 3" therefore checks newest first by date and time, regardless of kid.
TEST_F(TDnevniDb, ListsEveryReportNewestFirstWithTheFirstOnesFigures) {
    Report("001", 7, Day(), "08:00:00", "100.00");
    Report("001", 8, Day(), "21:30:00", "12345.60", "0, 12375.60");
    Report("001", 6, Day(1), "23:00:00", "5.00");
    Report("002", 3, Day(2), "12:00:00", "1.00");  // another firm's report is listed too
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Dnevni izvestaji");
    EXPECT_EQ(dlg->LblDi->text(), "Dnevni izveštaj");
    EXPECT_EQ(dlg->LblPlacanja->text(), "Rekapitulacija plaćanja");
    EXPECT_EQ(dlg->LblTarife->text(), "Rekapitulacija prometa po tarifama");
    EXPECT_EQ(Listed(), "8 7 6 3");
    // The payment list follows the current row, report 8: cash 12345.60 plus the fixed cheque and
    // card amounts. Each entry is a label padded to a 21-character line.
    EXPECT_EQ(Entries(dlg->LstUpl),
              (std::vector<std::string>{"Gotovina    12,345.60", "Cekovi          10.00",
                                        "Karice          20.00"}));
    // There is always one line per tariff, 0 to 9. Only t1 was given a value, and only for report
    // 8.
    const std::vector<std::string> taxes = Entries(dlg->LstTar);
    ASSERT_EQ(taxes.size(), 10u);
    EXPECT_EQ(taxes[0], "Tarifa 0         0.00");
    EXPECT_EQ(taxes[1], "Tarifa 1    12,375.60");
    EXPECT_EQ(taxes[9], "Tarifa 9         0.00");
    for (const auto& e : taxes) EXPECT_EQ(e.size(), 21u) << e;

    // the grid's cells
    auto cell = [&](int row, int col) {
        return dlg->Brw->model()->index(row, col).data().toString().toStdString();
    };
    // broj is right-aligned in four places, and the amount cell is iznos, 12345.60 + 30 =
    // 12375.60.
    EXPECT_EQ(cell(0, 0), "   8");
    EXPECT_EQ(cell(0, 1), (today).ToString());
    EXPECT_EQ(cell(0, 2), "21:30:00");
    EXPECT_EQ(cell(0, 3), "   12,375.60");

    // Moving down to report 7 rebuilds both lists: cash 100.00, and tariff 1 back to zero because
    // its t1 is 0.
    QTest::keyClick(dlg->Brw, Qt::Key_Down);
    EXPECT_EQ(Entries(dlg->LstUpl),
              (std::vector<std::string>{"Gotovina       100.00", "Cekovi          10.00",
                                        "Karice          20.00"}));
    EXPECT_EQ(Entries(dlg->LstTar).size(), 10u);
    EXPECT_EQ(Entries(dlg->LstTar)[1], "Tarifa 1         0.00");
    // The cursor goes back to the first row and events are processed, so the screenshot shows
    // report 8 fully repainted.
    QTest::keyClick(dlg->Brw, Qt::Key_Up);
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tdnevni");
    EXPECT_TRUE(boxes.Messages().empty()) << Shown();
}

// With no rows the grid's dataset is empty and neither figure list gets a single line, not even
// zero entries.
TEST_F(TDnevniDb, AnEmptyTableGivesAnEmptyGridAndEmptyLists) {
    Open();
    EXPECT_TRUE(dlg->Ds->Empty());
    EXPECT_EQ(dlg->LstUpl->count(), 0);
    EXPECT_EQ(dlg->LstTar->count(), 0);
}

// ReportEntry appends the amount to the label in a 12-character field with thousands separators. 0
// becomes eight spaces plus "0.00", and "9,999,999.99" fills the twelve exactly. 12345678.90 would
// need 13 characters with separators, so it is written plainly without them.
TEST(ReportEntry, PadsTheAmountToTwelveAndKeepsOneThatOutgrowsIt) {
    struct Case {
        double amount;
        std::string entry;
    } cases[] = {
        {0, "Gotovina         0.00"},
        {12345.6, "Gotovina    12,345.60"},
        {-200, "Gotovina      -200.00"},
        {9999999.99, "Gotovina 9,999,999.99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vido::ReportEntry("Gotovina ", rt::Value::Num(c.amount, 2)), c.entry) << c.amount;
    // too big for the picture: the number itself, never stars
    EXPECT_EQ(vido::ReportEntry("Gotovina ", rt::Value::Num(12345678.9, 2)),
              "Gotovina 12345678.90");
}

}  // namespace

namespace {

// ShowSaleDialog runs the dialog modally. The script's callback runs while the dialog is up and
// records whether focus is on Brw, the member passed in; Escape then closes the dialog so the call
// returns.
TEST_F(TDnevniDb, TheSaleWindowsOpenerShowsItModalWithTheGridFocused) {
    Report("001", 7, Day(), "08:00:00", "100.00");
    vt::ModalScript script;
    bool gridFocused = false;
    script.Do([&](QWidget* w) {
        auto* d = qobject_cast<TDnevni*>(w);
        ASSERT_NE(d, nullptr);
        gridFocused = QApplication::focusWidget() == d->Brw;
    });
    script.Key(Qt::Key_Escape);
    vido::ShowSaleDialog(nullptr, &TDnevni::Brw);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(gridFocused);
}

}  // namespace
