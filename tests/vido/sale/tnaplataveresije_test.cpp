// The collection dialog on a real database: the lists, the buyer search, the listing rule,
// the marking keys and the payment checks, driven by keys and clicks.
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "platform/gui/keys.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/veresija_fixture.h"
#include "vido/controls/dsbrowseheader.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditnumber.h"

namespace {

using vt::Pump;

// Adds helpers that seed credit lines and turn the dialog's lists, edits and output into plain
// strings for comparison.
class TNaplataVeresijeTest : public vt::VeresijaTest {
protected:
    // The three lines of the marking table, for buyer 00042.
    void ThreeLines() {
        // The amounts are given, not computed: 1×100.00, 2.5×100.20 = 250.50 and 0.099×500.00 =
        // 49.50. Together they total 400.00, the first figure the marking test expects.
        Credit(year, "000101", "00042",
               {{"000001", 1, "100.00", "100.00"},
                {"000002", 2.5, "100.20", "250.50"},
                {"000003", 0.099, "500.00", "49.50"}});
    }
    static std::string Entries(const vido::TDsListBox* l) {
        std::string s;
        // Item texts are joined by commas and the current text is added in brackets, e.g. "K-001
        // [K-001]". An empty list gives " []".
        for (int i = 0; i < l->count(); ++i) s += (i ? "," : "") + l->itemText(i).toStdString();
        return s + " [" + l->currentText().toStdString() + "]";
    }
    static void Cash(vido::TEditNumber* e, const char* amount) {
        e->setFocus();
        e->selectAll();
        // selectAll first, so the typed amount replaces the "0.00" the field opens with. Each
        // character then goes through SendKey so the number edit handles it as a keystroke.
        for (const char* c = amount; *c; ++c) platform::SendKey(e, *c, true);
    }
    static std::string Out(const vido::TType& out) {
        std::string s;
        const rt::Value data = out.GetData();
        // The output data is walked 1-based, and each row's first and second elements become
        // "name=value" joined by spaces. An untouched OutParam therefore gives "".
        for (std::size_t i = 1; i <= data.Size(); ++i)
            s += (i > 1 ? " " : "") + data[i][1].ToText() + "=" + data[i][2].ToText();
        return s;
    }
};

TEST_F(TNaplataVeresijeTest, OpensWithTheRegistersListsAndEmptyGrids) {
    ThreeLines();
    const int y = std::stoi(year);
    auto* d = OpenDialog();
    EXPECT_EQ(d->windowTitle(), "Naplata veresije");
    // kFrame is added to the client size so the comparison is made against the outer 740×420.
    EXPECT_EQ(d->size() + vido::TDlgEdt::kFrame, QSize(740, 420));
    // The year list holds next year, this year and last year, and opens on this year.
    EXPECT_EQ(Entries(d->LstGod),
              "G-" + std::to_string(y + 1) + ",G-" + year + ",G-" + last + " [G-" + year + "]");
    EXPECT_EQ(Entries(d->LstKli), "K-001 [K-001]");
    EXPECT_EQ(Entries(d->LstObj), "O-003 [O-003]");
    EXPECT_TRUE(d->DsKupci->Empty());
    EXPECT_TRUE(d->DsLista->Empty());
    // The three totals: all listed lines, the marked ones, and the rest (later 400.00 250.50
    // 149.50).
    EXPECT_EQ(Totals(d), "0.00 0.00 0.00");
    EXPECT_TRUE(d->RbStandard->isChecked());
    EXPECT_FALSE(d->RbVirman->isChecked());
    EXPECT_TRUE(d->GrpNaplata->isEnabled());
    for (auto* e : {d->EdtGot, d->EdtCek, d->EdtKre}) EXPECT_EQ(e->text().trimmed(), "0.00");
    EXPECT_TRUE(d->ChkFp->isChecked());
    EXPECT_FALSE(d->ChkStampa->isChecked());
    EXPECT_EQ(d->ChkStampa->text(), "Štampaj račun");
    EXPECT_EQ(d->EdtIsecak->text(), "");
    EXPECT_EQ(d->LblOdabran->text(), "");
    EXPECT_EQ(d->GrpLista->title(), "Lista nenaplaćenih stavki");
    EXPECT_EQ(d->BtnNaplata->text(), "Naplati");

    // The tab stops in creation order.
    const std::vector<QWidget*> stops = {d->EdtTrazi,  d->BrwKupci,  d->LstGod,     d->LstKli,
                                         d->LstObj,    d->BrwLista,  d->RbStandard, d->RbVirman,
                                         d->ChkFp,     d->EdtGot,    d->EdtCek,     d->EdtKre,
                                         d->ChkStampa, d->EdtIsecak, d->BtnNaplata};
    std::vector<QWidget*> chain;
    QWidget* w = d->EdtTrazi;
    // The walk follows nextInFocusChain from the search field and keeps only widgets in stops, so
    // labels and frames in between are skipped. It ends when it returns to the start or has found
    // every stop, so a broken chain cannot loop forever.
    do {
        if (std::find(stops.begin(), stops.end(), w) != stops.end()) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != d->EdtTrazi && chain.size() < stops.size());
    EXPECT_EQ(chain, stops);
    // boxes gathers every message box shown. Empty means opening the dialog raised none.
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TNaplataVeresijeTest, SearchFindsCodesWholeAndNamesInAnyCase) {
    // "mar" finds both names regardless of case, "100000043" matches a code whole, and the partial
    // "0004" finds nothing. The quote in "o'neil" must also find nothing and raise no message.
    struct Case {
        QString text;
        std::string listed;
    } cases[] = {
        {"mar", "00041 Market Plus;00042 SUPERMARKET d.o.o."},
        {"100000043", "00043 Ostali kupac"},
        {"0004", ""},
        {"   ", ""},  // blank: the grid keeps what it shows
        {"o'neil", ""},
        {"ali", "00043 Ostali kupac"},
    };
    auto* d = OpenDialog();
    for (const Case& c : cases) {
        d->EdtTrazi->setFocus();
        d->EdtTrazi->selectAll();
        vt::TypeText(d->EdtTrazi, c.text);
        QTest::keyClick(d->EdtTrazi, Qt::Key_Return);
        std::string s;
        // Empty() is tested first, so RowCount is not read on an empty grid. Rows are 1-based and
        // cells are trimmed of padding.
        for (long r = 1; !d->DsKupci->Empty() && r <= d->DsKupci->RowCount(); ++r)
            s += (s.empty() ? "" : ";") +
                 rt::AllTrim(d->DsKupci->Cell(r, d->DsKupci->ColPos("sifra")).Text()) + " " +
                 rt::AllTrim(d->DsKupci->Cell(r, d->DsKupci->ColPos("naziv")).Text());
        EXPECT_EQ(s, c.listed) << c.text.toStdString();
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TNaplataVeresijeTest, MarkingKeysSumTheMarkedLinesAndKeepTheCursor) {
    ThreeLines();
    auto* d = OpenDialog();
    ChooseBuyer(d, "SUPER");
    EXPECT_EQ(d->LblOdabran->text(), "00042 SUPERMARKET d.o.o., Obrenovićeva 2, Niš");
    EXPECT_EQ(Totals(d), "400.00 0.00 400.00");
    // Down moves to record 2 (250.50), the line every marking key below acts on.
    ListKey(d, Qt::Key_Down);
    ASSERT_EQ(d->DsLista->RecNo(), 2);

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::string marks, totals;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, "100.00;250.50*;49.50", "400.00 250.50 149.50"},
        {Qt::Key_I, Qt::ControlModifier, "100.00*;250.50;49.50*", "400.00 149.50 250.50"},
        {Qt::Key_A, Qt::ControlModifier, "100.00*;250.50*;49.50*", "400.00 400.00 0.00"},
        {Qt::Key_D, Qt::ControlModifier, "100.00;250.50;49.50", "400.00 0.00 400.00"},
        {Qt::Key_Return, Qt::NoModifier, "100.00;250.50*;49.50", "400.00 250.50 149.50"},
        {Qt::Key_X, Qt::NoModifier, "100.00;250.50*;49.50", "400.00 250.50 149.50"},
    };
    for (const Case& c : cases) {
        ListKey(d, c.key, c.mods);
        EXPECT_EQ(Marks(d), c.marks) << c.key;
        EXPECT_EQ(Totals(d), c.totals) << c.key;
        EXPECT_EQ(d->DsLista->RecNo(), 2) << c.key;
        EXPECT_EQ(d->BrwLista->CursorRow(), 2) << c.key;
    }
    QApplication::processEvents();
    vt::SaveScreenshot(d, "tnaplataveresije_marked");

