// The receipt list on a real database: the filter strip driven by keys and clicks, the
// totals, the marks and where each document's reprint goes.
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "tests/support/click.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/review_fixture.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/documents/tgotovinski.h"
#include "vido/documents/tracuni.h"
#include "vido/sale/saledialogs.h"

namespace {

using vido::TRacuni;

// Fixture with 18 documents that differ in one thing at a time: type letter, cashier, time, day
// and fiscal state (true, false or null). The first payment values are cash, cheque, card and
// other; the footers below add them up. Documents 14 and 15 differ from listed ones only in their
// eleventh or twelfth value, and 16 only in type and a thirteenth value; none of the three appears
// in any listing here.
class TRacuniDb : public vt::ReviewDbTest {
protected:
    void SetUp() override {
        vt::ReviewDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // d is the fixture's day, the one whose documents the opening list shows; y is Day(1), the
        // other day used.
        const std::string d = Day(), y = Day(1);
        const Doc docs[] = {
            {1, "S", "01", d + " 08:00:00", "true", "100.00", "100"},
            {2, "S", "01", d + " 09:00:00", "true", "250.50", "300"},  // change given back
            {3, "S", "02", d + " 10:00:00", "true", "80.00", "0", "0", "80"},
            {4, "V", "01", d + " 11:00:00", "null", "500.00", "0", "0", "0", "500", "001", "001",
             "255", "00011"},
            {5, "E", "01", d + " 12:00:00", "false", "60.00", "0", "0", "0", "60", "001", "001",
             "255", "00011"},
            {6, "T", "01", d + " 13:00:00", "false", "-100.00", "-100"},
            {7, "N", "01", d + " 14:00:00", "true", "60.00", "60"},
            {8, "N", "01", d + " 15:00:00", "false", "40.00", "0", "0", "0", "40"},
            {9, "P", "01", d + " 16:00:00", "false", "30.00", "0", "0", "0", "30"},
            {10, "P", "01", d + " 17:00:00", "false", "20.00", "0", "0", "0", "20"},
            {11, "S", "01", y + " 23:59:59", "true", "11.00", "11"},
            {12, "S", "01", d + " 23:59:59", "true", "12.00", "12"},
            {13, "S", "01", d + " 00:00:00", "true", "13.00", "13"},
            {14, "S", "01", d + " 10:30:00", "true", "14.00", "14", "0", "0", "0", "002"},
            {15, "S", "01", d + " 10:30:00", "true", "15.00", "15", "0", "0", "0", "001", "002"},
            {16, "D", "01", d + " 21:00:00", "true", "16.00", "16", "0", "0", "0", "001", "001",
             "250"},
            {17, "S", "01", d + " 09:30:00", "null", "17.00", "17"},
            {18, "S", "01", d + " 18:00:00", "false", "18.00", "18"},
        };
        for (const Doc& doc : docs) Insert(doc);
    }
    void TearDown() override {
        // The dialog may already be closed, or never opened, in which case data() is null and the
        // delete does nothing.
        delete dlg.data();
        vt::ReviewDbTest::TearDown();
    }
    void Open() {
        dlg = new TRacuni();
        dlg->Create();
        Show(dlg);
    }
    // Keys go to the document grid unless another widget is named, which lets a test show that a
    // shortcut also works from the filter strip.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* to = nullptr) {
        QTest::keyClick(to ? to : dlg->BrwDok, key, mods);
    }
    std::string Listed() { return Numbers(*dlg->DsDok); }
    // The listed numbers with a "*" on each marked row.
    std::string Marks() {
        std::string s;
        const long c = dlg->DsDok->ColPos("stt");
        long r = 1;
        for (const std::string& n : rt::Split(Listed(), " "))
            if (!n.empty())
                s += (s.empty() ? "" : " ") + n + (dlg->DsDok->Cell(r++, c).Bool() ? "*" : "");
        return s;
    }
    // Puts the grid's cursor on the row of document number n, as a click would.
    void GoToDocument(int n) {
        const long c = dlg->DsDok->ColPos("dokid");
        for (long r = 1; r <= dlg->DsDok->RowCount(); ++r)
            if (std::stoi(rt::Right(dlg->DsDok->Cell(r, c).Text(), 6)) == n) {
                dlg->BrwDok->setFocus();
                dlg->BrwDok->setCurrentIndex(dlg->BrwDok->model()->index(int(r - 1), 2));
                return;
            }
        FAIL() << "no document " << n;
    }
    // Footer texts in the order of the names asked for. A name with no column adds nothing, so the
    // result can be shorter than the names.
    std::vector<std::string> Footers(vido::TDsBrowse* brw, std::vector<std::string> names) {
        std::vector<std::string> out;
        for (const std::string& name : names)
            for (const auto& col : brw->Columns())
                if (col.name == name) out.push_back(col.footer);
        return out;
    }

