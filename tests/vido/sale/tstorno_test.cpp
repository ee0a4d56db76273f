// The refund selection dialog on a real database: what it lists, its filters, the lines of
// the receipt under the cursor and what "Ok" hands back.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "tests/support/fitcheck.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/storno_fixture.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/documents/tstorno.h"

namespace {

using vt::Doc;

// Owns the dialog through a raw pointer that is deleted in TearDown and again whenever a new
// dialog is opened.
class TStornoTest : public vt::StornoTest {
protected:
    void TearDown() override {
        delete dlg;
        vt::StornoTest::TearDown();
    }
    // Deletes any earlier dialog first, so a reference returned by an earlier call must not be
    // used after the next one.
    vido::TStorno& OpenDialog() {
        delete dlg;
        dlg = new vido::TStorno();
        dlg->Create();
        dlg->show();
        // The window must be active so that the synthetic key presses reach the focused grid.
        QApplication::setActiveWindow(dlg);
        (void)QTest::qWaitForWindowActive(dlg);
        dlg->BrwDok->setFocus();
        return *dlg;
    }
    // The listed receipts' ids, in grid order.
    std::string Listed() const {
        std::string s;
        auto& ds = *dlg->DsDok;
        // Data set rows are counted from 1 up to RowCount.
        for (long r = 1; r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : " ") + ds.Cell(r, ds.ColPos("dokid")).Text();
        return s;
    }
    // The items grid's rows as "rbroj|id|sifra|naziv|kol|cena|iznos".
    std::vector<std::string> Items() const {
        std::vector<std::string> out;
        auto& ds = *dlg->DsStv;
        for (long r = 1; r <= ds.RowCount(); ++r) {
            std::string row;
            for (const char* c : {"rbroj", "id", "sifra", "naziv", "kol", "cena", "iznos"})
                row += (row.empty() ? "" : "|") + rt::AllTrim(ds.Cell(r, ds.ColPos(c)).ToText());
            out.push_back(row);
        }
        return out;
    }
    // Returns "?" when no "iznos" column exists, so a missing column fails the comparison visibly
    // instead of matching.
    std::string Footer() const {
        for (const auto& c : dlg->BrwStv->Columns())
            if (c.name == "iznos") return c.footer;
        return "?";
    }
    void ClickSearch() { QTest::mouseClick(dlg->IcoSearch, Qt::LeftButton); }
    // Types a date or time into a picker as the cashier does, then Enter.
    static void TypeInto(vido::TDatePicker* p, const QString& text) {
        // The picker gets focus as if by Tab, and two event rounds are processed before typing so
        // that it is ready for input.
        p->setFocus(Qt::TabFocusReason);
        vt::Pump(2);
        QTest::keyClicks(p, text);
        QTest::keyClick(p, Qt::Key_Return);
    }
    // Chooses the cashier entry with the keyboard: Up to the first, then Down n times.
    void ChooseCashier(int n) {
        dlg->LstKasiri->setFocus();
        // Six Up presses go past the top of the four-entry list, so the cursor always starts from
        // the first entry.
        for (int i = 0; i < 6; ++i) QTest::keyClick(dlg->LstKasiri, Qt::Key_Up);
        for (int i = 0; i < n; ++i) QTest::keyClick(dlg->LstKasiri, Qt::Key_Down);
    }

