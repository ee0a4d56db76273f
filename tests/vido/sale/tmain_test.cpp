/*
 * Drives the sale window through the sale fixture. Every search form appends a stored line, and
 * the customer display (fp) and the last-transaction labels follow each change. A quantity typed
 * in the search field and one entered in the editor are refused under the same rule. A lost server
 * or refused writes leave the total equal to the stored lines. Line and receipt storno, leftover
 * lines reloaded under the same number, header texts, the menu, layout scaling, and texts that
 * must not be clipped are covered too. Every modal dialog is answered by a ModalScript that is set
 * up before the call that opens the dialog.
 */
#include "vido/sale/tmain.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "relata/tpgtable.h"
#include "runtime/errorlog.h"
#include "tests/support/fitcheck.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/ticon.h"
#include "vido/controls/timagemenu.h"
#include "vido/sale/tpopust.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/mainloop.h"

namespace {

using TMainTest = vt::SaleTest;
using vt::Pump;

// The total as text with two decimals and no thousands separator, for example "1019.10", while
// LblIznos shows "2,897.20".
std::string Amount(const vido::TMain& w) { return w.GetIznos().Text(); }

TEST_F(TMainTest, EachSearchFormAppendsItsArticle) {
    struct Case {
        const char* text;
        const char* stored;  // sifra kol cena iznos
        const char* display2;
    };
    // Each case adds one line. The running total is 120 + 360 + 299.70 + 120 + 50 + 120 + 10 + 15
    // + 1000 + 240 + 562.50 = 2,897.20, the value LblIznos must show at the end. The two scale
    // labels give weight 2.000 for two different articles. The display shows three decimals for
    // label weights and for fractional quantities.
    const Case cases[] = {
        {"123", "000001 1.000 120.00 120.00", "1 X 120.00"},
        {"3*123", "000001 3.000 120.00 360.00", "3 X 120.00"},
        {"3@124", "000002 3.000 99.90 299.70", "3 X 99.90"},
        {"8600000000017", "000001 1.000 120.00 120.00", "1 X 120.00"},
        {"12345678", "000006 1.000 50.00 50.00", "1 X 50.00"},
        {"čokolada đ", "000001 1.000 120.00 120.00", "1 X 120.00"},
        {"12ab", "000004 1.000 10.00 10.00", "1 X 10.00"},
        {"2*3*A", "000005 2.000 7.50 15.00", "2 X 7.50"},
        {"2000500020000", "000003 2.000 500.00 1000.00", "2.000 X 500.00"},
        {"2000123020000", "000001 2.000 120.00 240.00", "2.000 X 120.00"},
        {"1.125*778", "000007 1.125 500.00 562.50", "1.125 X 500.00"},
    };
    vido::TMain& w = Open();
    std::size_t n = 0;
    rt::Money total;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(QString::fromUtf8(c.text));
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), ++n);
        EXPECT_EQ(stored.back(), c.stored);
        EXPECT_EQ(fp.Last().second, c.display2);
        EXPECT_TRUE(w.edtPretraga->text().isEmpty());
        EXPECT_EQ(w.Ds->RecNo(), long(n));  // the new line is the current one
    }
    // No search here raises the invalid-article tone.
    EXPECT_EQ(tone.starts, 0);
    EXPECT_EQ(Amount(w), Scalar("select sum(iznos) from vido_stav"));
    // The last-transaction labels show the last line, 1.125 × 500.00 = 562.50, padded to their
    // formats.
    EXPECT_EQ(Shown(w.LblTrsIznos), "       562.50");
    EXPECT_EQ(Shown(w.LblTrsKol), "      1.125");
    EXPECT_EQ(Shown(w.LblTrsSifra), "000778");
    EXPECT_EQ(Shown(w.LblTrsNaziv), "ŠEĆER");
    EXPECT_EQ(Shown(w.LblIznos), "     2,897.20");
    // Every line was stored as a sale line (stt_rob) for the register's firm and warehouse, dated
    // today, with a tariff and a positive rate.
    EXPECT_EQ(Scalar("select count(*) from vido_stav where stt_rob and kid='001' and magacin='002'"
                     " and datum=current_date and tarifa is not null and stopa>0"),
              std::to_string(n));
}

