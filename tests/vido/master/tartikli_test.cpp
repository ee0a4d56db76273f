// The article list on a real database: its search, the add and correct forms with their
// barcode statements, deleting, and the search run whenever the search field is left.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/app.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/master/master_fixture.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/master/tartikli.h"

namespace {

using rt::Value;

// Key events carrying each character, as a keyboard with Serbian letters sends them.
void Type(QWidget* w, const QString& text) {
    // keyClick takes a plain char, so only ASCII goes through it. Letters such as Ć are sent as a
    // press and a release that carry the character as text and no key code.
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(w, char(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Types into a row of the edit form as the cashier does: the old text selected, replaced.
void Fill(vido::TDlgEdt* f, int row, const QString& text) {
    // Focusing and selecting everything makes the typed text replace the old value. An empty text
    // becomes one Delete press on the selection, which empties the field. The row must hold a
    // TEditString.
    auto* e = static_cast<vido::TEditString*>(f->Item(row));
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
    else Type(e, text);
}

// Returns the field's data untrimmed, padding included; callers trim it themselves.
std::string Text(vido::TDlgEdt* f, int row) {
    return static_cast<vido::TEditString*>(f->Item(row))->GetData();
}

// Uses the same select-and-replace pattern for a numeric field. keyClicks sends the text as plain
// key clicks, which is enough for digits and a minus sign.
void FillNumber(vido::TDlgEdt* f, int row, const QString& text) {
    auto* e = static_cast<vido::TEditNumber*>(f->Item(row));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Each test gets a fresh article list on the MasterDbTest database. Tests set up their rows with
// Art and Bcd and check the outcome through sent, boxes and the query helpers.
class TArtikliDb : public MasterDbTest {
protected:
    // The dialog is shown and activated so that focus, Tab and the modal scripts act on it. sent
    // is emptied last, so tests see only what their own steps send.
    void SetUp() override {
        MasterDbTest::SetUp();
        // When the base setup skips or fails, dlg stays null; TearDown then deletes a null
        // pointer, which does nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        dlg = new vido::TArtikli();
        dlg->Create();
        dlg->show();
        dlg->activateWindow();
        QApplication::processEvents();
        sent.clear();
    }
    void TearDown() override {
        delete dlg;
        MasterDbTest::TearDown();
    }
    // The listed rows as "code barcode name" with blanks trimmed, ";" after each.
    std::string Listed() {
        std::string s;
        auto& ds = *dlg->Ds;
        // Records are numbered from 1. The code column shows the second value given to Art, for
        // example 000123 for article 000001. An article with no active barcode yields two blanks,
        // as in "120001  Sok 123;".
        for (long r = 1; r <= ds.RowCount(); ++r) {
            const auto col = [&](const char* name) {
                return rt::AllTrim(ds.Cell(r, ds.ColPos(name)).Text());
            };
            s += col("sifra") + " " + col("barkod") + " " + col("naziv") + ";";
        }
        return s;
    }
    // Empties the field with select-all and Delete, types the text if there is any, then clicks
    // the search icon. An empty text runs the blank search, which lists every article.
    void Search(const QString& text) {
        dlg->EdtPretraga->setFocus();
        dlg->EdtPretraga->selectAll();
        QTest::keyClick(dlg->EdtPretraga, Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(dlg->EdtPretraga, text);
        Click(dlg->IcoSearch);
    }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Three articles covering each barcode case. ĆEVAPČIĆI has one active and one inactive barcode
    // and is listed once, with the active one. Mleko has two active barcodes and is listed twice.
    // Sok 123 has none and is listed with an empty barcode. That makes four rows in all.
    void Sample() {
        Art("000001", "000123", "ĆEVAPČIĆI");
        Bcd("000001", "8600001", true);
        Bcd("000001", "8600002", false);
        Art("000002", "000124", "Mleko");
        Bcd("000002", "8600003", true);
        Bcd("000002", "8600004", true);
        Art("000003", "120001", "Sok 123");
    }
    // qobject_cast returns null for any other window, so a test can assert that the expected form
    // opened.
    static vido::TDlgEdt* Form(QWidget* w) { return qobject_cast<vido::TDlgEdt*>(w); }

    vido::TArtikli* dlg = nullptr;
};

// The list holds nothing until the first search; the blank search then gives four rows for three
// articles.
TEST_F(TArtikliDb, LooksAndOpensEmpty) {
    Sample();
    EXPECT_EQ(dlg->windowTitle(), "Sifarnik artikala");
    EXPECT_EQ(dlg->LblPretraga->text(), "Pretraga");
    EXPECT_EQ(platform::ToolTipText(dlg->EdtPretraga),
              "Kriterijum pretrage artikala [sifra][naziv][barkod]");
    std::vector<std::pair<int, std::string>> icons;
    for (vido::TIcon* i : {dlg->IcoSearch, dlg->IcoAdd, dlg->IcoUpd, dlg->IcoBcd, dlg->IcoDel})
        icons.push_back({i->Caption, platform::ToolTipText(i)});
    EXPECT_EQ(icons, (std::vector<std::pair<int, std::string>>{{143, "Pretraga"},
                                                               {140, "Dodaj artikal"},
                                                               {141, "Ispravi artikal"},
                                                               {144, "Barkodovi artikla"},
                                                               {142, "Brisanje artikla"}}));
    EXPECT_TRUE(dlg->Ds->Empty());
    Search("");
    EXPECT_EQ(dlg->Brw->Model()->rowCount(), 4);
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tartikli_list");
}

// The cases show that the name is matched without regard to case or the letters Ć and Č ("cevap",
// "MLEK"). An inactive barcode finds its article, but the row shows the active barcode. "%" and
// "_" act as wildcards: "%" lists everything and "s_k" matches Sok.
TEST_F(TArtikliDb, SearchesByCodeNameAndBarcode) {
    Sample();
    struct {
        const char* text;
        const char* listed;
    } cases[] = {
        {"", "000123 8600001 ĆEVAPČIĆI;000124 8600003 Mleko;000124 8600004 Mleko;120001  Sok 123;"},
        {"123", "120001  Sok 123;"},  // the name, not the code 000123
        {"000123", "000123 8600001 ĆEVAPČIĆI;"},
        {"cevap", "000123 8600001 ĆEVAPČIĆI;"},
        {"8600002", "000123 8600001 ĆEVAPČIĆI;"},
        {"MLEK", "000124 8600003 Mleko;000124 8600004 Mleko;"},
        {"%",
         "000123 8600001 ĆEVAPČIĆI;000124 8600003 Mleko;000124 8600004 Mleko;120001  Sok 123;"},
        {"s_k", "120001  Sok 123;"},
        {"nema", ""},
    };
    // Each case goes through the real search field, and its text is added to any failure message.
    for (const auto& c : cases) {
        Search(QString::fromUtf8(c.text));
        EXPECT_EQ(Listed(), c.listed) << c.text;
    }
}

// MaxLength limits the name field to 22 characters. The barcode added first for 000006 shows which
// id the new article takes.
TEST_F(TArtikliDb, AddsWithABarcode) {
    SysApp->SetNoIVar("MaxLength", 22);
    SysPos->SetNoIVar("Kli_Obveznik", false);
    Art("000005", "000005", "Postojeci");
    Bcd("000006", "1111111", true);  // a barcode left over under the next id
    Search("post");
    sent.clear();

    // The script is set up before the click that opens the form, because the form is modal and the
    // click returns only once it has closed.
    vt::ModalScript script;
    script
        .Do([&](QWidget* w) {
            auto* f = Form(w);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), "Artikal:[UNOS]");
            Fill(f, 2, QString::fromUtf8("  Ćevapčići   sa  lukom i kajmakom"));
            Fill(f, 3, "8601234567890");
            vt::SaveScreenshot(w, "tartikli_add");
        })
        .Press("Ok");
    Click(dlg->IcoAdd);
    ASSERT_TRUE(script.Done());
    // Worked example: the typed name keeps its first 22 characters, "  Ćevapčići   sa  luko".
    // Trimming and reducing the inner blanks gives "Ćevapčići sa luko" (17 characters), and the
    // column pads it to 40.
    EXPECT_EQ(
        Rows("select sifra, orgsifra, naziv, jm, tarifa::text, cena::text, status::text "
             "from artikli where sifra = '000006'"),
        (std::vector<std::vector<std::string>>{
            {"000006", "000006", rt::PadR("Ćevapčići sa luko", 40), "KOM", "4", "0.00", "true"}}));
    // The new article takes id 000006, so the earlier barcode 1111111 becomes its barcode and is
    // now inactive beside the new active one.
    EXPECT_EQ(Barcodes("000006"), "1111111:false 8601234567890:true");
    // The field holds 22 characters; the blanks inside are reduced after that.
    EXPECT_EQ(Listed(), "000006 8601234567890 Ćevapčići sa luko;");
    EXPECT_EQ(dlg->EdtPretraga->text(), "post");
    EXPECT_TRUE(boxes.Messages().empty());
}

// With Kli_Obveznik set and 099999 present: a two-digit code is completed within its series ("12"
// gives 120001, then 120002), a full six-digit code is kept, and a blank code is refused as a full
// series.
TEST_F(TArtikliDb, TypedCodesAndRefusals) {
    SysPos->SetNoIVar("Kli_Obveznik", true);
    Art("000001", "099999", "Puna serija");
    struct {
        QString sifra;
        bool paste;
        const char* listed;   // after the add
        const char* message;  // "" none
    } cases[] = {
        {"12", false, "120001  Novi;", ""},
        {"12", false, "120002  Novi;", ""},
        {"654321", false, "654321  Novi;", ""},
        {"", false, "654321  Novi;", "Serija sifara je popunjena."},
        {"1';x", true, "654321  Novi;", "Sifra sme sadrzati samo cifre."},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        // Counting before and after checks that exactly one article was written, or none after a
        // refusal.
        const long before = std::stol(Scalar("select count(*) from artikli"));
        vt::ModalScript script;
        script
            .Do([&](QWidget* w) {
                auto* f = Form(w);
                if (c.paste)  // text that reaches the field past its picture
                    static_cast<vido::TEditString*>(f->Item(1))->SetData(c.sifra.toStdString());
                else Fill(f, 1, c.sifra);
                Fill(f, 2, "Novi");
                // sent is emptied after filling, so the pasted case can check that pressing Ok
                // sent nothing.
                sent.clear();
            })
            .Press("Ok");
        // After a refusal the form opens again; the script reads the name it still holds and then
        // cancels.
        std::string kept;  // the name in the form shown again after a refusal
        if (*c.message)
            script.Do([&](QWidget* w) { kept = rt::AllTrim(Text(Form(w), 2)); }).Press("Odustani");
        Click(dlg->IcoAdd);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unanswered(), 0);
        EXPECT_EQ(kept, *c.message ? "Novi" : "");
        EXPECT_EQ(Listed(), c.listed) << c.sifra.toStdString();
        const long after = std::stol(Scalar("select count(*) from artikli"));
        if (*c.message) {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].text, c.message);
            EXPECT_EQ(after, before);
        } else {
            EXPECT_TRUE(boxes.Messages().empty());
            EXPECT_EQ(after, before + 1);
        }
        if (c.paste) {
            EXPECT_TRUE(sent.empty());
        }
    }
    // In this mode the first added article is stored with tax group 1.
    EXPECT_EQ(Scalar("select tarifa::text from artikli where orgsifra = '120001'"), "1");
}

// A tax group the register does not know keeps the form open on that field; a negative
// price (a deposit taken back) is written only after a question naming it.
TEST_F(TArtikliDb, UnknownTaxGroupRefusedNegativePriceAsked) {
    // The form passes through three states. Group 7 is refused and the focus goes to the tax
    // field. Group 2 with price -15 asks a question, which is answered "Ne". The third Ok asks the
    // same question again, and "Da" writes the article.
    SysPos->SetNoIVar("Kli_Obveznik", true);
    Art("000001", "000123", "Postojeci");
    Search("post");
    boxes.Clear();
    bool focusOnTarifa = false, focusOnCena = false;
    std::string countAfterNe;
    vt::ModalScript script;
    script
        .Do([&](QWidget* w) {
            Fill(Form(w), 2, QString::fromUtf8("Povratna flaša"));
            FillNumber(Form(w), 5, "7");
            FillNumber(Form(w), 6, "-15");
            Form(w)->BtnOk->click();
            focusOnTarifa = QApplication::focusWidget() == Form(w)->Item(5);
        })
        .Do([&](QWidget* w) {
            FillNumber(Form(w), 5, "2");
            // click returns only after the question has been answered by the "Ne" below, so the
            // count is read once that refusal is done and should still be 1.
            Form(w)->BtnOk->click();  // the question, answered "Ne" below
            countAfterNe = Scalar("select count(*) from artikli");
        })
        .Press("Ne")
        .Do([&](QWidget* w) {
            // Events are processed so that the focus can move back to the price field before it is
            // checked.
            QApplication::processEvents();
            focusOnCena = QApplication::focusWidget() == Form(w)->Item(6);
            Form(w)->BtnOk->click();
        })
        .Press("Da");
    Click(dlg->IcoAdd);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Poreska grupa 7 ne postoji !");
    EXPECT_TRUE(focusOnTarifa);
    EXPECT_TRUE(focusOnCena);
    EXPECT_EQ(countAfterNe, "1");
    // The question with the price formatted as -15.00 is expected once per Ok that reached it:
    // twice.
    int questions = 0;
    for (const auto& shown : script.Shown()) {
        if (shown.text.contains("Negativna cena: -15.00 !")) ++questions;
    }
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(Rows("select trim(naziv), tarifa::text, cena::text from artikli where sifra = "
                   "'000002'"),
              (std::vector<std::vector<std::string>>{{"Povratna flaša", "2", "-15.00"}}));

    // The database refuses a group it has no row for, whoever writes it.
    EXPECT_FALSE(relata::PGEXEC(nullptr,
                                "insert into artikli (sifra, orgsifra, naziv, tarifa, cena) "
                                "values ('000009', '000009', 'X', 9, 1)",
                                false));
    // The refused insert leaves the count at two: the existing article and the one saved above.
    EXPECT_EQ(Scalar("select count(*) from artikli"), "2");
}

// The add and correct forms are each closed both with the "Odustani" button and with Escape.
// Nothing may be sent in either form or either way, and the three articles stay.
TEST_F(TArtikliDb, CancelSendsNothing) {
    Sample();
    Search("");
    for (const char* how : {"Odustani", "Esc"}) {
        vt::ModalScript script;
        script.Do([&](QWidget* w) {
            Fill(Form(w), 2, "Nesto");
            sent.clear();
        });
        if (std::string(how) == "Esc") script.Key(Qt::Key_Escape);
        else script.Press(how);
        Click(dlg->IcoAdd);
        dlg->Brw->setFocus();
        EXPECT_TRUE(sent.empty()) << how;
        vt::ModalScript again;
        again.Do([&](QWidget*) { sent.clear(); }).Press(how);
        Click(dlg->IcoUpd);
        EXPECT_TRUE(sent.empty()) << how;
    }
    EXPECT_EQ(Scalar("select count(*) from artikli"), "3");
}

// Each row starts with an inactive 7700009 and, optionally, an active barcode. The cases show that
// the form's barcode replaces the active one, that a blank form barcode removes it, that an
// unchanged one stays, and that the inactive barcode survives every case.
TEST_F(TArtikliDb, CorrectionBarcodeMatrix) {
    struct {
        const char* active;  // the listed barcode before, "" none
        QString typed;       // the form's barcode
        const char* after;   // the article's barcodes afterwards
        const char* listed;  // the barcode column afterwards
    } cases[] = {
        {"", "7700001", "7700001:true 7700009:false", "7700001"},
        {"7700002", "", "7700009:false", ""},
        {"7700002", "7700003", "7700003:true 7700009:false", "7700003"},
        {"7700002", "7700002", "7700002:true 7700009:false", "7700002"},
        {"", "", "7700009:false", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        Exec("delete from artikli; delete from artikli_barkod;");
        // The ids run from 000001 to 000005; a tenth case would make the id seven characters long.
        const std::string id = "00000" + std::to_string(++n);
        Art(id, "000777", "Artikal");
        Bcd(id, "7700009", false);
        if (*c.active) Bcd(id, c.active, true);
        Search("");
        vt::ModalScript script;
        script
            .Do([&](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "Artikal:[ISPR]");
                Fill(Form(w), 3, c.typed);
            })
            .Press("Ok");
        Click(dlg->IcoUpd);
        EXPECT_EQ(Barcodes(id), c.after) << c.active << "->" << c.typed.toStdString();
        EXPECT_EQ(rt::AllTrim(dlg->Ds->Get("barkod").Text()), c.listed);
        EXPECT_EQ(Scalar("select orgsifra from artikli"), "000777");  // six digits stay
    }
}

TEST_F(TArtikliDb, CorrectionKeepsTheRowInPlace) {
    // With MaxLength 22, "Kratka   sifra i predugo ime" keeps "Kratka   sifra i predu", which is
    // reduced to "Kratka sifra i predu".
    SysApp->SetNoIVar("MaxLength", 22);
    Sample();
    Exec("alter table artikli alter jm drop not null");  // as a replicated table may have it
    Exec(
        "insert into artikli (sifra, orgsifra, naziv, jm) values ('000009', '12', "
        "'Kratka   sifra i predugo ime', null)");
    Search("");
    // The short code gets the next of its series, the long name is cut, the unit gets room.
    dlg->Brw->setFocus();
    // Down moves the grid from record 1 to record 2, the article with the short code "12".
    QTest::keyClick(dlg->Brw, Qt::Key_Down);
    ASSERT_EQ(rt::AllTrim(dlg->Ds->Get("sifra").Text()), "12");
    vt::ModalScript script;
    int jmWidth = 0;
    script
        .Do([&](QWidget* w) {
            jmWidth = int(static_cast<vido::TEditString*>(Form(w)->Item(4))->Length);
            Fill(Form(w), 4, "KG");
            FillNumber(Form(w), 5, "2");  // it had no tax group, and one is needed
        })
        .Press("Ok");
    // Enter on the grid opens the correction form for the current row; the script answers it.
    QTest::keyClick(dlg->Brw, Qt::Key_Return);
    EXPECT_EQ(jmWidth, 3);
    // The row stays at record 2 even though its code changed from 12 to 120002.
    EXPECT_EQ(dlg->Ds->RecNo(), 2);
    EXPECT_EQ(Rows("select orgsifra, trim(naziv), jm from artikli where sifra = '000009'"),
              (std::vector<std::vector<std::string>>{{"120002", "Kratka sifra i predu", "KG "}}));
    EXPECT_EQ(Listed(),
              "000123 8600001 ĆEVAPČIĆI;120002  Kratka sifra i predu;000124 8600003 Mleko;"
              "000124 8600004 Mleko;120001  Sok 123;");

    // A row that no longer meets the search stays in place, with the values the data set
    // wrote; its barcode step still works on its id and former barcode.
    Search("mleko");
    // The form's barcode 8600005 takes the place of 8600003, the row's former barcode. 8600004,
    // the article's other active barcode, stays.
    vt::ModalScript rename;
    rename
        .Do([&](QWidget* w) {
            Fill(Form(w), 2, "Jogurt");
            Fill(Form(w), 3, "8600005");
        })
        .Press("Ok");
    Click(dlg->IcoUpd);
    // The corrected row keeps the values written to it, name Jogurt and the former barcode
    // 8600003, even though it no longer matches "mleko". The article's second row still shows the
    // old name.
    EXPECT_EQ(Listed(), "000124 8600003 Jogurt;000124 8600004 Mleko;");
    EXPECT_EQ(dlg->Ds->RecNo(), 1);
    EXPECT_EQ(Scalar("select trim(naziv) from artikli where sifra = '000002'"), "Jogurt");
    EXPECT_EQ(Barcodes("000002"), "8600004:true 8600005:true");
}

// Before any search the list is empty. The correct, barcode and delete icons and Enter on the grid
// must open no window and send nothing.
TEST_F(TArtikliDb, EmptyListIgnoresCorrectBarcodesAndDelete) {
    Sample();
    vt::ModalScript script;  // nothing may open
    for (vido::TIcon* i : {dlg->IcoUpd, dlg->IcoBcd, dlg->IcoDel}) Click(i);
    QTest::keyClick(dlg->Brw, Qt::Key_Return);
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(TArtikliDb, DeletesTheArticleWithItsBarcodes) {
    Sample();
    Search("");
    // Only "Da" deletes. The earlier "Ne" and the closed box must both leave the article in place,
    // and every pass must show the same question.
    for (int answer : {1, 0, 2}) {  // "Ne", closed, "Da"
        vt::ModalScript script;
        if (answer == 0) script.Close();
        else script.Press(answer);
        Click(dlg->IcoDel);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, "Obrisati artikal ?");
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
    }
    EXPECT_EQ(Scalar("select count(*) from artikli where sifra = '000001'"), "0");
    EXPECT_EQ(Barcodes("000001"), "");
    EXPECT_EQ(Barcodes("000002"), "8600003:true 8600004:true");
    EXPECT_EQ(Listed(), "000124 8600003 Mleko;000124 8600004 Mleko;120001  Sok 123;");
}

// The trigger makes deleting a barcode fail. The article then stays with both barcodes, the list
// is unchanged, and the server's text reaches the message box.
TEST_F(TArtikliDb, AFailedBarcodeDeleteKeepsTheArticle) {
    Sample();
    Exec(
        "create function refuse() returns trigger language plpgsql as $$ begin raise exception "
        "'ne moze'; end $$; create trigger refuse before delete on artikli_barkod for each row "
        "execute function refuse();");
    Search("cevap");
    vt::ModalScript script;
    script.Press("Da");
    Click(dlg->IcoDel);
    EXPECT_EQ(Scalar("select count(*) from artikli where sifra = '000001'"), "1");
    EXPECT_EQ(Barcodes("000001"), "8600001:true 8600002:false");
    EXPECT_EQ(Listed(), "000123 8600001 ĆEVAPČIĆI;");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("ne moze"), std::string::npos);
    // The connection is usable again.
    Search("");
    EXPECT_EQ(dlg->Ds->RowCount(), 4);
}

