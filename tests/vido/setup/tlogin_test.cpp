// The login dialog on a real database: the password decision by master version, SysUsr,
// cancelling, hostile user names, a lost connection and the year list.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "relata/sqlsource.h"
#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/setupdialogs.h"
#include "vido/setup/tlogin.h"
#include "vido/shell/login.h"
#include "vido/shell/mycrypt.h"

namespace {

using vido::TLogIn;

// Gives each login test two users, ADMIN and PERA, both with password 'x', and a blank master
// version. SysUsr is set to a single field SIFRA = "prev", so a test can tell whether an attempt
// replaced the current user or left it alone.
class Login : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "insert into korisnik (sifra, username, password, ime, prezime) values "
            "('000000', 'ADMIN', 'x', 'Admin', ''), ('07', 'PERA', 'x', 'Pera', 'Perić')");
        // Ten spaces is the padded form of an empty version. The "" case in
        // PasswordDecisionByMasterVersion expects this value to behave like 0.000 and 2.000.
        SysPos->SetNoIVar("Master_Verzija", std::string(10, ' '));
        SysUsr->SetData(rt::Value::List({rt::Value::List({"SIFRA", "prev"})}));
    }

    // Types into a shown dialog as a cashier would and presses "Prijavi se".
    static void Attempt(TLogIn& d, const std::string& user, const std::string& password) {
        if (!d.isVisible()) d.show();  // an accepted attempt has ended the dialog
        // Both fields are cleared first, because keyClicks appends and would otherwise join onto
        // the text of the previous attempt.
        d.EdtUserName->clear();
        d.EdtPassWord->clear();
        QTest::keyClicks(d.EdtUserName, QString::fromStdString(user));
        QTest::keyClicks(d.EdtPassWord, QString::fromStdString(password));
        // The outcome is read back through ModalResult: 1 means accepted. A refusal leaves the
        // value the caller reset it to.
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    }

    // Create builds the controls before they are shown. Making the dialog the active window lets
    // focus and key events reach its fields.
    static void Show(TLogIn& d) {
        d.Create();
        d.show();
        QApplication::setActiveWindow(&d);
    }

    // SysUsr was filled under the name "SIFRA" but is read as "Sifra". The "prev" checks depend on
    // the lookup ignoring case.
    std::string CurrentUser() const { return SysUsr->Get("Sifra").Text(); }
};

// Each row of cases gives, per stored password form, whether ADMIN and whether PERA is accepted.
// For example, with version "1.000", PERA's string "00100" has '1' only at index 2 (Scrambled). So
// a non-admin is accepted only against the scrambled form, while ADMIN's "11011" accepts every
// form except scrambled.
TEST_F(Login, PasswordDecisionByMasterVersion) {
    // The enum values double as indexes into kinds and into the admin/other strings, so all three
    // must keep the same order.
    enum Kind { PlainUpperPadded, PlainLower, Scrambled, Empty, Null };
    const char* const kinds[] = {"plain upper padded", "plain lower", "scrambled", "empty", "null"};
    // Accepted per stored kind, in the order above: "1" accepted.
    struct Case {
        const char* version;
        const char* admin;
        const char* other;
    } cases[] = {
        {"0.000", "11011", "11011"}, {"1.000", "11011", "00100"}, {"1.500", "11011", "00100"},
        {"2.000", "11011", "11011"}, {"", "11011", "11011"},
    };
    TLogIn d;
    Show(d);
    for (const Case& c : cases) {
        SysPos->SetNoIVar("Master_Verzija", rt::PadR(c.version, 10));  // as the row keeps it
        for (const std::string user : {"ADMIN", "PERA"}) {
            for (int k = PlainUpperPadded; k <= Null; ++k) {
                std::string stored;
                switch (k) {
                    case PlainUpperPadded: stored = "'TAJNA     '"; break;
                    case PlainLower: stored = "'tajna'"; break;
                    case Scrambled:
                        // The scrambled form depends on the user name as well as the password. It
                        // is inserted as a quoted literal, so any quotes or backslashes it
                        // contains reach the table as text.
                        stored = relata::SqlTextLiteral(vido::MYCRYPT("TAJNA", user));
                        break;
                    case Empty: stored = "''"; break;
                    case Null: stored = "null"; break;
                }
                Exec("update korisnik set password = " + stored + " where username = '" + user +
                     "'");
                // An empty or null stored password is tried with an empty typed one. Every other
                // form is tried with "tajna" in lower case, against "TAJNA" stored upper case and
                // padded.
                const std::string typed = k == Empty || k == Null ? "" : "tajna";
                const bool expected = (user == "ADMIN" ? c.admin : c.other)[k] == '1';
                // SysUsr and the boxes are reset each round, so an accepted attempt cannot leave
                // its user or a refusal its message for the next case.
                SysUsr->SetData(rt::Value::List({rt::Value::List({"SIFRA", "prev"})}));
                boxes.Clear();
                // Without this reset, an earlier accepted attempt's 1 would still be read as this
                // attempt's result.
                d.SetModalResult(0);

                Attempt(d, rt::Lower(user), typed);

                const std::string where =
                    std::string("version '") + c.version + "' " + user + " " + kinds[k];
                EXPECT_EQ(d.ModalResult() == 1, expected) << where;
                if (expected) {
                    EXPECT_EQ(Shown(), "") << where;
                    EXPECT_EQ(rt::AllTrim(SysUsr->Get("UserName").Text()), user) << where;
                } else {
                    EXPECT_EQ(Shown(), "Paznja|Nevalidna prijava Korisnika.") << where;
                    EXPECT_EQ(CurrentUser(), "prev") << where;
                }
            }
        }
    }
}