    QPointer<TRacuni> dlg;
};

// The steps run in order on one dialog, each starting from the state the previous one left.
// Opening shows own cashier 01, one day, type S and fiscal true: 13 12 2 1. Document 11 lies on
// the other day, 17 is null and 18 is false. Editing controls without the search icon changes
// nothing until the icon is clicked.
TEST_F(TRacuniDb, FilterStatesListTheirDocumentsNewestFirst) {
    Open();
    // The date field's text for today minus the given number of days.
    auto date = [this](int back) {
        const rt::Date x = today - back;
        return QString::fromStdString(x.ToString());
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string listed;
    };
    const std::vector<Step> steps = {
        {"opening: own, today, S, fiscalised", [] {}, "13 12 2 1"},
        {"Alt+N", [&] { Key(Qt::Key_N, Qt::AltModifier); }, "18"},
        {"Alt+S takes the null ones in", [&] { Key(Qt::Key_S, Qt::AltModifier); },
         "18 17 13 12 2 1"},
        {"Alt+F", [&] { Key(Qt::Key_F, Qt::AltModifier); }, "13 12 2 1"},
        {"controls changed, no icon",
         [&] {
             vt::Click(dlg->ChkMoji);
             Choose(dlg->LstKasiri, "**");
             Choose(dlg->LstTip, "*");
             vt::Click(dlg->ChkDanasnji);
             TypeInto(dlg->EdtDatumOd, date(1));
         },
         "13 12 2 1"},
        {"Alt+N keeps the last applied values",
         [&] { Key(Qt::Key_N, Qt::AltModifier, dlg->LstTip); }, "18"},
        {"Alt+F", [&] { Key(Qt::Key_F, Qt::AltModifier, dlg->EdtVremeDo); }, "13 12 2 1"},
        {"icon: every cashier and type over two days", [&] { vt::Click(dlg->IcoSearch); },
         "13 12 11 7 3 2 1"},
        {"Alt+S: every fiscal state", [&] { Key(Qt::Key_S, Qt::AltModifier); },
         "18 17 13 12 11 10 9 8 7 6 5 4 3 2 1"},
        {"start one second after midnight",
         [&] {
             TypeInto(dlg->EdtDatumOd, date(0));
             TypeInto(dlg->EdtVremeOd, "00:00:01");
             vt::Click(dlg->IcoSearch);
         },
         "18 17 12 10 9 8 7 6 5 4 3 2 1"},
        {"end before start",
         [&] {
             TypeInto(dlg->EdtDatumDo, date(1));
             vt::Click(dlg->IcoSearch);
         },
         ""},
        {"one cashier from the list",
         [&] {
             TypeInto(dlg->EdtDatumDo, date(0));
             Choose(dlg->LstKasiri, "02");
             vt::Click(dlg->IcoSearch);
         },
         "3"},
        {"one type, every cashier",
         [&] {
             Choose(dlg->LstKasiri, "**");
             Choose(dlg->LstTip, "T");
             vt::Click(dlg->IcoSearch);
         },
         "6"},
        {"own documents whatever the list shows",
         [&] {
             Choose(dlg->LstKasiri, "02");
             Choose(dlg->LstTip, "*");
             vt::Click(dlg->ChkMoji);
             vt::Click(dlg->IcoSearch);
         },
         "18 17 12 10 9 8 7 6 5 4 2 1"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Listed(), s.listed) << s.what;
    }
    EXPECT_TRUE(boxes.Messages().empty()) << Shown();
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TRacuniDb, OpensWithTheOwnFilterAndTheFirstDocumentsLines) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Pregled racuna");
    EXPECT_TRUE(dlg->ChkMoji->isChecked());
    EXPECT_TRUE(dlg->ChkDanasnji->isChecked());
    EXPECT_FALSE(dlg->LstKasiri->isEnabled());
    EXPECT_FALSE(dlg->EdtDatumOd->isEnabled());
    EXPECT_FALSE(dlg->EdtVremeDo->isEnabled());
    EXPECT_FALSE(dlg->ChkTip->isEnabled());
    EXPECT_TRUE(dlg->LstTip->isEnabled());
    EXPECT_EQ(dlg->LstKasiri->currentText().toStdString(), "01 Ana Anić");
    EXPECT_EQ(dlg->LstTip->currentText().toStdString(), "S Prodaja");
    // The query's period spans the whole day, from 00:00:00 to 23:59:59.
    EXPECT_EQ(dlg->QryDok->GetNoIVar("StampOd").ToText(), Day() + " 00:00:00");
    EXPECT_EQ(dlg->QryDok->GetNoIVar("StampDo").ToText(), Day() + " 23:59:59");
    EXPECT_EQ(dlg->EdtVremeOd->GetData().ToText(), "00:00:00");
    EXPECT_EQ(dlg->EdtDatumDo->GetData().AsDate(), today);
    // 13 is on top: its two lines below
    EXPECT_EQ(Numbers(*dlg->DsDok), "13 12 2 1");
    EXPECT_EQ(dlg->DsStv->RowCount(), 2);
    EXPECT_EQ(rt::AllTrim(dlg->DsStv->Get("naziv").Text()), "Hleb beli 500g");
    EXPECT_EQ(Footers(dlg->BrwStv, {"iznos"}), std::vector<std::string>{"13.00"});
}