    // The mark, the date and the amount stay at the left while the grid scrolls sideways.
    ASSERT_EQ(d->BrwLista->FrozenColumns(), 3);
    QTableView* frozen = d->BrwLista->FrozenView();
    ASSERT_TRUE(frozen && frozen->isVisible());
    const QRect before = frozen->geometry();
    d->BrwLista->horizontalScrollBar()->setValue(d->BrwLista->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(d->BrwLista->horizontalScrollBar()->maximum(), 0);
    // The maximum is checked to be above 0, so the scroll really moved. The frozen view's
    // unchanged geometry then shows it did not follow.
    EXPECT_EQ(frozen->geometry(), before);
    int width = 0;
    for (int c = 0; c < 3; ++c) width += d->BrwLista->horizontalHeader()->sectionSize(c);
    EXPECT_EQ(frozen->width(), width);
    // Row 1 is zero-based, the same record 2 the main grid stands on.
    EXPECT_EQ(frozen->currentIndex().row(), 1) << "the same row cursor";
    vt::SaveScreenshot(d, "tnaplataveresije_scrolled");
    d->BrwLista->horizontalScrollBar()->setValue(0);

    // Sorting by the amount's heading keeps each mark with its line.
    auto* header = d->BrwLista->Header();
    // The click lands 8 pixels inside the amount section at half the header height. Pump(5) lets
    // the sort be processed before reading.
    const int section = 2;  // "Iznos"
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(section) + 8, header->height() / 2));
    Pump(5);
    // Ascending by amount puts 250.50 last, and its mark travels with it, so the totals stay as
    // before the sort.
    EXPECT_EQ(Marks(d), "49.50;100.00;250.50*");
    EXPECT_EQ(Totals(d), "400.00 250.50 149.50");

    // Choosing the same buyer again clears every mark.
    ChooseBuyer(d, "SUPER");
    // The same choice reloads the lines unmarked, so the marked total returns to 0.00.
    EXPECT_EQ(Marks(d), "100.00;250.50;49.50");
    EXPECT_EQ(Totals(d), "400.00 0.00 400.00");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TNaplataVeresijeTest, ListsOnlyTheBuyersUnpaidLinesOfTheChosenYearFirmAndRegister) {
    // Of these lines only 10.00 and 20.00 belong to this year, buyer 00041 and the dialog's first
    // firm and register. The line created with false is left out. The later credits differ in
    // buyer, register (004), firm (009) or year.
    Credit(year, "000101", "00041",
           {{"000001", 1, "10.00", "10.00"},
            {"999999", 1, "20.00", "20.00"},  // its article no longer exists
            {"000002", 1, "30.00", "30.00", false}});
    Credit(year, "000102", "00043", {{"000001", 1, "40.00", "40.00"}});
    Credit(year, "000103", "00041", {{"000001", 1, "50.00", "50.00"}}, "001", "004");
    Credit(year, "000104", "00041", {{"000001", 1, "60.00", "60.00"}}, "009", "003");
    Credit(last, "000105", "00041", {{"000001", 1, "70.00", "70.00"}});
    auto* d = OpenDialog();
    ChooseBuyer(d, "00041");
    EXPECT_EQ(Marks(d), "10.00;20.00");
    EXPECT_EQ(Totals(d), "30.00 0.00 30.00");
    d->DsLista->GoTo(2);
    // The line whose article is missing is still listed, with its name and id empty.
    EXPECT_EQ(rt::AllTrim(d->DsLista->Get("naziv").ToText()), "");
    EXPECT_EQ(rt::AllTrim(d->DsLista->Get("id").ToText()), "");

    // Last year: the lists follow at once, the lines only at the next choice of a buyer.
    d->LstGod->setFocus();
    // Down moves the year list to last year. The firm and register lists follow at once, but the
    // grid keeps this year's lines until the next ChooseBuyer.
    QTest::keyClick(d->LstGod, Qt::Key_Down);
    EXPECT_EQ(d->LstGod->currentText().toStdString(), "G-" + last);
    EXPECT_EQ(d->LstKli->currentText(), "K-001");
    EXPECT_EQ(d->LstObj->currentText(), "O-003");
    EXPECT_EQ(Marks(d), "10.00;20.00");
    ChooseBuyer(d, "00041");
    EXPECT_EQ(Marks(d), "70.00");
    // ListYear reports the year the shown lines were read from.
    EXPECT_EQ(d->ListYear(), last);

    // The other firm of this year: its list of registers is reloaded.
    QTest::keyClick(d->LstGod, Qt::Key_Up);
    // Up first returned the year list to this year. Down in the firm list then selects K-009,
    // whose register list holds only O-003, the register of the 60.00 credit.
    d->LstKli->setFocus();
    QTest::keyClick(d->LstKli, Qt::Key_Down);
    EXPECT_EQ(d->LstKli->currentText(), "K-009");
    EXPECT_EQ(Entries(d->LstObj), "O-003 [O-003]");
    ChooseBuyer(d, "00041");
    EXPECT_EQ(Marks(d), "60.00");

    // Choosing while no buyer is found clears the buyer, the lines and the totals.
    ChooseBuyer(d, "nikoga nema");
    EXPECT_TRUE(d->DsKupci->Empty());
    EXPECT_EQ(d->LblOdabran->text(), "");
    EXPECT_EQ(d->Odabran(), "");
    EXPECT_EQ(Marks(d), "");
    EXPECT_EQ(Totals(d), "0.00 0.00 0.00");
    EXPECT_TRUE(boxes.Messages().empty());
}

