// The user editor on a real database: the code rule, both modes, the user-name check, what
// a save writes (passwords above all) and the login of a user saved here.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/app.h"
#include "relata/sqlsource.h"
#include "runtime/date.h"
#include "runtime/text.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/master/users_fixture.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/master/tkoredit.h"
#include "vido/master/usercode.h"
#include "vido/setup/tlogin.h"
#include "vido/shell/mycrypt.h"

namespace {

using vido::TKorEdit;

// The next code is two digits, one above the highest. An empty or non-numeric highest code gives
// 01, "4a" gives 05 from its leading digit, and 99 has no successor.
TEST(UserCode, NextCodeFromTheHighest) {
    const struct {
        const char* highest;
        const char* next;  // nullptr: no code left
    } cases[] = {{"", "01"},   {"01", "02"},    {"07", "08"}, {"09", "10"},
                 {"98", "99"}, {"99", nullptr}, {"x", "01"},  {"4a", "05"}};
    for (const auto& c : cases) {
        const auto next = vido::NextUserCode(c.highest);
        if (c.next) EXPECT_EQ(next.value_or("-"), c.next) << c.highest;
        else EXPECT_FALSE(next) << c.highest;
    }
}

// The dialog is reset before the base TearDown, so it is destroyed while the database fixture is
// still in place.
class KorEdit : public UsersTest {
protected:
    void TearDown() override {
        dlg.reset();
        UsersTest::TearDown();
    }