TEST_F(TRacuniDb, FootersAddUpTheListAndTheLinesFollowTheCursor) {
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    // Alt+S brings in every fiscal state, adding 18 (false) and 17 (null).
    ASSERT_EQ(Listed(), "18 17 13 12 2 1");
    // 18 + 17 + 13 + 12 + 250.50 + 100; cash as handed over: 300 for 250.50
    EXPECT_EQ(Footers(dlg->BrwDok, {"iznos", "got", "cek", "kre", "ost"}),
              (std::vector<std::string>{"410.50", "460.00", "0.00", "0.00", "0.00"}));
    // The line footer belongs to the current document, 18 on top.
    EXPECT_EQ(Footers(dlg->BrwStv, {"iznos"}), std::vector<std::string>{"18.00"});
    dlg->BrwDok->setFocus();
    Key(Qt::Key_Down);
    EXPECT_EQ(Footers(dlg->BrwStv, {"iznos"}), std::vector<std::string>{"17.00"});
    GoToDocument(2);
    EXPECT_EQ(Footers(dlg->BrwStv, {"iznos"}), std::vector<std::string>{"250.50"});
    EXPECT_EQ(rt::AllTrim(dlg->DsStv->Get("sifra").Text()), "100");

    vt::Click(dlg->ChkMoji);
    Choose(dlg->LstKasiri, "**");
    Choose(dlg->LstTip, "*");
    vt::Click(dlg->IcoSearch);
    // After the icon search with every cashier and type, Alt+F returns to fiscal only. The amounts
    // give 13 + 12 + 60 + 80 + 250.50 + 100 = 515.50, cash gives 13 + 12 + 60 + 0 + 300 + 100 =
    // 485.00, and card is document 3's 80.00.
    Key(Qt::Key_F, Qt::AltModifier);  // 13 12 7 3 2 1
    EXPECT_EQ(Footers(dlg->BrwDok, {"iznos", "got", "cek", "kre", "ost"}),
              (std::vector<std::string>{"515.50", "485.00", "0.00", "80.00", "0.00"}));
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tracuni");
}

// Moving the fixture's day 30 days on, before Open, leaves no document in the period. The footers
// then read 0.00 rather than staying blank, and the marking keys and print icons do nothing, so
// there is no mark, no print job and no message.
TEST_F(TRacuniDb, AnEmptyListShowsZeroFootersAndIgnoresIconsAndMarks) {
    today = today + 30;
    Open();
    EXPECT_TRUE(dlg->DsDok->Empty());
    EXPECT_TRUE(dlg->DsStv->Empty());
    EXPECT_EQ(Footers(dlg->BrwDok, {"iznos", "got", "cek", "kre", "ost"}),
              std::vector<std::string>(5, "0.00"));
    EXPECT_EQ(Footers(dlg->BrwStv, {"iznos"}), std::vector<std::string>{"0.00"});
    dlg->BrwDok->setFocus();
    Key(Qt::Key_Space);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(dlg->DsDok->Get("stt").Bool());
    vt::Click(dlg->IcoPrint);
    vt::Click(dlg->IcoRekap);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(boxes.Messages().empty()) << Shown();
}