// A register with no documents of its own yet: the register list starts on the first
// register that has some, and choosing the buyer lists that register's lines; the other
// register's follow its choice.
TEST_F(TNaplataVeresijeTest, ARegisterWithNoDocumentsStartsOnOneThatHasSome) {
    // Register 001 holds 10.00 and the default register 003 holds 20.00. Setting Pos_Sifra to 005,
    // which has no documents, makes the register list start on O-001 instead.
    Credit(year, "000101", "00041", {{"000001", 1, "10.00", "10.00"}}, "001", "001");
    Credit(year, "000102", "00041", {{"000001", 1, "20.00", "20.00"}});  // register 003's
    SysPos->SetNoIVar("Pos_Sifra", "005");
    auto* d = OpenDialog();
    EXPECT_EQ(Entries(d->LstObj), "O-001,O-003 [O-001]");
    // The item text carries the "O-" prefix, but GetData gives the bare code.
    EXPECT_EQ(d->LstObj->GetData().ToText(), "001");
    ChooseBuyer(d, "00041");
    EXPECT_EQ(Marks(d), "10.00");
    EXPECT_EQ(Totals(d), "10.00 0.00 10.00");
    d->LstObj->setFocus();
    // Down moves the register list to O-003, and the next choice lists only its 20.00.
    QTest::keyClick(d->LstObj, Qt::Key_Down);
    ChooseBuyer(d, "00041");
    EXPECT_EQ(Marks(d), "20.00");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TNaplataVeresijeTest, AYearThatNamesNoSchemaListsNothing) {
    Credit(year, "000101", "00041", {{"000001", 1, "10.00", "10.00"}});
    // Creates a schema whose name after "posl" is not four digits, so it appears in the year list
    // as the odd entry "G-1' x".
    Exec("create schema \"posl1' x\"");
    struct Case {
        const char* godina;  // SysApp's year
        bool pickOdd;        // then choose the schema whose "year" is not four digits
    } cases[] = {{"1999", false}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pickOdd);
        // 1999 has no schema, so the year list has no current data. The other case opens on this
        // year and then steps three times down to the odd entry.
        if (c.godina) SysApp->SetNoIVar("Godina", c.godina);
        else SysApp->SetNoIVar("Godina", year);
        // A fresh dialog per case, so each reads the Godina set just above when it opens.
        delete dlg;
        auto* d = OpenDialog();
        if (c.pickOdd) {
            d->LstGod->setFocus();
            for (int i = 0; i < 3; ++i) QTest::keyClick(d->LstGod, Qt::Key_Down);
            EXPECT_EQ(d->LstGod->currentText(), "G-1' x");
        } else {
            EXPECT_TRUE(d->LstGod->GetData().IsNil());
        }
        EXPECT_EQ(d->LstKli->count(), 0);
        EXPECT_EQ(d->LstObj->count(), 0);
        // The opening may have shown a refusal for the missing schema. Clearing here leaves the
        // final check to cover only the buyer choice.
        boxes.Clear();  // a year without its schema was refused at the opening
        ChooseBuyer(d, "00041");
        EXPECT_EQ(d->LblOdabran->text().left(5), "00041");
        EXPECT_TRUE(d->DsLista->Empty());
        EXPECT_EQ(Totals(d), "0.00 0.00 0.00");
        // gtest streams the message only when the check fails, so [0] is read only when a message
        // exists.
        EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    }
}