// A code of letters kept from before is accepted on a correction. A changed code must be all
// digits, and after that refusal the form opens again with the edited name.
TEST_F(TArtikliDb, CorrectionKeepsASixCharacterCodeAndARefusalKeepsTheForm) {
    Art("000007", "AB-123", "Uvozni");
    struct Case {
        const char* name;
        std::string pasted;  // "" leaves the code field as it is
        const char* message;
        const char* stored;  // code and name afterwards
    } cases[] = {
        {"an unchanged code of letters stays", "", "", "AB-123 Uvozni sok"},
        {"a changed code must be digits", "1';x", "Sifra sme sadrzati samo cifre.",
         "AB-123 Uvozni sok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        Search("Uvozni");
        dlg->Brw->setFocus();
        vt::ModalScript script;
        std::string shownAgain;
        script
            .Do([&](QWidget* w) {
                if (!c.pasted.empty())
                    static_cast<vido::TEditString*>(Form(w)->Item(1))->SetData(c.pasted);
                Fill(Form(w), 2, "Uvozni sok");
            })
            .Press("Ok");
        if (*c.message)
            script.Do([&](QWidget* w) { shownAgain = rt::AllTrim(Text(Form(w), 2)); })
                .Press("Odustani");
        Click(dlg->IcoUpd);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unanswered(), 0);
        EXPECT_EQ(
            Scalar("select orgsifra || ' ' || trim(naziv) from artikli where sifra = '000007'"),
            *c.message ? "AB-123 Uvozni" : c.stored);
        if (*c.message) {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].text, c.message);
            EXPECT_EQ(shownAgain, "Uvozni sok") << "the edit is still in the form";
        } else {
            EXPECT_TRUE(boxes.Messages().empty());
            // The name is put back so that the next case starts from the same row.
            Exec("update artikli set naziv = 'Uvozni' where sifra = '000007'");
        }
    }
}