// The user code 000000 belongs to no cashier in the list, so nothing is selected there. The own
// filter still works by the user's code and finds document 1, reassigned to it. With ChkMoji off,
// the empty list selection sends an empty Kasir and nothing matches.
TEST_F(TRacuniDb, TheHiddenUserFindsNoCashierInTheList) {
    SysUsr->SetNoIVar("Sifra", "000000");
    Exec("update " + Schema() + ".vido_dok set kasir = '000000' where broj = '000001'");
    Open();
    EXPECT_EQ(dlg->LstKasiri->currentIndex(), -1);
    EXPECT_EQ(Listed(), "1");  // own documents by the own code
    vt::Click(dlg->ChkMoji);
    vt::Click(dlg->IcoSearch);
    EXPECT_EQ(dlg->QryDok->GetNoIVar("Kasir").ToText(), "");
    EXPECT_EQ(Listed(), "");
}

TEST_F(TRacuniDb, MarksFollowTheKeysSurviveMovesAndSortingAndGoAtReload) {
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    dlg->BrwDok->setFocus();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string marks;
        long row;  // the current row afterwards
    };
    const std::vector<Step> steps = {
        {"Space", [&] { Key(Qt::Key_Space); }, "18* 17 13 12 2 1", 1},
        {"down twice, Space",
         [&] {
             Key(Qt::Key_Down);
             Key(Qt::Key_Down);
             Key(Qt::Key_Space);
         },
         "18* 17 13* 12 2 1", 3},
        {"Ctrl+I inverts", [&] { Key(Qt::Key_I, Qt::ControlModifier); }, "18 17* 13 12* 2* 1*", 3},
        {"Space again", [&] { Key(Qt::Key_Space); }, "18 17* 13* 12* 2* 1*", 3},
        {"Ctrl+D", [&] { Key(Qt::Key_D, Qt::ControlModifier); }, "18 17 13 12 2 1", 3},
        {"Ctrl+A", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, "18* 17* 13* 12* 2* 1*", 3},
        {"Ctrl+D, Space on the last row",
         [&] {
             Key(Qt::Key_D, Qt::ControlModifier);
             // Ctrl+PageDown jumps to the last row, 6, so Space marks document 1.
             Key(Qt::Key_PageDown, Qt::ControlModifier);
             Key(Qt::Key_Space);
         },
         "18 17 13 12 2 1*", 6},
        {"Tab moves on and marks nothing", [&] { Key(Qt::Key_Tab); }, "18 17 13 12 2 1*", 6},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Marks(), s.marks) << s.what;
        EXPECT_EQ(dlg->DsDok->RecNo(), s.row) << s.what;
    }
    EXPECT_FALSE(dlg->BrwDok->hasFocus());

    // sorting by the number (a kept column's heading) keeps each mark on its document
    auto* header = dlg->BrwDok->FrozenView()->horizontalHeader();
    const int broj = 2;
    vt::Click(header->viewport(),
              QPoint(header->sectionViewportPosition(broj) + header->sectionSize(broj) / 2,
                     header->height() / 2));
    EXPECT_EQ(Marks(), "1* 2 12 13 17 18");

    // Reloading with Alt+N and Alt+S drops every mark. Ctrl+A followed by a search also ends
    // unmarked, and the list shows that the search kept the Alt+S state.
    Key(Qt::Key_N, Qt::AltModifier);
    Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Marks(), "18 17 13 12 2 1");
    dlg->BrwDok->setFocus();
    Key(Qt::Key_A, Qt::ControlModifier);
    vt::Click(dlg->IcoSearch);
    EXPECT_EQ(Marks(), "18 17 13 12 2 1");  // the search keeps the fiscal filter
}

