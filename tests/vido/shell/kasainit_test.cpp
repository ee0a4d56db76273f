// The fiscal device start with a scripted driver: call order, date and clock checks, the
// open receipt question and every message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTime>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/support/scriptedfpdriver.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/timeofday.h"

namespace {

// A fixed day for the program's clock. Date checks and the PC date in DateBox then do not depend
// on when the test runs.
const rt::Date kToday = rt::Date::FromYmd(2026, 3, 14);

// The start-up reads and writes the register's fiscal notes: it runs on the program's
// connection to a test database.
class KasaInit : public vt::RegisterTest {
protected:
    // Everything below needs the base fixture's database connection. When the base skipped or
    // failed there is none, so the rest is not done.
    void SetUp() override {
        vt::RegisterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::SetClock([] { return kToday; });
        // The name is padded with spaces, yet the runs still reach the scripted driver and the box
        // names TFpScript. So the name is used without its spaces, with T put in front.
        SysPos->SetNoIVar("Pos_Driver", " FpScript ");
        SysPos->SetNoIVar("Pos_File", "/dev/ttyS0");
        SysPos->SetNoIVar("Pos_Ip", "10.0.0.7");
        SysPos->SetNoIVar("Pos_Port", 3);
        SysPos->SetNoIVar("Pos_Speed", 9600);
        // Asking for the Latin table reaches New as cyr false; the settings test checks this.
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        // Registers the scripted driver over fp, so every driver call of a run is appended to
        // fp.log.
        vt::ScriptedFpDriver::Register(fp);
        // Default PC time of 12:00:00. The Scenarios cases set their own.
        Now(QTime(12, 0, 0));
    }
    void TearDown() override {
        // The clock and time-of-day hooks are emptied, so later tests do not see the fixed values.
        vido::SetClock({});
        vido::SetTimeOfDay({});
        vt::RegisterTest::TearDown();
    }
    static void Now(QTime t) {
        vido::SetTimeOfDay([t] { return t; });
    }
    // Runs KASAINIT with an action that logs itself.
    void Run() {
        // The action writes itself into fp.log. The log then shows whether KASAINIT reached it,
        // and that it comes before Close. It also checks that the driver is connected by then.
        vido::KASAINIT([this](vido::TFpDriver& d) {
            fp.log += "Action;";
            EXPECT_TRUE(d.lConnected);
        });
    }
    // Every box becomes "[title]text|", so a whole run compares against one string. The string is
    // empty when no box was shown.
    std::string Texts() const {
        std::string all;
        for (const auto& m : boxes.Messages()) all += "[" + m.title + "]" + m.text + "|";
        return all;
    }

