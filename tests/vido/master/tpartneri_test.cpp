// The partner list on a real database: search, add, correct, delete.
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "relata/tpgtable.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/partners_fixture.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/master/partnercode.h"
#include "vido/master/tpartneri.h"

namespace {

// Codes are five digits with leading zeros, and the next one is one above the highest. No highest
// gives "00001", and "00099" gives "00100". Above "99999" there is no code, and the result tests
// false.
TEST(PartnerCode, NextAboveTheHighest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "00001"}, {"00041", "00042"}, {"00099", "00100"}, {"99998", "99999"}};
    for (const auto& [highest, next] : cases) EXPECT_EQ(vido::NextPartnerCode(highest), next);
    EXPECT_FALSE(vido::NextPartnerCode("99999"));
}

class TPartneriDb : public PartnersDbTest {
protected:
    void TearDown() override {
        delete dlg;
        PartnersDbTest::TearDown();
    }
    // Codes are not in name order, and the names carry Ž, Š, an apostrophe and an underscore for
    // the search tests. "Prodavnica 123" contains the digits of code 00123 but not the whole code.
    void Five() {
        Partner("00123", "Žitopek", "300000123", "4400000001", "Niš");
        Partner("00007", "Prodavnica 123", "300000007", "4400000002", "Beograd");
        Partner("00008", "O'Neil bar", "300000008", "4400000003", "Subotica");
        Partner("00009", "ŠUMA d.o.o.", "300000009", "4400000004", "Kragujevac");
        Partner("00010", "Kafana_Mika", "300000010", "4400000005", "Valjevo");
    }
    // The list starts empty until a search is made; Show is the fixture's way of putting the
    // dialog up.
    void Open() {
        dlg = new vido::TPartneri();
        dlg->Create();
        Show(dlg);
    }
    void SearchFor(const QString& text) {
        TypeInto(dlg->EdtPretraga, text);
        QTest::mouseClick(dlg->IcoSearch, Qt::LeftButton);
    }
    // The fixture formats each row as "code name" and joins rows with ';', as the expected texts
    // below show.
    std::string ListedNow() { return Listed(*dlg->Ds); }
    // Fills the edit form on top from {label, typed text} and presses a button.
    static void Fill(vt::ModalScript& script, std::map<std::string, QString> typed,
                     const QString& button = "Ok", std::string* title = nullptr) {
        // The map is captured by value because the step runs later, when the form is on top. Each
        // form row whose label is a key gets its text typed, and other rows are left as they are.
        // The title, when asked for, is written through the pointer, which must outlive the
        // script's run.
        script.Do([typed, title](QWidget* w) {
            auto* form = qobject_cast<vido::TDlgEdt*>(w);
            ASSERT_TRUE(form);
            if (title) *title = form->windowTitle().toStdString();
            for (const auto& row : form->Items)
                if (typed.count(row.name)) TypeInto(row.editor, typed.at(row.name));
        });
        script.Press(button);
    }
    std::string Stored(const std::string& sifra) {
        // The seven columns come back in this fixed order, joined by '|', so a test compares a
        // whole stored row, padding included, in one string.
        return Scalar(
            "select concat_ws('|', pib, naziv, vlasnik, adresa, mesto, mb, tel) from partneri "
            "where sifra = '" +
            sifra + "'");
    }

    vido::TPartneri* dlg = nullptr;
};

// Five partners exist, but nothing is listed until a search runs. The dialog's size plus the frame
// gives its outer size of 640 by 480.
TEST_F(TPartneriDb, OpensWithAnEmptyList) {
    Five();
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Sifarnik partnera");
    EXPECT_EQ(dlg->size() + vido::TDlgEdt::kFrame, QSize(640, 480));
    EXPECT_EQ(dlg->LblPretraga->text(), "Pretraga");
    EXPECT_EQ(dlg->EdtPretraga->maxLength(), 30);
    const std::vector<std::pair<vido::TIcon*, std::pair<int, std::string>>> icons = {
        {dlg->IcoSearch, {143, "Pretraga"}},
        {dlg->IcoAdd, {140, "Dodaj partnera"}},
        {dlg->IcoUpd, {141, "Ispravi partnera"}},
        {dlg->IcoDel, {142, "Brisanje partnera"}}};
    for (const auto& [icon, want] : icons) {
        EXPECT_EQ(icon->Caption, want.first);
        EXPECT_EQ(platform::ToolTipText(icon), want.second);
    }
    EXPECT_EQ(platform::ToolTipText(dlg->EdtPretraga),
              "Kriterijum pretrage partnera [sifra][naziv][pib]");
    EXPECT_EQ(dlg->Brw->size(), QSize(616, 392));
    EXPECT_TRUE(dlg->Ds->Empty());
}

