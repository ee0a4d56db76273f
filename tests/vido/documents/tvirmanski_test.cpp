// The buyer dialog of wire-transfer and credit sales on a real database.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/partners_fixture.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/ttype.h"
#include "vido/documents/tvirmanski.h"

namespace {

// Fixture on the partners database: SetUp adds four partners, each with a code, a name, two
// further numbers and a town, which the searches below look up. The names include one starting
// with Š and one with an apostrophe.
class TVirmanskiDb : public PartnersDbTest {
protected:
    void SetUp() override {
        PartnersDbTest::SetUp();
        // When the base skips the test or fails fatally, no partners are inserted and the test
        // body does not run usefully.
        if (IsSkipped() || HasFatalFailure()) return;
        Partner("00041", "ŠUMA d.o.o.", "100000041", "07000041", "Kragujevac");
        Partner("00042", "O'Neil trgovina", "100000042", "07000042", "Beograd");
        Partner("00043", "Banana market", "100000043", "07000043", "Niš");
        Partner("00044", "Gradina komerc", "100000044", "07000044", "Valjevo");
    }
    void TearDown() override {
        // The dialog is freed here, so a test that stops midway does not leak it. A test that
        // deletes dlg itself must set it to nullptr, or it would be deleted twice.
        delete dlg;
        PartnersDbTest::TearDown();
    }
    vido::TVirmanski* Open(const std::string& tip) {
        dlg = new vido::TVirmanski();
        // "Tip" is set before Create because the dialog reads it while building itself: "E" leaves
        // the print box unticked and disabled, while "V" ticks it.
        dlg->InpParam->SetNoIVar("Tip", rt::Value(tip));
        dlg->Create();
        Show(dlg);
        return dlg;
    }
    // Typing alone does not refresh the list; the Return key in the search field runs the search.
    void Search(const QString& text) {
        TypeInto(dlg->EdtTrazi, text);
        QTest::keyClick(dlg->EdtTrazi, Qt::Key_Return);
    }