    vido::TStorno* dlg = nullptr;
};

// Every case is stored, and the ids expected are prepended, so the newest stored comes first as
// the grid lists them. Of the fifteen documents only 000001, 000002 ("V"), 000012 and 000013 are
// listed. A "T" document is never listed itself, and it hides the sale it links to only when both
// belong to the same firm and register.
TEST_F(TStornoTest, ListsUnrefundedSalesOfThisRegisterOnly) {
    struct Case {
        Doc doc;
        bool listed;
    };
    const std::vector<Case> cases = {
        {{.broj = "000001"}, true},
        {{.broj = "000002", .tip = "V"}, true},
        {{.broj = "000003", .tip = "E"}, false},
        {{.broj = "000004", .tip = "N"}, false},
        {{.broj = "000005", .tip = "P"}, false},
        {{.broj = "000006", .tip = "T"}, false},  // an empty link hides nothing
        {{.broj = "000007", .vd = "250"}, false},
        {{.broj = "000008", .objekat = "004"}, false},
        {{.broj = "000009", .kid = "009"}, false},
        {{.broj = "000010"}, false},                                     // refunded by 000011
        {{.broj = "000011", .tip = "T", .lnk = "003255000010"}, false},  //
        {{.broj = "000012"}, true},  // named only by a refund of register 004
        {{.broj = "000003", .tip = "T", .lnk = "003255000012", .objekat = "004"}, false},
        {{.broj = "000013"}, true},  // named only by a refund of another firm
        {{.broj = "000004", .tip = "T", .lnk = "003255000013", .kid = "009"}, false},
    };
    std::string expected;
    for (const Case& c : cases) {
        const std::string id = Store(c.doc);
        if (c.listed) expected = id + (expected.empty() ? "" : " ") + expected;
    }
    OpenDialog();
    EXPECT_EQ(Listed(), expected);
    // Opening must not raise any message box.
    EXPECT_TRUE(boxes.Messages().empty());
}

// Each stamp is a day of March and a time, and today is 02.03., so the default "today" filter
// covers 02.03. 00:00:00 to 23:59:59. A half second past 23:59:59 falls outside both the day and
// the typed period.
TEST_F(TStornoTest, PeriodFromStartToEndToTheSecond) {
    struct Case {
        const char* stamp;  // day of March and time
        bool inPeriod;      // 01.03. 08:00:00 to 02.03. 12:00:00
        bool today;         // "Samo danasnji dan" (today is 02.03.)
    };
    const std::vector<Case> cases = {
        {"01 07:59:59", false, false}, {"01 08:00:00", true, false},
        {"01 23:59:59", true, false},  {"02 00:00:00", true, true},
        {"02 12:00:00", true, true},   {"02 12:00:01", false, true},
        {"02 23:59:59", false, true},  {"02 23:59:59.5", false, false},
        {"03 00:00:00", false, false},
    };
    std::string inPeriod, today;
    int n = 0;
    for (const Case& c : cases) {
        const std::string id =
            Store({.broj = rt::PadL(std::to_string(++n), 6, U'0'), .stamp = c.stamp});
        if (c.inPeriod) inPeriod = id + (inPeriod.empty() ? "" : " ") + inPeriod;
        if (c.today) today = id + (today.empty() ? "" : " ") + today;
    }
    OpenDialog();
    EXPECT_EQ(Listed(), today);

    // Unchecking "today" enables the four pickers, but the list changes only when the search icon
    // is clicked.
    QTest::mouseClick(dlg->ChkDanasnji, Qt::LeftButton);
    for (auto* p : {dlg->EdtDatumOd, dlg->EdtVremeOd, dlg->EdtDatumDo, dlg->EdtVremeDo})
        EXPECT_TRUE(p->isEnabled());
    EXPECT_EQ(Listed(), today) << "no search before the icon";
    const QString yyyy = QString::number(Year());
    TypeInto(dlg->EdtDatumOd, "01.03." + yyyy);
    TypeInto(dlg->EdtVremeOd, "08:00:00");
    TypeInto(dlg->EdtDatumDo, "02.03." + yyyy);
    TypeInto(dlg->EdtVremeDo, "12:00:00");
    ClickSearch();
    EXPECT_EQ(Listed(), inPeriod);

    // Checking "today" again brings back the day's receipts while the typed end time stays in its
    // picker.
    QTest::mouseClick(dlg->ChkDanasnji, Qt::LeftButton);
    ClickSearch();
    EXPECT_EQ(Listed(), today) << "the typed period is kept but not used";
    EXPECT_EQ(dlg->EdtVremeDo->GetData().Text(), "12:00:00");
}

// By default only the own cashier's receipt is listed, and the cashier list is disabled and shows
// the own cashier.
TEST_F(TStornoTest, CashierFilter) {
    const std::string own = Store({.broj = "000001", .kasir = "01"});
    const std::string marko = Store({.broj = "000002", .kasir = "02"});
    const std::string jelena = Store({.broj = "000003", .kasir = "03"});
    OpenDialog();
    EXPECT_EQ(Listed(), own);
    EXPECT_FALSE(dlg->LstKasiri->isEnabled());
    EXPECT_EQ(dlg->LstKasiri->lineEdit()->text(), "01 Petar Petrović");
    EXPECT_EQ(vt::ClippedTexts(dlg->LstKasiri), std::vector<std::string>{});

    QTest::mouseClick(dlg->ChkMoji, Qt::LeftButton);
    EXPECT_TRUE(dlg->LstKasiri->isEnabled());
    EXPECT_EQ(Listed(), own) << "no search before the icon";

    struct Case {
        int entry;  // 0 "** Svi Kasiri", then by code
        const char* shown;
        std::string listed;
    };
    // Entry 0 lists all three, newest first; entries 2 and 3 are the other two cashiers.
    const std::vector<Case> cases = {
        {0, "** Svi Kasiri", jelena + " " + marko + " " + own},
        {2, "02 Marko Marković", marko},
        {3, "03 Jelena Jovanović", jelena},
    };
    for (const Case& c : cases) {
        ChooseCashier(c.entry);
        EXPECT_EQ(dlg->LstKasiri->lineEdit()->text().toStdString(), c.shown);
        // A code and a name of up to 14 letters fit whole.
        if (rt::Len(c.shown) <= 17) {
            EXPECT_EQ(vt::ClippedTexts(dlg->LstKasiri), std::vector<std::string>{}) << c.shown;
        }
        ClickSearch();
        EXPECT_EQ(Listed(), c.listed) << c.shown;
    }
    // Four entries: "all" plus the three cashiers.
    EXPECT_EQ(dlg->LstKasiri->count(), 4) << "the reserved user is not listed";

    // Unchecking "own" and searching returns to the own cashier's receipt only.
    QTest::mouseClick(dlg->ChkMoji, Qt::LeftButton);
    ClickSearch();
    EXPECT_EQ(Listed(), own);
}

TEST_F(TStornoTest, OpensOnTheNewestWithItsLines) {
    // Receipt 000002 is listed first even though its stamp is an hour earlier than 000001's.
    const std::string older = Store({.broj = "000001", .stamp = "02 09:00:00", .iznos = "99.90"});
    Line(older, "000002", "1", "99.90");
    const std::string newest = Store({.broj = "000002", .stamp = "02 08:00:00", .iznos = "1740"});
    Line(newest, "000001", "2", "120");
    Line(newest, "000003", "3", "500", 2, "10");
    auto& d = OpenDialog();
    EXPECT_EQ(d.windowTitle(), "Storno dokumenta");
    // Adding the frame to the client size gives the outer size of 800 by 500.
    EXPECT_EQ(d.size() + vido::TDlgEdt::kFrame, QSize(800, 500));
    EXPECT_EQ(Listed(), newest + " " + older);
    EXPECT_EQ(Items(), (std::vector<std::string>{"1|000001|000123|ČOKOLADA ĐAK|2.000|120.00|240.00",
                                                 "2|000003|000500|SIR BELI|3.000|500.00|1500.00"}));
    // The footer is the sum of the current receipt's lines, 240 + 1500, printed with a thousands
    // separator.
    EXPECT_EQ(Footer(), "1,740.00");
    EXPECT_TRUE(d.ChkCopy->isChecked());
    EXPECT_TRUE(d.ChkNfDok->isChecked());
    EXPECT_TRUE(d.ChkMoji->isChecked());
    EXPECT_TRUE(d.ChkDanasnji->isChecked());
    EXPECT_FALSE(d.LstKasiri->isEnabled());
    for (auto* p : {d.EdtDatumOd, d.EdtVremeOd, d.EdtDatumDo, d.EdtVremeDo})
        EXPECT_FALSE(p->isEnabled());
    EXPECT_EQ(d.EdtDatumOd->GetData().AsDate(), March(2));
    EXPECT_EQ(d.EdtDatumDo->GetData().AsDate(), March(2));
    EXPECT_EQ(d.EdtVremeOd->GetData().Text(), "00:00:00");
    EXPECT_EQ(d.EdtVremeDo->GetData().Text(), "23:59:59");
    EXPECT_EQ(d.IcoSearch->Caption, 143);
    EXPECT_EQ(d.BrwDok->ColorSchema, "RED");
    EXPECT_EQ(d.BrwStv->ColorSchema, "BLUE");
    EXPECT_EQ(d.Inf1->text().toStdString().substr(0, 27), "Ako je ova opcija odabrana,");

    // Every cursor move shows the lines of the receipt under it.
    QTest::keyClick(d.BrwDok, Qt::Key_Down);
    EXPECT_EQ(Items(),
              (std::vector<std::string>{"1|000002|000124|ČOKOLADA MLEČNA|1.000|99.90|99.90"}));
    EXPECT_EQ(Footer(), "99.90");
    QTest::keyClick(d.BrwDok, Qt::Key_Up);
    EXPECT_EQ(Footer(), "1,740.00");
    d.BrwStv->setFocus();
    vt::Pump(5);
    // Focus on the items grid before the screenshot, with a few event rounds so the picture is
    // fully painted.
    vt::SaveScreenshot(&d, "tstorno");
}

// The payment split 300 cash + 200 credit makes up the 500 total; the cheque and other amounts are
// 0.
TEST_F(TStornoTest, OkReturnsTheStoredAmounts) {
    const std::string id =
        Store({.broj = "000001", .iznos = "500", .got = "300", .kre = "200", .partner = "00042"});
    Line(id, "000003", "1", "500");
    auto& d = OpenDialog();
    d.BtnOk->setFocus();
    QTest::keyClick(d.BtnOk, Qt::Key_Return);  // Enter presses the focused button
    EXPECT_EQ(d.ModalResult(), 1);
    struct Case {
        const char* name;
        rt::Value value;
    };
    const std::vector<Case> cases = {
        {"DokId", rt::Value(id)}, {"Partner", rt::Value("00042")}, {"Izn", rt::Value(500)},
        {"Got", rt::Value(300)},  {"Cek", rt::Value(0)},           {"Kre", rt::Value(200)},
        {"Ost", rt::Value(0)},    {"NfCopy", rt::Value(true)},     {"NfDok", rt::Value(true)},
    };
    // Exactly nine parameters, in this order, with names stored in upper case.
    ASSERT_EQ(d.OutParam->Size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(d.OutParam->NameAt(i), rt::Upper(cases[i].name));
        EXPECT_EQ(d.OutParam->ValueAt(i), cases[i].value) << cases[i].name;
    }

    // The options as the cashier left them.
    auto& again = OpenDialog();
    QTest::mouseClick(again.ChkCopy, Qt::LeftButton);
    QTest::mouseClick(again.ChkNfDok, Qt::LeftButton);
    QTest::mouseClick(again.BtnOk, Qt::LeftButton);
    EXPECT_FALSE(again.OutParam->Get("NfCopy").Bool());
    EXPECT_FALSE(again.OutParam->Get("NfDok").Bool());
}

// The only receipt is cashier 02's, so the own-cashier filter lists nothing and the footer shows
// 0.00.
TEST_F(TStornoTest, NothingFoundAndCancelling) {
    Line(Store({.broj = "000001", .kasir = "02"}), "000001", "1", "120");
    auto& d = OpenDialog();
    EXPECT_EQ(Listed(), "");
    EXPECT_TRUE(d.DsStv->Empty());
    EXPECT_EQ(Footer(), "0.00");
    // With no lines Ok neither closes the dialog nor fills any parameter.
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(d.ModalResult(), 0) << "Ok does nothing without lines";
    EXPECT_EQ(d.OutParam->Size(), 0u);
    EXPECT_TRUE(d.isVisible());

    // A search that finds nothing empties both grids.
    QTest::mouseClick(d.ChkMoji, Qt::LeftButton);
    ChooseCashier(0);
    ClickSearch();
    ASSERT_FALSE(d.DsStv->Empty());
    ChooseCashier(3);
    ClickSearch();
    EXPECT_TRUE(d.DsDok->Empty());
    EXPECT_TRUE(d.DsStv->Empty());
    EXPECT_EQ(Footer(), "0.00");

    struct Case {
        const char* how;
        std::function<void(vido::TStorno&)> act;
    };
    const std::vector<Case> cases = {
        {"Esc", [](vido::TStorno& s) { QTest::keyClick(s.BrwDok, Qt::Key_Escape); }},
        {"Odustani", [](vido::TStorno& s) { QTest::mouseClick(s.BtnCancel, Qt::LeftButton); }},
        {"Enter on Odustani",
         [](vido::TStorno& s) {
             s.BtnCancel->setFocus();
             QTest::keyClick(s.BtnCancel, Qt::Key_Return);
         }},
    };
    // A fresh dialog for each case; the zero-delay timer fires only once ShowModal's loop is
    // running, and each way of cancelling must return 2 with no parameters.
    for (const Case& c : cases) {
        auto& s = OpenDialog();
        int result = -1;
        QTimer::singleShot(0, &s, [&] { c.act(s); });
        result = s.ShowModal(s.BrwDok);
        EXPECT_EQ(result, 2) << c.how;
        EXPECT_EQ(s.OutParam->Size(), 0u) << c.how;
    }
}

// The line of the deleted article stays with its own id and an empty code and name, and Ok still
// returns the receipt.
TEST_F(TStornoTest, LinesOfDeletedArticlesKeepTheirCode) {
    const std::string id = Store({.broj = "000001", .iznos = "130"});
    Line(id, "000001", "1", "120");
    Line(id, "000004", "1", "10");
    Exec("delete from artikli where sifra='000004'");
    auto& d = OpenDialog();
    EXPECT_EQ(Listed(), id);
    EXPECT_EQ(Items(), (std::vector<std::string>{"1|000001|000123|ČOKOLADA ĐAK|1.000|120.00|120.00",
                                                 "2|000004|||1.000|10.00|10.00"}));
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(d.ModalResult(), 1);
    EXPECT_EQ(d.OutParam->Get("DokId").Text(), id);
}

// Tab leaves the receipt and line grid for the next control and comes round to it again; Shift+Tab
// goes back. Real Tab key presses.
TEST_F(TStornoTest, TabLeavesTheGrids) {
    const std::string dok = Store({.broj = "000001", .stamp = "02 09:00:00", .iznos = "99.90"});
    Line(dok, "000002", "1", "99.90");
    auto& d = OpenDialog();
    // An empty text means the check found no Tab or Shift+Tab problem for that grid.
    for (QWidget* grid : {d.BrwDok, d.BrwStv}) EXPECT_EQ(vt::GridTabProblems(&d, grid), "");
}

}  // namespace
