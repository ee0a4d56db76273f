// The simulated device through the start-up routine's calling order, its receipt over the
// article mirror, and the boxes its other operations show.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/msgbox.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fiscaldrivers.h"
#include "vido/fiscal/tfptest.h"

namespace {

using rt::Money;
using rt::Value;
using vido::TFpDriver;

// One exchange with the simulated device shows as Tx on, Tx off, Rx on, Rx off, in that order.
const char* const kExchange = "T+T-R+R-";

// Repeats the pattern n times, e.g. Exchanges(2) is "T+T-R+R-T+T-R+R-"; n of 0 gives an empty
// string.
std::string Exchanges(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kExchange;
    return s;
}

// Lamp switches as "T+" / "T-" / "R+" / "R-".
void RecordLamps(TFpDriver& fp, std::string& log) {
    // The lambdas keep a reference to log, so log must outlive every call through SetTx and SetRx.
    fp.SetTx = [&log](bool on) { log += on ? "T+" : "T-"; };
    fp.SetRx = [&log](bool on) { log += on ? "R+" : "R-"; };
}

// Builds a payment with Izn and Got as given, Upl equal to Got, and Cek, Kre and Rac at zero.
// Amounts carry 2 decimals.
std::shared_ptr<vido::TType> Payment(double izn, double got) {
    auto pay = vido::TType::New();
    pay->SetNoIVar("Izn", Value::Num(izn, 2));
    pay->SetNoIVar("Got", Value::Num(got, 2));
    pay->SetNoIVar("Cek", 0);
    pay->SetNoIVar("Kre", 0);
    pay->SetNoIVar("Rac", 0);
    pay->SetNoIVar("Upl", Value::Num(got, 2));
    return pay;
}

// Flattens a 1-based list of pairs into "NAME=value;" text so results compare as strings; ToText
// writes true as ".T.".
std::string Pairs(const Value& pairs) {
    std::string s;
    for (std::size_t i = 1; i <= pairs.Size(); ++i)
        s += pairs[i][1].Text() + "=" + pairs[i][2].ToText() + ";";
    return s;
}

using vt::Bars;

class TFpTestDb : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        // When the base fixture skipped or failed, SetUp returns before adding articles, so
        // nothing below runs without a database.
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
        Article("000003", "Jaja", 2, "310");
        // Create runs before the lamps are recorded, so nothing it does appears in lamps.
        fp.Create();
        RecordLamps(fp, lamps);
    }
    vido::TFpTest fp;
    std::string lamps;
};

