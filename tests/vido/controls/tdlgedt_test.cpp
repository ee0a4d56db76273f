// The record-edit dialog: rows, layout formulas, results and the modal loop.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/app.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "runtime/date.h"
#include "tests/support/modalscript.h"
#include "tests/support/relatatest.h"
#include "tests/support/screenshot.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/tboxrecessed.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/data/tquery.h"

using rt::Value;
using vido::TDlgEdt;

namespace {

// Average character width of the dialog's editor font, the same value the dialog reports as
// CharWidth; every width below is a character count times this, so the expectations hold whatever
// width the font really has.
int W() { return QFontMetrics(platform::FontOf("8.Courier New CE")).averageCharWidth(); }

// Tooltip text of a widget as the platform layer reports it.
std::string Tip(QWidget* w) { return platform::ToolTipText(w); }

}  // namespace

// Three rows: two dates with their own captions and tooltips, and a string of 13 blanks whose
// length alone sets its editor's width.
TEST(TDlgEdt, ThreeRowsLayout) {
    TDlgEdt d;
    d.Title = "Periodicni izvestaj";
    d.AddCtrl("DatumOd", Value(rt::Date::Today()), {}, "Od", "Startni datum");
    d.AddCtrl("DatumDo", Value(rt::Date::Today()), {}, "Do", "Krajnji datum");
    d.AddCtrl("Naziv", Value(std::string(13, ' ')));
    d.Create();
    const int w = W();
    ASSERT_GT(w, 0);
    EXPECT_EQ(d.CharWidth(), w);
    EXPECT_EQ(d.windowTitle(), "Periodicni izvestaj");
    // Height is 24 per row plus 76: 3 × 24 + 76 = 148, while the panel itself is 3 × 24 + 4 = 76
    // high.
    EXPECT_EQ(d.WindowSize().height(), 148);
    // The widest row needs only 13 characters, yet the panel still takes room for 30, so 30
    // characters is the floor; the window is 20 wider than the panel.
    EXPECT_EQ(d.WindowSize().width(), 124 + 30 * w + 20);
    EXPECT_EQ(platform::CurrentPos(d.Panel), QPoint(8, 32));
    EXPECT_EQ(d.Panel->size(), QSize(124 + 30 * w, 76));
    // Rows are 24 apart, and the first row has the largest y as CurrentPos reports it: 52, then
    // 28, then 4.
    const int ys[] = {52, 28, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform::CurrentPos(d.Items[i].label), QPoint(4, ys[i])) << i;
        EXPECT_EQ(d.Items[i].label->size(), QSize(100, 20));
        EXPECT_EQ(platform::CurrentPos(d.Items[i].editor), QPoint(112, ys[i])) << i;
    }
    // A date editor is 10 characters plus 24 pixels, a string editor its length plus 8; Item
    // counts rows from 1.
    EXPECT_EQ(d.Item(1)->size(), QSize(10 * w + 24, 20));  // date
    EXPECT_EQ(d.Item(3)->size(), QSize(13 * w + 8, 20));   // 13 blanks
    // The button positions do not depend on the character width.
    EXPECT_EQ(platform::CurrentPos(d.BtnOk), QPoint(120, 4));
    EXPECT_EQ(platform::CurrentPos(d.BtnOdustani), QPoint(252, 4));
    EXPECT_EQ(d.Items[0].label->text(), "Od");
    // A given caption and tooltip are used as they are.
    EXPECT_EQ(Tip(d.Item(1)), "Startni datum");
}

// The longest row sets the panel: 60 characters give 124 + 60w, and the number row with no picture
// is sized by the default picture's 14 characters.
TEST(TDlgEdt, WidthFollowsTheLongestRow) {
    TDlgEdt d;
    d.AddCtrl("Naziv", Value(std::string(60, 'x')));
    d.AddCtrl("Cena", Value(0));
    d.Create();
    const int w = W();
    EXPECT_EQ(d.Panel->width(), 124 + 60 * w);
    EXPECT_EQ(d.Item(1)->width(), 60 * w + 8);
    EXPECT_EQ(d.Item(2)->width(), 14 * w + 8);  // the default picture "999,999,999.99"

    // A 10-character picture sizes the number editor to 10 characters, and the panel falls back to
    // its 30-character floor.
    TDlgEdt e;
    e.AddCtrl("Cena", Value(0), {}, "", "", "99,999.999");
    e.Create();
    EXPECT_EQ(e.Item(1)->width(), 10 * w + 8);
    EXPECT_EQ(e.Panel->width(), 124 + 30 * w);
}

