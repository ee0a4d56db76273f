// The user list on a real database: what it lists, where the cursor stands after the
// editor, when it re-reads itself, deleting, and the empty list.
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/app.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/master/users_fixture.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/master/tkoredit.h"
#include "vido/master/tkorisnik.h"

namespace {

using vido::TKorEdit;
using vido::TKorisnik;

const char* const kListMark = "from korisnik\r\nwhere sifra<>'000000'";

// Seeds four users, one of them the reserved code '000000' that the list must hide, and gives each
// test a way to open the dialog and read back the codes it lists.
class Korisnici : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        // A skipped or failed base setup leaves no database to insert into, so the seed rows are
        // not written.
        if (IsSkipped() || HasFatalFailure()) return;
        // The list should show 01, 02 and 03 in code order, never 000000; 02 is the one user with
        // status false, and the tests use it for correction and delete.
        Exec(
            "insert into korisnik (sifra, username, password, ime, prezime, status) values "
            "('000000', 'ADMIN', 'x', 'Admin', '', true), "
            "('01', 'KASIR', '1234', 'Petar', 'Petrović', true), "
            "('02', 'MARKO', '2345', 'Marko', 'Marković', false), "
            "('03', 'KASIR1', '3456', 'Jelena', 'Jovanović', true)");
    }
    void TearDown() override {
        // The pointer reads null once the dialog is gone, and deleting null does nothing, so this
        // works whether or not the test opened one.
        delete dlg.data();
        UsersTest::TearDown();
    }

    TKorisnik& Open() {
        // Create runs before show. The active window and grid focus let QTest's key and mouse
        // events land on the grid, and processEvents flushes pending show and layout events before
        // any check reads sizes or rows.
        dlg = new TKorisnik();
        dlg->Create();
        dlg->show();
        QApplication::setActiveWindow(dlg);
        dlg->Brw->setFocus();
        QApplication::processEvents();
        return *dlg;
    }
    static void Click(QWidget* w) {
        // Processing events after the click lets queued work and modal scripts triggered by it
        // finish before the caller checks results.
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The codes listed, in order.
    std::string Codes() const {
        std::string out;
        // Rows are numbered from 1 and column 1 holds the code; the loop joins them with single
        // spaces, so three rows give "01 02 03" and an empty list gives "".
        for (long r = 1; r <= dlg->Ds->RowCount(); ++r)
            out += (out.empty() ? "" : " ") + dlg->Ds->Cell(r, 1).Text();
        return out;
    }
    // A script step that types a name into the editor on top and presses its save button.
    static std::function<void(QWidget*)> SaveAs(const QString& field, const QString& text) {
        // The lambda captures by value because it runs later, when the script meets the editor. A
        // field of "ime" picks EdtIme and any other text, such as "name", picks EdtKorIme. Ctrl+A
        // selects the old text so the typed text replaces it. A failed ASSERT_TRUE leaves only
        // this lambda, not the test.
        return [field, text](QWidget* w) {
            auto* e = qobject_cast<TKorEdit*>(w);
            ASSERT_TRUE(e);
            auto* f = field == "ime" ? e->EdtIme : e->EdtKorIme;
            f->setFocus();
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            vt::TypeText(f, text);
            QTest::mouseClick(e->BtnOk, Qt::LeftButton);
        };
    }

    // A QPointer, so TearDown sees null rather than a dangling pointer if the dialog was already
    // destroyed.
    QPointer<TKorisnik> dlg;
};