// Drives the real login path through LOGIN() with keys only. Return moves from name to password to
// the "Prijavi se" button and then presses it.
TEST_F(Login, WholeLoginFromTheKeyboardFillsSysUsrWithTheRow) {
    Exec(
        "insert into korisnik (sifra, username, password, uid, ime, prezime, jmbg, lkbr, status) "
        "values "
        "('01', 'KASIR', '1234', 55, 'Petar', 'Petrović', '0101990710001', 'L1', false)");
    // LOGIN() shows the dialog registered here. It is cleared again at the end so later tests do
    // not inherit it.
    vido::SetLoginDialog(vido::RunLogin);
    vt::ModalScript script;
    script.Do(
        [](QWidget*) {
            QWidget* user = QApplication::focusWidget();
            QTest::keyClicks(user, " kasir ");
            // The field shows the typed text upper-cased with its spaces kept. The row is still
            // found as KASIR.
            EXPECT_EQ(static_cast<vido::TEditString*>(user)->text().toStdString(), " KASIR ");
            QTest::keyClick(user, Qt::Key_Return);  // on to the password
            QTest::keyClicks(QApplication::focusWidget(), "1234");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // on to "Prijavi se"
            EXPECT_EQ(static_cast<QPushButton*>(QApplication::focusWidget())->text(), "Prijavi se");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        true);
    EXPECT_TRUE(vido::LOGIN());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Prijava");
    EXPECT_EQ(Shown(), "");
    // The code '01' comes back padded to six characters, matching the six-character '000000'.
    EXPECT_EQ(CurrentUser(), "01    ");
    EXPECT_EQ(rt::AllTrim(SysUsr->Get("Prezime").Text()), "Petrović");
    EXPECT_EQ(SysUsr->Get("Uid").Int(), 55);
    EXPECT_FALSE(SysUsr->Get("Status").Bool());  // the status does not keep anybody out
    // SysUsr carries every column of korisnik, one field each, so its size must equal the table's
    // column count. Field names are upper-cased, with USERNAME at index 2.
    EXPECT_EQ(SysUsr->Size(),
              size_t(std::stoi(Scalar("select count(*) from information_schema.columns where "
                                      "table_name = 'korisnik' and table_schema = 'public'"))));
    EXPECT_EQ(SysUsr->NameAt(2), "USERNAME");
    vido::SetLoginDialog(nullptr);
}

// Escape, the "Odustani" button and closing the window each make RunLogin return false. The script
// must consume its single step each time. Called directly, ShowModal returns 2 and changes neither
// SysUsr nor the boxes.
TEST_F(Login, EscapeCancelAndCloseGiveTwo) {
    const std::function<void(vt::ModalScript&)> ways[] = {
        [](vt::ModalScript& s) { s.Key(Qt::Key_Escape); },
        [](vt::ModalScript& s) { s.Press("Odustani"); },
        [](vt::ModalScript& s) { s.Close(); },
    };
    for (const auto& way : ways) {
        // A fresh script is made for every way, so Done and Unanswered count only that one dialog.
        vt::ModalScript script;
        way(script);
        EXPECT_FALSE(vido::RunLogin());
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unanswered(), 0);
    }
    TLogIn d;
    d.Create();
    vt::ModalScript script;
    script.Key(Qt::Key_Escape);
    EXPECT_EQ(d.ShowModal(d.EdtUserName), 2);
    EXPECT_EQ(CurrentUser(), "prev");
    EXPECT_EQ(Shown(), "");
}