// AddCtrl returns false and adds no row when it has no editor for the value or the list source;
// only the two accepted rows remain.
TEST(TDlgEdt, CaptionsTooltipsAndRefusedRows) {
    TDlgEdt d;
    auto ok = [](const Value&, QWidget*) { return true; };
    // With no caption the row's name is both the label and the tooltip.
    EXPECT_TRUE(d.AddCtrl("Sifra", Value("   ")));
    // A Valid callback marks the label with " *", while the tooltip keeps the bare caption.
    EXPECT_TRUE(d.AddCtrl("Pib", Value("123"), {}, "PIB", "", "@N", {}, ok));
    EXPECT_FALSE(d.AddCtrl("Niz", Value::List({1, 2})));  // no editor for an array
    EXPECT_FALSE(d.AddCtrl("Nil", Value()));
    EXPECT_FALSE(d.AddCtrl("Lista", Value(1), Value(5)));  // a list source of another kind
    ASSERT_EQ(d.Items.size(), 2u);
    EXPECT_EQ(d.Items[0].label->text(), "Sifra");
    EXPECT_EQ(Tip(d.Item(1)), "Sifra");
    EXPECT_EQ(d.Items[1].label->text(), "PIB *");
    EXPECT_EQ(Tip(d.Item(2)), "PIB");
    EXPECT_EQ(static_cast<vido::TEditString*>(d.Item(2))->Picture, "@N");
    // The length comes from the initial value: three blanks give 3.
    EXPECT_EQ(static_cast<vido::TEditString*>(d.Item(1))->Length, 3);
    // Rows are numbered from 1, so 0 and one past the last row both give null.
    EXPECT_EQ(d.Item(0), nullptr);
    EXPECT_EQ(d.Item(3), nullptr);
}

// The constructor appends a font entry after the given ones, in the caller's own vector.
TEST(TDlgEdt, PresentationParametersGetTheFont) {
    vido::PresParams pp{{vido::XBP_PP_FGCLR, Value(2)}};
    TDlgEdt d(nullptr, &pp);
    ASSERT_EQ(pp.size(), 2u);
    EXPECT_EQ(pp[1].code, 15);
    EXPECT_EQ(pp[1].value, Value("8.Arial"));
}