    // The script the registered driver reads and logs into. Each case resets it with fp = {},
    // which assigns to this same object, so the registration still points at it.
    vt::FpScript fp;
};

// A full run: Vreme reads the device clock, RacunInfo asks about an open receipt, and the action
// runs before Close.
const std::string kAll = "New;Create;Open;Vreme;RacunInfo;Action;Close;Destroy;";
// A stop after the clock check: Close and Destroy still run, but RacunInfo and the action do not.
const std::string kDateStop = "New;Create;Open;Vreme;Close;Destroy;";

// Builds the date-mismatch box from the device's date and time and the PC time. The PC date is
// always kToday.
std::string DateBox(const std::string& fpDate, const std::string& fpTime, const std::string& now) {
    return "[Paznja !]Sistemski datum Vaseg fiskalnog uredjaja i racunara se ne uklapaju !\r\n\r\n"
           "Datum u Vasem FP-u " +
           fpDate + " " + fpTime + "\r\nDatum u Vasem PC-u 14.03.2026 " + now +
           "\r\n\r\nProgram obustavlja dalji rad dok se ne u usaglase vremena.|";
}

TEST_F(KasaInit, Scenarios) {
    struct Case {
        const char* name;
        std::function<void(vt::FpScript&)> script;
        QTime now;
        std::string log;
        std::string boxes;
    };
    // Box for a clock off by more than 600 s on the same day. It is shown, but the run goes on to
    // the action, as kAll in that case shows.
    const std::string clockBox =
        "[Paznja !]Sistemsko vreme Vaseg fiskalnog uredjaja i racunara se ne uklapaju !\r\n"
        "Vreme u Vasem FP-u 11:49:59\r\nVreme u Vasem PC-u 12:00:00\r\n\r\n"
        "Program nastalja rad na Vasu odgovornost.|";
    // An offset of exactly 600 s either way passes silently and 601 s warns, so the limit is
    // inclusive at 600 s.
    const Case cases[] = {
        {"device in step", [](vt::FpScript&) {}, QTime(12, 0, 0), kAll, ""},
        {"failed open: no close", [](vt::FpScript& s) { s.openOk = false; }, QTime(12, 0, 0),
         "New;Create;Open;Destroy;", "[Paznja !]Komunikacija sa uredjajem nije moguca !|"},
        {"600 s behind passes", [](vt::FpScript& s) { s.secondOffset = -600; }, QTime(12, 0, 0),
         kAll, ""},
        {"600 s ahead passes", [](vt::FpScript& s) { s.secondOffset = 600; }, QTime(12, 0, 0), kAll,
         ""},
        {"601 s behind warns and goes on", [](vt::FpScript& s) { s.secondOffset = -601; },
         QTime(12, 0, 0), kAll, clockBox},
        {"another date stops", [](vt::FpScript& s) { s.dayOffset = 1; }, QTime(12, 0, 0), kDateStop,
         DateBox("15.03.2026", "12:00:00", "12:00:00")},
        // A date that could not be read is a device that did not answer, not a wrong clock.
        {"unreadable clock stops", [](vt::FpScript& s) { s.clockFails = true; }, QTime(12, 0, 0),
         kDateStop,
         "[Paznja !]Fiskalni uredjaj ne odgovara !\r\n\r\nUredjaj: TFpScript\r\n"
         "Adresa: 10.0.0.7:3\r\n\r\nProverite da li je uredjaj ukljucen i povezan, pa se "
         "prijavite ponovo.|"},
        {"device still in yesterday",
         [](vt::FpScript& s) {
             // Device at 23:59:50 on the day before while the PC is at 00:00:05: only 15 s apart
             // across midnight. The different date alone still stops the run.
             s.dayOffset = -1;
             s.fixedTime = "23:59:50";
         },
         QTime(0, 0, 5), kDateStop, DateBox("13.03.2026", "23:59:50", "00:00:05")},
        {"same day counts without wrapping", [](vt::FpScript& s) { s.fixedTime = "23:59:50"; },
         QTime(0, 0, 5), kAll,
         "[Paznja !]Sistemsko vreme Vaseg fiskalnog uredjaja i racunara se ne uklapaju !\r\n"
         "Vreme u Vasem FP-u 23:59:50\r\nVreme u Vasem PC-u 00:00:05\r\n\r\n"
         "Program nastalja rad na Vasu odgovornost.|"},
    };
    // In the next case the same date with 23:59:50 against 00:00:05 is counted within the day, far
    // over 600 s, so it warns and goes on.
    for (const Case& c : cases) {
        // Each case starts from the default script and an empty box list, so Texts shows only this
        // case.
        fp = {};
        c.script(fp);
        Now(c.now);
        boxes.Clear();
        Run();
        EXPECT_EQ(fp.log, c.log) << c.name;
        EXPECT_EQ(Texts(), c.boxes) << c.name;
    }
}

TEST_F(KasaInit, ADeviceThatDoesNotAnswerIsToldWithWhereTheSettingsPutIt) {
    struct Case {
        const char* ip;
        int port;
        const char* file;
        const char* place;
    } cases[] = {
        {"", 3, "/dev/ttyS0", "Port: COM3"},
        {"192.168.1.50", 3545, "", "Adresa: 192.168.1.50:3545"},
        {"", 0, "C:\\FisCtt", "Folder: C:\\FisCtt"},
    };
    // The settings choose the place named in the box. With an IP it shows the address and port.
    // Without an IP, a nonzero port shows as COM plus the port number, and with port 0 the file is
    // shown as a folder.
    for (const Case& c : cases) {
        SysPos->SetNoIVar("Pos_Ip", c.ip);
        SysPos->SetNoIVar("Pos_Port", c.port);
        SysPos->SetNoIVar("Pos_File", c.file);
        fp = {};
        // A clock that cannot be read brings the no-answer box and stops the run as a date
        // mismatch does.
        fp.clockFails = true;
        boxes.Clear();
        Run();
        EXPECT_EQ(fp.log, kDateStop) << c.place;
        EXPECT_EQ(Texts(), std::string("[Paznja !]Fiskalni uredjaj ne odgovara !\r\n\r\n"
                                       "Uredjaj: TFpScript\r\n") +
                               c.place +
                               "\r\n\r\nProverite da li je uredjaj ukljucen i povezan, pa se "
                               "prijavite ponovo.|");
    }
}

// The device wait's window while it is shown; null when none is.
QWidget* WaitWidget() {
    // Found by object name and visibility, so a hidden or closed wait window counts as none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == vido::DeviceWait::kName && w->isVisible()) return w;
    return nullptr;
}

// Its title and shown lines, "none" when no window is up.
std::string WaitWindow() {
    QWidget* w = WaitWidget();
    if (!w) return "none";
    std::string text = w->windowTitle().toStdString();
    // Hidden labels are left out, so the string holds only what is on screen.
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->isHidden()) text += "|" + l->text().toStdString();
    return text;
}