TEST_F(TPartneriDb, SearchesWholeCodesAndPibsAndNameParts) {
    struct Case {
        QString text;
        std::string listed;
    };
    // The cases show the search rules. "123" finds only the name that contains it, so codes and
    // PIBs match only whole. Name parts match in any case, Š included. A typed % or _ acts as a
    // wildcard, so "k%a" reaches Kafana_Mika and "p_odav" reaches Prodavnica. A quote breaks
    // nothing. An empty text lists all five in name order.
    const std::vector<Case> cases = {
        {"123", "00007 Prodavnica 123"},
        {"00123", "00123 Žitopek"},
        {"300000009", "00009 ŠUMA d.o.o."},
        {"pRODAV", "00007 Prodavnica 123"},
        {"šuma", "00009 ŠUMA d.o.o."},
        {"4400000001", ""},  // the registration number is not searched
        {"o'neil", "00008 O'Neil bar"},
        {"k%a", "00010 Kafana_Mika"},
        {"p_odav", "00007 Prodavnica 123"},
        {"x' or true --", ""},
        {"",
         "00010 Kafana_Mika;00008 O'Neil bar;00007 Prodavnica 123;00009 ŠUMA d.o.o.;"
         "00123 Žitopek"},
    };
    Five();
    Open();
    for (const Case& c : cases) {
        SearchFor(c.text);
        EXPECT_EQ(ListedNow(), c.listed) << c.text.toStdString();
    }
    // No message box came up during any of the eleven searches.
    EXPECT_TRUE(boxes.Messages().empty());
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tpartneri_all");
}

TEST_F(TPartneriDb, LeavingTheFieldAlwaysSearches) {
    Five();
    Open();
    TypeInto(dlg->EdtPretraga, "");
    // Tab leaves the blank field and lists all five; Return with "bar" then lists O'Neil bar
    // alone.
    QTest::keyClick(dlg->EdtPretraga, Qt::Key_Tab);  // the blank text: every partner
    ASSERT_EQ(dlg->Ds->RowCount(), 5);
    TypeInto(dlg->EdtPretraga, "bar");
    QTest::keyClick(dlg->EdtPretraga, Qt::Key_Return);
    EXPECT_EQ(ListedNow(), "00008 O'Neil bar");
    // After an add the list shows the new partner alone; leaving the unchanged field
    // brings the list of its text back, Enter and Tab alike.
    for (int key : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(key);
        vt::ModalScript script;
        // Each pass adds a partner named "Novi bar", after which only the new partner is listed.
        Fill(script, {{"Naziv", "Novi bar"}});
        QTest::mouseClick(dlg->IcoAdd, Qt::LeftButton);
        ASSERT_TRUE(script.Done());
        ASSERT_EQ(dlg->Ds->RowCount(), 1);
        EXPECT_EQ(rt::AllTrim(dlg->EdtPretraga->text().toStdString()), "bar");
        // The editor took activation away, so the dialog is activated again and the field focused;
        // otherwise the key would not reach the field, which the ASSERT makes sure of.
        dlg->activateWindow();
        QApplication::processEvents();
        dlg->EdtPretraga->setFocus();
        ASSERT_TRUE(dlg->EdtPretraga->hasFocus());
        QTest::keyClick(dlg->EdtPretraga, Qt::Key(key));
        EXPECT_NE(ListedNow().find("00008 O'Neil bar"), std::string::npos) << ListedNow();
        // Pressing Return after the first add lists O'Neil bar and the first Novi bar, which is 2
        // rows. Pressing Tab after the second add lists those two and the second Novi bar, which
        // is 3 rows.
        EXPECT_EQ(dlg->Ds->RowCount(), key == Qt::Key_Return ? 2 : 3);
    }
}

