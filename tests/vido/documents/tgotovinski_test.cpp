// The invoice buyer dialog on a real database.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/geometry.h"
#include "relata/tpgtable.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/partners_fixture.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/documents/tgotovinski.h"

namespace {

// Fixture for the buyer dialog. Three partners are added with distinct codes, PIB and MB numbers,
// and non-ASCII letters in one name and its town.
class TGotovinskiDb : public PartnersDbTest {
protected:
    void SetUp() override {
        PartnersDbTest::SetUp();
        // When the base fixture skipped or failed there is no usable database, so no partners are
        // inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        Partner("00011", "Banana", "200000011", "08000011", "Beograd");
        Partner("00012", "ANANAS d.o.o.", "200000012", "08000012", "Novi Sad");
        Partner("00013", "Žitopek", "200000013", "08000013", "Niš");
    }
    void TearDown() override {
        // dlg starts as nullptr and tests that delete it reset it, so this delete never runs twice
        // on one dialog.
        delete dlg;
        PartnersDbTest::TearDown();
    }
    void Open() {
        dlg = new vido::TGotovinski();
        dlg->Create();
        Show(dlg);
    }
    // Types the text into the search field; Return runs the search.
    void Search(const QString& text) {
        TypeInto(dlg->EdtTrazi, text);
        QTest::keyClick(dlg->EdtTrazi, Qt::Key_Return);
    }
    // Enter on grid row n.
    void Choose(long n) {
        dlg->Brw->setFocus();
        dlg->Ds->GoTo(n);
        dlg->Brw->setCurrentIndex(dlg->Brw->model()->index(int(n - 1), 0));
        QTest::keyClick(dlg->Brw, Qt::Key_Return);
    }
    // The six buyer fields in a fixed order, right-trimmed, because the fields hold padded text
    // (see Pib below).
    std::vector<std::string> Buyer() {
        std::vector<std::string> v;
        for (QLineEdit* e : {dlg->EdtPib, dlg->EdtNaziv, dlg->EdtVlasnik, dlg->EdtAdresa,
                             dlg->EdtMesto, dlg->EdtIsecak})
            v.push_back(rt::RTrim(e->text().toStdString()));
        return v;
    }

    vido::TGotovinski* dlg = nullptr;
};

TEST_F(TGotovinskiDb, OpensInListModeWithAnEmptyListAndFieldLengths) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Odabir kupca");
    // The outer size is the widget size plus TDlgEdt::kFrame; only the sum is checked.
    EXPECT_EQ(dlg->size() + vido::TDlgEdt::kFrame, QSize(400, 443));
    EXPECT_TRUE(dlg->ChkTip->isChecked());
    EXPECT_EQ(dlg->ChkTip->text(), "Odaberi kupca sa liste poznatih kupaca");
    EXPECT_EQ(dlg->GrpLista->title(), "Lista poznatih kupaca");
    EXPECT_EQ(dlg->GrpPodaci->title(), "Podaci kupca");
    EXPECT_TRUE(dlg->EdtTrazi->isEnabled());
    EXPECT_FALSE(dlg->EdtPib->isEnabled());
    EXPECT_FALSE(dlg->EdtMesto->isEnabled());
    EXPECT_TRUE(dlg->EdtIsecak->isEnabled());
    EXPECT_TRUE(dlg->Ds->Empty());
    EXPECT_EQ(dlg->BtnPrint->text(), "Štampa");
    EXPECT_EQ(dlg->Brw->size(), QSize(372, 132));
    const std::vector<int> lengths = {dlg->EdtTrazi->maxLength(),  dlg->EdtPib->maxLength(),
                                      dlg->EdtNaziv->maxLength(),  dlg->EdtVlasnik->maxLength(),
                                      dlg->EdtAdresa->maxLength(), dlg->EdtMesto->maxLength()};
    // The search field, PIB, name, owner, address and town lengths, in that order.
    EXPECT_EQ(lengths, (std::vector<int>{30, 13, 100, 30, 40, 40}));
}