// The server gone while the cashier searches: the box says so, and no invalid-article alert
// follows it, since the article was never looked at.
TEST_F(TMainTest, ASearchTheServerDidNotAnswerShowsOnlyTheServerBox) {
    vido::TMain& w = Open();
    // Ends the window's own server session, so the next query fails on a lost connection.
    Scalar("select pg_terminate_backend(" + std::to_string(conn->BackendPID()) + ")");
    boxes.Clear();
    const int alerts = tone.starts;
    vt::ModalScript script;
    // If an alert did appear, this key would answer it, and it would then be listed in Shown; the
    // test expects the list to stay empty.
    script.Key(Qt::Key_F10, Qt::ShiftModifier);  // would end an alert
    Search("123");
    EXPECT_TRUE(script.Shown().empty()) << script.Shown()[0].text.toStdString();
    EXPECT_EQ(tone.starts, alerts);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text,
              "Server baze podataka nije dostupan.\r\nProverite server i mrezu, pa pokusajte "
              "ponovo.");
    EXPECT_TRUE(w.edtPretraga->text().isEmpty());
    // The connection is reset so that Stored can query again.
    ASSERT_TRUE(conn->Reset());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(TMainTest, QuantitiesNoLineMayHaveAreRefusedAtEntry) {
    struct Case {
        const char* text;
        const char* message;  // "" the invalid-article alert
    };
    // Cases with an empty message must raise the invalid-article alert. Values beyond 99999.999,
    // the largest quantity a line takes, get the "too large" message instead, as with 100000.
    const Case cases[] = {
        {"0*123", ""},
        {"abc*123", ""},
        {"0,0001*500", ""},  // less than the thousandth a line stores
        {"0,0004*903", ""},
        {"-2*123", ""},
        {"1e9*123", ""},  // no exponent: it would be read as 1
        {"1E3*500", ""},
        {"2,0004*500", ""},  // more decimals than the line keeps: not rounded silently
        {"0,0006*500", ""},
        {"+2*123", ""},
        {"99999999999*123", "Vrednost je prevelika."},
        {"1000000*500", "Vrednost je prevelika."},
        {"100000*500", "Vrednost je prevelika."},
    };
    vido::TMain& w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        const int alerts = tone.starts;
        vt::ModalScript script;
        // Shift+F10 is queued only where an alert is expected, and it ends that alert.
        if (!*c.message) script.Key(Qt::Key_F10, Qt::ShiftModifier);
        Search(QString::fromUtf8(c.text));
        EXPECT_TRUE(script.Done());
        if (*c.message) {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].text, c.message);
            EXPECT_EQ(tone.starts, alerts);
        } else {
            ASSERT_FALSE(script.Shown().empty());
            EXPECT_EQ(script.Shown()[0].text, "Nevalidan artikal\nShift + F10 za nastavak");
            EXPECT_TRUE(boxes.Messages().empty());
        }
        EXPECT_TRUE(Stored().empty());
        EXPECT_TRUE(w.GetIznos().IsZero());
        EXPECT_TRUE(w.edtPretraga->text().isEmpty());
    }
    // The smallest and the largest quantity a line takes; the stored total equals its lines.
    Search("0,001*500");
    Search("99999,999*500");
    // 0.001 × 500 = 0.50 and 99999.999 × 500 = 49999999.50, the two ends of the allowed range.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"000003 0.001 500.00 0.50",
                                                  "000003 99999.999 500.00 49999999.50"}));
    // The total matches both the per-line rounded products and the stored amounts, so no rounding
    // drift builds up.
    EXPECT_EQ(Amount(w), Scalar("select sum(round(kol*cena,2)) from vido_stav"));
    EXPECT_EQ(Amount(w), Scalar("select sum(iznos) from vido_stav"));
}