// Leaving the search field runs the search even when its text is unchanged. This brings back the
// list for "o" after an add had narrowed it to the new article.
TEST_F(TArtikliDb, LeavingTheSearchFieldAlwaysSearches) {
    Sample();
    Search("o");  // Mleko twice, Sok 123
    ASSERT_EQ(dlg->Ds->RowCount(), 3);
    // After an add the list shows the new article alone; leaving the unchanged field
    // brings the list of its text back.
    vt::ModalScript script;
    script.Do([&](QWidget* w) { Fill(Form(w), 2, "Novo"); }).Press("Ok");
    Click(dlg->IcoAdd);
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(dlg->Ds->RowCount(), 1);
    dlg->activateWindow();
    QApplication::processEvents();
    dlg->EdtPretraga->setFocus();
    QTest::keyClick(dlg->EdtPretraga, Qt::Key_Tab);  // the field is left unchanged
    ASSERT_FALSE(dlg->EdtPretraga->hasFocus());
    EXPECT_EQ(Listed(), "000124 8600003 Mleko;000124 8600004 Mleko;000125  Novo;120001  Sok 123;");
    // A changed field searches when it is left.
    dlg->EdtPretraga->setFocus();
    // The field now holds "ox", which matches no article, so the list is empty.
    QTest::keyClicks(dlg->EdtPretraga, "x");
    QTest::keyClick(dlg->EdtPretraga, Qt::Key_Tab);
    EXPECT_EQ(Listed(), "");
}

// Tab leaves the article grid for the next control and comes round to it again; Shift+Tab
// goes back. Real Tab key presses.
TEST_F(TArtikliDb, TabLeavesTheGrids) {
    // An empty text from each helper means it found no problem.
    Sample();
    Search("");
    for (QWidget* grid : {dlg->Brw}) EXPECT_EQ(vt::GridTabProblems(dlg, grid), "");
    const std::vector<std::string> clipped = vt::ClippedTexts(dlg);
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
}

}  // namespace