TEST_F(Korisnici, ListsEveryUserButTheReservedOne) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Korisnici");
    // 433 x 254 with the frame, wider where our font needs it for the grid's columns.
    EXPECT_EQ(dlg->size().height(), 222);
    EXPECT_GE(dlg->size().width(), 425);
    EXPECT_EQ(Codes(), "01 02 03");
    ASSERT_EQ(dlg->Brw->Columns().size(), 4u);
    auto* m = dlg->Brw->Model();
    QStringList headings;
    for (int c = 0; c < 4; ++c)
        headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headings.join(","), "Id,Ime,Prezime,Status");
    EXPECT_EQ(platform::ToolTipText(dlg->IcoAdd), "Dodaj korisnika");
    EXPECT_EQ(platform::ToolTipText(dlg->IcoUpd), "Ispravi korisnika");
    EXPECT_EQ(platform::ToolTipText(dlg->IcoDel), "Brisanje korisnika");
    EXPECT_EQ(dlg->Ds->ColPos("password"), 0);  // passwords are not read
    // No statement sent while opening contained the word, so the password column is neither
    // selected nor shown.
    EXPECT_EQ(SentWith("password"), 0);
    vt::SaveScreenshot(dlg, "tkorisnik_list");
}

// Typing "nova" into the username field stores "NOVA". The new code is 04, one above 03, and both
// the record number and the grid cursor land on its row 4.
TEST_F(Korisnici, AddPutsTheCursorOnTheNewUser) {
    Open();
    vt::ModalScript script;
    script.Do(SaveAs("name", "nova"), true);
    Click(dlg->IcoAdd);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Codes(), "01 02 03 04");
    EXPECT_EQ(dlg->Ds->RecNo(), 4);
    EXPECT_EQ(dlg->Brw->CursorRow(), 4);
    EXPECT_EQ(rt::AllTrim(dlg->Ds->Get("username").Text()), "NOVA");
    // No password typed: ten blanks.
    EXPECT_EQ(Scalar("select password from korisnik where username = 'NOVA'"), rt::Space(10));
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown()[0].title, "Unos korisnika");
}

TEST_F(Korisnici, CorrectionKeepsTheRowNumber) {
    Open();
    dlg->Ds->GoTo(2);
    vt::ModalScript script;
    // Row 2 is code 02 (MARKO), whose username and code appear in the editor's title.
    script.Do(SaveAs("ime", "Mirko"), true);
    Click(dlg->IcoUpd);
    EXPECT_TRUE(script.Done());
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown()[0].title, "[02] MARKO - Ispravka korisnika");
    EXPECT_EQ(dlg->Ds->RecNo(), 2);
    EXPECT_EQ(dlg->Brw->CursorRow(), 2);
    EXPECT_EQ(rt::AllTrim(dlg->Ds->Get("ime").Text()), "Mirko");
    // The stored password "2345" comes back padded to ten characters: four digits and six blanks.
    EXPECT_EQ(Scalar("select password from korisnik where sifra = '02'"), "2345      ");
}

TEST_F(Korisnici, CancelledEditorSendsNoRefresh) {
    Open();
    // The first pass cancels an add with the "Odustani" button and the second closes a
    // correction's window. Clearing sent each pass means only that pass's statements are counted,
    // and none of them may re-read the list.
    for (bool add : {true, false}) {
        sent.clear();
        vt::ModalScript script;
        if (add) script.Press("Odustani");
        else script.Close();
        Click(add ? dlg->IcoAdd : dlg->IcoUpd);
        EXPECT_TRUE(script.Done()) << add;
        EXPECT_EQ(SentWith(kListMark), 0) << add;
        EXPECT_EQ(Scalar("select count(*) from korisnik"), "4");
    }
}

TEST_F(Korisnici, DeleteOnlyOnYes) {
    Open();
    dlg->Ds->GoTo(2);
    // Answer 1 presses "Ne" and answer 0 closes the box. The question is asked the same way both
    // times, and the list stays "01 03" short of nothing: still "01 02 03".
    for (int answer : {1, 0}) {
        vt::ModalScript script;
        if (answer) script.Press("Ne");
        else script.Close();
        Click(dlg->IcoDel);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, "Obrisati Korisnika ?");
        EXPECT_EQ(script.Shown()[0].buttons.join(","), "Ne,Da");
        EXPECT_EQ(Codes(), "01 02 03");
    }
    vt::ModalScript script;
    script.Press("Da");
    // With "Da" the user 02 is deleted and row 2 now holds 03. The reserved 000000 stays in the
    // table though it is never listed.
    Click(dlg->IcoDel);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Codes(), "01 03");
    EXPECT_EQ(dlg->Ds->RecNo(), 2);
    EXPECT_EQ(Scalar("select string_agg(trim(sifra), ' ' order by sifra) from korisnik"),
              "000000 01 03");
}

