// The barcode dialog on a real database, opened from the article list as the cashier opens it
// and, for the single operations, on its own over one article.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/master/master_fixture.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/ttype.h"
#include "vido/master/tartbcd.h"
#include "vido/master/tartikli.h"

namespace {

using rt::Value;

// Each test works on one article, id 000001 with code 000123 named Kafa, on a fresh database.
class TArtBcdDb : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Art("000001", "000123", "Kafa");
    }
    void TearDown() override {
        // dlg may be null here if the test never opened it.
        delete dlg;
        MasterDbTest::TearDown();
    }
    void Open() {
        dlg = new vido::TArtBcd();
        // The dialog takes the article as a list of name and value pairs.
        dlg->InpParam->SetData(
            Value::List({Value::List({"id", "000001"}), Value::List({"naziv", "Kafa"})}));
        dlg->Create();
        dlg->show();
        dlg->activateWindow();
        QApplication::processEvents();
        // Cleared after opening, so the statements of the first load are not counted.
        sent.clear();
    }
    void Enter(const char* digits) {
        dlg->Edt->setFocus();
        QTest::keyClicks(dlg->Edt, digits);
        QTest::keyClick(dlg->Edt, Qt::Key_Return);
    }
    // The grid's rows as "barkod:status", and the current row.
    std::string Grid() {
        std::string s;
        // Rows and columns start at 1; column 1 is the barcode, trimmed, and column 2 the status.
        auto& ds = *dlg->Ds;
        for (long r = 1; r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : " ") + rt::AllTrim(ds.Cell(r, 1).Text()) + ":" +
                 (ds.Cell(r, 2).Bool() ? "true" : "false");
        return s;
    }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    vido::TArtBcd* dlg = nullptr;
};

TEST_F(TArtBcdDb, FirstBarcodeActiveLaterOnesNot) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Barkodovi");
    EXPECT_EQ(dlg->Lbl->text(), "Kafa");
    EXPECT_EQ(dlg->IcoAdd->Caption, 140);
    EXPECT_EQ(dlg->IcoDel->Caption, 126);
    EXPECT_EQ(dlg->IcoDelAll->Caption, 127);
    EXPECT_TRUE(dlg->Ds->Empty());

    Enter("");  // a blank field sends nothing
    Click(dlg->IcoAdd);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.Messages().empty());

    // Of "8600002abc123456789", the digits 8600002 and 123456 make 13, and the rest is refused.
    Enter("8600002abc123456789");  // letters are dropped, a 14th digit cannot be typed
    EXPECT_EQ(Barcodes("000001"), "8600002123456:true");
    dlg->Edt->setFocus();
    QTest::keyClicks(dlg->Edt, "2001234");
    // The Add icon stores the typed code just as Enter does.
    Click(dlg->IcoAdd);
    EXPECT_EQ(Grid(), "8600002123456:true 2001234:false");  // the new row last
    EXPECT_EQ(dlg->Ds->RecNo(), 2);
    EXPECT_EQ(dlg->Edt->text(), "");
    // The scale load finds a 7-digit code beginning with "2".
    EXPECT_EQ(Scalar("select trim(barkod) from artikli_barkod "
                     "where left(barkod,1)='2' and length(barkod)=7"),
              "2001234");
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tartbcd");
}

TEST_F(TArtBcdDb, QuestionsBeforeDeleting) {
    // Each case starts with the same two barcodes and a new dialog; only answer 2 deletes
    // anything, and a plain delete removes the current first row.
    struct {
        int answer;  // 0 closed, 1 "Ne", 2 "Da"
        bool all;
        const char* after;
    } cases[] = {
        {1, false, "1000001:true 1000002:false"},
        {0, false, "1000001:true 1000002:false"},
        {2, false, "1000002:false"},
        {1, true, "1000001:true 1000002:false"},
        {0, true, "1000001:true 1000002:false"},
        {2, true, ""},
    };
    for (const auto& c : cases) {
        Exec("delete from artikli_barkod");
        Bcd("000001", "1000001", true);
        Bcd("000001", "1000002", false);
        // Frees the dialog of the previous case; on the first pass dlg is still null.
        delete dlg;
        Open();
        vt::ModalScript script;
        // The script is set up before the click because the question is modal and the click
        // returns only after it closes.
        if (c.answer == 0) script.Close();
        else script.Press(c.answer);
        Click(c.all ? dlg->IcoDelAll : dlg->IcoDel);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, c.all ? "Obrisati sve barkodove ?" : "Obrisati barkod ?");
        EXPECT_EQ(Barcodes("000001"), c.after) << c.answer << c.all;
        EXPECT_EQ(Grid(), c.after);
    }
    // Deleting all, then adding: the new barcode is the active one again.
    Enter("1000003");
    // After the last case removed everything, the new barcode becomes the active one.
    EXPECT_EQ(Barcodes("000001"), "1000003:true");
    // On an empty grid neither icon asks.
    vt::ModalScript none;
    Exec("delete from artikli_barkod");
    // Reloads the grid from the emptied table, so both icons see no rows.
    dlg->OnFormLoad();
    Click(dlg->IcoDel);
    Click(dlg->IcoDelAll);
    EXPECT_TRUE(none.Shown().empty());
}