// Each case clears the marks, marks the listed documents, puts the cursor on the document and
// clicks print. buyerAnswer says whether the buyer dialog must appear and how it is answered; an
// empty title means nothing may be printed. Documents 2 and 7 go through the buyer dialog as
// RACUN/S, while 8 and 4 print RACUN/V directly. A marked P prints every marked document, an
// unmarked one only itself, and T ignores the mark on 2.
TEST_F(TRacuniDb, PrintGoesWhereTheDocumentsLetterSays) {
    const std::string buyer[] = {"PIB=111222333", "NAZIV=Kafana Ćuprija",
                                 "VLASNIK=",      "ADRESA=Glavna 1",
                                 "MESTO=Niš",     "ISECAK=77"};
    auto invoice = [&](const std::string& dokid) {
        std::vector<std::string> p = {"DOKID=" + dokid};
        p.insert(p.end(), std::begin(buyer), std::end(buyer));
        return p;
    };
    struct Case {
        int document;
        std::vector<int> marked;
        int buyerAnswer;  // 0: no buyer dialog expected, 1 print, 2 cancel
        std::string title;
        std::vector<std::string> params;
    };
    const std::vector<Case> cases = {
        {2, {}, 1, "RACUN/S", invoice("001255000002")},
        {2, {}, 2, "", {}},
        {7, {}, 1, "RACUN/S", invoice("001255000007")},  // a collection without transfer
        {8, {}, 0, "RACUN/V", {"DOKID=001255000008"}},
        {10, {9, 2, 1}, 0, "RACUN/P", {"DOKLISTA='001255000009','001255000002','001255000001'"}},
        {10, {}, 0, "RACUN/P", {"DOKLISTA='001255000010'"}},
        {4, {}, 0, "RACUN/V", {"DOKID=001255000004"}},
        {5, {}, 0, "RACUN/E", {"DOKID=001255000005"}},
        {6, {2}, 0, "RACUN/T", {"DOKID=001255000006"}},
    };
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    vt::Click(dlg->ChkMoji);
    Choose(dlg->LstKasiri, "**");
    Choose(dlg->LstTip, "*");
    vt::Click(dlg->IcoSearch);
    for (const Case& c : cases) {
        const std::string what = "document " + std::to_string(c.document);
        dlg->BrwDok->setFocus();
        // Marks from the previous case would otherwise change the P document lists.
        Key(Qt::Key_D, Qt::ControlModifier);
        for (int n : c.marked) {
            GoToDocument(n);
            Key(Qt::Key_Space);
        }
        GoToDocument(c.document);
        // Cleared so that each case sees only its own print jobs.
        printed.clear();
        vt::ModalScript script;
        if (c.buyerAnswer != 0)
            script.Do([&](QWidget* w) {
                auto* g = qobject_cast<vido::TGotovinski*>(w);
                ASSERT_NE(g, nullptr);
                EXPECT_EQ(QApplication::focusWidget(), g->ChkTip);
                vt::Click(g->ChkTip);
                // The owner field is left untouched, which is why VLASNIK= has no value.
                for (auto [field, text] : {std::pair{g->EdtPib, "111222333"},
                                           {g->EdtNaziv, "Kafana Ćuprija"},
                                           {g->EdtAdresa, "Glavna 1"},
                                           {g->EdtMesto, "Niš"},
                                           {g->EdtIsecak, "77"}}) {
                    field->setFocus();
                    vt::TypeText(field, QString::fromUtf8(text));
                }
            });
        if (c.buyerAnswer == 1) script.Press("Štampa");
        if (c.buyerAnswer == 2) script.Press("Odustani");
        vt::Click(dlg->IcoPrint);
        EXPECT_TRUE(script.Done()) << what;
        EXPECT_EQ(script.Unanswered(), 0) << what;
        if (c.title.empty()) {
            EXPECT_TRUE(printed.empty()) << what;
            continue;
        }
        ASSERT_EQ(printed.size(), 1u) << what;
        EXPECT_EQ(printed[0].title, c.title) << what;
        // The first three parameters are the same for every job, so only those after them are
        // compared; the first is checked on its own.
        const std::vector<std::string> own(printed[0].params.begin() + 3, printed[0].params.end());
        EXPECT_EQ(own, c.params) << what;
        EXPECT_EQ(printed[0].params[0], "KLIJENT=001");
    }
    EXPECT_TRUE(boxes.Messages().empty()) << Shown();
}