// Follows the start-up routine's order: NewFpDriver, Create, lamps, Open, Vreme, RacunInfo, Racun,
// Close, Destroy.
TEST_F(TFpTestDb, StartUpOrderSaleAndShutDown) {
    vido::RegisterFiscalDrivers();
    // Create must leave these settings as they were set before it.
    SysApp->SetNoIVar("MaxKusurCek", 123);
    SysApp->SetNoIVar("MaxLength", 17);

    // New by the settings' driver name, then Create without arguments.
    auto driver =
        vido::NewFpDriver("T" + rt::AllTrim(" FpTest "), {"x", "10.0.0.1", 4, 9600, true});
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ClassName(), "TFpTest");
    driver->Create();
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 123);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 17);
    // Calling the default lamp before RecordLamps must do nothing and not fail; RecordLamps then
    // replaces it.
    driver->SetTx(true);  // the lamps exist and do nothing until the sale window takes them
    RecordLamps(*driver, lamps);

    ASSERT_TRUE(driver->Open());
    EXPECT_TRUE(driver->lConnected);
    // Given today's date and the current time, Vreme returns today and a time within 2 seconds of
    // now.
    auto [date, time] = driver->Vreme(rt::Date::Today(), rt::TimeText());
    EXPECT_EQ(date, rt::Date::Today());
    EXPECT_LE(std::abs(rt::TimeToSeconds(time) - rt::TimeToSeconds(rt::TimeText())), 2) << time;
    auto given = driver->Vreme(rt::Date::FromYmd(2024, 3, 1), "10:11:12");
    EXPECT_EQ(given.first, rt::Date::FromYmd(2024, 3, 1));
    EXPECT_EQ(given.second, "10:11:12");
    auto [open, due] = driver->RacunInfo();
    EXPECT_FALSE(open);
    EXPECT_EQ(due, Money());

    // A first sale: both articles are new to the mirror; the payment differs from the
    // lines' total and still comes back as it went in.
    Line("001255000001", "000001", "1", "120");
    Line("001255000001", "000002", "2", "45");
    // The lines total 120 + 2 × 45 = 210, yet 999.99 is paid; the result must still carry the
    // payment's pairs unchanged, plus ZAVRSEN=.T..
    auto pay = Payment(999.99, 1000);
    const std::string before = Pairs(pay->GetData());
    QWidget owner;
    owner.show();
    const Value result = driver->Racun(&owner, "001255000001", *pay);
    EXPECT_EQ(Pairs(result), before + "ZAVRSEN=.T.;");
    // The payment record itself is left as it was.
    EXPECT_EQ(Pairs(pay->GetData()), before);

    auto mirror = Mirror();
    ASSERT_EQ(mirror.size(), 2u);
    EXPECT_EQ(mirror[0],
              (std::vector<std::string>{"Hleb", "000002", "-", mirror[0][3], "45.00", "false"}));
    EXPECT_EQ(mirror[1],
              (std::vector<std::string>{"Mleko", "000001", "2", mirror[1][3], "120.00", "false"}));
    // The two new articles get the numbers 1 and 2 in either order, so the concatenated column
    // reads "12" or "21".
    EXPECT_EQ(mirror[0][3] + mirror[1][3] == "12" || mirror[0][3] + mirror[1][3] == "21", true);

    EXPECT_TRUE(driver->Close());
    EXPECT_FALSE(driver->lConnected);
    driver->Destroy();
    // Destroy empties both lamp callbacks.
    EXPECT_FALSE(driver->SetTx);
    EXPECT_FALSE(driver->SetRx);
    // Vreme twice, RacunInfo, two numbered articles, two lines.
    EXPECT_EQ(lamps, Exchanges(7));
    // Any box shown during the whole run fails the test, naming its title and text.
    for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.title << ": " << m.text;
}

TEST_F(TFpTestDb, RepricesAndNumbersEveryLineOfANewArticle) {
    // The mirror already holds Jaja with the number 7 at 300 while the source price is 310, Mleko
    // at its own price, and a nameless 000009 row that must stay as it is.
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('Jaja', '000003', 'KOM', 3, 7, 300, true), ('Mleko', '000001', 'KOM', 2, 3, 120, true),"
        "('', '000009', 'KOM', 2, null, 0, false)");
    const std::string dok = "001255000002";
    Line(dok, "000003", "1", "310");
    Line(dok, "000002", "1", "45");
    Line(dok, "000001", "1", "120");
    Line(dok, "000003", "2", "310");
    Line(dok, "000002", "3", "45");

    std::vector<std::string> seen;
    // Each time Tx goes on, the state of the three progress bars is stored, giving one snapshot
    // per exchange.
    fp.SetTx = [&](bool on) {
        if (on) seen.push_back(Bars());
    };
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    edit->setFocus();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, edit);
    // Takes one screenshot when Rx goes on after the eighth snapshot. The static flag limits this
    // to a single shot.
    fp.SetRx = [&](bool on) {
        static bool shot = false;
        if (on && !shot && seen.size() == 8) {
            shot = true;
            vt::ShootProgress("tfpprodaja_lines");
        }
    };
    fp.Racun(&owner, dok, *Payment(1000, 1000));

    // Hleb is new and stands on two lines: numbered once, it leaves no number unused.
    // Jaja's changed price is sent once per line; Mleko causes no traffic before the sale.
    EXPECT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                            {"", "000009", "2", "-", "0.00", "false"},
                            {"Hleb", "000002", "-", "8", "45.00", "false"},
                            {"Jaja", "000003", "3", "7", "310.00", "true"},
                            {"Mleko", "000001", "2", "3", "120.00", "true"}}));
    // The first bar reads 1/1 throughout, since only Hleb is new. The second counts Jaja's two
    // repriced lines, and the third counts the five sale lines. Bars not yet started read 0/100,
    // and 1 + 2 + 5 gives the 8 snapshots.
    EXPECT_EQ(seen, (std::vector<std::string>{"1/1 0/100 0/100", "1/1 1/2 0/100", "1/1 2/2 0/100",
                                              "1/1 2/2 1/5", "1/1 2/2 2/5", "1/1 2/2 3/5",
                                              "1/1 2/2 4/5", "1/1 2/2 5/5"}));
    // Once Racun returns, no progress window exists and the keyboard focus is back on the edit
    // field.
    EXPECT_EQ(Bars(), "none");  // the window is gone
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TFpTestDb, ArticlesAtTheirPricesOnlySendTheLines) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('Jaja', '000003', 'KOM', 3, 7, 310, true), ('Mleko', '000001', 'KOM', 2, 3, 120, true)");
    const auto before = Mirror();
    Line("001255000003", "000003", "1", "310");
    // A fractional quantity is sent as a line like any other.
    Line("001255000003", "000001", "1.5", "120");
    fp.Racun(nullptr, "001255000003", *Payment(490, 500));
    EXPECT_EQ(Mirror(), before);
    // With every price already matching, only the two lines go out, one exchange each, and the
    // mirror is unchanged.
    EXPECT_EQ(lamps, Exchanges(2));
}