// ShowModal's row argument picks the focused editor. With no argument, zero, a negative row or one
// past the last (4 of 3), the first row gets the focus.
TEST(TDlgEdt, FocusRow) {
    struct Case {
        std::optional<int> row;
        int focused;
    } cases[] = {{std::nullopt, 1}, {0, 1}, {-3, 1}, {4, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        TDlgEdt d;
        d.AddCtrl("A", Value("a"));
        d.AddCtrl("B", Value(1));
        d.AddCtrl("C", Value(true));
        d.Create();
        vt::ModalScript script;
        QWidget* focused = nullptr;
        // The step records the focus once the dialog is up, then cancels, so ShowModal returns
        // false in every case.
        script.Do([&](QWidget*) { focused = QApplication::focusWidget(); }).Press("Odustani");
        const bool r = c.row ? d.ShowModal(*c.row) : d.ShowModal();
        EXPECT_FALSE(r);
        EXPECT_EQ(focused, d.Item(c.focused)) << (c.row ? *c.row : -99);
    }
}

// Each way out without Ok (the button, Esc, the window's close) gives modal result 2, makes
// ShowModal return false and leaves Result as it was.
TEST(TDlgEdt, CancelLeavesResult) {
    struct Case {
        const char* how;
    } cases[] = {{"Odustani"}, {"Esc"}, {"Close"}};
    for (const auto& c : cases) {
        TDlgEdt d;
        d.AddCtrl("Naziv", Value("abc"));
        d.Create();
        // An entry set before the loop shows that cancelling neither clears Result nor adds the
        // row to it.
        d.Result->SetNoIVar("Staro", Value(1));
        vt::ModalScript script;
        const std::string how = c.how;
        if (how == "Odustani") script.Press("Odustani");
        else if (how == "Esc") script.Key(Qt::Key_Escape);
        else script.Close();
        EXPECT_FALSE(d.ShowModal(1)) << how;
        EXPECT_EQ(d.ModalResult(), 2) << how;
        EXPECT_EQ(d.Result->Size(), 1u) << how;
        EXPECT_TRUE(d.Result->Get("NAZIV").IsNil()) << how;
    }
}

// Enter on a focused button presses it; Space does the same.
TEST(TDlgEdt, EnterOrSpacePressesTheFocusedButton) {
    struct Case {
        const char* button;
        Qt::Key key;
        int result;
    } cases[] = {{"Ok", Qt::Key_Return, 1},
                 {"Ok", Qt::Key_Enter, 1},
                 {"Odustani", Qt::Key_Return, 2},
                 {"Ok", Qt::Key_Space, 1}};
    // Ok gives modal result 1 and fills Result; Odustani gives 2 and leaves the row out of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.key));
        TDlgEdt d;
        d.AddCtrl("Naziv", Value("abc"));
        d.Create();
        QPushButton* b = std::string(c.button) == "Ok" ? d.BtnOk : d.BtnOdustani;
        vt::ModalScript script;
        script.Do(
            [&](QWidget*) {
                // The focus is moved to the button first, so the key goes to it and not to the
                // editor.
                b->setFocus();
                QTest::keyClick(b, c.key);
            },
            true);
        d.ShowModal(1);
        EXPECT_EQ(d.ModalResult(), c.result);
        // No scripted step is left unused when the loop ends.
        EXPECT_EQ(script.Unanswered(), 0);
        EXPECT_EQ(d.Result->Get("NAZIV").IsNil(), c.result != 1);
    }
}

// Enter in an editor moves to the next row and keeps the dialog open; only Ok confirms. On Ok
// every row is written to Result under its name, including rows the user never touched, and Get
// finds them whatever the case of the name.
TEST(TDlgEdt, OkFillsResultAndEnterDoesNotConfirm) {
    TDlgEdt d;
    d.AddCtrl("DatumOd", Value(rt::Date::FromYmd(2026, 12, 1)));
    d.AddCtrl("Naziv", Value("abc       "));
    d.AddCtrl("Cena", Value(12.5));
    d.AddCtrl("Aktivan", Value(false));
    // Maska's key 16 is in its list, so it comes back as 16. Bez's key 99 is not in its list, so
    // its entry is nil but still counted: six rows give six entries.
    d.AddCtrl("Maska", Value(16),
              Value::List({Value::List({"/32", 32}), Value::List({"/16", 16})}));
    d.AddCtrl("Bez", Value(99), Value::List({Value::List({"/8", 8})}));  // key not in the list
    d.Create();
    platform::CenterControl(&d);
    vt::ModalScript script;
    bool stillOpen = false;
    QWidget* afterEnter = nullptr;
    script
        .Do([&](QWidget* w) {
            QWidget* f = QApplication::focusWidget();
            platform::SendKey(f, platform::K_ENTER);
            stillOpen = w->isVisible();
            afterEnter = QApplication::focusWidget();
            // The check box is changed directly. Enter on it must neither confirm nor lose the
            // change, and Result shows true.
            static_cast<QCheckBox*>(d.Item(4))->setChecked(true);
            platform::SendKey(d.Item(4), platform::K_ENTER);  // not a confirmation either
        })
        .Press("Ok");
    EXPECT_TRUE(d.ShowModal(1));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterEnter, d.Item(2));
    EXPECT_EQ(d.Result->Get("datumod"), Value(rt::Date::FromYmd(2026, 12, 1)));
    // GetNoIVar reaches the same entry under the name as it was given.
    EXPECT_EQ(d.Result->GetNoIVar("DatumOd"), Value(rt::Date::FromYmd(2026, 12, 1)));
    EXPECT_EQ(d.Result->Get("NAZIV"), Value("abc       "));  // untouched rows too
    EXPECT_DOUBLE_EQ(d.Result->Get("cena").Double(), 12.5);
    EXPECT_EQ(d.Result->Get("Aktivan"), Value(true));
    EXPECT_EQ(d.Result->Get("Maska"), Value(16));
    EXPECT_TRUE(d.Result->Get("Bez").IsNil());
    EXPECT_EQ(d.Result->Size(), 6u);
}