// The quantity editor (F10) and a quantity typed in the search field follow one rule: the
// same refusals with the same alert or message, and what is taken is what was typed.
TEST_F(TMainTest, BothRoadsFollowOneQuantityRule) {
    enum Outcome { kStored, kAlert, kTooLarge };
    struct Case {
        const char* typed;
        const char* code;
        Outcome outcome;
        const char* kol;  // stored, when taken
    } cases[] = {
        {"3", "123", kStored, "3.000"},     {"2,5", "500", kStored, "2.500"},
        {"0.125", "500", kStored, "0.125"}, {"99999.999", "500", kStored, "99999.999"},
        {"2,5", "123", kAlert, ""},  // a piece article in whole pieces only
        {"0", "123", kAlert, ""},           {"-1", "123", kAlert, ""},
        {"0,0001", "500", kAlert, ""},  // below the thousandth a line keeps
        {"2.0004", "500", kAlert, ""},      {"1e9", "123", kAlert, ""},
        {"abc", "123", kAlert, ""},         {"99999999", "123", kTooLarge, ""},
        {"100000", "500", kTooLarge, ""},   {"1234567890", "123", kTooLarge, ""},
    };
    vido::TMain& w = Open();
    for (const Case& c : cases) {
        for (bool editor : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + "*" + c.code + (editor ? " in the editor" : ""));
            boxes.Clear();
            vt::ModalScript script;
            if (editor) {
                // The typed text is confirmed with F10 inside whatever widget has focus, which is
                // the editor.
                Search(c.code);
                script.Type(c.typed).Do(
                    [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10); },
                    true);
            }
            if (c.outcome == kAlert) script.Key(Qt::Key_F10, Qt::ShiftModifier);
            if (editor) w.KolEdit();
            else Search(QString::fromUtf8(c.typed) + "*" + c.code);
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(script.Unanswered(), 0);
            bool alert = false;
            for (const auto& shown : script.Shown())
                alert = alert || shown.text == "Nevalidan artikal\nShift + F10 za nastavak";
            EXPECT_EQ(alert, c.outcome == kAlert);
            if (c.outcome == kTooLarge) {
                ASSERT_EQ(boxes.Messages().size(), 1u);
                EXPECT_EQ(boxes.Messages()[0].text, "Vrednost je prevelika.");
            } else {
                EXPECT_TRUE(boxes.Messages().empty());
            }
            const std::vector<std::string> stored = Stored();
            // The expected kol after a refusal is "1.000" on the editor road, where the line
            // already exists, and nothing on the search road.
            const std::string kol = c.outcome == kStored ? c.kol : editor ? "1.000" : "";
            if (kol.empty()) {
                EXPECT_TRUE(stored.empty());
                continue;
            }
            ASSERT_EQ(stored.size(), 1u);
            // Takes the quantity field out of "sifra kol cena iznos": from "000003 2.500 500.00
            // 1250.00" it returns "2.500".
            EXPECT_EQ(stored[0].substr(7, stored[0].find(' ', 7) - 7), kol);
            EXPECT_EQ(Amount(w), Scalar("select sum(iznos) from vido_stav"));
            // The line is removed so the next pass starts with an empty receipt.
            w.Storno();
        }
    }
}

// A value too large for its column that still reaches the server is told in Serbian; the
// server's words go to the error log.
TEST_F(TMainTest, AnOverflowInTheDatabaseIsToldInSerbian) {
    // The error log is pointed at a temporary file, so the server's own message can be read back
    // afterwards.
    const std::string log = testing::TempDir() + "tmain_error.log";
    std::remove(log.c_str());
    rt::SetErrorLogPath(log);
    vido::TMain& w = Open();
    Search("123");
    Exec("alter table vido_stav alter column iznos type numeric(6,2);");
    Search("9*124");  // 899.10 fits, the total does not matter to the column
    ASSERT_EQ(Stored().size(), 2u);
    boxes.Clear();
    // 100 × 120.00 = 12000.00 overflows the column, so the server refuses the insert.
    Search("100*123");  // 12000.00 does not fit numeric(6,2)
    rt::SetErrorLogPath("");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Vrednost je prevelika.");
    EXPECT_EQ(boxes.Messages()[0].title, "Greska");
    EXPECT_EQ(Stored().size(), 2u);
    // The refused line changes nothing: the total stays 120.00 + 899.10.
    EXPECT_EQ(Amount(w), "1019.10");
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // 22003 is the standard SQLSTATE for a numeric value out of range.
    EXPECT_NE(logged.find("22003"), std::string::npos) << logged;
    EXPECT_NE(logged.find("numeric field overflow"), std::string::npos) << logged;
}

TEST_F(TMainTest, SeveralHitsOpenThePickerAndACancelAddsNothing) {
    vido::TMain& w = Open();
    vt::ModalScript pick;
    std::vector<std::string> clipped;
    QString naziv, cena;
    // Reads the first row of the picker before moving. Down then Return chooses the second hit,
    // article 000002 at 99.90.
    pick.Do([&](QWidget* list) {
            auto* grid = list->findChild<QTableView*>();
            ASSERT_TRUE(grid);
            naziv = grid->model()->index(0, 1).data().toString();
            cena = grid->model()->index(0, 3).data().toString().trimmed();
            clipped = vt::ClippedTexts(list);
            vt::SaveScreenshot(list, "sale_picker");
        })
        .Key(Qt::Key_Down)
        .Key(Qt::Key_Return);
    Search("čokolada");
    ASSERT_TRUE(pick.Done());
    // Whole headings, names without their padding, prices with two decimals.
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    EXPECT_EQ(naziv.toStdString(), "ČOKOLADA ĐAK");
    EXPECT_EQ(cena.toStdString(), "120.00");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0], "000002 1.000 99.90 99.90");
    EXPECT_TRUE(w.edtPretraga->isEnabled());

    vt::ModalScript cancel;
    // Escape closes the picker without choosing, and the search field ends up empty.
    cancel.Key(Qt::Key_Escape);
    Search("čokolada");
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(tone.starts, 0);
    EXPECT_TRUE(w.edtPretraga->text().isEmpty());
}