// Down twice from the first row reaches row 3; Space makes it active and every other barcode
// inactive, in the table and in the grid.
TEST_F(TArtBcdDb, SpaceMakesTheChosenBarcodeTheOnlyActiveOne) {
    Bcd("000001", "1000001", true);
    Bcd("000001", "1000002", false);
    Bcd("000001", "1000003", false);
    Open();
    dlg->Brw->setFocus();
    QTest::keyClick(dlg->Brw, Qt::Key_Down);
    QTest::keyClick(dlg->Brw, Qt::Key_Down);
    QTest::keyClick(dlg->Brw, Qt::Key_Space);
    EXPECT_EQ(Barcodes("000001"), "1000001:false 1000002:false 1000003:true");
    EXPECT_EQ(Grid(), "1000001:false 1000002:false 1000003:true");
    EXPECT_EQ(dlg->Ds->RecNo(), 3);
    EXPECT_EQ(dlg->Brw->CursorRow(), 3);
    // Choosing a row with Enter does the same.
    QTest::keyClick(dlg->Brw, Qt::Key_Up);
    QTest::keyClick(dlg->Brw, Qt::Key_Return);
    EXPECT_EQ(Barcodes("000001"), "1000001:false 1000002:true 1000003:false");
    EXPECT_EQ(dlg->Brw->CursorRow(), 2);
}

TEST_F(TArtBcdDb, AFailedChoiceKeepsTheActiveBarcode) {
    Bcd("000001", "1000001", true);
    Bcd("000001", "1000002", false);
    Bcd("000001", "1000003", false);
    // The trigger refuses only to make 1000003 active, so the choice of row 3 fails on the server.
    Exec(
        "create function refuse() returns trigger language plpgsql as $$ begin if new.barkod = "
        "'1000003' and new.status then raise exception 'ne moze'; end if; return new; end $$; "
        "create trigger refuse before update on artikli_barkod for each row execute function "
        "refuse();");
    Open();
    dlg->Brw->setFocus();
    QTest::keyClick(dlg->Brw, Qt::Key_Down);
    QTest::keyClick(dlg->Brw, Qt::Key_Down);
    QTest::keyClick(dlg->Brw, Qt::Key_Space);
    // The earlier active barcode stays active, so a failed choice changes nothing in the table or
    // the grid, and one message tells of it.
    EXPECT_EQ(Barcodes("000001"), "1000001:true 1000002:false 1000003:false");
    EXPECT_EQ(Grid(), "1000001:true 1000002:false 1000003:false");
    ASSERT_EQ(boxes.Messages().size(), 1u);
}

TEST_F(TArtBcdDb, ARefusedBarcodeStaysInTheField) {
    // The unique index makes the insert fail, because 1000001 already belongs to article 000002.
    Exec("create unique index artikli_barkod_jedinstven on artikli_barkod (barkod)");
    Bcd("000002", "1000001", true);
    Open();
    Enter("1000001");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // The refused code is left in the field and no row is added.
    EXPECT_EQ(dlg->Edt->text().trimmed(), "1000001");
    EXPECT_EQ(Grid(), "");
    EXPECT_EQ(Barcodes("000001"), "");
}

TEST_F(TArtBcdDb, TheListShowsTheActiveBarcodeAfterClosing) {
    Bcd("000001", "1000001", true);
    Bcd("000001", "1000002", false);
    Bcd("000001", "1000003", false);
    vido::TArtikli list;
    list.Create();
    list.show();
    list.IcoSearch->setFocus();
    QTest::mouseClick(list.IcoSearch, Qt::LeftButton);
    vt::ModalScript script;
    // The dialog opens modally from IcoBcd, so its steps are queued before the click and run
    // inside it.
    script
        .Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TArtBcd*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), d->Edt);
            EXPECT_EQ(rt::AllTrim(d->Lbl->text().toStdString()), "Kafa");
            d->Brw->setFocus();
            QTest::keyClick(d->Brw, Qt::Key_Down);
            QTest::keyClick(d->Brw, Qt::Key_Down);
            QTest::keyClick(d->Brw, Qt::Key_Space);
        })
        .Close();
    QTest::mouseClick(list.IcoBcd, Qt::LeftButton);
    EXPECT_TRUE(script.Done());
    // After the dialog closes, the list's current row shows the barcode chosen as active.
    EXPECT_EQ(rt::AllTrim(list.Ds->Get("barkod").Text()), "1000003");
}

}  // namespace
