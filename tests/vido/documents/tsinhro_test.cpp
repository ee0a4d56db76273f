// The synchronisation dialog on a register's database with a master of the program's own
// layout: the stamps at opening, the persist rule, which steps run and what each shows.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/gui/dialog.h"
#include "tests/support/click.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/documents/replication_fixture.h"
#include "vido/controls/tboxgroup.h"
#include "vido/documents/tsinhro.h"

namespace {

// Tests of vido::TSinhro, the synchronisation dialog, run against a local database and a master
// provided by ReplicationTest. Open creates, shows and activates the dialog, and optional Tick
// calls set the step boxes. Run then clears the recorded statements and message boxes and clicks
// BtnSinhro. Each test checks the SQL recorded in sent, the text and fill colour of the four info
// labels, and the messages shown. kOpening is the single query expected when the dialog opens: the
// newest stamp of articles, partners and users, and of replicated documents whose repl_stt is
// true.
constexpr const char* kOpening =
    "select (select max(stamp) from artikli) as art_stamp, (select max(stamp) from partneri) "
    "as par_stamp, (select max(stamp) from korisnik) as kor_stamp, (select max(repl_stamp) "
    "from replikacija where repl_stt=true) as rac_stamp;";

class TSinhroDb : public ReplicationTest {
protected:
    // Deletes the dialog before the base tears down the databases; tests that delete dlg
    // themselves set it to null, and deleting null does nothing.
    void TearDown() override {
        delete dlg;
        ReplicationTest::TearDown();
    }
    // Making the dialog the active window and waiting for it lets later key clicks and focus
    // checks reach it; the wait's result is ignored.
    void Open() {
        dlg = new vido::TSinhro();
        dlg->Create();
        dlg->show();
        QApplication::setActiveWindow(dlg);
        (void)QTest::qWaitForWindowActive(dlg);
    }
    // Ticks or unticks a box with the mouse.
    static void Tick(QCheckBox* box, bool on) {
        // Clicks only when the state differs, so asking for the current state does nothing; the
        // assert names the box by its caption if the click left it unchanged.
        if (box->isChecked() != on) vt::Click(box);
        ASSERT_EQ(box->isChecked(), on) << box->text().toStdString();
    }
    // Clearing sent and boxes first means the checks see only what the click caused, not the
    // opening query.
    void Run() {
        sent.clear();
        boxes.Clear();
        vt::Click(dlg->BtnSinhro);
    }
    // The labels come in the order of each case's shown vector: articles, buyers, users, daily
    // changes; InfAkcUsl is checked on its own.
    std::vector<QLabel*> Labels() const {
        return {dlg->InfArtCene, dlg->InfKupDoz, dlg->InfKorisnika, dlg->InfPazar};
    }
    static std::string Text(QLabel* l) { return l->text().toStdString(); }
    // The label's own background colour number: -100 when it has none.
    static long Background(QLabel* l) {
        // A label with a fill is matched against platform::ColorOf of each of the three numbers,
        // so a cyan fill yields CLR_CYAN; a fill that matches none yields -101.
        if (!l->autoFillBackground()) return -100;
        for (long n :
             {long(platform::CLR_BACKGROUND), long(platform::CLR_PINK), long(platform::CLR_CYAN)})
            if (l->palette().color(QPalette::Window) == platform::ColorOf(n)) return n;
        return -101;
    }
    // The master's data with known stamps.
    void MasterUsers() {
        // The newest of the three stamps, PERA's 02.02.2026 02:02:02, is the one InfKorisnika
        // should show after the users step.
        OnMaster(
            "insert into korisnik (sifra, username, password, stamp) values ('01', 'PERA', 'X', "
            "'2026-02-02 02:02:02'), ('02', 'MIKA', 'Y', '2026-02-01 08:00:00'), "
            "('000000', 'ADMIN', 'Z', '2026-01-01 00:00:00')");
    }

