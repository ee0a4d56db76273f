// Drop-down lists: keys and texts, choices by the user, lists filled from PostgreSQL.
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/gui/keys.h"
#include "tests/support/relatatest.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/tdslistbox.h"

using rt::Value;
using vido::TArListBox;
using vido::TDsListBox;

namespace {

// Each entry is a pair of display text and key. Key 24 appears twice and " /16 " keeps its spaces,
// to test duplicate keys and untrimmed texts.
Value Masks() {
    return Value::List({Value::List({"/32", 32}), Value::List({"/24", 24}),
                        Value::List({" /16 ", 16}), Value::List({"/24 again", 24})});
}

}  // namespace

// Item is the 1-based number of the chosen entry, and 0 means nothing is chosen. SetData() without
// a key picks the first entry when there is one.
TEST(TArListBox, ChoosesByKey) {
    TArListBox l;
    l.Create();
    l.SetData();  // no entries
    EXPECT_EQ(l.Item, 0);
    EXPECT_TRUE(l.GetData().IsNil());
    EXPECT_EQ(l.GetMaxLength(), 0);

    l.Data = Masks();
    l.SetData();
    EXPECT_EQ(l.Item, 1);
    EXPECT_EQ(l.GetData(), Value(32));
    EXPECT_EQ(l.count(), 4);
    EXPECT_EQ(l.itemText(2), " /16 ");  // array texts unchanged
    // The longest text, "/24 again", has nine characters.
    EXPECT_EQ(l.GetMaxLength(), 9);

    // Entries 2 and 4 both have key 24; the first match wins, giving Item 2.
    l.SetData(Value(24));  // duplicate keys: the first
    EXPECT_EQ(l.Item, 2);
    EXPECT_EQ(l.currentText(), "/24");

    // With false the list is not refilled, and an unknown key clears the choice but leaves the
    // shown text.
    l.SetData(Value(99), false);  // unknown key without fill: nothing chosen, display kept
    EXPECT_EQ(l.Item, 0);
    EXPECT_TRUE(l.GetData().IsNil());
    EXPECT_EQ(l.currentText(), "/24");

    // The string "24" does not match the integer 24.
    l.SetData(Value("24"));  // keys compare exactly, kind included
    EXPECT_EQ(l.Item, 0);
    EXPECT_EQ(l.count(), 4);
}

// ItemSelected runs only on a user choice. K_DOWN moves from entry 1 to entry 2, and the callback
// already reads key 24 and Item 2.
TEST(TArListBox, UserChoiceRunsItemSelectedAfterTheKeyIsSet) {
    vt::FocusHost host;
    auto* l = new TArListBox(&host.window, {10, 100}, {120, 20});
    l->Data = Masks();
    l->Create();
    int calls = 0;
    Value seen;
    l->ItemSelected = [&](QComboBox* self) {
        ++calls;
        seen = static_cast<TArListBox*>(self)->GetData();
    };
    l->SetData(Value(32));
    EXPECT_EQ(calls, 0);  // programmatic choices do not call it
    host.Show();
    l->setFocus();
    platform::SendKey(l, platform::K_DOWN);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, Value(24));
    EXPECT_EQ(l->Item, 2);
}

// The table has three rows, two of them sharing sifra 2, and a char(12) naziv padded with spaces.
class TDsListBoxTest : public vt::RelataTest {
protected:
    void SetUp() override {
        vt::RelataTest::SetUp();
        // A skipped or failed base setup leaves no database, so the table is not created.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "create table uredjaj (naziv char(12), sifra int4, klasa text, tip text, brzina int4, "
            "port text, ip text, fajl text)");
        Exec(
            "insert into uredjaj values ('  Galeb  ', 1, 'TGaleb', 'COM', 9600, 'COM1', '', "
            "'a.txt'),"
            "('Tring', 2, 'TTring', 'TCP', 0, '', '10.0.0.5', 'b.txt'),"
            "('Tring dup', 2, 'X', 'Y', 1, '', '', '')");
    }
};

// Seven columns give the text, the key, and five extras read by GetExtra 1 to 5; indexes 0 and 6
// give nil. Parameter names match regardless of case, so "Od" fills $OD. Ordered by naziv, "Tring
// dup" (nine characters) is the longest.
TEST_F(TDsListBoxTest, SevenColumnsGiveExtras) {
    TDsListBox l;
    l.Create();
    l.SetNoIVar("QUERY", Value("select naziv, sifra, klasa, tip, brzina, port, ip from uredjaj "
                               "where sifra >= $OD order by naziv"));
    l.SetNoIVar("Od", Value(1));
    EXPECT_EQ(l.GetNoIVar("od"), Value(1));
    EXPECT_EQ(l.GetNoIVar("Query").Text().substr(0, 12), "select naziv");
    l.SetData();
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l.itemText(0), "Galeb");  // trimmed
    EXPECT_EQ(l.GetMaxLength(), 9);
    EXPECT_EQ(l.GetData(), Value(1));
    EXPECT_EQ(l.GetExtra(1), Value("TGaleb"));
    // brzina is an int4 column, compared as a double: 9600.
    EXPECT_EQ(l.GetExtra(3).Double(), 9600);
    EXPECT_EQ(l.GetExtra(5), Value(""));
    EXPECT_TRUE(l.GetExtra(6).IsNil());
    EXPECT_TRUE(l.GetExtra(0).IsNil());

    l.SetData(Value(2), false);  // duplicates: the first
    EXPECT_EQ(l.Item, 2);
    EXPECT_EQ(l.GetExtra(5), Value("10.0.0.5"));

    l.SetData(Value(77), false);
    EXPECT_EQ(l.Item, 0);
    EXPECT_EQ(l.currentText(), "Tring");  // display kept
    EXPECT_TRUE(l.GetExtra(1).IsNil());

    // SetData without false runs the query again, so the two remaining rows appear and Tring is
    // now Item 1.
    Exec("delete from uredjaj where sifra = 1");
    l.SetData(Value(2));  // a refill shows the current rows
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l.Item, 1);
}