// Holds a case name, the call, the expected number of exchanges and the expected boxes.
struct Operation {
    const char* name;
    std::function<Value(TFpDriver&)> run;
    int exchanges;
    std::vector<std::string> boxes;  // "title|text"
};

TEST_F(TFpTestDb, OperationsBlinkOnceAndNameTheirAction) {
    const std::vector<Operation> cases = {
        {"uplata",
         [](TFpDriver& f) { return f.Depozit(Money::FromPara(150000)); },
         1,
         {"Info|Sluzbena uplata od 1500 dinara."}},
        {"uplata s parama",
         [](TFpDriver& f) { return f.Depozit(Money::FromPara(1250)); },
         1,
         {"Info|Sluzbena uplata od 12.5 dinara."}},
        {"isplata 0",
         [](TFpDriver& f) { return f.Depozit(Money()); },
         1,
         {"Info|Sluzbena isplata od 0 dinara."}},
        {"isplata",
         [](TFpDriver& f) { return f.Depozit(Money::FromPara(-2000)); },
         1,
         {"Info|Sluzbena isplata od -20 dinara."}},
        {"letnje", [](TFpDriver& f) { return f.Letnje(); }, 1, {"Paznja|Setovano letnje vreme."}},
        {"zimsko", [](TFpDriver& f) { return f.Zimsko(); }, 1, {"Paznja|Setovano zimsko vreme."}},
        {"fioka", [](TFpDriver& f) { return f.Fioka(); }, 1, {"Paznja|Fioka otvorena."}},
        {"status",
         [](TFpDriver& f) { return f.Status(5); },
         1,
         {"Paznja|Prikaz statusnih registara."}},
        {"presek",
         [](TFpDriver& f) { return f.Izvestaj(nullptr, "P"); },
         1,
         {"Paznja|Presek stanja."}},
        {"period",
         [](TFpDriver& f) {
             // The box shows the period's dates as dd.mm.yyyy.
             return f.Izvestaj(nullptr, "R", rt::Date::FromYmd(2026, 3, 1),
                               rt::Date::FromYmd(2026, 3, 31));
         },
         1,
         {"Paznja|Periodicni izvestaj od 01.03.2026 do 31.03.2026"}},
        {"artikli",
         [](TFpDriver& f) { return f.Izvestaj(nullptr, "A"); },
         1,
         {"Paznja|Izvestaj artikala."}},
        {"nepoznat", [](TFpDriver& f) { return f.Izvestaj(nullptr, "d"); }, 1, {}},
        {"papir", [](TFpDriver& f) { return f.Papir(3); }, 1, {}},
        {"poruka", [](TFpDriver& f) { return f.Poruka("Mleko", "120.00"); }, 1, {}},
        {"test artikal", [](TFpDriver& f) { return f.ArtikalTest(); }, 1, {}},
        {"brisi artikal", [](TFpDriver& f) { return f.ArtikalBrisi(5, "Mleko"); }, 1, {}},
        {"plati", [](TFpDriver& f) { return f.RacunPlati(Money::FromPara(100)); }, 1, {}},
        {"tekst",
         [](TFpDriver& f) {
             // Lines are shown in one box, each followed by CRLF, without any exchange with the
             // device.
             f.Tekst({"Storno", "racuna 12"});
             return Value(true);
         },
         0,
         {"Paznja|Storno\r\nracuna 12\r\n"}},
        {"prazan tekst",
         [](TFpDriver& f) {
             f.Tekst();
             return Value(true);
         },
         0,
         {}},
    };
    for (const Operation& c : cases) {
        SCOPED_TRACE(c.name);
        lamps.clear();
        boxes.Clear();
        // On the simulated device every one of these operations returns true.
        EXPECT_EQ(c.run(fp), Value(true));
        EXPECT_EQ(lamps, Exchanges(c.exchanges));
        std::vector<std::string> shown;
        for (const auto& m : boxes.Messages()) shown.push_back(m.title + "|" + m.text);
        EXPECT_EQ(shown, c.boxes);
    }
}

