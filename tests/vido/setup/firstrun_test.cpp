// The first run end to end: an empty settings table, the placeholder row, the settings
// dialog filled by the cashier, the complete row in SysPos, then the login.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/modalscript.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/setupdialogs.h"
#include "vido/setup/tpostavka.h"
#include "vido/shell/appconfig.h"
#include "vido/shell/login.h"

namespace {

// Each test starts with one device module row (klasa FpTest, CommType Test) and one user (sifra
// 01, KASIR, password 1234). The real settings dialog factory and login routine are installed so
// APPCONFIG and LOGIN open actual dialogs. TearDown sets both hooks back to nullptr so later tests
// do not inherit them.
class FirstRun : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        // If the base fixture skipped or failed there is no usable database, so the inserts and
        // hooks are left out.
        if (IsSkipped() || HasFatalFailure()) return;
        // This module's klasa and CommType are what later land in pos_driver and pos_type when the
        // first driver in the list is chosen.
        Exec(
            "insert into moduli (sifra, tip, naziv, klasa, \"CommType\") values "
            "('001', 'FP', 'Simulacija', 'FpTest', 'Test')");
        Exec("insert into korisnik (sifra, username, password) values ('01', 'KASIR', '1234')");
        vido::SetPostavkaDialogFactory(vido::NewPostavkaDialog);
        vido::SetLoginDialog(vido::RunLogin);
    }
    void TearDown() override {
        vido::SetPostavkaDialogFactory(nullptr);
        vido::SetLoginDialog(nullptr);
        vt::SetupTest::TearDown();
    }
};

// Types into the focused field and moves on as Enter does.
void Enter(const QString& text) {
    // Relies on Return moving focus to the next field, so consecutive Enter calls fill fields in
    // their tab order.
    QWidget* f = QApplication::focusWidget();
    vt::TypeText(f, text);
    QTest::keyClick(f, Qt::Key_Return);
}

TEST_F(FirstRun, EmptyTableToSettingsToLogin) {
    // The table must start empty so that APPCONFIG creates the placeholder row and opens the
    // dialog.
    ASSERT_EQ(Scalar("select count(*) from postavka"), "0");
    vt::ModalScript script;
    script
        .Do([](QWidget* w) {
            auto* d = qobject_cast<vido::TPostavka*>(w);
            ASSERT_NE(d, nullptr);
            // The dialog opens on the client field, which holds the "***" placeholder the empty
            // table was given.
            EXPECT_EQ(QApplication::focusWidget(), d->EdtPosKli);
            EXPECT_EQ(d->EdtPosKli->text(), "***");
            Enter("001");  // Klijent ID, then POS ID
            Enter("003");
            // The object and IBFM fields are not next in the Return order after POS ID, so focus
            // is moved to them explicitly.
            d->EdtObjId->setFocus();
            Enter("002");
            d->EdtFpIbfm->setFocus();
            Enter("AB123456");
            d->LstFpDriver->setFocus();
            QTest::keyClick(d->LstFpDriver, Qt::Key_Down);  // the first model from no choice
        })
        .Close()
        .Do(
            [](QWidget*) {
                // The login dialog: the user name is typed in lower case although stored as KASIR,
                // and the login still has to succeed. The final Return accepts the dialog from
                // whichever field then has focus.
                Enter("kasir");
                Enter("1234");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            true);
    ASSERT_TRUE(vido::APPCONFIG());
    // The columns are concatenated in kli, obj, pos order, not typing order: 001 + 002 + 003 +
    // FpTest + Test + AB123456.
    EXPECT_EQ(Scalar("select kli_sifra || obj_sifra || pos_sifra || pos_driver || pos_type || "
                     "pos_ibfm from postavka"),
              "001002003FpTestTestAB123456");
    // APPCONFIG also loaded the completed row into SysPos.
    EXPECT_EQ(SysPos->Get("Pos_Driver").Text(), "FpTest");
    // An empty Shown() means no message box was raised.
    EXPECT_EQ(Shown(), "");

    EXPECT_TRUE(vido::LOGIN());
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].title, "Postavka");
    EXPECT_EQ(script.Shown()[1].title, "Prijava");
    // The loaded code comes back padded with blanks to six characters.
    EXPECT_EQ(SysUsr->Get("Sifra").Text(), "01    ");
    EXPECT_EQ(script.Unanswered(), 0);
}

TEST_F(FirstRun, ClosingUntouchedEndsTheProgramAndAsksAgainNextTime) {
    // Two starts in a row: the first writes the placeholder row, and the second must find it and
    // ask again rather than add another. So the count stays 1 and the codes stay three "***".
    for (int start = 1; start <= 2; ++start) {
        vt::ModalScript script;
        script.Close();
        EXPECT_FALSE(vido::APPCONFIG()) << start;
        EXPECT_EQ(Shown(), "Paznja|Konfiguracioni podaci nisu kompletni !") << start;
        EXPECT_EQ(
            Scalar("select count(*) || min(kli_sifra || obj_sifra || pos_sifra) from postavka"),
            "1*********");
        EXPECT_EQ(SysPos->Size(), 0u);
        // Clears the captured messages so the next iteration's Shown() sees only its own box.
        boxes.Clear();
    }
}

// The dialog is closed with codes filled in but no device chosen: the row is saved, yet this start
// still ends with the warning.
TEST_F(FirstRun, CodesWithoutADeviceAreStoredButLoadedOnlyAtTheNextStart) {
    vt::ModalScript script;
    script
        .Do([](QWidget* w) {
            auto* d = qobject_cast<vido::TPostavka*>(w);
            d->EdtPosKli->setText("001");
            d->EdtPosId->setText("003");
            d->EdtObjId->setText("002");
        })
        .Close();
    EXPECT_FALSE(vido::APPCONFIG());
    EXPECT_EQ(Shown(), "Paznja|Konfiguracioni podaci nisu kompletni !");
    // The next start finds codes and loads the incomplete row without the dialog.
    vt::ModalScript none;
    // A script with no steps, so any dialog opened here would show up in none.Shown().
    EXPECT_TRUE(vido::APPCONFIG());
    EXPECT_TRUE(none.Shown().empty());
    EXPECT_EQ(SysPos->Get("Obj_Sifra").Text(), "002");
}

}  // namespace