// With only two columns, the extras part of the single entry, Data[1][3], is empty.
TEST_F(TDsListBoxTest, TwoColumnsHaveNoExtras) {
    TDsListBox l;
    l.SetNoIVar("query", Value("select naziv, sifra from uredjaj where sifra = 1"));
    l.SetData();
    ASSERT_EQ(l.Data.Size(), 1u);
    EXPECT_EQ(l.Data[1][3].Size(), 0u);
    EXPECT_TRUE(l.GetExtra(1).IsNil());
}

// @GODINA is replaced by the bare value, and $KLIJENT by a quoted literal with its quote doubled.
// Result gives the filled query, Qry holds the same parameters, and an unknown name gives nil.
TEST_F(TDsListBoxTest, ParametersGoToTheTemplate) {
    TDsListBox l;
    l.SetNoIVar("Query", Value("select 'x', 1 from posl@GODINA.t where k = $KLIJENT"));
    l.SetNoIVar("Godina", Value(2026));
    l.SetNoIVar("Klijent", Value("O'Brien"));
    EXPECT_EQ(l.GetNoIVar("GODINA"), Value(2026));
    EXPECT_EQ(l.Qry->GetNoIVar("Godina"), Value(2026));
    EXPECT_EQ(l.GetNoIVar("Result").Text(), "select 'x', 1 from posl2026.t where k = 'O''Brien'");
    EXPECT_TRUE(l.GetNoIVar("Nema").IsNil());
}

// A query on a missing table gives an empty list with nothing chosen and a message box; dropping
// the connection in oPg gives the same empty list.
TEST_F(TDsListBoxTest, FailingQueryLeavesAnEmptyList) {
    TDsListBox l;
    l.SetNoIVar("Query", Value("select naziv, sifra from nema_tabele"));
    l.SetData(Value(1));
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.Item, 0);
    EXPECT_TRUE(l.GetData().IsNil());
    EXPECT_EQ(l.GetMaxLength(), 0);
    EXPECT_FALSE(boxes.Messages().empty());  // the library reported the server's error

    oPg.reset();  // no connection at all: no result object
    l.SetData();
    EXPECT_EQ(l.count(), 0);
    EXPECT_TRUE(l.GetData().IsNil());
}

TEST_F(TDsListBoxTest, UserChoice) {
    vt::FocusHost host;
    auto* l = new TDsListBox(&host.window, {10, 100}, {160, 20});
    l->SetNoIVar("Query", Value("select naziv, sifra, klasa from uredjaj order by naziv"));
    int calls = 0;
    Value key, extra;
    l->ItemSelected = [&](QComboBox* self) {
        auto* ds = static_cast<TDsListBox*>(self);
        ++calls;
        key = ds->GetData();
        extra = ds->GetExtra(1);
    };
    l->SetData();
    EXPECT_EQ(calls, 0);
    host.Show();
    l->setFocus();
    platform::SendKey(l, platform::K_DOWN);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(key, Value(2));
    EXPECT_EQ(extra, Value("TTring"));
}

// A name wider than its box: the box shows its start (also once the focus selects it) and
// the drop-down part shows every name whole.
TEST_F(TDsListBoxTest, LongNamesShowTheirStartAndTheListFitsThem) {
    // naziv is widened to 40 so the long names are stored whole.
    Exec("alter table uredjaj alter naziv type char(40)");
    Exec(
        "insert into uredjaj values ('Simulacija (bez uređaja)', 7, 'FpTest', '', 0, '', '', ''), "
        "('HcpBest (lokalni servis)', 8, 'FpHcpBest', '', 0, '', '', '')");
    vt::FocusHost host;
    auto* l = new TDsListBox(&host.window, {10, 100}, {90, 20});
    auto* other = new TDsListBox(&host.window, {10, 140}, {90, 20});
    l->SetNoIVar("Query", Value("select naziv, sifra from uredjaj order by sifra"));
    host.Show();
    // Each long name is wider than the 90-pixel box, and the caret stays at 0 so its start is
    // shown.
    for (const int key : {7, 8}) {
        l->SetData(Value(key));
        ASSERT_GT(l->fontMetrics().horizontalAdvance(l->currentText()), l->width());
        EXPECT_EQ(l->lineEdit()->cursorPosition(), 0) << l->currentText().toStdString();
    }
    // The focus goes to other first, so the Tab focus on l is a real change that selects the text.
    other->setFocus();
    l->setFocus(Qt::TabFocusReason);
    vt::Pump(20);
    EXPECT_EQ(l->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(l->lineEdit()->selectedText(), l->currentText());

    l->showPopup();
    vt::Pump(20);
    const QFontMetrics fm(l->view()->font());
    // Each row's visible width from its left edge must hold the whole name plus 2 pixels.
    for (int i = 0; i < l->count(); ++i) {
        const QRect r = l->view()->visualRect(l->model()->index(i, 0));
        EXPECT_GE(l->view()->viewport()->width() - r.left(),
                  fm.horizontalAdvance(l->itemText(i)) + 2)
            << l->itemText(i).toStdString();
    }
    l->hidePopup();
}