// A device slow to answer: the driver's transport blocks, pulsing, until the window is up
// (or, failing that, for long past its delay).
void AnswerSlowly() {
    QElapsedTimer clock;
    clock.start();
    // Blocks the way a slow transport would, pumping through Pause so the delayed window can
    // appear. The bound of 20 times the delay keeps a window that never comes from hanging the
    // test.
    while (!WaitWidget() && clock.elapsed() < 20 * vido::DeviceWait::kShowAfterMs)
        vido::DeviceWait::Pause(10);
}

TEST_F(KasaInit, AWindowNamesTheModelOnlyWhenTheCheckOutlastsAMoment) {
    // The model row whose naziv the wait window shows, "Skriptovani uredjaj". It is inserted only
    // when absent, so reruns on the same database do not add a second one.
    Exec(
        "insert into public.moduli (sifra, tip, naziv, klasa) select '901', 'FP', "
        "'Skriptovani uredjaj', 'FpScript' where not exists (select 1 from public.moduli "
        "where tip = 'FP' and sifra = '901')");
    // The expected window: its title, then each visible label, joined by "|".
    const std::string up =
        "Fiskalni uredjaj|Ceka se: provera veze sa uredjajem|Uredjaj: Skriptovani "
        "uredjaj|Adresa: 10.0.0.7:3|Ako uredjaj ne odgovara, ceka se najvise 30 s.";
    struct Case {
        const char* name;
        std::function<void(vt::FpScript&)> script;
        bool slow;  // Open blocks past the window's delay
        // The window during Open (after the device answered), Vreme and RacunInfo ("-": not
        // called), at each box and question of the start's own, and in the action ("*": a
        // window that came up a moment before may still be seen there).
        std::string during;
        std::string atBoxes;
        std::string inAction;
    };
    // A fast answer never shows the window. A slow one keeps it up through the calls that follow
    // Open. Every box and question records "none", so the window is gone before any of them
    // appears.
    const std::vector<Case> cases = {
        {"answers at once", [](vt::FpScript&) {}, false, "none#none#none", "", "none"},
        {"answers slowly", [](vt::FpScript&) {}, true, up + "#" + up + "#" + up, "", "*"},
        {"cannot open", [](vt::FpScript& s) { s.openOk = false; }, true, up + "#-#-", "none;", "-"},
        {"silent", [](vt::FpScript& s) { s.clockFails = true; }, true, up + "#" + up + "#-",
         "none;", "-"},
        {"another day", [](vt::FpScript& s) { s.dayOffset = 1; }, true, up + "#" + up + "#-",
         "none;", "-"},
        // A device that told its clock has answered: the warning comes without the window.
        {"clock off", [](vt::FpScript& s) { s.secondOffset = 700; }, true, up + "#" + up + "#none",
         "none;", "none"},
        {"open receipt",
         [](vt::FpScript& s) {
             s.receiptOpen = true;
             s.unpaid = rt::Money::FromPara(1000);
         },
         true, up + "#" + up + "#" + up, "none;", "none"},
    };
    for (const Case& c : cases) {
        fp = {};
        c.script(fp);
        // "-" stays for any call that never happened.
        std::string open = "-", clock = "-", info = "-", action = "-", atBoxes;
        // These hooks run inside the driver calls, so the window is read while each call is still
        // in progress.
        fp.onOpen = [&] {
            if (c.slow) AnswerSlowly();
            open = WaitWindow();
            if (QWidget* w = WaitWidget()) vt::SaveScreenshot(w, "device_check");
        };
        fp.onClock = [&] { clock = WaitWindow(); };
        fp.onInfo = [&] { info = WaitWindow(); };
        boxes.Clear();
        // Notes the wait window's state as each box appears.
        boxes.onShow = [&](const vt::ShownMessage&) { atBoxes += WaitWindow() + ";"; };
        vt::ModalScript script;
        // Notes the window, then presses the button whose text is "Da" once its & is removed.
        script.Do(
            [&](QWidget* question) {
                atBoxes += WaitWindow() + ";";
                for (auto* b : question->findChildren<QPushButton*>())
                    if (b->text().remove('&') == "Da") return b->click();
            },
            true);
        vido::KASAINIT([&](vido::TFpDriver&) { action = WaitWindow(); });
        boxes.onShow = nullptr;
        EXPECT_EQ(open + "#" + clock + "#" + info, c.during) << c.name;
        EXPECT_EQ(atBoxes, c.atBoxes) << c.name;
        // "*" skips the check in the action, where a window shown a moment before may still be up.
        if (c.inAction != "*") {
            EXPECT_EQ(action, c.inAction) << c.name;
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWidget(); }, 5000))
            << c.name << ": gone once the program is back in its event loop";
    }
}

