// The take-over dialog on a real master database (layout 2.000) reached through the
// program's own master connection, driven by keys and clicks.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/masterdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/partners_fixture.h"
#include "vido/controls/dsbrowsecolumns.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/documents/takeoverarticles.h"
#include "vido/documents/tugovorpredracun.h"
#include "vido/shell/remoteconnect.h"

namespace {

// Tests of vido::TUgovorPredracun, a dialog that takes over contracts and pro-formas from a master
// database of layout 2.000 reached through vido::REMOTECONNECT. SetUp points SysPos at the master,
// sets the client and shop codes, adds local articles 000101 to 000104 and opens the connection.
// Open rebuilds the dialog on that connection, and Lookup picks a kind and presses BtnPozovi.
// After that, tests read Fields, Lines, Footer and the dialog's Ok, Partner and DokId members.
// TearDown deletes the dialog before closing the connection; dlg is a QPointer, so it is null once
// the dialog has been destroyed.
class TUgovorPredracunDb : public PartnersDbTest {
protected:
    void SetUp() override {
        PartnersDbTest::SetUp();
        // SetUp stops early when the base skipped the test or failed fatally.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        SysPos->SetNoIVar("Kli_Sifra", vt::MasterDb::kKlijent);
        SysPos->SetNoIVar("Obj_Sifra", vt::MasterDb::kObjekat);
        // Each local article has orgsifra equal to sifra; a later test deletes 000103 so that some
        // lines lack a local article.
        for (const char* id : {"000101", "000102", "000103", "000104"}) LocalArticle(id);
        conn = vido::REMOTECONNECT();
        ASSERT_TRUE(conn);
    }
    void TearDown() override {
        delete dlg.data();
        vido::REMOTEDISCONNECT(conn);
        PartnersDbTest::TearDown();
    }

    void LocalArticle(const std::string& id) {
        Exec("insert into artikli (sifra, orgsifra, naziv, cena) values ('" + id + "', '" + id +
             "', 'Lokalni " + id + "', 1)");
    }
    vido::TUgovorPredracun* Open() {
        // Any earlier dialog is deleted first, so calling Open twice leaves a single dialog. Conn
        // is set before Create because Create reads the grid's columns through it.
        delete dlg.data();
        dlg = new vido::TUgovorPredracun();
        dlg->Conn = conn;
        dlg->Create();
        Show(dlg);
        dlg->EdtBroj->setFocus();
        return dlg;
    }
    // Picks the kind with the arrow keys, types the number and presses "Preuzmi".
    void Lookup(int kind, const QString& number) {
        // Home followed by kind Down presses selects that index: 0 is "230 - Predracun" and 1 is
        // "235 - Ugovor".
        dlg->Lst->setFocus();
        QTest::keyClick(dlg->Lst, Qt::Key_Home);
        for (int i = 0; i < kind; ++i) QTest::keyClick(dlg->Lst, Qt::Key_Down);
        TypeInto(dlg->EdtBroj, number);
        QTest::mouseClick(dlg->BtnPozovi, Qt::LeftButton);
    }
    // Returns the footer of the iznos column, or "?" if the grid has no such column.
    std::string Footer() const {
        for (const vido::DsColumn& c : dlg->Brw->Columns())
            if (c.name == "iznos") return c.footer;
        return "?";
    }
    // The lines as "rbroj id sifra kol cena iznos".
    std::string Lines() const {
        std::string s;
        relata::TPgTable& ds = *dlg->Ds;
        // Rows are numbered from 1 to RowCount and each cell is trimmed. An empty cell leaves two
        // spaces, so a line with unknown id and sifra reads "2   1.000 60.00 60.00".
        for (long r = 1; r <= ds.RowCount(); ++r) {
            std::string row;
            for (const char* c : {"rbroj", "id", "sifra", "kol", "cena", "iznos"})
                row += (row.empty() ? "" : " ") + rt::AllTrim(ds.Cell(r, ds.ColPos(c)).ToText());
            s += (s.empty() ? "" : ";") + row;
        }
        return s;
    }
    // Each field is followed by "|", so four empty fields give "||||".
    std::string Fields() const {
        std::string s;
        for (QLineEdit* e : {dlg->InfKupac, dlg->InfRacun, dlg->InfDatum, dlg->InfValuta})
            s += e->text().toStdString() + "|";
        return s;
    }