// The period dialog typed as a cashier types it: the dots stay inside the date field, Enter
// moves to the second date, a click on "Ok" confirms both dates as typed.
TEST(TDlgEdt, PeriodDialogTakesTheDatesAsTyped) {
    // The first editor holds the focus when the loop starts, because ShowModal(1) asks for it.
    // Each typed text replaces the initial value in its editor.
    TDlgEdt d;
    d.Title = "Periodicni izvestaj";
    d.AddCtrl("DatumOd", Value(rt::Date::Today()), {}, "Od", "Startni datum");
    d.AddCtrl("DatumDo", Value(rt::Date::Today()), {}, "Do", "Krajnji datum");
    d.Create();
    platform::CenterControl(&d);
    vt::ModalScript script;
    QWidget* secondField = nullptr;
    script.Do(
        [&](QWidget*) {
            QTest::keyClicks(QApplication::focusWidget(), "01.02.2024");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            secondField = QApplication::focusWidget();
            QTest::keyClicks(QApplication::focusWidget(), "29.02.2024");
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        },
        true);
    EXPECT_TRUE(d.ShowModal(1));
    EXPECT_EQ(secondField, d.Item(2));
    EXPECT_EQ(d.Result->Get("DatumOd"), Value(rt::Date::FromYmd(2024, 2, 1)));
    EXPECT_EQ(d.Result->Get("DatumDo"), Value(rt::Date::FromYmd(2024, 2, 29)));
}

// A click on "Ok" right after a value its row's Valid refuses: the dialog stays open with
// the focus back in that row; the corrected value is confirmed.
TEST(TDlgEdt, OkDoesNothingWhileTheFieldRefuses) {
    TDlgEdt d;
    int asked = 0;
    // The callback counts its calls. At least two are expected: one that refuses -5 and one that
    // accepts the corrected value.
    d.AddCtrl("Kolicina", Value(1), {}, "Kolicina", "", "", {}, [&](const Value& v, QWidget*) {
        ++asked;
        return v.Double() >= 0;
    });
    d.AddCtrl("Naziv", Value("abc"));
    d.Create();
    vt::ModalScript script;
    bool openAfterClick = false;
    bool focusBack = false;
    script
        .Do([&](QWidget* w) {
            QTest::keyClicks(QApplication::focusWidget(), "-5");
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            // Pending events are run before the checks, so any queued focus change has already
            // happened.
            QApplication::processEvents();
            openAfterClick = w->isVisible() && d.ModalResult() == 0;
            focusBack = QApplication::focusWidget() == d.Item(1);
        })
        .Do(
            [&](QWidget*) {
                // After this typing the row holds a value the callback accepts, and Result reads
                // it back as 5.
                QTest::keyClicks(QApplication::focusWidget(), "5");
                QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            },
            true);
    EXPECT_TRUE(d.ShowModal(1));
    EXPECT_TRUE(openAfterClick);
    EXPECT_TRUE(focusBack);
    EXPECT_GE(asked, 2);
    EXPECT_DOUBLE_EQ(d.Result->Get("Kolicina").Double(), 5);
}