TEST_F(KasaInit, SettingsReachNewAndTheDriverIsLookedUpByName) {
    // Settings reach the driver's New through fp.args.
    Run();
    EXPECT_EQ(fp.args.file.Text(), "/dev/ttyS0");
    EXPECT_EQ(fp.args.ip.Text(), "10.0.0.7");
    EXPECT_EQ(fp.args.port.Int(), 3);
    EXPECT_EQ(fp.args.speed.Int(), 9600);
    EXPECT_FALSE(fp.args.cyr.Bool());  // Latin table asked: no Cyrillic

    // An unknown name and an empty one are tried. Neither reaches any driver call; the box names
    // class T plus the name, and for the empty name just "T".
    for (const char* name : {"FpNema", ""}) {
        fp = {};
        boxes.Clear();
        SysPos->SetNoIVar("Pos_Driver", name);
        Run();
        const std::string cls = std::string("TFp") + (*name ? "Nema" : "");
        EXPECT_EQ(fp.log, "") << name;
        EXPECT_EQ(Texts(), std::string("[]Nepoznata klasa drajvera: T") + name + "\r\nT" + name +
                               "():New()|")
            << name;
    }
}

TEST_F(KasaInit, FailureWhileBuildingNamesTheOperation) {
    // Registered under the full class name. The Pos_Driver setting below names it without the T.
    vido::RegisterFpDriver("TFpBroken", [] {
        struct Broken : vt::ScriptedFpDriver {
            using ScriptedFpDriver::ScriptedFpDriver;
            void Create(const vido::FpArgs&) override {
                throw std::runtime_error("Port nije podesen");
            }
        };
        // The broken driver gets its own static script, apart from fp, so nothing it logs lands in
        // fp.log.
        static vt::FpScript unused;
        return std::make_unique<Broken>(unused);
    });
    SysPos->SetNoIVar("Pos_Driver", "FpBroken");
    Run();
    // The box gives the thrown text, then the class and the failing operation.
    EXPECT_EQ(Texts(), "[]Port nije podesen\r\nTFpBroken:Create()|");
    EXPECT_EQ(fp.log, "");  // neither opened, the action not run
}