    vt::MasterDb master{"2.000"};
    std::shared_ptr<relata::TRelata> conn;
    QPointer<vido::TUgovorPredracun> dlg;
};

// The id is the shop code, the three-digit code from the kind's text, and the trimmed number
// zero-padded to six digits. For example, "001", "235 - Ugovor" and "4512" give 001 + 235 +
// 004512. An empty number gives 000000, and a shop code "01 " keeps its trailing space.
TEST(TakeOverDokId, ShopKindAndNumber) {
    struct Case {
        std::string shop, kind, number, id;
    } cases[] = {
        {"001", "235 - Ugovor", "4512", "001235004512"},
        {"001", "230 - Predracun", "345", "001230000345"},
        {"001", "230 - Predracun", "", "001230000000"},
        {"001", "235 - Ugovor", "  12  ", "001235000012"},
        {"01 ", "230 - Predracun", "11", "01 230000011"},
        {"001", "235 - Ugovor", "123456", "001235123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vido::TakeOverDokId(c.shop, c.kind, c.number), c.id) << c.number;
}

TEST_F(TUgovorPredracunDb, OpensEmptyWithItsControls) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Preuzimanje dokumenta");
    // The dialog's size plus the frame must come to 357 by 339.
    EXPECT_EQ(dlg->size() + vido::TDlgEdt::kFrame, QSize(357, 339));
    ASSERT_EQ(dlg->Lst->count(), 2);
    EXPECT_EQ(dlg->Lst->itemText(0), "230 - Predracun");
    EXPECT_EQ(dlg->Lst->itemText(1), "235 - Ugovor");
    EXPECT_EQ(dlg->Lst->currentIndex(), 0);
    EXPECT_FALSE(dlg->Lst->isEditable());
    EXPECT_EQ(dlg->LblBroj->text(), "Broj ");
    EXPECT_TRUE(dlg->LblBroj->font().bold());
    EXPECT_TRUE(dlg->BtnPozovi->font().bold());
    EXPECT_TRUE(dlg->BtnOk->font().bold());
    EXPECT_FALSE(dlg->BtnCancel->font().bold());
    EXPECT_EQ(dlg->BtnPozovi->text(), "Preuzmi");
    EXPECT_EQ(dlg->BtnOk->text(), "Ok");
    EXPECT_EQ(dlg->BtnCancel->text(), "Odustani");
    for (QLineEdit* e : {dlg->InfKupac, dlg->InfRacun, dlg->InfDatum, dlg->InfValuta}) {
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_EQ(e->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(dlg->InfKupac->width(), 144);
    EXPECT_EQ(dlg->InfDatum->width(), 80);
    std::vector<std::string> headings;
    for (const vido::DsColumn& c : dlg->Brw->Columns()) headings.push_back(c.heading);
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Rbroj", "Sifra", "Naziv", "Kol", "Cena", "Iznos"}));
    EXPECT_EQ(dlg->Ds->RowCount(), 0);
    // A column position above zero shows the layout was read from the master even though no rows
    // are loaded.
    EXPECT_GT(dlg->Ds->ColPos("iznos"), 0) << "the columns came from the master";
    EXPECT_FALSE(dlg->Ok);

    // Tab goes over the tab stops in creation order.
    std::vector<QWidget*> order = {dlg->EdtBroj,  dlg->BtnPozovi, dlg->InfKupac,
                                   dlg->InfRacun, dlg->InfDatum,  dlg->InfValuta,
                                   dlg->Brw,      dlg->BtnOk,     dlg->BtnCancel};
    // Starting on Lst, nine Tab presses must visit the nine tab stops in order.
    dlg->Lst->setFocus();
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }

    // Only digits, six at most; Enter moves on to "Preuzmi".
    TypeInto(dlg->EdtBroj, "12a3-b45678");
    EXPECT_EQ(dlg->EdtBroj->text(), "123456");
    QTest::keyClick(dlg->EdtBroj, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg->BtnPozovi);

    // "Ok" before any document does nothing; Esc cancels as "Odustani" does.
    QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    // A ModalResult of 0 means the dialog stays open; Escape then sets 2.
    EXPECT_EQ(dlg->ModalResult(), 0);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(boxes.Messages().empty());
    QTest::keyClick(dlg->InfKupac, Qt::Key_Escape);
    EXPECT_EQ(dlg->ModalResult(), 2);
}

// The cases run in order on one dialog, and each failed case expects what the case before it left.
// In the first case the footer is 30.02 + 180.00 + 1.00 = 211.03. In the second it is 3 × 10.01 =
// 30.03, not the line's 30.02.
TEST_F(TUgovorPredracunDb, LookupStates) {
    struct Case {
        int kind;
        QString number;
        bool found;
        std::string fields, partner, dokId, lines, footer;
    } cases[] = {
        {1, "4512", true, "Kupac Žikić d.o.o.|UG-4512/26|05.03.2026|04.04.2026|", "00042",
         "001235004512",
         "1 000101 101 3.000 10.01 30.02;2 000102 102 1.500 120.00 180.00;"
         "3 000103 103 2.000 0.50 1.00",
         "211.03"},
        // The buyer is not on the master; no due date; the footer sums kol x cena.
        {0, "345", true, "|PR-345|10.02.2026||", "", "001230000345",
         "1 000101 101 3.000 10.01 30.02", "30.03"},
        {1, "7", true, "Kupac Čolić|UG-7|15.01.2026|15.02.2026|", "00043", "001235000007", "",
         "0.00"},
        // A failed lookup keeps what the last one showed.
        {0, "4512", false, "Kupac Čolić|UG-7|15.01.2026|15.02.2026|", "", "", "", "0.00"},
        {1, "", false, "Kupac Čolić|UG-7|15.01.2026|15.02.2026|", "", "", "", "0.00"},
        // Lines whose article or warehouse the master does not know are listed empty.
        {1, "000009", true, "Kupac Žikić d.o.o.|UG-9|25.01.2026|25.02.2026|", "00042",
         "001235000009",
         "1 000102 102 1.000 120.00 120.00;2   1.000 60.00 60.00;3   1.000 60.00 60.00", "240.00"},
        {1, "99", false, "Kupac Žikić d.o.o.|UG-9|25.01.2026|25.02.2026|", "", "",
         "1 000102 102 1.000 120.00 120.00;2   1.000 60.00 60.00;3   1.000 60.00 60.00", "240.00"},
    };
    Open();
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.kind) + "/" + c.number.toStdString();
        boxes.Clear();
        Lookup(c.kind, c.number);
        EXPECT_EQ(dlg->Ok, c.found) << what;
        EXPECT_EQ(Fields(), c.fields) << what;
        EXPECT_EQ(dlg->Partner, c.partner) << what;
        EXPECT_EQ(dlg->DokId, c.dokId) << what;
        EXPECT_EQ(Lines(), c.lines) << what;
        EXPECT_EQ(Footer(), c.footer) << what;
        // Found documents show no message; every failure shows the same warning.
        EXPECT_EQ(Shown(), c.found ? "" : "Paznja|Nevalidan broj trazenog dokumenta !") << what;
        // After a failed lookup, clicking Ok must leave the dialog open.
        if (c.found) continue;
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        EXPECT_EQ(dlg->ModalResult(), 0) << what;
    }
}

TEST_F(TUgovorPredracunDb, OkReturnsTheDocumentLoadedLast) {
    Open();
    Lookup(1, "4512");
    ASSERT_TRUE(dlg->Ok);
    // The number 4512 exists under kind 235, so asking for number 7 under 230 finds nothing and
    // clears Ok.
    Lookup(0, "7");  // not found under 230: back to the empty state
    ASSERT_FALSE(dlg->Ok);
    Lookup(1, "4512");
    // Another kind and number, not looked up.
    QTest::keyClick(dlg->Lst, Qt::Key_Up);
    TypeInto(dlg->EdtBroj, "345");
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tugovorpredracun_loaded");
    // Scrolls fully right so that the second screenshot shows the amount column and its total.
    dlg->Brw->horizontalScrollBar()->setValue(dlg->Brw->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tugovorpredracun_loaded_total");
    QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult(), 1);
    EXPECT_EQ(dlg->DokId, "001235004512");
    EXPECT_EQ(dlg->Partner, "00042");
    EXPECT_EQ(dlg->Ds->RowCount(), 3);
}

TEST_F(TUgovorPredracunDb, AShopCodeIsUsedAsStored) {
    // The trailing space in the shop code is kept in DokId, matching the TakeOverDokId case.
    SysPos->SetNoIVar("Obj_Sifra", "01 ");
    Open();
    Lookup(0, "11");
    EXPECT_TRUE(dlg->Ok);
    EXPECT_EQ(dlg->DokId, "01 230000011");
    EXPECT_EQ(Lines(), "1 000102 102 1.000 120.00 120.00");
}

TEST_F(TUgovorPredracunDb, LinesWithoutALocalArticleAreNotTakenOver) {
    // With 000103 gone locally, Ok refuses contracts whose lines lack a local article and lists
    // those lines. A line whose article the master knows shows its code and name, while lines
    // unknown to the master show only their number. Contract 8 raises no message and closes with
    // result 1.
    Exec("delete from artikli where sifra = '000103'");
    struct Case {
        QString number;
        std::string message;
    } cases[] = {
        {"4512",
         "Paznja|Stavke bez artikla u sifarniku kase:;Stavka 3: 103 Šećer kristal "
         "1kg;Dokument nije moguce preuzeti !"},
        {"9",
         "Paznja|Stavke bez artikla u sifarniku kase:;Stavka 2;Stavka 3;Dokument nije moguce "
         "preuzeti !"},
        {"8", ""},
    };
    Open();
    for (const Case& c : cases) {
        Lookup(1, c.number);
        ASSERT_TRUE(dlg->Ok) << c.number.toStdString();
        boxes.Clear();
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        EXPECT_EQ(Shown(), c.message) << c.number.toStdString();
        EXPECT_EQ(dlg->ModalResult(), c.message.empty() ? 1 : 0) << c.number.toStdString();
    }
}

TEST_F(TUgovorPredracunDb, ALostLinkFindsNothingAndBreaksNothing) {
    Open();
    Lookup(1, "4512");
    ASSERT_TRUE(dlg->Ok);
    // Ending the server backend of conn cuts the link while the dialog still holds document 4512.
    ASSERT_TRUE(master.EndBackendOf(*conn));
    boxes.Clear();
    // On the dead link the lookup fails with the usual warning and clears DokId. The read-only
    // fields keep the last document, and Ok still does nothing.
    Lookup(1, "7");
    EXPECT_FALSE(dlg->Ok);
    EXPECT_EQ(dlg->DokId, "");
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text, "Nevalidan broj trazenog dokumenta !");
    EXPECT_EQ(Fields(), "Kupac Žikić d.o.o.|UG-4512/26|05.03.2026|04.04.2026|");
    QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult(), 0);

    // Created on the lost link: an empty grid, and still nothing found.
    Open();
    // A dialog created on the lost link gets an empty grid, and looking up a known number still
    // finds nothing.
    EXPECT_EQ(dlg->Ds->RowCount(), 0);
    Lookup(1, "4512");
    EXPECT_FALSE(dlg->Ok);
}