TEST_F(TFpTestDb, DailyReportStoresNothingAndMayEmptyTheMirror) {
    // Answering "Ne" keeps the mirror after one exchange; "Da" empties it with a second exchange.
    for (const char* answer : {"Ne", "Da"}) {
        SCOPED_TRACE(answer);
        Exec("delete from fp_artikli");
        Exec("insert into fp_artikli (naziv, sifra, plu, cena) values ('Jaja', '000003', 7, 310)");
        lamps.clear();
        boxes.Clear();
        vt::ModalScript script;
        // The script presses the button labelled with the answer in the question box that Izvestaj
        // shows.
        script.Press(QString(answer));
        EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, "Obrisati artikle iz FP-a ?");
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "Dnevni izvestaj.");
        const bool yes = std::string(answer) == "Da";
        EXPECT_EQ(Scalar("select count(*) from fp_artikli"), yes ? "0" : "1");
        EXPECT_EQ(lamps, Exchanges(yes ? 2 : 1));
    }
    // After both rounds, the year's vido_report and vido_dok tables are still empty.
    EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_report"), "0");
    EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_dok"), "0");
}

TEST_F(TFpTestDb, ReadingArticlesLeavesTheScreenAlone) {
    struct Screen : vido::FpArticleScreen {
        // Both accessors throw, so ArtikleCitaj returning normally shows that it touched neither;
        // the empty lamps show it made no exchange.
        vido::THash& Hs() override { throw std::logic_error("read"); }
        vido::TProgBar* ProgBar() override { throw std::logic_error("read"); }
    } screen;
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(lamps, "");
}

// A printout the simulated device shows (a refund's proof) is set in a fixed pitch: every
// line of n characters is as wide as n capitals M, so its columns stand under each other.
TEST(TFpTestPrintout, LinesInAFixedPitch) {
    // The previous UI host is restored right after Tekst and before any ASSERT, so a failed
    // assertion cannot leave the Qt host installed for later tests.
    rt::UiHost* before = rt::CurrentUiHost();
    platform::InstallQtUiHost();
    vido::TFpTest fp;
    fp.Create();
    const std::vector<std::string> lines = {"POTVRDA O REKLAMACIJI", "MLEKO 1L      1.000    89.99",
                                            "HLEB          2.000   120.00", "UKUPNO:     209.99"};
    vt::ModalScript script;
    QFont shownFont;
    QString shownText;
    script
        .Do([&](QWidget* box) {
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_TRUE(label);
            shownFont = label->font();
            shownText = label->text();
            vt::SaveScreenshot(box, "tfptest_printout");
        })
        .Press(1);
    fp.Tekst(lines);
    rt::InstallUiHost(before);
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(QFontInfo(shownFont).fixedPitch()) << QFontInfo(shownFont).family().toStdString();
    const QFontMetrics fm(shownFont);
    for (const std::string& line : lines) {
        const QString l = QString::fromStdString(line);
        EXPECT_TRUE(shownText.contains(l)) << line;
        // In a fixed pitch a line is exactly as wide as the same number of M's, e.g. the 21
        // characters of "POTVRDA O REKLAMACIJI" against 21 M's.
        EXPECT_EQ(fm.horizontalAdvance(l), fm.horizontalAdvance(QString(l.size(), QChar('M'))))
            << line;
    }
}

}  // namespace