// Name search ignores case, so "ana" finds both ANANAS and Banana, and "žito" finds Žitopek.
// Codes, PIB and MB match only whole, so "0001" finds nothing. Texts with quotes list nothing, and
// no message box appears, as checked after the loop.
TEST_F(TGotovinskiDb, SearchesNamesInAnyCaseAndNumbersWhole) {
    struct Case {
        QString text;
        std::string listed;
    };
    // A blank search leaves the previous result in place, which is why the "   " case repeats the
    // "ana" list.
    const std::vector<Case> cases = {
        {"ana", "00012 ANANAS d.o.o.;00011 Banana"},
        {"   ", "00012 ANANAS d.o.o.;00011 Banana"},  // blank: the list stays
        {"00013", "00013 Žitopek"},
        {"200000011", "00011 Banana"},
        {"08000012", "00012 ANANAS d.o.o."},
        {"0001", ""},
        {"žito", "00013 Žitopek"},
        {"o'neil", ""},
        {"x\\' or true --", ""},
    };
    Open();
    for (const Case& c : cases) {
        Search(c.text);
        EXPECT_EQ(Listed(*dlg->Ds), c.listed) << c.text.toStdString();
    }
    EXPECT_TRUE(boxes.Messages().empty());
    Search("ana");
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tgotovinski_found");
}

// "77" is typed into the slip field before searching. The "ana" search lists ANANAS first, so row
// 2 is Banana, and choosing it fills the other five fields while the slip stays. A search with no
// hits leaves one blank row; choosing it clears the five buyer fields but still keeps the slip.
TEST_F(TGotovinskiDb, ChoosingARowFillsTheBuyerAndKeepsTheSlip) {
    Open();
    TypeInto(dlg->EdtIsecak, "77");
    Search("ana");
    Choose(2);
    EXPECT_EQ(Buyer(), (std::vector<std::string>{"200000011", "Banana", "V 00011", "A 00011",
                                                 "Beograd", "77"}));
    Search("nema");  // the grid shows its blank row
    Choose(1);
    EXPECT_EQ(Buyer(), (std::vector<std::string>{"", "", "", "", "", "77"}));
}

// The check box switches between the list and manual entry. Each switch moves focus to the first
// field of the enabled side and clears nothing, so the typed owner survives both switches.
TEST_F(TGotovinskiDb, SwitchingModesKeepsTheDataAndEditedValuesAreReturned) {
    Open();
    Search("žito");
    Choose(1);
    QTest::mouseClick(dlg->ChkTip, Qt::LeftButton);
    EXPECT_FALSE(dlg->EdtTrazi->isEnabled());
    EXPECT_TRUE(dlg->EdtPib->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dlg->EdtPib);
    TypeInto(dlg->EdtVlasnik, "Nenad Đorđević");
    QTest::mouseClick(dlg->ChkTip, Qt::LeftButton);
    EXPECT_TRUE(dlg->EdtTrazi->isEnabled());
    EXPECT_FALSE(dlg->EdtPib->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dlg->EdtTrazi);
    EXPECT_EQ(rt::RTrim(dlg->EdtVlasnik->text().toStdString()), "Nenad Đorđević");
    // Print closes the dialog with result 1 and fills OutParam. Pib keeps the field's padding: 9
    // digits plus 4 spaces fill the 13-character length.
    QTest::mouseClick(dlg->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult(), 1);
    EXPECT_EQ(dlg->OutParam->Get("Vlasnik").Text(), "Nenad Đorđević");
    EXPECT_EQ(rt::RTrim(dlg->OutParam->Get("Naziv").Text()), "Žitopek");
    EXPECT_EQ(dlg->OutParam->Get("Pib").Text(), "200000013    ");  // as the field holds it
}