// One mark is set on row 2, but the summary lists every listed document in grid order. Its period
// is the last searched one, today, not the earlier date typed afterwards without a search, and the
// cursor stays on row 2.
TEST_F(TRacuniDb, TheSummaryTakesEveryListedIdWithTheLastSearchedPeriod) {
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    dlg->BrwDok->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Space);
    // the period typed but not searched does not count
    vt::Click(dlg->ChkDanasnji);
    TypeInto(dlg->EdtDatumOd, QString::fromStdString((today - 3).ToString()));
    vt::Click(dlg->IcoRekap);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "PAZAR/1");
    const std::vector<std::string> own(printed[0].params.begin() + 3, printed[0].params.end());
    EXPECT_EQ(own, (std::vector<std::string>{
                       "DOKLISTA='001255000018','001255000017','001255000013','001255000012',"
                       "'001255000002','001255000001'",
                       "STAMPOD=" + Day() + " 00:00:00", "STAMPDO=" + Day() + " 23:59:59"}));
    EXPECT_EQ(dlg->DsDok->RecNo(), 2);
}

TEST_F(TRacuniDb, EscClosesTheDialog) {
    Open();
    dlg->LstTip->setFocus();
    QTest::keyClick(dlg->LstTip, Qt::Key_Escape);
    // Escape from a filter control closes the dialog with result 2, the same result as the buyer
    // dialog's cancel.
    EXPECT_EQ(dlg->ModalResult(), 2);
}

}  // namespace

namespace {

// The frozen view shows only columns 0 to 4 of the twelve. Scrolled fully right, it stays at the
// viewport's left edge, as wide as column 5's start. Clicking model row 2 there makes document 13
// current (RecNo 3), and its lines follow. The vertical offsets of both views stay equal, even
// after jumping to the last row.
TEST_F(TRacuniDb, TheFirstFiveColumnsStayWhileTheGridScrollsSideways) {
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    QTableView* frozen = dlg->BrwDok->FrozenView();
    ASSERT_NE(frozen, nullptr);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(frozen->isColumnHidden(c), c >= 5) << c;
    auto* bar = dlg->BrwDok->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(frozen->geometry().left(), dlg->BrwDok->viewport()->geometry().left());
    EXPECT_EQ(frozen->width(), dlg->BrwDok->horizontalHeader()->sectionPosition(5));
    // a click on a kept cell moves the cursor, and the lines follow
    const QRect third = frozen->visualRect(frozen->model()->index(2, 2));
    vt::Click(frozen->viewport(), third.center());
    EXPECT_EQ(dlg->DsDok->RecNo(), 3);
    EXPECT_EQ(Footers(dlg->BrwStv, {"iznos"}), std::vector<std::string>{"13.00"});
    EXPECT_EQ(frozen->verticalScrollBar()->value(), dlg->BrwDok->verticalScrollBar()->value());
    // moving on from a kept cell leaves the grid where it was scrolled
    EXPECT_EQ(bar->value(), bar->maximum());
    dlg->BrwDok->setFocus();
    Key(Qt::Key_Down);
    EXPECT_EQ(dlg->DsDok->RecNo(), 4);
    EXPECT_EQ(bar->value(), bar->maximum());
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(frozen->verticalHeader()->offset(), dlg->BrwDok->verticalHeader()->offset());
    vt::SaveScreenshot(dlg, "tracuni_scrolled");
}

TEST_F(TRacuniDb, ArrowKeysMoveAcrossTheColumnsAndKeepTheColumnDownTheRows) {
    Open();
    Key(Qt::Key_S, Qt::AltModifier);
    dlg->BrwDok->setFocus();
    // Six Right presses from the first column reach column 6. The column is then kept across Down
    // and across the redraw a mark causes.
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Right);
    EXPECT_EQ(dlg->BrwDok->currentIndex().column(), 6);
    Key(Qt::Key_Down);
    EXPECT_EQ(dlg->BrwDok->currentIndex().column(), 6);
    EXPECT_EQ(dlg->DsDok->RecNo(), 2);
    Key(Qt::Key_Space);  // a mark redraws the grid; the cursor stays in its column
    EXPECT_EQ(dlg->BrwDok->currentIndex().column(), 6);
    EXPECT_EQ(Marks(), "18 17* 13 12 2 1");
}

}  // namespace