    // Mode "U" opens the form for a new user, titled "Unos korisnika".
    TKorEdit& OpenNew() {
        dlg = std::make_unique<TKorEdit>();
        dlg->InpParam->SetNoIVar("Mode", rt::Value("U"));
        return Show();
    }
    // Loads the list row of the given code and opens it in mode "I", the correction titled
    // "Ispravka korisnika".
    TKorEdit& OpenRow(const std::string& sifra) {
        dlg = std::make_unique<TKorEdit>();
        dlg->InpParam->SetData(ListRow(sifra));
        dlg->InpParam->SetNoIVar("Mode", rt::Value("I"));
        return Show();
    }
    // Create comes before show. Making the dialog active and focusing the name field lets the key
    // events reach it.
    TKorEdit& Show() {
        dlg->Create();
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        dlg->EdtKorIme->setFocus();
        QApplication::processEvents();
        return *dlg;
    }
    // Replaces a field's text as a cashier would: in, everything selected, typed over.
    static void Type(QWidget* field, const QString& text) {
        // Ctrl+A and Delete empty the field before the new text is typed.
        field->setFocus();
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        vt::TypeText(field, text);
    }
    // Tab leaves the field. The events are processed twice before the test looks at focus and
    // messages.
    static void Leave(QWidget* field) {
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void Save() {
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The code is quoted into the statement as it is given.
    std::string Col(const std::string& sifra, const std::string& expr) {
        return Scalar("select " + expr + " from korisnik where sifra = '" + sifra + "'");
    }

    std::unique_ptr<TKorEdit> dlg;
};

// The cases show that only two-digit codes count: with 000000, 05, ABC and 123 present, the next
// code is 06.
TEST_F(KorEdit, NewCodeFromTheTable) {
    const struct {
        const char* rows;  // codes present
        const char* code;
    } cases[] = {{"", "01"}, {"000000", "01"}, {"01 02 07", "08"}, {"000000 05 ABC 123", "06"}};
    int n = 0;
    for (const auto& c : cases) {
        Exec("delete from korisnik");
        for (const std::string& s : rt::Split(c.rows, " "))
            if (!s.empty()) User(s, "U" + std::to_string(++n));
        OpenNew();
        EXPECT_EQ(dlg->EdtId->text().toStdString(), c.code) << c.rows;
        EXPECT_FALSE(dlg->NoFreeCode());
    }
    EXPECT_TRUE(Shown().empty());
}

// With 99 taken, the message appears as the form opens, and Run returns 2 without showing the
// dialog.
TEST_F(KorEdit, NoCodeLeftEndsAtOnce) {
    User("99", "ZADNJI");
    OpenNew();
    EXPECT_EQ(Shown(), "|Nema slobodne sifre korisnika.");
    dlg->hide();
    EXPECT_EQ(dlg->Run(), 2);
    EXPECT_FALSE(dlg->isVisible());
}

// The name field is ten characters wide, so "marko" is stored as "MARKO" with five blanks.
TEST_F(KorEdit, OpensForANewUser) {
    User("01", "KASIR");
    OpenNew();
    EXPECT_EQ(dlg->windowTitle(), "Unos korisnika");
    EXPECT_EQ(dlg->BtnOk->text(), "Kreiraj");
    EXPECT_EQ(dlg->BtnCancel->text(), "Odustani");
    EXPECT_EQ(dlg->EdtId->text(), "02");
    EXPECT_TRUE(dlg->ChkStatus->isChecked());
    EXPECT_EQ(double(dlg->EdtUuid->GetData()), 0.0);
    EXPECT_EQ(dlg->EdtKorIme->GetData(), rt::Space(10));
    EXPECT_EQ(dlg->size(), QSize(632, 228));  // 640 x 260 with the frame
    EXPECT_TRUE(dlg->EdtLoz->echoMode() == QLineEdit::Password);
    EXPECT_EQ(dlg->EdtDatum->GetData().ToText(), rt::Value(rt::Date::Today()).ToText());
    // Letters typed into the name and the password become capitals.
    Type(dlg->EdtKorIme, "marko");
    Type(dlg->EdtLoz, "tajna");
    EXPECT_EQ(dlg->EdtKorIme->GetData(), "MARKO     ");
    EXPECT_EQ(dlg->EdtLoz->GetData(), "TAJNA     ");
    vt::SaveScreenshot(dlg.get(), "tkoredit_new");
}

// The stored password is neither shown nor sent. SentWith counts the statements containing
// "tajna".
TEST_F(KorEdit, OpensForAnExistingUserWithoutItsPassword) {
    Exec(
        "insert into korisnik (sifra, username, password, uid, ime, prezime, jmbg, lkbr, status) "
        "values ('03', 'KASIR1', 'tajna', 1234, 'Jovan', 'Jovanović', '0101990710001', 'LK1', "
        "false)");
    OpenRow("03");
    EXPECT_EQ(dlg->windowTitle(), "[03] KASIR1 - Ispravka korisnika");
    EXPECT_EQ(dlg->BtnOk->text(), "Izmeni");
    EXPECT_EQ(dlg->EdtId->text(), "03");
    EXPECT_EQ(rt::AllTrim(dlg->EdtKorIme->GetData()), "KASIR1");
    EXPECT_EQ(dlg->EdtLoz->text(), "");
    EXPECT_EQ(platform::ToolTipText(dlg->EdtLoz), "Prazno = lozinka se ne menja");
    EXPECT_EQ(double(dlg->EdtUuid->GetData()), 1234.0);
    EXPECT_EQ(rt::AllTrim(dlg->EdtPrez->GetData()), "Jovanović");
    EXPECT_EQ(rt::AllTrim(dlg->EdtJmbg->GetData()), "0101990710001");
    EXPECT_FALSE(dlg->ChkStatus->isChecked());
    EXPECT_EQ(dlg->EdtDatum->GetData().ToText(), rt::Value(rt::Date::Today()).ToText());
    EXPECT_EQ(SentWith("tajna"), 0);
    vt::SaveScreenshot(dlg.get(), "tkoredit_edit");
}

// A name of blanks is refused when the field is left, in both modes, and the focus stays on the
// name.
TEST_F(KorEdit, BlankNameKeepsTheFocusInBothModes) {
    User("01", "KASIR");
    for (bool edit : {false, true}) {
        boxes.Clear();
        if (edit) OpenRow("01");
        else OpenNew();
        Type(dlg->EdtKorIme, "   ");
        Leave(dlg->EdtKorIme);
        EXPECT_EQ(Shown(), "|Korisnicko ime nesme biti prazno !") << edit;
        EXPECT_TRUE(dlg->EdtKorIme->hasFocus()) << edit;
    }
}

// In correction mode the user's own name is not looked up. Any other name is checked, so
// shortening to another user's name is refused.
TEST_F(KorEdit, TakenNamesAreRefused) {
    User("01", "KASIR");
    User("02", "KASIR2");
    User("03", "PERA");
    const struct {
        bool edit;
        const char* typed;
        bool lookedUp;
        bool refused;
    } cases[] = {
        {false, "kasir", true, true},   {false, "KASIR3", true, false},
        {true, "KASIR2", false, false},  // the user's own name: no look-up
        {true, "KASIR", true, true},     // shortened to a name another row holds
        {true, "KAS", true, false},      // shortened, free
    };
    for (const auto& c : cases) {
        if (c.edit) OpenRow("02");
        else OpenNew();
        boxes.Clear();
        sent.clear();
        Type(dlg->EdtKorIme, c.typed);
        Leave(dlg->EdtKorIme);
        EXPECT_EQ(SentWith("select username from korisnik where username="), c.lookedUp ? 1 : 0)
            << c.typed;
        EXPECT_EQ(Shown(), c.refused ? "|Korisnicko ime zauzeto !" : "") << c.typed;
        EXPECT_EQ(dlg->EdtKorIme->hasFocus(), c.refused) << c.typed;
    }
}

// Ok with a taken name keeps the dialog open (ModalResult 0) and sends no update. A blank name set
// directly is refused on Ok even though the field was never left.
TEST_F(KorEdit, SaveWithARefusedNameSavesNothing) {
    User("01", "KASIR");
    User("02", "PERA");
    OpenRow("02");
    Type(dlg->EdtKorIme, "KASIR");
    Save();
    EXPECT_EQ(dlg->ModalResult(), 0);
    EXPECT_EQ(Col("02", "username"), "PERA      ");
    EXPECT_EQ(SentWith("update korisnik"), 0);
    EXPECT_EQ(Shown(), "|Korisnicko ime zauzeto !");
    EXPECT_TRUE(dlg->EdtKorIme->hasFocus());
    // A blank name likewise, without the field having been left.
    dlg->EdtKorIme->SetData(rt::Value(""));
    boxes.Clear();
    QMetaObject::invokeMethod(dlg->BtnOk, "click");
    EXPECT_EQ(Shown(), "|Korisnicko ime nesme biti prazno !");
    EXPECT_EQ(SentWith("update korisnik"), 0);
}

// Quotes and backslashes are stored as typed and in capitals. The fixed widths pad the code to 6,
// the name and password to 10 and the personal fields to 15. An untouched uid is stored as null.
TEST_F(KorEdit, NewUserIsWrittenAsTyped) {
    OpenNew();
    Type(dlg->EdtKorIme, "o'ne\\il");
    Type(dlg->EdtLoz, "ta'j\\na");
    Type(dlg->EdtIme, "Đorđe");
    Type(dlg->EdtPrez, "Šaranović");
    Type(dlg->EdtJmbg, "0101990");
    Type(dlg->EdtLkBr, "LK 12");
    Save();
    EXPECT_EQ(dlg->ModalResult(), 1);
    EXPECT_EQ(Rows("select sifra, username, password, coalesce(uid::text, 'null'), ime, prezime, "
                   "jmbg, lkbr, status::text from korisnik"),
              (std::vector<std::vector<std::string>>{
                  {"01    ", "O'NE\\IL   ", "TA'J\\NA   ", "null", rt::PadR("Đorđe", 15),
                   rt::PadR("Šaranović", 15), rt::PadR("0101990", 15), "LK 12     ", "true"}}));
    // The same name with its apostrophe is found taken.
    OpenNew();
    Type(dlg->EdtKorIme, "o'ne\\il");
    Leave(dlg->EdtKorIme);
    EXPECT_EQ(Shown(), "|Korisnicko ime zauzeto !");
}

// Enter on a focused button presses it: "Kreiraj" saves, "Odustani" leaves with 2.
TEST_F(KorEdit, EnterPressesTheFocusedButton) {
    // Each pass begins from an empty table, so the count shows whether this pass wrote MIKA.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "Kreiraj" : "Odustani");
        Exec("delete from korisnik");
        OpenNew();
        Type(dlg->EdtKorIme, "MIKA");
        Type(dlg->EdtLoz, "tajna");
        QPushButton* b = save ? dlg->BtnOk : dlg->BtnCancel;
        b->setFocus();
        QApplication::processEvents();
        QTest::keyClick(b, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dlg->ModalResult(), save ? 1 : 2);
        EXPECT_EQ(Scalar("select count(*) from korisnik where username='MIKA'"), save ? "1" : "0");
    }
}

// A negative uid keeps the focus in its field without a message, and Ok then writes nothing. Zero
// is stored as null, and a large value is stored as typed.
TEST_F(KorEdit, UidZeroIsNullAndNegativeStays) {
    User("01", "KASIR", "'X'", "", "null");
    OpenRow("01");
    EXPECT_EQ(double(dlg->EdtUuid->GetData()), 0.0);
    Type(dlg->EdtUuid, "-5");
    Leave(dlg->EdtUuid);
    EXPECT_TRUE(dlg->EdtUuid->hasFocus());
    EXPECT_TRUE(Shown().empty());
    Save();
    EXPECT_EQ(dlg->ModalResult(), 0);
    EXPECT_EQ(SentWith("update korisnik"), 0);

    Type(dlg->EdtUuid, "0");
    Save();
    EXPECT_EQ(dlg->ModalResult(), 1);
    EXPECT_EQ(Col("01", "coalesce(uid::text, 'null')"), "null");

    OpenRow("01");
    Type(dlg->EdtUuid, "123456789");
    Save();
    EXPECT_EQ(Col("01", "coalesce(uid::text, 'null')"), "123456789");
}

// The trigger refuses every insert. Two messages follow: the server's error, then the editor's own
// message with an empty title. The dialog stays open with what was typed.
TEST_F(KorEdit, RefusedWriteKeepsTheDialogOpen) {
    Exec(
        "create function odbij() returns trigger language plpgsql as $$ begin "
        "raise exception 'korisnik zakljucan'; end $$;"
        "create trigger odbij before insert on korisnik for each row execute function odbij();");
    OpenNew();
    Type(dlg->EdtKorIme, "novi");
    Type(dlg->EdtIme, "Ana");
    Save();
    EXPECT_EQ(dlg->ModalResult(), 0);
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_NE(boxes.Messages()[0].text.find("korisnik zakljucan"), std::string::npos);
    EXPECT_EQ(boxes.Messages()[1].title, "");
    EXPECT_EQ(boxes.Messages()[1].text, "Korisnik neuspesno upisan !");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->EdtKorIme->GetData(), "NOVI      ");
    EXPECT_EQ(rt::AllTrim(dlg->EdtIme->GetData()), "Ana");
    EXPECT_EQ(Scalar("select count(*) from korisnik"), "0");
}

// The password is compared as hex, so control characters in the stored value count too. A blank
// password field leaves the stored bytes unchanged and sends no "password=". A typed password is
// stored in capitals and padded to 10.
TEST_F(KorEdit, PasswordKeptOrReplaced) {
    // A scrambled password: small letters and a control character.
    const std::string scrambled = vido::MYCRYPT("1234", "PERA");
    Exec("insert into korisnik (sifra, username, password) values ('05', 'PERA', " +
         std::string(relata::SqlTextLiteral(scrambled)) + ")");
    const std::string before = Scalar("select encode(password::bytea, 'hex') from korisnik");
    OpenRow("05");
    Type(dlg->EdtIme, "Petar");
    Save();
    EXPECT_EQ(dlg->ModalResult(), 1);
    EXPECT_EQ(Scalar("select encode(password::bytea, 'hex') from korisnik"), before);
    EXPECT_EQ(rt::AllTrim(Col("05", "ime")), "Petar");
    EXPECT_EQ(SentWith("password="), 0);

    OpenRow("05");
    Type(dlg->EdtLoz, "nova");
    Save();
    EXPECT_EQ(dlg->ModalResult(), 1);
    EXPECT_EQ(Col("05", "password"), "NOVA      ");
}

// The user saved here logs in with the password typed in small letters. The master version decides
// acceptance: 0.000 and 2.000 are accepted, 1.500 and 1.000 are refused.
TEST_F(KorEdit, SavedUserLogsIn) {
    OpenNew();
    Type(dlg->EdtKorIme, "ana");
    Type(dlg->EdtLoz, "Lozinka1");
    Save();
    ASSERT_EQ(dlg->ModalResult(), 1);
    dlg.reset();
    const struct {
        const char* version;
        bool accepted;
    } cases[] = {{"0.000", true}, {"2.000", true}, {"1.500", false}, {"1.000", false}};
    for (const auto& c : cases) {
        boxes.Clear();
        SysPos->SetNoIVar("Master_Verzija", rt::PadR(c.version, 10));
        vido::TLogIn login;
        login.Create();
        login.show();
        QTest::keyClicks(login.EdtUserName, "ana");
        QTest::keyClicks(login.EdtPassWord, "lozinka1");
        QTest::mouseClick(login.BtnOk, Qt::LeftButton);
        EXPECT_EQ(login.ModalResult(), c.accepted ? 1 : 0) << c.version;
        EXPECT_EQ(Shown(), c.accepted ? "" : "Paznja|Nevalidna prijava Korisnika.") << c.version;
    }
}

// Every label ends before its field starts: "Dat.Rodjenja" is read whole.
TEST_F(KorEdit, LabelsFitBeforeTheirFields) {
    // The end of each label's text is measured with its own font, and it must lie left of where
    // the field starts. Each field must also end inside its parent.
    OpenNew();
    TKorEdit& d = *dlg;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {d.LblId, d.EdtId},     {d.LblKorIme, d.EdtKorIme}, {d.LblLoz, d.EdtLoz},
        {d.LblUuid, d.EdtUuid}, {d.LblStatus, d.ChkStatus}, {d.LblIme, d.EdtIme},
        {d.LblPrez, d.EdtPrez}, {d.LblDatum, d.EdtDatum},   {d.LblJmbg, d.EdtJmbg},
        {d.LblLkBr, d.EdtLkBr}};
    for (const auto& [label, field] : rows) {
        const int textEnd =
            label->geometry().left() + QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LT(textEnd, field->geometry().left()) << label->text().toStdString();
        EXPECT_LE(field->geometry().right(), field->parentWidget()->width())
            << label->text().toStdString();
    }
    EXPECT_TRUE(vt::ClippedTexts(&d).empty()) << testing::PrintToString(vt::ClippedTexts(&d));
    vt::SaveScreenshot(&d, "tkoredit_labels");
}

}  // namespace