TEST_F(TPartneriDb, AddsWithTheNextCodeAndListsOnlyTheNewPartner) {
    struct Case {
        std::vector<std::string> codes;
        std::string added;  // "" refused
    };
    const std::vector<Case> cases = {
        {{}, "00001"},
        {{"00041", "X9999", "7"}, "00042"},  // codes of another form do not count
        {{"00005", "99999"}, ""},
    };
    // Each case starts from an empty table, names its partners "P " plus the code, and searches "P
    // " so that before holds exactly those rows.
    for (const Case& c : cases) {
        Exec("delete from partneri");
        for (const std::string& code : c.codes) Partner(code, "P " + code);
        Open();
        SearchFor("P ");
        const std::string before = ListedNow();
        vt::ModalScript script;
        std::string title;
        Fill(script,
             {{"Pib", "10a2b3"},
              {"Naziv", "Nova radnja"},
              {"Mesto", "Čačak"},
              {"Mb", "x77"},
              {"Telefon", "032/111"}},
             "Ok", &title);
        QTest::mouseClick(dlg->IcoAdd, Qt::LeftButton);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(title, "Partneri:[UNOS]");
        if (c.added.empty()) {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].text, "Nema slobodne sifre partnera.");
            EXPECT_EQ(Scalar("select count(*) from partneri"), std::to_string(c.codes.size()));
            EXPECT_EQ(ListedNow(), before);
        } else {
            EXPECT_TRUE(boxes.Messages().empty());
            // The PIB typed as "10a2b3" keeps its digits, "1023", padded to 13 characters. "x77"
            // stores as "77" padded to 10. Fields left empty are stored as blanks of their
            // column's width: 30 for vlasnik and 40 for adresa.
            EXPECT_EQ(Stored(c.added), "1023         |" + rt::PadR("Nova radnja", 60) + "|" +
                                           rt::Space(30) + "|" + rt::Space(40) + "|" +
                                           rt::PadR("Čačak", 40) + "|77        |" +
                                           rt::PadR("032/111", 20));
            EXPECT_EQ(ListedNow(), c.added + " Nova radnja");
            EXPECT_EQ(dlg->EdtPretraga->text(), "P ");  // the field keeps its text
        }
        // Deleting and nulling the dialog lets the next case open a new one without TearDown
        // deleting it twice. Clearing boxes makes the next case count only its own messages.
        delete dlg;
        dlg = nullptr;
        boxes.Clear();
    }
    // The editor is captured in a screenshot and then cancelled; the dialog opened here is left
    // for TearDown to delete.
    vt::ModalScript shot;
    shot.Do([](QWidget* w) { vt::SaveScreenshot(w, "tpartneri_unos"); });
    shot.Press("Odustani");
    Open();
    QTest::mouseClick(dlg->IcoAdd, Qt::LeftButton);
}

TEST_F(TPartneriDb, CancelledFormsWriteNothing) {
    Five();
    Open();
    SearchFor("");
    dlg->Ds->GoTo(2);
    // The snapshot includes stamp, so any write would change it even when the text written back is
    // the same.
    const std::string table = Scalar(
        "select string_agg(concat_ws('|', sifra, naziv, stamp), ';' "
        "order by sifra) from partneri");
    for (vido::TIcon* icon : {dlg->IcoAdd, dlg->IcoUpd}) {
        // Each of the three ways is tried for both add and correction: the "Odustani" button,
        // Escape and closing the window. Each way types "Promenjeno" first.
        for (int way = 0; way < 3; ++way) {
            vt::ModalScript script;
            script.Do([](QWidget* w) {
                auto* form = qobject_cast<vido::TDlgEdt*>(w);
                ASSERT_TRUE(form);
                // Item counts rows from 1 while Items counts from 0, so Item(2) is the Naziv row.
                TypeInto(form->Item(2), "Promenjeno");
            });
            if (way == 0) script.Press("Odustani");
            if (way == 1) script.Key(Qt::Key_Escape);
            if (way == 2) script.Close();
            QTest::mouseClick(icon, Qt::LeftButton);
            EXPECT_TRUE(script.Done());
        }
    }
    EXPECT_EQ(Scalar("select string_agg(concat_ws('|', sifra, naziv, stamp), ';' order by sifra) "
                     "from partneri"),
              table);
    EXPECT_EQ(dlg->Ds->RowCount(), 5);
}

TEST_F(TPartneriDb, CorrectedRowStaysInPlaceAndGetsANewStamp) {
    Five();
    // The trigger is disabled so the fixed old stamp is not replaced by the update itself, then
    // enabled again so the correction's write gets a new one.
    Exec("alter table partneri disable trigger partneri_stamp");
    Exec("update partneri set stamp = '2020-01-01'");
    Exec("alter table partneri enable trigger partneri_stamp");
    Open();
    SearchFor("");
    dlg->Brw->setFocus();
    // Model row 1 is the second partner in name order, which is record 2.
    dlg->Brw->setCurrentIndex(dlg->Brw->model()->index(1, 0));  // O'Neil bar
    ASSERT_EQ(dlg->Ds->RecNo(), 2);
    vt::ModalScript script;
    std::string title;
    std::vector<std::string> shown;
    script.Do([&](QWidget* w) {
        auto* form = qobject_cast<vido::TDlgEdt*>(w);
        ASSERT_TRUE(form);
        title = form->windowTitle().toStdString();
        for (const auto& row : form->Items)
            shown.push_back(static_cast<vido::TEditString*>(row.editor)->GetData());
        // Item(2) is the Naziv row and Item(3) the Vlasnik row; shown[0] is the PIB and shown[5]
        // the Mb.
        TypeInto(form->Item(2), "Aaa prvi");
        TypeInto(form->Item(3), "Novi vlasnik");
    });
    script.Press("Ok");
    QTest::keyClick(dlg->Brw, Qt::Key_Return);  // choosing a row corrects it
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(title, "Partneri:[ISPR]");
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], rt::PadR("300000008", 13));
    EXPECT_EQ(shown[1], rt::PadR("O'Neil bar", 60));
    EXPECT_EQ(shown[5], "4400000003");
    // Though "Aaa prvi" now sorts first, the corrected partner keeps its place as the second row.
    EXPECT_EQ(ListedNow(),
              "00010 Kafana_Mika;00008 Aaa prvi;00007 Prodavnica 123;"
              "00009 ŠUMA d.o.o.;00123 Žitopek");
    EXPECT_EQ(rt::AllTrim(Stored("00008")), "300000008    |" + rt::PadR("Aaa prvi", 60) + "|" +
                                                rt::PadR("Novi vlasnik", 30) + "|" +
                                                rt::PadR("A 00008", 40) + "|" +
                                                rt::PadR("Subotica", 40) + "|4400000003|T 00008");
    // Only the corrected row got a stamp newer than the one set above.
    EXPECT_EQ(Scalar("select count(*) from partneri where stamp > '2020-01-01'"), "1");
}