namespace {

// Opened through the sale window's opener, the list shows the same opening filter result as Open.
TEST_F(TRacuniDb, TheSaleWindowsOpenerShowsItModalUntilEsc) {
    vt::ModalScript script;
    std::string listed;
    script.Do([&](QWidget* w) {
        auto* r = qobject_cast<TRacuni*>(w);
        ASSERT_NE(r, nullptr);
        listed = Numbers(*r->DsDok);
    });
    script.Key(Qt::Key_Escape);
    vido::ShowSaleDialog<TRacuni>(nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(listed, "13 12 2 1");
}

// Opened as the program opens it, over more documents than the grid shows at once (its
// scroll bar standing) with the largest amounts of the picture: every payment column up to
// "Ost" reads whole without scrolling sideways, as wide as its heading and its widest value
// in the grid's own fonts, and the print icon lies whole inside the window.
TEST_F(TRacuniDb, TheOstColumnAndThePrintIconShowWhole) {
    // Thirty more documents, 100 to 129, add enough rows for the vertical scroll bar. Their
    // amounts are the widest of the picture, and their other payments, 30 × 500, give the
    // 15,000.00 footer checked below.
    for (int n = 100; n < 130; ++n)
        Insert({n, "S", "01", Day() + " 07:00:00", "true", "2345.67", "1000.00", "345.67", "500.00",
                "500.00"});
    vt::ModalScript script;
    script.Do([](QWidget* w) {
        auto* r = qobject_cast<TRacuni*>(w);
        ASSERT_NE(r, nullptr);
        vido::TDsBrowse* grid = r->BrwDok;
        ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
        const QHeaderView* head = grid->horizontalHeader();
        const int room = grid->viewport()->width();
        // For the payment columns 4 to 9, each section must be at least as wide as its heading,
        // footer and every cell in their fonts plus 6, and must lie wholly inside the viewport.
        for (int c = 4; c <= 9; ++c) {
            const vido::DsColumn& col = grid->Columns()[std::size_t(c)];
            // each text with the gap of 3 the grid leaves on either side
            int widest = std::max(QFontMetrics(col.headFont)
                                      .horizontalAdvance(QString::fromStdString(col.heading)),
                                  QFontMetrics(col.footFont)
                                      .horizontalAdvance(QString::fromStdString(col.footer))) +
                         6;
            const QFontMetrics cell(col.font);
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                widest = std::max(
                    widest,
                    cell.horizontalAdvance(grid->model()->index(row, c).data().toString()) + 6);
            EXPECT_GE(head->sectionSize(c), widest) << col.heading;
            EXPECT_GE(head->sectionViewportPosition(c), 0) << col.heading;
            EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), room) << col.heading;
        }
        EXPECT_EQ(grid->Columns()[9].heading, "Ost");
        EXPECT_EQ(grid->model()->index(0, 9).data().toString().trimmed(), "500.00");
        EXPECT_EQ(grid->Columns()[9].footer, "15,000.00");
        // as far from the right edge as the strip's first box from the left one
        const QRect icon = r->IcoPrint->geometry();
        // The window is shrunk on the right by ChkMoji's x offset, so the icon must keep at least
        // that margin from the right edge.
        EXPECT_TRUE(r->rect().adjusted(0, 0, -r->ChkMoji->x(), 0).contains(icon))
            << icon.right() << " " << r->width();
        // The icon's geometry must hold its whole pixmap, not a cropped part.
        EXPECT_TRUE(icon.contains(QRect(icon.topLeft(), r->IcoPrint->pixmap().size())));
        vt::SaveScreenshot(r, "tracuni_opened");
    });
    script.Key(Qt::Key_Escape);
    vido::ShowSaleDialog<TRacuni>(nullptr);
    EXPECT_TRUE(script.Done());
}

// The filter strip's captions are read whole, measured beside their check boxes, and no
// control of the strip covers another.
TEST_F(TRacuniDb, FilterCaptionsFitTheirBoxes) {
    Open();
    TRacuni& d = *dlg;
    const std::vector<QWidget*> strip = {d.ChkMoji,    d.LstKasiri,   d.ChkTip,
                                         d.LstTip,     d.ChkDanasnji, d.EdtDatumOd,
                                         d.EdtVremeOd, d.EdtDatumDo,  d.EdtVremeDo};
    for (QWidget* w : strip)
        EXPECT_TRUE(vt::ClippedTexts(w).empty())
            << w->objectName().toStdString() << testing::PrintToString(vt::ClippedTexts(w));
    // Every pair of the nine strip controls is checked, 36 pairs in all, and no two geometries may
    // overlap.
    for (std::size_t i = 0; i < strip.size(); ++i)
        for (std::size_t j = i + 1; j < strip.size(); ++j)
            EXPECT_FALSE(strip[i]->geometry().intersects(strip[j]->geometry())) << i << " " << j;
    vt::SaveScreenshot(&d, "tracuni_filter");
}

}  // namespace