    vido::TVirmanski* dlg = nullptr;
};

TEST_F(TVirmanskiDb, OpensWithAnEmptyListAndThePrintBoxTicked) {
    Open("V");
    EXPECT_EQ(dlg->windowTitle(), "Odabir kupca");
    // kFrame is added so the outer size, frame included, is what gets compared.
    EXPECT_EQ(dlg->size() + vido::TDlgEdt::kFrame, QSize(400, 237));
    EXPECT_TRUE(dlg->Ds->Empty());
    EXPECT_TRUE(dlg->ChkRacun->isChecked());
    EXPECT_EQ(dlg->ChkRacun->text(), "Štampa računa");
    EXPECT_EQ(dlg->BtnOk->text(), "Odaberi");
    EXPECT_EQ(dlg->BtnCancel->text(), "Odustani");
    EXPECT_EQ(dlg->IcoTrazi->Caption, 143);
    EXPECT_EQ(dlg->Brw->ColorSchema, "GRAY");
    EXPECT_FALSE(dlg->Brw->Footter);
    EXPECT_EQ(dlg->EdtTrazi->maxLength(), 30);
}

// A sale on credit prints no invoice: its box is neither ticked nor to be ticked.
TEST_F(TVirmanskiDb, ACreditSaleOffersNoPrint) {
    Open("E");
    EXPECT_FALSE(dlg->ChkRacun->isChecked());
    EXPECT_FALSE(dlg->ChkRacun->isEnabled());
    // A click on the disabled box must not tick it.
    QTest::mouseClick(dlg->ChkRacun, Qt::LeftButton);
    EXPECT_FALSE(dlg->ChkRacun->isChecked());
    vt::SaveScreenshot(dlg, "tvirmanski_credit");
}

TEST_F(TVirmanskiDb, SearchesCodesWholeAndNamesThroughToAscii) {
    struct Case {
        QString text;
        std::string listed;
    };
    // Listed writes each row as "code name", joined by ';'. Codes match only whole, so "0004"
    // finds nothing although it begins every code. Names match ignoring case and letters such as
    // Š. '_' stands for one character and '%' for any run, so "a%a" needs two a's: Banana and
    // Gradina have them, while O'Neil trgovina and ŠUMA d.o.o. have one each. Text with quotes and
    // a backslash finds nothing and raises no box.
    const std::vector<Case> cases = {
        {"00041", "00041 ŠUMA d.o.o."},
        {"100000043", "00043 Banana market"},
        {"07000044", "00044 Gradina komerc"},
        {"0004", ""},  // a part of a code finds only names
        {"suma", "00041 ŠUMA d.o.o."},
        {"ŠUM", "00041 ŠUMA d.o.o."},
        {"s_ma", "00041 ŠUMA d.o.o."},
        {"a%a", "00043 Banana market;00044 Gradina komerc"},
        {"a", "00043 Banana market;00044 Gradina komerc;00042 O'Neil trgovina;00041 ŠUMA d.o.o."},
        {"o'neil", "00042 O'Neil trgovina"},
        {"x') or true --", ""},
        {"x\\') or true --", ""},
    };
    Open("V");
    for (const Case& c : cases) {
        Search(c.text);
        EXPECT_EQ(Listed(*dlg->Ds), c.listed) << c.text.toStdString();
    }
    // The text after << is built only on failure, so Messages()[0] is read only when a message
    // exists.
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
}

TEST_F(TVirmanskiDb, BlankSearchKeepsTheList) {
    Open("V");
    Search("ana");
    ASSERT_EQ(Listed(*dlg->Ds), "00043 Banana market");
    // Blank text, sent by Return or by the icon, keeps the previous result rather than clearing
    // it.
    Search("   ");
    EXPECT_EQ(Listed(*dlg->Ds), "00043 Banana market");
    QTest::mouseClick(dlg->IcoTrazi, Qt::LeftButton);
    EXPECT_EQ(Listed(*dlg->Ds), "00043 Banana market");
    TypeInto(dlg->EdtTrazi, "gradina");
    QTest::mouseClick(dlg->IcoTrazi, Qt::LeftButton);  // the icon searches too
    EXPECT_EQ(Listed(*dlg->Ds), "00044 Gradina komerc");
    // Pending repaints are processed first, so the screenshot shows the found row.
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tvirmanski_found");
}

TEST_F(TVirmanskiDb, OdaberiAsksForABuyerAndForTheCouponOfWireTransfers) {
    struct Case {
        std::string tip;
        QString search;  // "" leaves the list empty
        QString coupon;
        std::string message;  // "" confirms
        long long isecak;
    };
    // With no search the list is empty, and both types ask for a buyer before anything else. "V"
    // with a buyer but no coupon asks for the coupon. The coupon "00042" comes back as 42. "E"
    // takes an empty coupon as 0. Stampa is true only for "V", whose box starts ticked.
    const std::vector<Case> cases = {
        {"V", "", "12", "Odaberite kupca.", 0},
        {"E", "", "", "Odaberite kupca.", 0},
        {"V", "banana", "", "Unesite broj fisklanog isecka.", 0},
        {"V", "banana", "00042", "", 42},
        {"E", "banana", "", "", 0},
        {"E", "banana", "17", "", 17},
    };
    for (const Case& c : cases) {
        Open(c.tip);
        if (!c.search.isEmpty()) Search(c.search);
        TypeInto(dlg->EdtIsecak, c.coupon);
        // Cleared after Open and Search, so only the boxes raised by the OK click are counted.
        boxes.Clear();
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        const std::string what =
            c.tip + "/" + c.search.toStdString() + "/" + c.coupon.toStdString();
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.Messages().empty()) << what;
            // A confirmed choice ends with modal result 1 and fills OutParam. A refusal keeps
            // result 0 and leaves OutParam empty.
            EXPECT_EQ(dlg->ModalResult(), 1) << what;
            EXPECT_EQ(dlg->OutParam->Get("Sifra").Text(), "00043") << what;
            EXPECT_EQ(dlg->OutParam->Get("Isecak").Int(), c.isecak) << what;
            EXPECT_EQ(dlg->OutParam->Get("Stampa").Bool(), c.tip != "E") << what;
        } else {
            ASSERT_EQ(boxes.Messages().size(), 1u) << what;
            EXPECT_EQ(boxes.Messages()[0].text, c.message) << what;
            EXPECT_EQ(boxes.Messages()[0].title, "Paznja") << what;
            EXPECT_EQ(dlg->ModalResult(), 0) << what;
            EXPECT_EQ(dlg->OutParam->Size(), 0u) << what;
        }
        // Nulled so that TearDown, and the next Open, do not act on a deleted dialog.
        delete dlg;
        dlg = nullptr;
    }
}