TEST_F(TPartneriDb, FieldOfANullColumnGetsTheColumnsWidth) {
    Partner("00001", "Bez telefona");
    // The tel column is made nullable and emptied for the one partner, which is then corrected.
    Exec("alter table partneri alter column tel drop not null");
    Exec("update partneri set tel = null");
    Open();
    SearchFor("");
    vt::ModalScript script;
    long length = 0;
    script.Do([&](QWidget* w) {
        auto* form = qobject_cast<vido::TDlgEdt*>(w);
        ASSERT_TRUE(form);
        length = static_cast<vido::TEditString*>(form->Item(7))->Length;
        TypeInto(form->Item(7), "011/222");
    });
    script.Press("Ok");
    QTest::mouseClick(dlg->IcoUpd, Qt::LeftButton);
    // Item(7) is the Telefon row. Its field still takes the column's width of 20 even though the
    // value it was filled from was null.
    EXPECT_EQ(length, 20);
    EXPECT_EQ(Scalar("select tel from partneri"), rt::PadR("011/222", 20));
}

TEST_F(TPartneriDb, DeletesOnlyOnDa) {
    Five();
    Open();
    SearchFor("");
    // Row 3 in name order is code 00007.
    dlg->Ds->GoTo(3);  // Prodavnica 123
    for (int way = 0; way < 2; ++way) {
        vt::ModalScript script;
        if (way == 0) script.Press("Ne");
        if (way == 1) script.Close();
        QTest::mouseClick(dlg->IcoDel, Qt::LeftButton);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
        // The box text only has to contain the question, since it may carry more.
        EXPECT_NE(script.Shown()[0].text.indexOf("Obrisati partnera ?"), -1);
    }
    EXPECT_EQ(Scalar("select count(*) from partneri"), "5");
    vt::ModalScript script;
    script.Press("Da");
    QTest::mouseClick(dlg->IcoDel, Qt::LeftButton);
    EXPECT_EQ(Scalar("select count(*) from partneri where sifra = '00007'"), "0");
    EXPECT_EQ(ListedNow(), "00010 Kafana_Mika;00008 O'Neil bar;00009 ŠUMA d.o.o.;00123 Žitopek");
    // 00007 is gone and record 3 is now ŠUMA d.o.o., which moved up into its place.
    EXPECT_EQ(dlg->Ds->RecNo(), 3);
}

TEST_F(TPartneriDb, CorrectAndDeleteDoNothingOnAnEmptyList) {
    Five();
    // No search has run, so the list is empty. Neither correction nor delete may bring up a form
    // or a question, and all five rows stay.
    Open();
    vt::ModalScript script;
    QTest::mouseClick(dlg->IcoUpd, Qt::LeftButton);
    QTest::mouseClick(dlg->IcoDel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_EQ(Scalar("select count(*) from partneri"), "5");
}

TEST_F(TPartneriDb, OpenPartneriShowsTheListWithTheGridFocused) {
    vt::ModalScript script;
    // The step runs while the list is the modal window on top, and checks that the grid already
    // holds the focus.
    script.Do([](QWidget* w) {
        auto* list = qobject_cast<vido::TPartneri*>(w);
        ASSERT_TRUE(list);
        EXPECT_EQ(QApplication::focusWidget(), list->Brw);
    });
    script.Close();
    EXPECT_EQ(vido::OpenPartneri(nullptr), 2);
    EXPECT_TRUE(script.Done());
}

}  // namespace