TEST_F(Login, QuotesInTheUserNameAreOnlyText) {
    Exec("insert into korisnik (sifra, username, password) values ('08', 'O''NEIL', 'ab\\c')");
    TLogIn d;
    Show(d);
    Attempt(d, "a'or'1'='1", "x");
    EXPECT_NE(d.ModalResult(), 1);
    Attempt(d, "x\\' or true;", "x");
    EXPECT_NE(d.ModalResult(), 1);
    EXPECT_EQ(Shown(), "Paznja|Nevalidna prijava Korisnika.\nPaznja|Nevalidna prijava Korisnika.");
    EXPECT_EQ(Scalar("select count(*) from korisnik"), "3");
    // The quote in o'neil is matched as part of the name. The typed AB\C is accepted against the
    // stored ab\c, so the password comparison also ignores case.
    Attempt(d, "o'neil", "AB\\C");
    EXPECT_EQ(d.ModalResult(), 1);
    EXPECT_EQ(CurrentUser(), "08    ");
}

TEST_F(Login, LostConnectionRefusesWithoutACrash) {
    TLogIn d;
    Show(d);
    // Ends every other session on the test database except the one running this statement. The
    // login that follows must refuse with the usual message rather than fail some other way.
    Exec(
        "select pg_terminate_backend(pid) from pg_stat_activity "
        "where datname = current_database() and pid <> pg_backend_pid()");
    Attempt(d, "pera", "x");
    EXPECT_NE(d.ModalResult(), 1);
    EXPECT_EQ(CurrentUser(), "prev");
    // This is asserted before back() is called, since back() on an empty list is undefined.
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text, "Nevalidna prijava Korisnika.");
}

TEST_F(Login, YearListNewestFirstAndNeverRead) {
    Exec("delete from godina");
    {
        TLogIn d;
        d.Create();
        EXPECT_EQ(d.LstGodina->count(), 0);
        EXPECT_TRUE(d.LstGodina->GetData().IsNil());
    }
    // The years are inserted out of order. The list must still show them newest first, with the
    // newest selected.
    Exec("insert into godina (sifra) values ('2024'), ('2026'), ('2025')");
    TLogIn d;
    Show(d);
    ASSERT_EQ(d.LstGodina->count(), 3);
    EXPECT_EQ(d.LstGodina->itemText(0), "2026");
    EXPECT_EQ(d.LstGodina->itemText(2), "2024");
    EXPECT_EQ(d.LstGodina->GetData().Text(), "2026");
    // Another year changes nothing: the login goes on as usual.
    d.LstGodina->setFocus();
    // Down moves the selection to 2025. The login that follows with pera/x is still accepted, so
    // the chosen year plays no part in it.
    QTest::keyClick(d.LstGodina, Qt::Key_Down);
    EXPECT_EQ(d.LstGodina->GetData().Text(), "2025");
    Attempt(d, "pera", "x");
    EXPECT_EQ(d.ModalResult(), 1);
}

TEST_F(Login, TheDialogAsShown) {
    TLogIn d;
    Show(d);
    EXPECT_EQ(d.windowTitle(), "Prijava");
    EXPECT_EQ(d.EdtPassWord->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.EdtUserName->text(), "");
    EXPECT_EQ(d.EdtPassWord->text(), "");
    // TypeText is used because š is not ASCII. The field upper-cases it to ŠEF.
    vt::TypeText(d.EdtUserName, "šef");
    EXPECT_EQ(d.EdtUserName->text(), "ŠEF");
    QStringList entries;
    // Menu separators are written as "-" so the expected string shows where they fall.
    for (QAction* a : d.Opcije->actions()) entries << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(
        entries.join("|"),
        "Dnevni izvestaj|Presek stanja|Periodicni izvestaj|-|Letnje vreme +1h|Zimsko vreme -1h");
    // The tab stops: year list, user name, password, the two buttons.
    d.LstGodina->setFocus();
    QStringList order;
    // The walk collects six tab stops. The sixth wrapping back to the year list shows the chain is
    // a closed cycle of five.
    for (QWidget* w = d.LstGodina; order.size() < 6; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible())
            order << w->metaObject()->className();
    EXPECT_EQ(order.join(",").toStdString(),
              "vido::TArListBox,vido::TEditString,vido::TEditString,QPushButton,QPushButton,vido::"
              "TArListBox");
    EXPECT_FALSE(vt::SaveScreenshot(&d, "setup_login").isEmpty());
}

}  // namespace