    vido::TSinhro* dlg = nullptr;
};

TEST_F(TSinhroDb, OpensWithTheNewestStampOfEachKind) {
    // why feeds SCOPED_TRACE, data is SQL run on the local database before opening, and shown
    // lists the expected label texts in Labels order.
    struct Case {
        const char* why;
        std::string data;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"empty tables", "", {"", "", "", ""}},
        {"rows of each kind",
         "insert into artikli (sifra, naziv, stamp) values ('000001', 'A', '2026-03-04 "
         "05:06:07.25'), ('000002', 'B', '2025-12-31 23:59:59'); "
         "insert into partneri (sifra, naziv, stamp) values ('00001', 'P', '2026-01-02 03:04:05'); "
         "insert into korisnik (sifra, username, stamp) values ('01', 'PERA', '2026-02-02 "
         "02:02:02'); "
         "insert into " +
             Year() +
             ".replikacija (kid, dokid, repl_stt, repl_stamp) values "
             "('001', '002255000001', true, '2026-11-30 17:45:00'), "
             "('001', '002255000002', false, '2026-12-01 09:00:00')",
         {"04.03.2026 05:06:07", "02.01.2026 03:04:05", "02.02.2026 02:02:02",
          "30.11.2026 17:45:00"}},
    };
    // Stamps show as DD.MM.YYYY HH:MM:SS with fractions dropped, so 05:06:07.25 becomes 05:06:07.
    // The documents label takes 30.11.2026 even though the 01.12.2026 row is newer, because that
    // row has repl_stt false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.data.empty()) Local(c.data);
        // Clears the record so that only the statement sent by Open is compared.
        sent.clear();
        Open();
        EXPECT_EQ(sent, std::vector<std::string>{kOpening});
        std::vector<std::string> shown;
        for (QLabel* l : Labels()) shown.push_back(Text(l));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Text(dlg->InfAkcUsl), "");
        // At opening, no info label has its own fill.
        for (QLabel* l : Labels()) EXPECT_EQ(Background(l), -100);
        delete dlg;
        dlg = nullptr;
    }
}

TEST_F(TSinhroDb, FrameTitlesAndTabOrder) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Sinhronizacija");
    EXPECT_EQ(dlg->GrpPrijem->title(), "Prijem");
    EXPECT_EQ(dlg->GrpSlanje->title(), "Slanje");
    const std::vector<QWidget*> order = {dlg->LblArtCene,   dlg->LblKupDoz, dlg->LblAkcUsl,
                                         dlg->LblKorisnika, dlg->LblPazar,  dlg->BtnSinhro};
    std::vector<std::string> captions;
    for (QWidget* w : order) {
        captions.push_back(w->property("text").toString().toStdString());
        EXPECT_EQ(w->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Artikala i Cena", "Kupaca i Dozvola", "Akcija i Uslova",
                                        "Korisnika", "Dnevnih promena", "Sinhronizuj"}));
    // Starting from the first box, each Tab must reach the next widget in order; the info labels
    // take no focus, so Tab passes over them.
    dlg->LblArtCene->setFocus();
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    for (QLabel* l : Labels()) EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);
}

TEST_F(TSinhroDb, TheSendBoxIsLockedOnlyWithAPersistentLink) {
    struct Case {
        bool present, persist, ticked;
    };
    // Each case is present, persist, ticked. Only when both flags are set is the send box unticked
    // and disabled; the other three combinations leave it ticked and enabled.
    for (const Case& c : std::vector<Case>{
             {false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}}) {
        // The trace shows the two flags as digits, for example "10" for present without persist.
        SCOPED_TRACE(std::to_string(c.present) + std::to_string(c.persist));
        SysPos->SetNoIVar("Master_Present", c.present);
        SysPos->SetNoIVar("Master_Persist", c.persist);
        Open();
        EXPECT_EQ(dlg->LblPazar->isChecked(), c.ticked);
        EXPECT_EQ(dlg->LblPazar->isEnabled(), c.ticked);
        for (QCheckBox* b : {dlg->LblArtCene, dlg->LblKupDoz, dlg->LblAkcUsl, dlg->LblKorisnika}) {
            EXPECT_FALSE(b->isChecked());
            EXPECT_TRUE(b->isEnabled());
        }
        delete dlg;
        dlg = nullptr;
    }
}

TEST_F(TSinhroDb, NothingTickedSendsNoStatement) {
    // With only Master_Persist set, the send box starts ticked, as the previous test shows, yet
    // the click still sends nothing.
    SysPos->SetNoIVar("Master_Persist", true);
    Local("insert into korisnik (sifra, username, stamp) values ('01', 'PERA', '2026-02-02')");
    Open();
    // The promotions box has no step of its own.
    Tick(dlg->LblAkcUsl, true);
    Run();
    EXPECT_TRUE(sent.empty());
    // InfKorisnika keeps the stamp read at opening; a date with no time shows as 00:00:00.
    EXPECT_EQ(Text(dlg->InfKorisnika), "02.02.2026 00:00:00");
    for (QLabel* l : Labels()) EXPECT_EQ(Background(l), -100);
}