TEST_F(TMainTest, NoArticleRaisesTheAlertUntilShiftF10) {
    vido::TMain& w = Open();
    // None of these texts yields an article: an unknown code, a quantity with no code, a lone
    // separator, a fractional quantity for a piece article, and an unknown form.
    for (const char* text : {"999999", "5*", "*", "1.5*123", "#1"}) {
        SCOPED_TRACE(text);
        vt::ModalScript script;
        bool blocked = false;
        // While the alert is up the window is disabled. Plain F10 and Escape do not end the alert;
        // only Shift+F10 does.
        script.Do([&](QWidget*) { blocked = !w.isEnabled(); })
            .Key(Qt::Key_F10)
            .Key(Qt::Key_Escape)
            .Key(Qt::Key_F10, Qt::ShiftModifier);
        Search(text);
        ASSERT_TRUE(script.Done());
        ASSERT_FALSE(script.Shown().empty());
        EXPECT_EQ(script.Shown()[0].text, "Nevalidan artikal\nShift + F10 za nastavak");
        EXPECT_TRUE(blocked);
        EXPECT_TRUE(w.isEnabled());
        // Focus returns to the search field only after events run, so the check comes after Pump.
        Pump(20);
        EXPECT_EQ(QApplication::focusWidget(), w.edtPretraga);
        EXPECT_TRUE(w.edtPretraga->text().isEmpty());
        EXPECT_TRUE(Stored().empty());
    }
}

TEST_F(TMainTest, PlusMinusAndTheQuantityEditor) {
    vido::TMain& w = Open();
    Search("123");
    w.IncrPlus();
    EXPECT_EQ(Stored()[0], "000001 2.000 120.00 240.00");
    EXPECT_EQ(fp.Last(),
              std::make_pair(std::string("ČOKOLADA ĐAK"), std::string("2.000 X 120.00")));
    w.IncrMinus();
    // A whole quantity does not go below 1: the first minus takes 2 to 1, and the second leaves it
    // at 1.
    w.IncrMinus();  // 1 stays
    EXPECT_EQ(Stored()[0], "000001 1.000 120.00 120.00");
    EXPECT_EQ(Amount(w), "120.00");

    struct Edit {
        const char* typed;
        Qt::Key end;
        const char* stored;
    };
    // Return confirms the typed text and F10 stores it. Escape throws the edit away, and retyping
    // the current 3 changes nothing.
    const Edit edits[] = {
        {"3", Qt::Key_F10, "000001 3.000 120.00 360.00"},
        {"7", Qt::Key_Escape, "000001 3.000 120.00 360.00"},
        {"3", Qt::Key_F10, "000001 3.000 120.00 360.00"},  // the same: nothing changes
        {"4", Qt::Key_F10, "000001 4.000 120.00 480.00"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.typed);
        vt::ModalScript script;
        script.Type(e.typed).Key(Qt::Key_Return).Key(e.end);
        w.KolEdit();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(Stored()[0], e.stored);
    }
    EXPECT_EQ(Amount(w), "480.00");
    // A weighed article keeps its fraction in the editor; minus takes one off it.
    Search("500");
    vt::ModalScript script;
    script.Type("1.5").Key(Qt::Key_F10);
    w.KolEdit();
    // The editor keeps the fraction 1.5, and minus takes it to 0.5, giving 0.5 × 500 = 250.00. The
    // total becomes 480 + 250 = 730.00.
    w.IncrMinus();  // 1.5 becomes 0.5
    EXPECT_EQ(Stored()[1], "000003 0.500 500.00 250.00");
    EXPECT_EQ(Amount(w), "730.00");
}

// "+" pressed in the window stops at the largest quantity a line takes, with the message a
// typed quantity gets; the quantity editor shows exactly the text the rule then judges.
TEST_F(TMainTest, PlusStopsAtTheLimitAndTheEditorShowsWhatItJudges) {
    vido::TMain& w = Open();
    // Routes key presses in the window to its actions, the way the running program does.
    vido::TMainLoop keys(w);
    Search("99998,999*500");
    // 99998.999 + 1 reaches exactly 99999.999, the largest allowed quantity, so the first plus is
    // taken.
    QTest::keyClick(w.edtPretraga, Qt::Key_Plus);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"000003 99999.999 500.00 49999999.50"}));
    EXPECT_TRUE(boxes.Messages().empty());
    // A second plus would pass the limit, so it shows the message and leaves the line unchanged.
    QTest::keyClick(w.edtPretraga, Qt::Key_Plus);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"000003 99999.999 500.00 49999999.50"}));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Vrednost je prevelika.");

    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"100000", "100000"}, {"1e9", "1e9"}, {"-1", "-1"}, {"2.0004", "2.0004"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shown;
        vt::ModalScript script;
        // The editor's text is captured before F10, so the test sees exactly the string the rule
        // then judges. A queued Shift+F10 ends the alert for a refused text.
        script.Type(c.typed)
            .Do([&](QWidget*) {
                auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                shown = field ? field->text().toStdString() : "";
                vt::SaveScreenshot(QApplication::focusWidget()->window(), "tmain_kol_editor");
            })
            .Key(Qt::Key_F10);
        script.Key(Qt::Key_F10, Qt::ShiftModifier);  // ends the alert of a refused text
        QTest::keyClick(w.edtPretraga, Qt::Key_F10);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Stored(), (std::vector<std::string>{"000003 99999.999 500.00 49999999.50"}));
    }
}