TEST_F(TVirmanskiDb, SearchThatFindsNothingAfterAChoiceAsksForABuyer) {
    Open("E");
    Search("banana");
    // A search that finds nothing empties the list, so the buyer found before no longer counts.
    Search("nema takvog");
    QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Odaberite kupca.");
}

TEST_F(TVirmanskiDb, CouponFieldTakesEightDigitsOnly) {
    Open("V");
    TypeInto(dlg->EdtIsecak, "1a2b3-4567890");
    // Non-digits are dropped and the rest is cut at eight: 1a2b3-4567890 has the digits
    // 1234567890, which keeps 12345678.
    EXPECT_EQ(dlg->EdtIsecak->text(), "12345678");
}

TEST_F(TVirmanskiDb, RunReturnsTheChosenBuyerTheCouponAndThePrintChoice) {
    vido::TType out;
    vt::ModalScript script;
    // The script drives the modal dialog that RunVirmanski opens. The search field must already
    // have focus. With "a" the rows run Banana, Gradina, O'Neil, ŠUMA, so row 2 is the partner
    // with code 00044.
    script.Do(
        [](QWidget* w) {
            auto* d = qobject_cast<vido::TVirmanski*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(QApplication::focusWidget(), d->EdtTrazi);
            QTest::keyClicks(d->EdtTrazi, "a");
            QTest::keyClick(d->EdtTrazi, Qt::Key_Return);
            d->Ds->GoTo(2);  // the cashier highlights Gradina komerc
            TypeInto(d->EdtIsecak, "305");
            d->ChkRacun->setChecked(false);
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        },
        true);
    // RunVirmanski returns the dialog's modal result and copies its outputs into out.
    EXPECT_EQ(vido::RunVirmanski(nullptr, "V", out), 1);
    EXPECT_EQ(out.Get("Sifra").Text(), "00044");
    EXPECT_EQ(out.Get("Isecak").Int(), 305);
    EXPECT_EQ(out.Get("Stampa").Bool(), false);
}

TEST_F(TVirmanskiDb, CancelReturnsTwoAndNothing) {
    // The Odustani button, Escape and closing the window all cancel. Each must return 2 and leave
    // out empty, even though a buyer and a coupon were entered. Done confirms the script's steps
    // ran.
    for (int way = 0; way < 3; ++way) {
        vido::TType out;
        vt::ModalScript script;
        script.Do([](QWidget* w) {
            auto* d = qobject_cast<vido::TVirmanski*>(w);
            QTest::keyClicks(d->EdtTrazi, "banana");
            QTest::keyClick(d->EdtTrazi, Qt::Key_Return);
            TypeInto(d->EdtIsecak, "5");
        });
        if (way == 0) script.Press("Odustani");
        if (way == 1) script.Key(Qt::Key_Escape);
        if (way == 2) script.Close();
        EXPECT_EQ(vido::RunVirmanski(nullptr, "V", out), 2) << way;
        EXPECT_EQ(out.Size(), 0u) << way;
        EXPECT_TRUE(script.Done()) << way;
    }
}

// Tab leaves the buyer grid for the next control and comes round to it again; Shift+Tab
// goes back. Real Tab key presses.
TEST_F(TVirmanskiDb, TabLeavesTheGrids) {
    Open("V");
    // The search fills the grid, so Tab is tried on a grid holding a row.
    Search("ana");
    // An empty string from GridTabProblems means Tab and Shift+Tab moved as expected.
    for (QWidget* grid : {dlg->Brw}) EXPECT_EQ(vt::GridTabProblems(dlg, grid), "");
    const std::vector<std::string> clipped = vt::ClippedTexts(dlg);
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
}

}  // namespace