// With no flags set, only the send box is ticked. One click runs repl_send_racuna('') and then
// re-reads only the documents' stamp.
TEST_F(TSinhroDb, ByDefaultOnlyTheDocumentsGo) {
    Local(
        "insert into artikli (sifra, naziv, stamp) values ('000001', 'A', '2026-03-04 05:06:07')");
    Document("000001", {{"000001", "2"}});
    Open();
    Run();
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "select repl_send_racuna('');",
                        "select (select max(repl_stamp) from replikacija where repl_stt=true) as "
                        "rac_stamp;"}));
    EXPECT_TRUE(boxes.Messages().empty());
    // The expected text is read back from the local replikacija in the same format. Success turns
    // InfPazar cyan, while InfArtCene keeps its opening text and no fill because its step did not
    // run.
    const std::string stamp = Scalar("select to_char(repl_stamp, 'DD.MM.YYYY HH24:MI:SS') from " +
                                     Year() + ".replikacija");
    EXPECT_EQ(Text(dlg->InfPazar), stamp);
    EXPECT_EQ(Background(dlg->InfPazar), platform::CLR_CYAN);
    EXPECT_EQ(Text(dlg->InfArtCene), "04.03.2026 05:06:07");
    EXPECT_EQ(Background(dlg->InfArtCene), -100);
    // The local document's single line has arrived in the master's vido_stav.
    EXPECT_EQ(master.Scalar("select count(*) from " + Year() + ".vido_stav"), "1");
}

TEST_F(TSinhroDb, EachStepShowsItsOwnOutcome) {
    // The master has no articles and has lost its partners; its users arrive.
    Local(
        "insert into artikli (sifra, naziv, stamp) values ('000001', 'A', '2026-03-04 05:06:07')");
    // Renaming partneri on the master makes the partners step fail.
    OnMaster("alter table partneri rename to partneri_x");
    MasterUsers();
    Open();
    Tick(dlg->LblArtCene, true);
    Tick(dlg->LblKupDoz, true);
    Tick(dlg->LblKorisnika, true);
    Tick(dlg->LblPazar, false);
    // What the labels show while a step runs.
    std::vector<std::string> during;
    // This observer replaces the fixture's recording, so it pushes into sent itself. For each
    // repl_ call it adds the statement once per label showing "Sinhronizacija..." on
    // CLR_BACKGROUND. The expected list has each statement once, so exactly one label is marked
    // while its step runs.
    oPg->SetObserver([&](const std::string& sql) {
        sent.push_back(sql);
        if (sql.rfind("select repl_", 0) == 0)
            for (QLabel* l : Labels())
                if (Text(l) == "Sinhronizacija..." && Background(l) == platform::CLR_BACKGROUND)
                    during.push_back(sql);
    });
    Run();
    // Steps run as articles, partners, then users. A stamp re-read follows the articles and users
    // steps but not the failed partners step, and no documents go because the send box was
    // unticked.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "select repl_recv_artikala('');",
                        "select (select max(stamp) from artikli) as art_stamp;",
                        "select repl_recv_partnera();", "select repl_recv_korisnika();",
                        "select (select max(stamp) from korisnik) as kor_stamp;"}));
    EXPECT_EQ(during, (std::vector<std::string>{"select repl_recv_artikala('');",
                                                "select repl_recv_partnera();",
                                                "select repl_recv_korisnika();"}));
    // The failure produces exactly one message, and its text names the missing table.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("partneri"), std::string::npos);

    struct Shown {
        QLabel* label;
        std::string text;
        long color;
    };
    // The articles step succeeded, but the local article table is left empty, so the label shows
    // an empty stamp on cyan. The failed step shows "Neuspesno" on pink, the users step shows the
    // newest master stamp, and the untouched documents label has no fill.
    for (const Shown& s :
         std::vector<Shown>{{dlg->InfArtCene, "", platform::CLR_CYAN},
                            {dlg->InfKupDoz, "Neuspesno", platform::CLR_PINK},
                            {dlg->InfKorisnika, "02.02.2026 02:02:02", platform::CLR_CYAN},
                            {dlg->InfPazar, "", -100}}) {
        EXPECT_EQ(Text(s.label), s.text);
        EXPECT_EQ(Background(s.label), s.color) << s.text;
    }
    EXPECT_EQ(Scalar("select count(*) from artikli"), "0");
    // SaveScreenshot must return a non-empty path.
    EXPECT_FALSE(vt::SaveScreenshot(dlg, "tsinhro_outcomes").isEmpty());
}

// Runs ShowModal without Open, and the script presses Escape inside the modal loop. The result is
// MRESULT_CANCEL, no statement is sent, and the master's vido_dok stays empty even though a local
// document exists.
TEST_F(TSinhroDb, EscClosesBeforeAnyStep) {
    Document("000001");
    dlg = new vido::TSinhro();
    dlg->Create();
    sent.clear();
    vt::ModalScript script;
    script.Key(Qt::Key_Escape);
    EXPECT_EQ(dlg->ShowModal(), platform::MRESULT_CANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(master.Scalar("select count(*) from " + Year() + ".vido_dok"), "0");
}

}  // namespace