TEST_F(TMainTest, StornoOfTheOnlyLineAndOfTheWholeReceipt) {
    vido::TMain& w = Open();
    Search("123");
    w.Storno();
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(w.GetIznos().IsZero());
    // A line storno is sent to the display with the negated quantity.
    EXPECT_EQ(fp.Last(),
              std::make_pair(std::string("ČOKOLADA ĐAK"), std::string("-1.000 X 120.00")));

    Search("123");
    Search("2*124");
    {
        vt::ModalScript no;
        no.Press("Ne");
        w.StornoSve();
        ASSERT_EQ(no.Shown().size(), 1u);
        EXPECT_EQ(no.Shown()[0].text, "Ponistiti racun ?");
        EXPECT_EQ(Stored().size(), 2u);
        // 120.00 + 2 × 99.90 = 319.80: answering "Ne" keeps both lines.
        EXPECT_EQ(Amount(w), "319.80");
    }
    {
        vt::ModalScript yes;
        yes.Press("Da");
        w.StornoSve();
        EXPECT_TRUE(Stored().empty());
        EXPECT_TRUE(w.GetIznos().IsZero());
        EXPECT_EQ(fp.Last(), std::make_pair(std::string("Storno"), std::string("Racuna")));
    }
    {
        // On an empty receipt nothing is asked and no display line is sent.
        vt::ModalScript none;  // an empty receipt asks nothing
        w.StornoSve();
        Pump(50);
        EXPECT_EQ(none.Unanswered(), 0);
        EXPECT_TRUE(none.Shown().empty());
    }
}

TEST_F(TMainTest, LeftoverLinesComeBackInOrderUnderTheSameNumber) {
    // Only the number 000007 of register 003 with vd 255 counts, so the next receipt is 000008.
    // The rows with vd 250 or object 009 are ignored.
    Exec(
        "insert into vido_dok (kid,objekat,vd,broj) values ('001','003','255','000007'),"
        " ('001','003','250','000050'), ('001','009','255','000070');");
    vido::TMain& first = Open();
    EXPECT_EQ(first.DokId, "003255000008");
    EXPECT_EQ(Shown(first.LblRacun), "003-255-000008");
    Search("124");
    Search("2*123");
    Search("12345678");
    // Destroy leaves the lines stored, and it clears the display and the options menu.
    first.Destroy();
    EXPECT_FALSE(first.Opcije);  // the menu goes with the window
    EXPECT_EQ(fp.Last(), std::make_pair(std::string(), std::string()));

    vido::TMain& again = Open();
    EXPECT_EQ(again.DokId, "003255000008");
    ASSERT_EQ(again.Ds->RowCount(), 3);
    EXPECT_EQ(again.Ds->Cell(1, again.Ds->ColPos("sifra")).Text(), "000124");
    EXPECT_EQ(again.Ds->Cell(2, again.Ds->ColPos("sifra")).Text(), "000123");
    EXPECT_EQ(again.Ds->Cell(3, again.Ds->ColPos("sifra")).Text(), "000777");
    EXPECT_EQ(again.Ds->Cell(3, again.Ds->ColPos("rbroj")).Int(), 3);
    // The reloaded lines give 99.90 + 2 × 120.00 + 50.00 = 389.90, in the order they were entered,
    // with rbroj 1 to 3.
    EXPECT_EQ(Amount(again), "389.90");
    EXPECT_EQ(Shown(again.LblTitle), "AppMod: Prodajni rezim rada");
}