// The script presses Štampa once the modal dialog is up. With every field empty, OutParam still
// holds six entries, named in upper case in this order, each with empty text.
TEST_F(TGotovinskiDb, PrintWithEverythingEmptyReturnsSixEmptyTexts) {
    vt::ModalScript script;
    script.Press("Štampa");
    dlg = new vido::TGotovinski();
    dlg->Create();
    platform::CenterControl(dlg);
    EXPECT_EQ(dlg->ShowModal(dlg->ChkTip), 1);
    ASSERT_EQ(dlg->OutParam->Size(), 6u);
    const std::vector<std::string> names = {"PIB", "NAZIV", "VLASNIK", "ADRESA", "MESTO", "ISECAK"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(dlg->OutParam->NameAt(i), names[i]);
        EXPECT_EQ(dlg->OutParam->ValueAt(i).Text(), "");
    }
}

// Enter in the slip field moves on to "Štampa" as in the program's other fields, and Enter
// on the focused button presses it.
TEST_F(TGotovinskiDb, EnterInTheSlipFieldThenOnStampaPrints) {
    vt::ModalScript script;
    QWidget* afterSlip = nullptr;
    script.Do(
        [&](QWidget* w) {
            auto* d = qobject_cast<vido::TGotovinski*>(w);
            ASSERT_TRUE(d);
            d->EdtIsecak->setFocus();
            QTest::keyClicks(d->EdtIsecak, "1234");
            QTest::keyClick(d->EdtIsecak, Qt::Key_Return);
            // Where focus lands after Return in the slip field is recorded, and Return is sent
            // there. That widget must be BtnPrint for the dialog to return 1 with the typed slip.
            afterSlip = QApplication::focusWidget();
            QTest::keyClick(afterSlip, Qt::Key_Return);
        },
        true);
    dlg = new vido::TGotovinski();
    dlg->Create();
    EXPECT_EQ(dlg->ShowModal(dlg->ChkTip), 1);
    EXPECT_EQ(afterSlip, dlg->BtnPrint);
    EXPECT_EQ(dlg->OutParam->Get("Isecak").Text(), "1234");
    EXPECT_EQ(script.Unanswered(), 0);
}

// The three ways are Cancel, Escape and closing the window. Each returns 2 and leaves OutParam
// empty even though the slip field was given text. Focus starts on ChkTip because ShowModal was
// given that widget.
TEST_F(TGotovinskiDb, CancelEscAndCloseReturnTwoWithNothing) {
    for (int way = 0; way < 3; ++way) {
        vt::ModalScript script;
        script.Do([](QWidget* w) {
            auto* d = qobject_cast<vido::TGotovinski*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(QApplication::focusWidget(), d->ChkTip);
            d->EdtIsecak->setText("12");
        });
        if (way == 0) script.Press("Odustani");
        if (way == 1) script.Key(Qt::Key_Escape);
        if (way == 2) script.Close();
        dlg = new vido::TGotovinski();
        dlg->Create();
        EXPECT_EQ(dlg->ShowModal(dlg->ChkTip), 2) << way;
        EXPECT_EQ(dlg->OutParam->Size(), 0u) << way;
        EXPECT_TRUE(script.Done()) << way;
        // Deleted and reset on every pass so that TearDown's delete never meets a dialog that is
        // already freed.
        delete dlg;
        dlg = nullptr;
    }
}

// Tab leaves the buyer grid for the next control and comes round to it again; Shift+Tab
// goes back. Real Tab key presses.
TEST_F(TGotovinskiDb, TabLeavesTheGrids) {
    Open();
    Search("ana");
    // GridTabProblems returns an empty string when Tab and Shift+Tab move off and back onto the
    // grid as expected; ClippedTexts lists any text that does not fit.
    for (QWidget* grid : {dlg->Brw}) EXPECT_EQ(vt::GridTabProblems(dlg, grid), "");
    const std::vector<std::string> clipped = vt::ClippedTexts(dlg);
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
}

}  // namespace