// "Ok" reached without leaving the field (Alt+O style activation keeps the focus in it):
// the field's Valid is asked first.
TEST(TDlgEdt, OkAsksTheFocusedFieldsValid) {
    TDlgEdt d;
    d.AddCtrl("Kolicina", Value(1), {}, "Kolicina", "", "", {},
              [](const Value& v, QWidget*) { return v.Double() >= 0; });
    d.Create();
    // With no focus policy the click does not take the focus from the editor, so no focus change
    // runs the check; Ok itself must ask the focused row.
    d.BtnOk->setFocusPolicy(Qt::NoFocus);
    vt::ModalScript script;
    bool open = false;
    script
        .Do([&](QWidget* w) {
            QTest::keyClicks(QApplication::focusWidget(), "-5");
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            open = w->isVisible() && d.ModalResult() == 0;
        })
        .Press("Odustani");
    EXPECT_FALSE(d.ShowModal(1));
    EXPECT_TRUE(open);
}

// Fixture that gives the test a database to run statements against.
class TDlgEdtDb : public vt::RelataTest {};

TEST_F(TDlgEdtDb, QueryRowAndScreenshot) {
    // Two cashiers. The query keeps the rows whose sifra is at least $OD.
    Exec("create table kasir (ime char(20), sifra int4)");
    Exec("insert into kasir values ('Petar Petrović', 1), ('Ana Đorđević', 2)");
    auto q = vido::TQuery::New();
    q->Query = "select ime, sifra from kasir where sifra >= $OD order by sifra";
    q->SetNoIVar("Od", Value(1));

    TDlgEdt d;
    d.Title = "Artikal:[UNOS]";
    d.AddCtrl("Sifra", Value("1234      "), {}, "Šifra", "", "@N");
    d.AddCtrl("Naziv", Value(std::string(30, ' ')), {}, "Naziv", "", "@!", {},
              [](const Value&, QWidget*) { return true; });
    d.AddCtrl("Cena", Value(1234.5), {}, "Cena", "", "999,999.99");
    d.AddCtrl("Datum", Value(rt::Date::FromYmd(2026, 12, 12)));
    d.AddCtrl("Aktivan", Value(true), {}, "Status");
    d.AddCtrl("Porez", Value("B"),
              Value::List({Value::List({"A - 20%", "A"}), Value::List({"B - 10%", "B"})}), "PDV");
    // A TQuery as the list source gives a data-set list box, and the value 2 picks the row whose
    // sifra is 2.
    d.AddCtrl("Kasir", Value(2), Value(q), "Kasir");
    q->SetNoIVar("Od", Value(5));  // the dialog's list keeps its own copy
    d.Create();
    platform::CenterControl(&d);

    // Kasir is the seventh row.
    auto* ds = static_cast<vido::TDsListBox*>(d.Item(7));
    // The list box's copy of the query variable is found without regard to case and is still 1, so
    // both rows are listed.
    EXPECT_EQ(ds->GetNoIVar("od"), Value(1));
    EXPECT_EQ(ds->count(), 2);
    EXPECT_EQ(ds->GetData(), Value(2));
    EXPECT_EQ(ds->currentText(), "Ana Đorđević");
    const int w = W();
    // 'Petar Petrović' has 14 characters, the longest text; like the date editor, the list box
    // adds 24 pixels.
    EXPECT_EQ(ds->width(), 14 * w + 24);  // longest trimmed text
    // Seven rows: 7 × 24 + 76 = 244.
    EXPECT_EQ(d.WindowSize().height(), 7 * 24 + 76);

    vt::ModalScript script;
    script.Do([](QWidget* dlg) { vt::SaveScreenshot(dlg, "tdlgedt_rows"); })
        .Do([&](QWidget*) {
            QWidget* f = QApplication::focusWidget();
            // Tab moves the focus to the second row between the two screenshots.
            platform::SendKey(f, platform::K_TAB);
        })
        .Do([](QWidget* dlg) { vt::SaveScreenshot(dlg, "tdlgedt_rows_row2"); })
        .Press("Ok");
    EXPECT_TRUE(d.ShowModal(1));
    EXPECT_EQ(d.Result->Get("kasir"), Value(2));
    EXPECT_EQ(d.Result->Get("POREZ"), Value("B"));
    // Sifra's trailing blanks are kept in Result.
    EXPECT_EQ(d.Result->Get("Sifra"), Value("1234      "));
}