TEST_F(TMainTest, HeaderTextsAndTheCustomerDisplayAtLoad) {
    vido::TMain& w = Open();
    ASSERT_FALSE(fp.shown.empty());
    // The first display message at load shows the cashier's name and the receipt number.
    EXPECT_EQ(fp.shown.front(),
              std::make_pair(std::string("Petar Petrović"), std::string("003-255-000001")));
    EXPECT_EQ(Shown(w.LblKorisnik), "pera@kasa\r\nPetar Petrović");
    EXPECT_EQ(Shown(w.LblMagNaziv), "002 Prodavnica Čukarica");
    EXPECT_EQ(Shown(w.LblPosDriver), "003 FpTest");
    EXPECT_EQ(Shown(w.LblFirmaNaziv), "Demo prodavnica d.o.o.");
    EXPECT_EQ(Shown(w.LblIznos), "         0.00");
    EXPECT_EQ(w.windowTitle().toStdString(), "Brevant Verzija:2.0");
    EXPECT_EQ(platform::ToolTipText(w.IcoStorno), "Storno odabrane stavke");
    EXPECT_EQ(platform::ToolTipText(w.IcoKraj), "Odjava kasira");
    EXPECT_EQ(w.Opcije->GetItem(1).caption.value_or(""), "Baza artikala");
    EXPECT_EQ(w.Opcije->GetItem(5).caption.value_or(""), "Provera Stanja/Cena\tCtrl A");
}

TEST_F(TMainTest, MenuBeginsWithSynchronisationWithAMasterServer) {
    SysPos->SetNoIVar("Master_Present", true);
    vido::TMain& w = Open();
    EXPECT_EQ(w.Opcije->GetItem(1).caption.value_or(""), "Sinhronizacija");
    EXPECT_EQ(w.Opcije->GetItem(2).style, vido::TImageMenu::kSeparator);
    // Turning Master_Present on puts the sync item and a separator at the top, and the menu then
    // holds 32 items.
    EXPECT_EQ(w.Opcije->ItemCount(), 32);
}

TEST_F(TMainTest, LinksSurviveChangesAndGoWhenTheTotalIsZero) {
    vido::TMain& w = Open();
    Search("123");
    w.Partner = "00001";
    w.LnkDokId = "002230000015";
    Search("124");
    w.IncrPlus();
    // Partner and link survive adding lines and plus. A StornoSve down to zero total clears both
    // and the linked title.
    EXPECT_EQ(w.Partner, "00001");
    EXPECT_EQ(Shown(w.LblTitle), "AppMod: Povezani dokument 002230000015");
    vt::ModalScript yes;
    yes.Press("Da");
    w.StornoSve();
    EXPECT_EQ(w.Partner, "");
    EXPECT_EQ(w.LnkDokId, "");
    EXPECT_EQ(Shown(w.LblTitle), "AppMod: Prodajni rezim rada");
    // A total of 0.004 counts as zero.
    w.LnkDokId = "x";
    // 0.004 rounds to 0.00, which counts as a zero total and drops the link.
    w.SetIznos(rt::Money::FromNumber(0.004));
    EXPECT_EQ(w.LnkDokId, "");
}

TEST_F(TMainTest, StockCountModeAndLoggingOut) {
    vido::TMain& w = Open();
    Search("123");
    // Both stock-count mode and logout are refused while the receipt has lines.
    w.Popis();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Zapoceta transakcija.\r\nOperacija nije dozvoljena !");
    w.Kraj();
    EXPECT_EQ(boxes.Messages().back().text, "Zapocet racun, izlaz iz programa nije moguc !");
    w.Storno();
    {
        vt::ModalScript yes;
        yes.Press("Da");
        w.Popis();
        EXPECT_EQ(yes.Shown()[0].text, "Prebaciti kasu u popisni mod ?");
    }
    EXPECT_TRUE(SysApp->Get("Popis").Bool());
    EXPECT_EQ(Shown(w.LblTitle), "AppMod: Popisni rezim rada");
    Search("123");
    // Lines entered in stock-count mode are stored with stt_rob false.
    EXPECT_EQ(Scalar("select stt_rob from vido_stav"), "f");
    w.Storno();
    EXPECT_EQ(Shown(w.LblTitle), "AppMod: Popisni rezim rada");
    {
        vt::ModalScript yes;
        yes.Press("Da");
        w.Kraj();
        EXPECT_EQ(yes.Shown()[0].title, "K R A J");
    }
    Pump(20);
    // After Kraj is confirmed, the window is hidden once events run.
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TMainTest, RefusedWritesKeepTheTotalEqualToTheStoredLines) {
    vido::TMain& w = Open();
    Search("123");
    // The check refuses 100 × 124, and the trigger refuses every delete, so neither the insert nor
    // any storno can reach the table.
    Exec(
        "alter table vido_stav add constraint small check (kol < 100);"
        "create function no_delete() returns trigger language plpgsql as"
        " $$ begin raise exception 'zabranjeno'; end $$;"
        "create trigger no_delete before delete on vido_stav for each row execute function "
        "no_delete();");
    Search("100*124");
    EXPECT_EQ(Stored().size(), 1u);
    // After a refused insert the total stays equal to the one stored line.
    EXPECT_EQ(Amount(w), "120.00");
    EXPECT_FALSE(boxes.Messages().empty());
    const auto shown = fp.shown.size();
    w.Storno();
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Amount(w), "120.00");
    EXPECT_EQ(fp.shown.size(), shown);  // nothing shown for a line that stayed
    vt::ModalScript yes;
    yes.Press("Da");
    w.StornoSve();
    // After a refused delete, for one line or the whole receipt, the total stays the same and the
    // display gets nothing.
    EXPECT_EQ(Amount(w), "120.00");
    EXPECT_EQ(fp.shown.size(), shown);
}