TEST_F(TNaplataVeresijeTest, NaplatiChecksTheInputAndFillsOutParamInOrder) {
    // The two lines total 1200.00, the IZN every accepted case reports.
    Credit(year, "000101", "00042",
           {{"000001", 1, "700.00", "700.00"}, {"000002", 1, "500.00", "500.00"}});
    const std::string incomplete = "Nepotpuni podaci za izdavanje racuna.";
    const std::string coupon = "Broj fiskalnog isecka je obavezan !";
    // A case gives either the start of the expected message or the exact output. "no lines" uses
    // buyer 00043, who has no credit here. "standard at 0" pays 0.00 cash against 1200.00. In
    // "virman", typing "00042" as the coupon comes out as ISECAK=42, while "0" is refused like a
    // blank.
    struct Case {
        const char* name;
        QString buyer;  // "" chooses nothing
        bool mark, virman;
        const char* cash;
        QString isecak;
        std::string message;  // "" accepts
        std::string out;
    } cases[] = {
        {"no buyer", "", false, false, nullptr, "", incomplete, ""},
        {"no lines", "00043", true, false, nullptr, "", incomplete, ""},
        {"nothing marked", "00042", false, false, "1500", "", incomplete, ""},
        {"standard at 0", "00042", true, false, nullptr, "", "Nedovoljno novca !", ""},
        {"cash", "00042", true, false, "1500", "", "",
         "TIP=S IZN=1200.00 GOT=1500.00 CEK=0.00 KRE=0.00 OST=0 UPL=1500.00 PARTNER=00042 "
         "ISECAK=0 STAMPA=.F. FP=.T."},
        {"virman blank", "00042", true, true, "1500", "", coupon, ""},
        {"virman 0", "00042", true, true, "1500", "0", coupon, ""},
        {"virman", "00042", true, true, "1500", "00042", "",
         "TIP=V IZN=1200.00 GOT=0 CEK=0 KRE=0 OST=1200.00 UPL=1200.00 PARTNER=00042 ISECAK=42 "
         "STAMPA=.F. FP=.T."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh dialog, so no choice, mark or output carries over from the
        // previous case.
        delete dlg;
        auto* d = OpenDialog();
        if (!c.buyer.isEmpty()) ChooseBuyer(d, c.buyer);
        if (c.mark) ListKey(d, Qt::Key_A, Qt::ControlModifier);
        if (c.cash) Cash(d->EdtGot, c.cash);
        if (c.virman) QTest::mouseClick(d->RbVirman, Qt::LeftButton);
        // The payment group is disabled exactly when the virman option is chosen.
        EXPECT_EQ(d->GrpNaplata->isEnabled(), !c.virman);
        if (!c.isecak.isEmpty()) vt::TypeText(d->EdtIsecak, c.isecak);
        // Cleared right before the click, so only the button's own messages are counted.
        boxes.Clear();
        QTest::mouseClick(d->BtnNaplata, Qt::LeftButton);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
            EXPECT_EQ(d->ModalResult(), 1);
            EXPECT_EQ(Out(*d->OutParam), c.out);
        } else {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            // Only the start is compared, so the message may continue past it.
            EXPECT_EQ(boxes.Messages()[0].text.substr(0, c.message.size()), c.message);
            // A refusal keeps the dialog open with result 0 and writes nothing to OutParam.
            // Acceptance sets 1.
            EXPECT_EQ(d->ModalResult(), 0);
            EXPECT_EQ(Out(*d->OutParam), "");
        }
    }
}