TEST_F(TUgovorPredracunDb, RunReadsTheDocumentBeforeTheDialogGoes) {
    // Inside the modal loop the script checks that EdtBroj has focus and keeps the dialog's data
    // set. It then loads contract 4512 and clicks Ok or Odustani. On Ok the result is 1 and the
    // callback receives the partner, the id and three lines; on cancel the result is 2 and the
    // callback is never called.
    for (bool confirm : {true, false}) {
        std::string read;
        std::shared_ptr<relata::TPgTable> ds;
        vt::ModalScript script;
        script.Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TUgovorPredracun*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(QApplication::focusWidget(), d->EdtBroj);
            ds = d->Ds;
            d->Lst->setCurrentIndex(1);
            TypeInto(d->EdtBroj, "4512");
            QTest::mouseClick(d->BtnPozovi, Qt::LeftButton);
            QTest::mouseClick(confirm ? d->BtnOk : d->BtnCancel, Qt::LeftButton);
        });
        const int result = vido::RunUgovorPredracun(
            nullptr, conn,
            [&](const std::string& partner, const std::string& dokId, relata::DataSet& lines) {
                read = partner + " " + dokId + " " + std::to_string(lines.RowCount());
            });
        EXPECT_EQ(result, confirm ? 1 : 2);
        EXPECT_EQ(read, confirm ? "00042 001235004512 3" : "");
        ASSERT_TRUE(ds);
        // After the call the kept data set has no rows, and the caller's connection is still open.
        EXPECT_EQ(ds->RowCount(), 0) << "emptied with the dialog";
        EXPECT_TRUE(conn->Connected()) << "the connection is the caller's";
    }
}

}  // namespace