TEST_F(TMainTest, LayoutAnchoringAndTheLamps) {
    vido::TMain& w = Open();
    auto geo = [](QWidget* c) {
        const QPoint p = platform::CurrentPos(c);
        return std::vector<int>{p.x(), p.y(), c->width(), c->height()};
    };
    EXPECT_EQ(geo(w.GrpRacun), (std::vector<int>{8, 524, 380, 40}));
    EXPECT_EQ(geo(w.brw), (std::vector<int>{8, 60, 500, 368}));
    EXPECT_EQ(geo(w.GrpKlijent), (std::vector<int>{520, 364, 264, 112}));
    EXPECT_EQ(geo(w.IcoNaplati), (std::vector<int>{460, 4, 48, 48}));
    // The name gives the figures the room they need in our font.
    EXPECT_EQ(geo(w.LblTrsNaziv), (std::vector<int>{58, 8, 142, 20}));
    EXPECT_EQ(w.brw->FntSize, 8);
    // Widening by 100 moves right-anchored parts 100 to the right and stretches the grid from 500
    // to 600. LblTrsNaziv scales with its frame: 58 × 600 / 500 = 69.6, which rounds to 70.
    w.resize(900, 600);
    Pump(5);
    EXPECT_EQ(geo(w.brw), (std::vector<int>{8, 60, 600, 368}));
    EXPECT_EQ(geo(w.LblTitle), (std::vector<int>{8, 564, 876, 24}));
    EXPECT_EQ(geo(w.GrpKlijent), (std::vector<int>{620, 364, 264, 112}));
    EXPECT_EQ(geo(w.IcoNaplati), (std::vector<int>{560, 4, 48, 48}));
    EXPECT_EQ(geo(w.GrpIznos), (std::vector<int>{240, 4, 312, 52}));
    EXPECT_EQ(geo(w.LblTrsNaziv)[0], 70);  // scaled with its frame: 58 * 600 / 500
    EXPECT_EQ(w.brw->FntSize, 10);         // 600 / 77 = 7.8 -> 8, + 2
    w.resize(700, 500);
    Pump(5);
    // A resize below 800 × 600 is held at that minimum size.
    EXPECT_EQ(w.width(), 800);
    EXPECT_EQ(w.height(), 600);
    w.SetRx(true);
    // SetRx swaps the lamp between the on and off bitmaps, compared pixel by pixel.
    EXPECT_EQ(w.LedRx->pixmap().toImage(), w.BmpOn.toImage());
    w.SetRx(false);
    EXPECT_EQ(w.LedRx->pixmap().toImage(), w.BmpOff.toImage());
}

// "Zadnja transakcija" shows the open receipt's last change: a discount shows the new price,
// and a receipt without lines (closed or emptied) leaves it empty.
TEST_F(TMainTest, LastTransactionFollowsTheOpenReceipt) {
    vido::TMain& w = Open();
    Search("2*123");
    Search("124");
    EXPECT_EQ(Shown(w.LblTrsSifra), "000124");
    {
        vt::ModalScript script;
        script
            .Do([](QWidget* d) {
                auto* p = qobject_cast<vido::TPopust*>(d);
                ASSERT_TRUE(p);
                p->EdtPop->setFocus();
                // A 10% discount is applied to all lines. 120.00 becomes 108.00, so 2 × 108.00 =
                // 216.00, and 99.90 becomes 89.91.
                QTest::keyClicks(p->EdtPop, "10");
                QTest::keyClick(p->EdtPop, Qt::Key_Tab);
                QTest::keyClick(p->BtnNaSve, Qt::Key_Space);
            })
            .Close();
        w.Popust();
        EXPECT_TRUE(script.Done());
    }
    ASSERT_EQ(Stored(),
              (std::vector<std::string>{"000001 2.000 108.00 216.00", "000002 1.000 89.91 89.91"}));
    const std::string cena = platform::TransformNumber(w.Ds->Get("cena").Double(), "99,999.99");
    EXPECT_EQ(Shown(w.LblTrsCena), cena);
    // The current row may be either line, so the shown price is checked against the row's own
    // value and against both prices.
    EXPECT_TRUE(cena == "   108.00" || cena == "    89.91") << cena;
    EXPECT_EQ(Shown(w.LblTrsIznos),
              platform::TransformNumber(w.Ds->Get("iznos").Double(), "99,999,999.99"));
    vt::SaveScreenshot(&w, "sale_window_discount");
    const std::vector<std::string> clipped = vt::ClippedTexts(w.GrpZadTrans);
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    {
        vt::ModalScript yes;  // an emptied receipt, as a closed one, has no last transaction
        yes.Press("Da");
        w.StornoSve();
    }
    EXPECT_TRUE(Stored().empty());
    // Once the receipt is emptied, every last-transaction label is blank.
    for (QLabel* l : {w.LblTrsSifra, w.LblTrsNaziv, w.LblTrsKol, w.LblTrsCena, w.LblTrsIznos})
        EXPECT_TRUE(l->text().isEmpty()) << l->text().toStdString();
}