// The window's close box and Esc (in the search field or on the dialog) leave with 2 and
// write nothing.
TEST_F(TNaplataVeresijeTest, ClosingReturnsTwoAndWritesNothing) {
    Credit(year, "000101", "00042", {{"000001", 1, "700.00", "700.00"}});
    enum class By { CloseBox, EscInSearch, EscOnDialog };
    for (By by : {By::CloseBox, By::EscInSearch, By::EscOnDialog}) {
        SCOPED_TRACE(int(by));
        delete dlg;
        // Built by hand, not through OpenDialog, so ShowModal can run with the script's steps
        // inside its loop.
        auto* d = dlg = new vido::TNaplataVeresije();
        d->Create();
        vt::ModalScript script;
        // The first step checks that focus sits on EdtTrazi, the widget passed to ShowModal. It
        // then chooses a buyer and marks every line, so leaving without writing is really tested.
        script.Do([](QWidget* w) {
            auto* dd = qobject_cast<vido::TNaplataVeresije*>(w);
            ASSERT_TRUE(dd);
            EXPECT_EQ(QApplication::focusWidget(), dd->EdtTrazi);
            ChooseBuyer(dd, "00042");
            ListKey(dd, Qt::Key_A, Qt::ControlModifier);
        });
        if (by == By::CloseBox) script.Close();
        else
            script.Do(
                [by](QWidget* w) {
                    auto* dd = static_cast<vido::TNaplataVeresije*>(w);
                    QWidget* at = by == By::EscInSearch ? static_cast<QWidget*>(dd->EdtTrazi)
                                                        : static_cast<QWidget*>(dd);
                    at->setFocus();
                    QTest::keyClick(at, Qt::Key_Escape);
                },
                true);
        // Every way out returns 2. Unanswered being 0 shows that each scripted step ran.
        EXPECT_EQ(d->ShowModal(d->EdtTrazi), 2);
        EXPECT_EQ(script.Unanswered(), 0);
        EXPECT_EQ(Out(*d->OutParam), "");
        // The single credit line keeps stt_ver, so none was taken as paid.
        EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_stav where stt_ver"), "1");
    }
}

}  // namespace