TEST_F(KasaInit, OpenReceiptPaidOnYes) {
    fp.receiptOpen = true;
    // 123450 para is shown in the question as 1234.50.
    fp.unpaid = rt::Money::FromPara(123450);
    vt::ModalScript script;
    script.Press("Da");
    Run();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Paznja !");
    EXPECT_EQ(script.Shown()[0].text,
              "Postoji otvoren fiskalni isečak !\nNEZATVOREN IZNOS 1234.50\nIZVRŠITI ZATVARANJE ?");
    EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
    // RacunPlati comes after the Da and before the action; it pays exactly what RacunInfo reported
    // unpaid.
    EXPECT_EQ(fp.log, "New;Create;Open;Vreme;RacunInfo;RacunPlati;Action;Close;Destroy;");
    EXPECT_EQ(fp.paid, fp.unpaid);
    EXPECT_EQ(Texts(), "");
}

// The close of a receipt left open is recorded with the noted sale before it goes: the due as
// a cash part after the recorded parts the device took, and what the receipt comes to. When
// that record fails, the close does not go and work does not start.
TEST_F(KasaInit, TheCloseIsRecordedBeforeItGoes) {
    const std::string dok = "002255000041";
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = dok;
    note.tip = "S";
    // 193.50 in all: the card part 93.50 plus the cash part 100.00.
    note.iznos = note.got = rt::Money::FromPara(19350);
    const vido::FpPaidPart card{vido::FpPaidPart::Card, rt::Money::FromPara(9350)};
    const vido::FpPaidPart cash{vido::FpPaidPart::Cash, rt::Money::FromPara(10000)};
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded" : "the record refused");
        fp = {};
        boxes.Clear();
        ASSERT_TRUE(vido::SavePending(note));
        ASSERT_TRUE(vido::NoteSent(dok, 0, {7, 1, rt::Money::FromPara(19350), 0}));
        ASSERT_TRUE(vido::NotePaid(dok, 0, {card, cash}));
        fp.receiptOpen = true;
        // The device still owes the 100.00 cash part, since the card part was taken.
        fp.unpaid = rt::Money::FromPara(10000);  // the card taken, the cash not
        if (!recorded)
            Exec("alter table public.vido_fiskal_start rename to vido_fiskal_start_away");
        vt::ModalScript script;
        script.Press("Da");
        Run();
        if (!recorded) {
            // Renamed back before any check, so the table is there again for the next round and
            // later tests.
            Exec("alter table public.vido_fiskal_start_away rename to vido_fiskal_start");
            EXPECT_EQ(fp.log, "New;Create;Open;Vreme;RacunInfo;Close;Destroy;") << "nothing went";
            EXPECT_NE(Texts().find("Zatvaranje racuna nije zapisano u bazu"), std::string::npos);
        } else {
            EXPECT_EQ(fp.log, "New;Create;Open;Vreme;RacunInfo;RacunPlati;Action;Close;Destroy;");
            EXPECT_EQ(vido::NotedPaid(dok), (std::vector<vido::FpPaidPart>{card, cash}));
            const auto p = vido::LoadPending("001", dok);
            ASSERT_TRUE(p);
            // The close is recorded at the receipt's whole 193.50, not just the 100.00 still
            // unpaid.
            EXPECT_EQ(p->closedAtStart, rt::Money::FromPara(19350));
        }
        // Dropped each round, so the next round's SavePending starts with no note.
        ASSERT_TRUE(vido::DropPending("001", dok));
    }
}

TEST_F(KasaInit, OpenReceiptRefusedOrClosedStops) {
    // Ne and Escape are both taken as a refusal.
    for (bool pressNe : {true, false}) {
        fp = {};
        fp.receiptOpen = true;
        fp.unpaid = rt::Money::FromPara(500);
        boxes.Clear();
        vt::ModalScript script;
        if (pressNe) script.Press("Ne");
        else script.Key(Qt::Key_Escape);
        Run();
        EXPECT_EQ(script.Shown().size(), 1u);
        // After a refusal Close and Destroy still run, but RacunPlati and the action do not.
        EXPECT_EQ(fp.log, "New;Create;Open;Vreme;RacunInfo;Close;Destroy;");
        EXPECT_EQ(Texts(),
                  "[Paznja !]Zbog nezatvorenog fiskalnog isecka, dalji rad sa programom se "
                  "obustavlja !|");
    }
}

}  // namespace