TEST_F(TMainTest, Screenshot) {
    vido::TMain& w = Open();
    Search("3*123");
    Search("8600000000017");
    Search("2000500001250");
    Search("12345678");
    w.IncrPlus();
    EXPECT_FALSE(vt::SaveScreenshot(&w, "sale_window").isEmpty());
    // Headings, the lines' names and the last transaction are shown whole.
    for (QWidget* part : {static_cast<QWidget*>(w.brw), static_cast<QWidget*>(w.GrpZadTrans)}) {
        const std::vector<std::string> clipped = vt::ClippedTexts(part);
        EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    }
}

// The last transaction's figures are set in the name's font, not shrunk to their labels, and
// their widest texts still fit.
TEST_F(TMainTest, LastTransactionFiguresAsLargeAsTheName) {
    vido::TMain& w = Open();
    Search("3*123");
    const int name = QFontMetrics(w.LblTrsNaziv->font()).height();
    // Each figure label is paired with the widest text its format can produce.
    const struct {
        QLabel* label;
        const char* widest;
    } figures[] = {{w.LblTrsSifra, "000000"},
                   {w.LblTrsKol, "999,999.999"},
                   {w.LblTrsCena, "99,999.99"},
                   {w.LblTrsIznos, "99,999,999.99"}};
    for (const auto& f : figures) {
        // A figure's font must be at least as tall as the name's. Each label is then filled with
        // its widest text, so a label that clips it is reported.
        EXPECT_GE(QFontMetrics(f.label->font()).height(), name) << f.widest;
        f.label->setText(QString::fromLatin1(f.widest));
    }
    vt::SaveScreenshot(w.GrpZadTrans, "sale_window_last_transaction");
    const std::vector<std::string> clipped = vt::ClippedTexts(w.GrpZadTrans);
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
}

// The picker's headings are words, not the search's column names, and are shown whole.
TEST_F(TMainTest, PickerHeadingsAreCaptions) {
    Open();
    vt::ModalScript pick;
    QStringList headings;
    std::vector<std::string> clipped;
    pick.Do([&](QWidget* list) {
            auto* grid = list->findChild<QTableView*>();
            ASSERT_TRUE(grid);
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                headings << grid->model()->headerData(c, Qt::Horizontal).toString();
            clipped = vt::ClippedTexts(list);
            vt::SaveScreenshot(list, "sale_picker_headings");
        })
        .Key(Qt::Key_Escape);
    Search("čokolada");
    ASSERT_TRUE(pick.Done());
    // The headings are captions, not the column names of the art_search query.
    EXPECT_EQ(headings, QStringList({"Šifra", "Naziv", "JM", "Cena", "ID", "Tarifa", "Stopa"}));
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
}

// The caption under the options gear reads against the window's background: some pixel of
// the icon's lower part stands out from it (contrast ratio at least 4.5, as for text).
TEST_F(TMainTest, OptionsCaptionStandsOutFromTheBackground) {
    vido::TMain& w = Open();
    const QImage icon = w.IcoOpcije->grab().toImage();
    const QColor bg = w.palette().color(w.backgroundRole());
    // Relative luminance with the sRGB linearisation. The contrast ratio (L1 + 0.05) / (L2 + 0.05)
    // ranges from 1 for equal colours to 21.
    auto luminance = [](const QColor& c) {
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    double best = 1;
    // Only the lower third of the icon, where the caption sits, is scanned. The best ratio starts
    // at 1, the value for no contrast at all.
    for (int y = icon.height() * 2 / 3; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const double a = luminance(icon.pixelColor(x, y)), b = luminance(bg);
            best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
    EXPECT_GE(best, 4.5) << bg.name().toStdString();
    vt::SaveScreenshot(w.GrpOpcije, "sale_window_options");
}

}  // namespace