TEST_F(Korisnici, DoubleClickOpensNothing) {
    Open();
    vt::ModalScript script;
    auto* vp = dlg->Brw->viewport();
    // Model row 1, column 1 is the second user's second cell. Neither a double click there nor
    // Return on the grid may bring up an editor or any other modal window.
    const QRect cell = dlg->Brw->visualRect(dlg->Brw->Model()->index(1, 1));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, cell.center());
    QTest::keyClick(dlg->Brw, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(script.Unanswered(), 0);
}

TEST_F(Korisnici, EmptyListOnlyAdds) {
    // Only the reserved user is left, so the list is empty. Correction and delete then show
    // nothing and change nothing, while add still works and gives the first user code 01.
    Exec("delete from korisnik where sifra <> '000000'");
    Open();
    EXPECT_TRUE(dlg->Ds->Empty());
    {
        vt::ModalScript script;
        Click(dlg->IcoUpd);
        Click(dlg->IcoDel);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(script.Unanswered(), 0);
    }
    EXPECT_EQ(Scalar("select count(*) from korisnik"), "1");
    vt::ModalScript script;
    script.Do(SaveAs("name", "prvi"), true);
    Click(dlg->IcoAdd);
    EXPECT_EQ(Codes(), "01");
    EXPECT_EQ(dlg->Ds->RecNo(), 1);
}

}  // namespace

namespace {

TEST_F(Korisnici, AddWithNoCodeLeftShowsNoEditor) {
    // With code '99' present the add shows no editor, only the message, and no list statement goes
    // out. The count stays at five: the four seeded users plus this one.
    Exec("insert into korisnik (sifra, username) values ('99', 'ZADNJI')");
    Open();
    sent.clear();
    vt::ModalScript script;
    Click(dlg->IcoAdd);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_EQ(Shown(), "|Nema slobodne sifre korisnika.");
    EXPECT_EQ(SentWith(kListMark), 0);
    EXPECT_EQ(Scalar("select count(*) from korisnik"), "5");
}

// Every heading whole and inside the grid: the last column, "Status", is not cut at the
// grid's edge; the icons stay beside the grid.
TEST_F(Korisnici, EveryColumnShowsWholeInsideTheGrid) {
    Open();
    const QHeaderView* h = dlg->Brw->horizontalHeader();
    const QFontMetrics head(h->font());
    for (int c = 0; c < h->count(); ++c) {
        const QString text =
            dlg->Brw->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The right edge of each section, its start within the viewport plus its width, must not
        // pass the viewport's width, so the last column is not cut.
        EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), dlg->Brw->viewport()->width())
            << text.toStdString();
        // Each section must be at least as wide as its heading drawn in the header's own font.
        EXPECT_GE(h->sectionSize(c), head.horizontalAdvance(text)) << text.toStdString();
    }
    EXPECT_TRUE(vt::ClippedTexts(dlg).empty()) << testing::PrintToString(vt::ClippedTexts(dlg));
    for (QWidget* icon : {static_cast<QWidget*>(dlg->IcoAdd), static_cast<QWidget*>(dlg->IcoDel)}) {
        // The add and delete icons must start right of the grid's right edge and end inside the
        // dialog's width.
        EXPECT_GT(icon->geometry().left(), dlg->Brw->geometry().right());
        EXPECT_LE(icon->geometry().right(), dlg->width());
    }
    vt::SaveScreenshot(dlg, "tkorisnik_columns");
}
}  // namespace
