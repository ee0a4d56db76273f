// Closing a receipt on the real sale window with the real framed drivers (the serial one on
// a pseudo-terminal, the network one on 127.0.0.1) and the database: every sale rung up
// ends stored and fiscalised exactly once, or open on screen, whatever the device does.
// The faults of the simulated device are tried one by one and printed as a table.
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "platform/serial/comports.h"
#include "relata/lossreset.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "tests/support/click.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/support/refuseonce.h"
#include "tests/support/registryfile.h"
#include "tests/support/tcpframeddevice.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "tests/vido/fiscal/gpgaleb/gpgaleb_fixture.h"
#include "tests/vido/sale/paycash.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/ticon.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/framed/tfpgen200n.h"
#include "vido/sale/ackedlines.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/mainloop.h"

namespace {

constexpr const char* kClosed = "KRAJ FISKALNOG ISECKA";

// A serial driver of the framed family on the simulator with its model's profile.
template <class D,
          vt::FramedFiscalDevice::Profile (*profile)() = vt::FramedFiscalDevice::GalebProfile>
struct PtyRigOf {
    vt::PtyFramedDevice sim;
    D fp;
    static constexpr const char* kName = D::kClassName;
    using Driver = D;
    void Init() {
        sim.Device().SetProfile(profile());
        ASSERT_TRUE(platform::serial::SetComPortPath(vt::kFramedPort, sim.Path()));
        fp.Init({{}, {}, vt::kFramedPort, {}, {}});
    }
    // The settings row the start-up builds its own driver from.
    void Settings() {
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", vt::kFramedPort);
    }
};

using PtyRig = PtyRigOf<vt::Galeb>;
using GpGalebRig = PtyRigOf<vt::GpGaleb, vt::FramedFiscalDevice::GpGalebProfile>;
using Fp600Rig = PtyRigOf<vt::Fp600, vt::FramedFiscalDevice::GpGalebProfile>;

struct TcpRig {
    vt::TcpFramedDevice sim;
    vt::Exposed<vido::TFpGen200n> fp;
    static constexpr const char* kName = "TFpGen200n";
    using Driver = vt::Exposed<vido::TFpGen200n>;
    void Init() { fp.Init({{}, vt::TcpFramedDevice::kHost, sim.Port(), {}, {}}); }
    void Settings() {
        SysPos->SetNoIVar("Pos_Ip", vt::TcpFramedDevice::kHost);
        SysPos->SetNoIVar("Pos_Port", sim.Port());
    }
};

// One device fault during the first closing.
struct Cell {
    const char* name;
    vt::FramedFaults faults;
    int refused = 0;  // a command the device refuses ("not allowed")
    const char* prefix = "";
    bool paperOut = false;
};

const std::vector<Cell>& Cells() {
    static const std::vector<Cell> cells = {
        {"none", {}},
        {"refused line", {}, 52, "S"},
        {"refused payment", {}, 53, "P"},
        {"refused programming", {}, 107, "P"},
        {"NAK of line 2", {.nak = true, .onlyCommand = 52, .times = 1, .after = 1}},
        {"corrupt payment reply", {.corruptChecksum = true, .onlyCommand = 53, .times = 1}},
        {"late payment reply", {.delayMs = 700, .onlyCommand = 53, .times = 1}},
        {"late close reply", {.delayMs = 700, .onlyCommand = 56, .times = 1}},
        {"close done, reply lost", {.dropReply = true, .onlyCommand = 56, .times = 1}},
        {"silent from line 2", {.silent = true, .onlyCommand = 52, .times = 1, .after = 1}},
        {"silent from the payment", {.silent = true, .onlyCommand = 53, .times = 1}},
        {"silent from the close", {.silent = true, .onlyCommand = 56, .times = 1}},
        {"busy, wait bytes", {.delayMs = 300, .synBytes = 4, .onlyCommand = 56}},
        {"paper out", {}, 0, "", true},
    };
    return cells;
}

template <class Rig>
class FiscalRoad : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(rig.sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrovic");
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        rig.Init();
        if (HasFatalFailure()) return;
        rig.fp.Create();
        rig.fp.SetReplyTime(50);
        ASSERT_TRUE(rig.fp.Open());
    }
    void TearDown() override {
        if (oPg) oPg->SetObserver(nullptr);
        window.reset();
        if (rig.fp.lConnected) rig.fp.Close();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    vido::TMain& Open() {
        window = std::make_unique<vido::TMain>();
        window->Fp = &rig.fp;
        window->Create();
        window->show();
        vt::Pump(5);
        return *window;
    }

    // Three lines of new articles, 193.50 in all, on the open receipt; with soldBack the second
    // is sold back right after it (123.50 in all).
    void RingUp(vido::TMain& w, int n, bool soldBack = false) {
        char code[3][8];
        for (int k = 0; k < 3; ++k) std::snprintf(code[k], sizeof code[k], "%02d%04d", n, k + 1);
        Article(code[0], "Kafa " + std::to_string(n), 1, "45.25");
        Article(code[1], "Sok " + std::to_string(n), 2, "70");
        Article(code[2], "Sir " + std::to_string(n), 4, "66");
        SaleLine(w.DokId, code[0], "2", "45.25");
        SaleLine(w.DokId, code[1], "1", "70");
        if (soldBack) SaleLine(w.DokId, code[1], "-1", "70");
        SaleLine(w.DokId, code[2], "0.5", "66");
        w.Ds->ReFresh();
    }
    void SaleLine(const std::string& dokId, const std::string& sifra, const std::string& kol,
                  const std::string& cena) {
        Exec("insert into " + Year() +
             ".vido_stav (kid, dokid, sifra, kol, cena) values ('001', '" + dokId + "', '" + sifra +
             "', " + kol + ", " + cena + ")");
    }

    // Closes the receipt with End, paying 500.00 in cash. A question whether the device
    // printed is answered as the cashier would, from the device's paper.
    void End(vido::TMain& w, std::size_t printedBefore) {
        vt::ModalScript script;
        for (int i = 0; i < 4; ++i)
            script.Do(
                [this, printedBefore](QWidget* d) {
                    if (auto* pay = qobject_cast<vido::TNaplata*>(d)) {
                        vt::PayCash(pay, "500");
                        return;
                    }
                    ++asked;
                    const bool printed = Closed(printedBefore) > 0;
                    // Which beginning was printed: the lines of the receipt the device closed.
                    const auto receipts = PrintedReceipts(printedBefore);
                    const std::size_t lines = receipts.empty() ? 0 : receipts.back().size();
                    const QString beginning = lines == 0   ? QString("Nista")
                                              : lines == 1 ? QString("Stavka 1")
                                                           : QString("Stavke 1-%1").arg(lines);
                    for (auto* b : d->findChildren<QPushButton*>()) {
                        const QString caption = b->text().remove('&').remove('~');
                        if (caption == (printed ? "Da" : "Ne") || caption == beginning) {
                            b->click();
                            return;
                        }
                    }
                    d->close();  // no such answer: left unanswered
                },
                true);
        w.Racun("G");
    }

    // Closed receipts in the device's journal since position from.
    std::size_t Closed(std::size_t from) {
        auto j = rig.sim.Device().Journal();
        return std::size_t(
            std::count(j.begin() + long(std::min(from, j.size())), j.end(), kClosed));
    }

    void ClearFaults() {
        rig.sim.SetFaults({});
        rig.sim.Device().SetRefused(0);
        rig.sim.Device().SetPaperOut(false);
    }

    // With lostDb, the database connection goes away once, right before the header insert
    // (a server stopped after the device's close and started again).
    void LoseTheDatabaseBeforeTheHeader() {
        relata::SetResetOnLoss(*oPg, true);  // as the program sets its connection
        // Session settings as the program makes them, so a reset connection gets them again.
        ASSERT_TRUE(relata::PGSESSION(
            nullptr, "set search_path to public, root, funkcije, " + Year() + ";"));
        ASSERT_TRUE(relata::PGSESSION(nullptr, "set datestyle to sql, dmy;"));
        other = relata::TRelata::New();
        ASSERT_TRUE(other->Connect(ConnInfo()));
        oPg->SetObserver([this](const std::string& sql) {
            if (!armed || sql.find("insert into vido_dok") == std::string::npos) return;
            armed = false;
            const std::string pid = std::to_string(oPg->BackendPID());
            relata::PGEXEC(other, "select pg_terminate_backend(" + pid + ", 5000);");
        });
    }

    // Runs every cell: a sale of three lines closed with the fault on, then, while it is
    // still open, closed again with the device sound. Prints the table.
    void RunMatrix(bool lostDb) {
        if (lostDb) LoseTheDatabaseBeforeTheHeader();
        std::string table = std::string("\n") + Rig::kName +
                            (lostDb ? ", database lost before the header" : "") +
                            "\n cell                     | rung | stored | open | closed | asked\n";
        int n = 0;
        for (const Cell& c : Cells()) {
            SCOPED_TRACE(c.name);
            ++n;
            window.reset();
            auto& w = Open();
            const std::string dokId = w.DokId;
            RingUp(w, n);
            const std::size_t from = rig.sim.Device().Journal().size();
            asked = 0;
            rig.sim.SetFaults(c.faults);
            if (c.refused) rig.sim.Device().SetRefused(c.refused, c.prefix);
            if (c.paperOut) rig.sim.Device().SetPaperOut(true);
            armed = lostDb;
            boxes.Clear();
            End(w, from);
            ClearFaults();
            if (c.paperOut) {  // the box says why the receipt stopped
                bool told = false;
                for (const auto& m : boxes.Messages())
                    told |= m.text.find("Nema papira") != std::string::npos;
                EXPECT_TRUE(told);
            }
            for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w, from);
            EXPECT_FALSE(armed) << "the database was not lost";

            const auto stored = Rows("select iznos::text, stt_fp::text, pl_got::text from " +
                                     Year() + ".vido_dok where dokid='" + dokId + "'");
            const bool open = w.DokId == dokId;
            const std::size_t closed = Closed(from);
            char row[160];
            std::snprintf(row, sizeof row, " %-24s | %4d | %6zu | %4d | %6zu | %5d\n", c.name, 1,
                          stored.size(), open ? 1 : 0, closed, asked);
            table += row;
            EXPECT_EQ(1u, stored.size() + (open ? 1u : 0u));
            EXPECT_LE(closed, 1u) << "printed twice";
            if (!stored.empty()) {
                EXPECT_EQ(closed, 1u) << "stored as fiscalised without a receipt";
                // The device took the 500.00 tendered and gave the change.
                EXPECT_EQ(stored[0], (std::vector<std::string>{"193.50", "true", "500.00"}));
            }
            // The device is sound again: every cell ends stored.
            EXPECT_EQ(stored.size(), 1u);
            EXPECT_FALSE(rig.sim.Device().ReceiptOpen());
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        }
        std::printf("%s", table.c_str());
        if (lostDb) {
            oPg->SetObserver(nullptr);
            relata::SetResetOnLoss(*oPg, false);
        }
        auto j = rig.sim.Device().Journal();
        std::string journal;
        for (const auto& l : j) journal += l + "\n";
        EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), long(j.size()));
        for (std::size_t pos = 0; (pos = journal.find("UKUPNO ", pos)) != std::string::npos; ++pos)
            EXPECT_EQ(journal.substr(pos, 13), "UKUPNO 193.50") << journal;
    }

    // The program killed at a step of the receipt: the device stops hearing there (as far as
    // the device goes, the program ended), the window and the driver are thrown away and the
    // note stays. The next start (the real start-up, with a new driver) never offers to close
    // a noted sale's receipt short: the sale is on screen, and End finishes it, each line
    // sold once, printed and stored once.
    void KilledAtEachStep() {
        vido::RegisterFpDriver(Rig::kName, [] { return std::make_unique<typename Rig::Driver>(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        SysPos->SetNoIVar("Pos_Driver", std::string(Rig::kName).substr(1));
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        rig.Settings();
        struct Kill {
            const char* name;
            int command;  // the request the device no longer hears
            int after;    // requests of it heard before
            int held;     // sale lines the device took
            bool open;    // the receipt is open on the device
            bool noted;   // the note stays: a sale line went out
        };
        const Kill kills[] = {
            {"programming an article", 107, 0, 0, false, false},
            {"line 2, not taken", 52, 1, 1, true, true},
            {"line 2 taken", 52, 2, 2, true, true},
            {"the payment", 53, 0, 3, true, true},
            {"the close", 56, 0, 3, true, true},
        };
        std::string table =
            std::string("\n") + Rig::kName +
            ", killed during\n step                     | held | asked | stored | closed\n";
        int n = 40;
        for (const Kill& k : kills) {
            SCOPED_TRACE(k.name);
            window.reset();
            if (!rig.fp.lConnected) {
                ASSERT_TRUE(rig.fp.Open());
            }
            auto& w = Open();
            const std::string dokId = w.DokId;
            RingUp(w, ++n);
            const std::size_t from = rig.sim.Device().Journal().size();
            rig.sim.SetFaults(
                {.silent = true, .onlyCommand = k.command, .times = 1, .after = k.after});
            End(w, from);
            window.reset();
            rig.fp.Close();
            ClearFaults();
            ASSERT_EQ(rig.sim.Device().ReceiptOpen(), k.open);
            ASSERT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"),
                      k.noted ? "1" : "0");
            EXPECT_EQ(SoldLines(from), k.held);

            boxes.Clear();
            auto startUp = std::make_unique<vt::ModalScript>();  // closes any question
            std::size_t questions = 99;
            bool ran = false;
            vido::KASAINIT([&](vido::TFpDriver& fp) {
                questions = startUp->Shown().size() + std::size_t(startUp->Unanswered());
                startUp.reset();
                ran = true;
                window = std::make_unique<vido::TMain>();
                window->Fp = &fp;
                window->Create();
                window->show();
                vt::Pump(5);
                EXPECT_EQ(window->DokId, dokId) << "the sale is on screen";
                EXPECT_EQ(window->Ds->RowCount(), 3);
                End(*window, from);
                EXPECT_NE(window->DokId, dokId);
                window.reset();
            });
            ASSERT_TRUE(ran);
            EXPECT_EQ(questions, 0u) << "the start-up asked to close the receipt";
            const auto stored = Rows("select iznos::text, stt_fp::text from " + Year() +
                                     ".vido_dok where dokid='" + dokId + "'");
            EXPECT_EQ(stored, (std::vector<std::vector<std::string>>{{"193.50", "true"}}));
            EXPECT_EQ(Closed(from), 1u);
            EXPECT_EQ(SoldLines(from), 3) << "each line sold once";
            EXPECT_FALSE(rig.sim.Device().ReceiptOpen());
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
            char row[160];
            std::snprintf(row, sizeof row, " %-24s | %4d | %5zu | %6zu | %6zu\n", k.name, k.held,
                          questions, stored.size(), Closed(from));
            table += row;
        }
        std::printf("%s", table.c_str());
        vido::SetOpenReceiptClaim({});
    }

    // A sold line as "Name|quantity|price", from a journal line "Name  2.000 x 45.25 = 90.50 A"
    // or a stored one.
    static std::string Key(const std::string& name, const std::string& kol,
                           const std::string& cena) {
        return rt::AllTrim(name) + "|" + kol + "|" + cena;
    }
    static std::string JournalKey(const std::string& line) {
        const std::size_t x = line.find(" x ");
        const std::size_t space = line.rfind(' ', x - 1);
        const std::size_t eq = line.find(" = ", x);
        return Key(line.substr(0, space), line.substr(space + 1, x - space - 1),
                   line.substr(x + 3, eq - x - 3));
    }
    // The sale lines of each receipt the device closed since position from, in order.
    std::vector<std::vector<std::string>> PrintedReceipts(std::size_t from) {
        const auto j = rig.sim.Device().Journal();
        std::vector<std::vector<std::string>> out;
        std::vector<std::string> receipt;
        for (std::size_t i = std::min(from, j.size()); i < j.size(); ++i) {
            if (j[i] == "FISKALNI ISECAK") receipt.clear();
            else if (j[i] == kClosed) out.push_back(receipt);
            else if (j[i].find(" x ") != std::string::npos) receipt.push_back(JournalKey(j[i]));
        }
        return out;
    }
    // The lines of each fiscalised document stored from dokId on, in order.
    std::vector<std::vector<std::string>> StoredDocuments(const std::string& dokId) {
        std::vector<std::vector<std::string>> out;
        std::string doc;
        for (const auto& r : Rows("select s.dokid, a.naziv, s.kol::text, s.cena::text from " +
                                  Year() + ".vido_stav s join " + Year() +
                                  ".vido_dok d on d.kid=s.kid and d.dokid=s.dokid join artikli a "
                                  "on a.sifra=s.sifra where d.stt_fp and s.dokid>='" +
                                  dokId + "' order by s.dokid, s.dokstav")) {
            if (r[0] != doc) out.emplace_back();
            doc = r[0];
            out.back().push_back(Key(r[1], r[2], r[3]));
        }
        return out;
    }

    // Written ahead: the server refuses one record of the note while the lines go out; the
    // receipt stops with nothing more sent. Closed again, or the program killed and started
    // again with the start-up closing the device's receipt, the device's amount picks what
    // is stored: each stored document is a receipt the device printed, line for line.
    void WrittenAhead() {
        vido::RegisterFpDriver(Rig::kName, [] { return std::make_unique<typename Rig::Driver>(); });
        vido::SetOpenReceiptClaim({});  // the start-up offers to close the receipt
        SysPos->SetNoIVar("Pos_Driver", std::string(Rig::kName).substr(1));
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        rig.Settings();
        rig.sim.Device().AddArticle(9000, "\xC0", rt::Money::FromPara(1000), "Tudje");
        // The lines of a case: 0 Kafa, 1 Sok, 2 Sir (as rung up), 3 the Sok sold back, 4 a
        // line not the sale's.
        using Receipts = std::vector<std::vector<int>>;
        struct Ahead {
            const char* name;
            const char* table;  // the server refuses the nth record into it
            int nth;
            bool returned;       // a fourth line selling the second back
            bool restart;        // killed after the stop, the start-up closes the receipt
            bool foreign;        // and a line not the sale's is added to it before
            const char* choose;  // the beginning the cashier names, when asked
            Receipts printed, stored;
            const char* told;  // a box after the start, in part
        };
        const std::vector<Ahead> cases = {
            {"line 2's record refused, End again",
             "vido_fiskal_sent",
             2,
             false,
             false,
             false,
             "",
             {{0, 1, 2}},
             {{0, 1, 2}},
             ""},
            {"line 2 taken, its acknowledgement refused, start-up close",
             "vido_fiskal_ack",
             2,
             false,
             true,
             false,
             "",
             {{0, 1}, {2}},
             {{0, 1}, {2}},
             ""},
            // Two beginnings come to the amount the close paid, but the device acknowledged two
            // lines: only the longer can be, and nobody is asked.
            {"two beginnings of one amount",
             "vido_fiskal_ack",
             3,
             true,
             true,
             false,
             "",
             {{0, 1, 3}, {2}},
             {{0, 1, 3}, {2}},
             ""},
            // Nothing is dropped or sent again: the cashier names from the paper what of the
            // sale is on it (a line not the sale's is no beginning of it).
            {"an amount no beginning has",
             "vido_fiskal_ack",
             2,
             false,
             true,
             true,
             "Stavke 1-2",
             {{0, 1, 4}, {2}},
             {{0, 1}, {2}},
             "Fiskalni uredjaj je naplatio 170.50 Din, a nijedan pocetak racuna ne iznosi "
             "toliko (racun iznosi 193.50 Din)"},
        };
        int n = 60;
        for (const Ahead& c : cases) {
            SCOPED_TRACE(c.name);
            window.reset();
            if (!rig.fp.lConnected) {
                ASSERT_TRUE(rig.fp.Open());
            }
            auto& w = Open();
            const std::string dokId = w.DokId;
            RingUp(w, ++n, c.returned);
            const std::size_t from = rig.sim.Device().Journal().size();
            Exec(vt::RefuseOnceSql(c.table, c.nth));
            boxes.Clear();
            End(w, from);
            bool stopped = false;
            for (const auto& m : boxes.Messages()) stopped |= m.text == vido::fpstop::kNoteFailed;
            EXPECT_TRUE(stopped) << "the receipt stops: the database could not be written";
            EXPECT_EQ(w.DokId, dokId);
            std::vector<std::string> questions;
            if (!c.restart) {
                for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w, from);
            } else {
                window.reset();
                rig.fp.Close();
                if (c.foreign) {
                    ASSERT_TRUE(rig.fp.Open());
                    ASSERT_TRUE(rig.fp.TrsLine(9000, 1));
                    rig.fp.Close();
                }
                boxes.Clear();
                auto startUp = std::make_unique<vt::ModalScript>();
                for (int i = 0; i < 3; ++i)
                    startUp->Do(
                        [&](QWidget* d) {
                            const vt::ShownDialog shown = vt::ModalScript::Describe(d);
                            questions.push_back(shown.text.toStdString() + " [" +
                                                shown.buttons.join(",").toStdString() + "]");
                            const QString answer =
                                shown.text.contains("ZATVARANJE") ? "Da" : c.choose;
                            for (auto* b : d->findChildren<QPushButton*>())
                                if (b->text().remove('&').remove('~') == answer) return b->click();
                            d->close();
                        },
                        true);
                bool ran = false;
                vido::KASAINIT([&](vido::TFpDriver& fp) {
                    ran = true;
                    window = std::make_unique<vido::TMain>();
                    window->Fp = &fp;
                    window->Create();
                    window->show();
                    vt::Pump(5);
                    startUp.reset();
                    // What the device did not print is on screen: End prints and stores it.
                    for (int retry = 0; retry < 3 && !window->Ds->Empty(); ++retry)
                        End(*window, from);
                    window.reset();
                });
                ASSERT_TRUE(ran);
            }
            const std::string k = std::to_string(n);
            const std::vector<std::string> line = {
                "Kafa " + k + "|2.000|45.25", "Sok " + k + "|1.000|70.00",
                "Sir " + k + "|0.500|66.00", "Sok " + k + "|-1.000|70.00", "Tudje|1.000|10.00"};
            auto named = [&line](const Receipts& r) {
                std::vector<std::vector<std::string>> out;
                for (const auto& receipt : r) {
                    out.emplace_back();
                    for (int i : receipt) out.back().push_back(line[std::size_t(i)]);
                }
                return out;
            };
            EXPECT_EQ(PrintedReceipts(from), named(c.printed)) << "the device's receipts";
            EXPECT_EQ(StoredDocuments(dokId), named(c.stored))
                << "the stored documents, line for line";
            if (*c.told) {
                ASSERT_EQ(questions.size(), 2u) << "the close, then what of the sale printed";
                EXPECT_NE(questions[1].find(c.told), std::string::npos) << questions[1];
                // The device acknowledged both lines sent: none shorter can be.
                EXPECT_NE(questions[1].find("[Nista,Stavke 1-2]"), std::string::npos)
                    << "the beginnings of the lines sent, from the acknowledged ones on"
                    << questions[1];
            } else if (c.restart) {
                EXPECT_EQ(questions.size(), 1u) << "only the close is asked";
            }
            if (c.restart && !c.foreign) {
                // The beginning is stored with what the device's close took, in cash.
                const auto paid = Rows(
                    "select iznos::text, pl_got::text, pl_cek::text, "
                    "pl_kre::text from " +
                    Year() + ".vido_dok where dokid='" + dokId + "'");
                ASSERT_EQ(paid.size(), 1u);
                EXPECT_EQ(paid[0][0], paid[0][1]);
                EXPECT_EQ(paid[0][2] + paid[0][3], "0.000.00");
            }
            EXPECT_FALSE(rig.sim.Device().ReceiptOpen());
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        }
    }

    // Sale lines the device printed since position from.
    int SoldLines(std::size_t from) {
        auto j = rig.sim.Device().Journal();
        return int(std::count_if(j.begin() + long(std::min(from, j.size())), j.end(),
                                 [](const std::string& l) { return l.find(" x ") != l.npos; }));
    }

    vt::RegistryFile registry;
    Rig rig;
    std::unique_ptr<vido::TMain> window;
    int asked = 0;
    std::shared_ptr<relata::TRelata> other;
    bool armed = false;
};

using GalebRoad = FiscalRoad<PtyRig>;
using Gen200nRoad = FiscalRoad<TcpRig>;

TEST_F(GalebRoad, EachDeviceFaultEndsStoredOnceOrOpen) { RunMatrix(false); }
TEST_F(Gen200nRoad, EachDeviceFaultEndsStoredOnceOrOpen) { RunMatrix(false); }
TEST_F(GalebRoad, WithTheDatabaseLostBeforeTheHeader) { RunMatrix(true); }
TEST_F(GalebRoad, ANoteRecordRefusedTheDevicesAmountDecides) { WrittenAhead(); }
TEST_F(Gen200nRoad, ANoteRecordRefusedTheDevicesAmountDecides) { WrittenAhead(); }
TEST_F(GalebRoad, KilledAtEachStepTheNextStartFinishesTheReceipt) { KilledAtEachStep(); }
TEST_F(Gen200nRoad, KilledAtEachStepTheNextStartFinishesTheReceipt) { KilledAtEachStep(); }
TEST_F(Gen200nRoad, WithTheDatabaseLostBeforeTheHeader) { RunMatrix(true); }

using GpGalebRoad = FiscalRoad<GpGalebRig>;
using Fp600Road = FiscalRoad<Fp600Rig>;

TEST_F(GpGalebRoad, EachDeviceFaultEndsStoredOnceOrOpen) { RunMatrix(false); }
TEST_F(Fp600Road, EachDeviceFaultEndsStoredOnceOrOpen) { RunMatrix(false); }
TEST_F(GpGalebRoad, KilledAtEachStepTheNextStartFinishesTheReceipt) { KilledAtEachStep(); }
TEST_F(Fp600Road, KilledAtEachStepTheNextStartFinishesTheReceipt) { KilledAtEachStep(); }

// A sale whose receipt the device holds open (silent from line 2), may hold (silent from the
// start), or printed while its document could not be stored: every other closing, emptying
// the receipt and logging out are refused with the reason and store nothing; End then
// finishes it through the device, the journal and the stored document line for line.
class HeldReceipt : public GalebRoad {
protected:
    void TearDown() override {
        vido::SetBuyerDialog(nullptr);
        GalebRoad::TearDown();
    }
    void Press(vido::TMain& w, int key, Qt::KeyboardModifiers mods) {
        w.brw->setFocus();
        QTest::keyClick(w.brw, Qt::Key(key), mods);
        vt::Pump(2);
    }
    std::string Lines(const std::string& dokId) {
        return Scalar("select string_agg(sifra || ' ' || kol::text, ', ' order by dokstav) from " +
                      Year() + ".vido_stav where dokid='" + dokId + "'");
    }
    // The lines of the receipts closed since position from, as "NAME|quantity|price".
    std::vector<std::string> Printed(std::size_t from) {
        std::vector<std::string> out, receipt;
        const auto j = rig.sim.Device().Journal();
        for (std::size_t i = from; i < j.size(); ++i) {
            const std::string& l = j[i];
            const std::size_t x = l.find(" x "), eq = l.find(" = ");
            if (l == vt::FiscalDeviceModel::kReceiptStart) receipt.clear();
            else if (l == kClosed) out.insert(out.end(), receipt.begin(), receipt.end());
            else if (x != std::string::npos && eq != std::string::npos) {
                const std::size_t name = l.rfind(' ', x - 1);
                receipt.push_back(Key(l.substr(0, name), l.substr(name + 1, x - name - 1),
                                      l.substr(x + 3, eq - x - 3)));
            }
        }
        return out;
    }
    std::vector<std::string> Stored(const std::string& dokId) {
        std::vector<std::string> out;
        for (const auto& r : Rows("select a.naziv, s.kol::text, s.cena::text from " + Year() +
                                  ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" +
                                  dokId + "' order by s.dokstav"))
            out.push_back(Key(r[0], r[1], r[2]));
        return out;
    }
    static std::string Key(const std::string& name, const std::string& kol,
                           const std::string& cena) {
        char figures[64];
        std::snprintf(figures, sizeof figures, "|%.3f|%.2f", std::atof(kol.c_str()),
                      std::atof(cena.c_str()));
        return rt::Upper(rt::AllTrim(name)) + figures;
    }
};

TEST_F(HeldReceipt, OnlyEndClosesTheSale) {
    // Were a closing let through, it would go on with a buyer and a "Da" to any question.
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", "00041");
        out.SetNoIVar("Isecak", 0);
        out.SetNoIVar("Stampa", false);
        return 1;
    });
    struct Key {
        const char* name;
        int key;  // 0: the log-out icon
        Qt::KeyboardModifiers mods;
    };
    const Key keys[] = {
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier},
        {"F8", Qt::Key_F8, Qt::NoModifier},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
        {"F9", Qt::Key_F9, Qt::NoModifier},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
        {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier},
        {"log-out", 0, Qt::NoModifier},
    };
    auto& w = Open();
    const std::string dokId = w.DokId;
    RingUp(w, 61);
    const std::size_t from = rig.sim.Device().Journal().size();
    rig.sim.SetFaults({.silent = true, .onlyCommand = 52, .times = 1, .after = 1});
    End(w, from);
    ClearFaults();
    ASSERT_EQ(w.DokId, dokId) << "the sale stays on screen";
    ASSERT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1");
    const std::string lines = Lines(dokId);
    {
        vido::TMainLoop loop(w);
        vt::ModalScript script;
        for (int i = 0; i < 8; ++i)
            script.Do(
                [](QWidget* d) {
                    for (auto* b : d->findChildren<QPushButton*>())
                        if (b->text().remove('&').remove('~') == "Da") return b->click();
                },
                true);
        for (const Key& k : keys) {
            SCOPED_TRACE(k.name);
            boxes.Clear();
            if (k.key) Press(w, k.key, k.mods);
            else vt::Click(w.IcoKraj);
            vt::Pump(2);
            ASSERT_EQ(boxes.Messages().size(), 1u) << boxes.Take();
            EXPECT_EQ(boxes.Messages()[0].text, vido::kReceiptHeld);
            EXPECT_EQ(w.DokId, dokId);
            EXPECT_EQ(Lines(dokId), lines) << "the lines are as they were";
            EXPECT_EQ(
                Scalar("select count(*) from " + Year() + ".vido_dok where dokid>='" + dokId + "'"),
                "0")
                << "nothing stored";
        }
        EXPECT_TRUE(script.Shown().empty()) << "no question asked";
    }
    EXPECT_EQ(Closed(from), 0u) << "no receipt printed by the refused keys";
    for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w, from);
    EXPECT_EQ(Rows("select tip, iznos::text, stt_fp::text from " + Year() +
                   ".vido_dok where dokid>='" + dokId + "'"),
              (std::vector<std::vector<std::string>>{{"S", "193.50", "true"}}));
    EXPECT_EQ(Closed(from), 1u) << "one receipt on the journal";
    EXPECT_EQ(Printed(from), Stored(dokId)) << "the journal and the document, line for line";
    EXPECT_EQ(Stored(dokId).size(), 3u);
    EXPECT_FALSE(rig.sim.Device().ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

// Another closing over a note the device's figures settle goes the one road: a receipt of
// which nothing went to a silent device is no receipt, and the credit sale goes on; one the
// device printed while its document could not be stored is stored as the fiscal sale it is,
// without printing again, and the cashier is told.
TEST_F(HeldReceipt, AnotherClosingSettlesTheNoteFirst) {
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", "00041");
        out.SetNoIVar("Isecak", 0);
        out.SetNoIVar("Stampa", false);
        return 1;
    });
    struct State {
        const char* name;
        vt::FramedFaults faults;
        bool lostDb;      // the device completes the receipt, the store fails
        const char* tip;  // what Ctrl+E stores
        const char* fp;
        std::size_t printed;  // receipts on the journal
    };
    const State states[] = {
        {"device silent from the start", {.silent = true}, false, "E", "false", 0},
        {"printed, not stored", {}, true, "S", "true", 1},
    };
    int n = 64;
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        window.reset();
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, ++n);
        const std::size_t from = rig.sim.Device().Journal().size();
        if (s.lostDb) LoseTheDatabaseBeforeTheHeader();
        armed = s.lostDb;
        rig.sim.SetFaults(s.faults);
        End(w, from);
        ClearFaults();
        ASSERT_EQ(w.DokId, dokId) << "the sale stays on screen";
        {
            vido::TMainLoop loop(w);
            vt::ModalScript script;
            boxes.Clear();
            Press(w, Qt::Key_E, Qt::ControlModifier);
            EXPECT_TRUE(script.Shown().empty()) << "no question asked";
        }
        EXPECT_NE(w.DokId, dokId) << "the sale is closed";
        EXPECT_EQ(Rows("select tip, iznos::text, stt_fp::text from " + Year() +
                       ".vido_dok where dokid>='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{s.tip, "193.50", s.fp}}));
        EXPECT_EQ(Closed(from), s.printed) << "never printed again";
        if (s.printed) {
            EXPECT_EQ(Printed(from), Stored(dokId)) << "the journal and the document";
        }
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        if (s.lostDb) {
            oPg->SetObserver(nullptr);
            relata::SetResetOnLoss(*oPg, false);
        }
    }
}

// A note that cannot be read is not "no note": every closing stops and says so, nothing is
// stored; once it reads again, End settles it (nothing of it printed) and prints the sale once.
TEST_F(HeldReceipt, ANoteThatCannotBeReadStopsEveryClosing) {
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", "00041");
        out.SetNoIVar("Isecak", 0);
        out.SetNoIVar("Stampa", false);
        return 1;
    });
    auto& w = Open();
    const std::string dokId = w.DokId;
    RingUp(w, 68);
    const std::size_t from = rig.sim.Device().Journal().size();
    // The note a closing cut off after recording its first line leaves.
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = dokId;
    note.tip = "S";
    note.iznos = note.got = rt::Money::FromPara(19350);
    note.mark = w.Fp->ReceiptMark(dokId);
    ASSERT_TRUE(vido::SavePending(note));
    ASSERT_TRUE(vido::NoteSent(dokId, 0, {1, 2, rt::Money::FromPara(4525), 0}));
    const std::string lines = Lines(dokId);
    Exec("alter table public.vido_fiskal_sent rename to vido_fiskal_sent_away");
    {
        vido::TMainLoop loop(w);
        vt::ModalScript script;
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_E, Qt::ControlModifier},
                                                              {Qt::Key_F8, Qt::NoModifier},
                                                              {Qt::Key_Delete, Qt::ShiftModifier},
                                                              {Qt::Key_End, Qt::NoModifier}};
        for (const auto& [key, mods] : keys) {
            SCOPED_TRACE(key);
            boxes.Clear();
            Press(w, key, mods);
            const std::string shown = boxes.Take();
            EXPECT_NE(shown.find(vido::kNoteUnread), std::string::npos);
            // The server's own words come with it.
            EXPECT_NE(shown.find("vido_fiskal_sent"), std::string::npos) << shown;
            EXPECT_EQ(w.DokId, dokId);
            EXPECT_EQ(Lines(dokId), lines);
        }
        EXPECT_TRUE(script.Shown().empty()) << "nothing asked";
    }
    Exec("alter table public.vido_fiskal_sent_away rename to vido_fiskal_sent");
    EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_dok where dokid>='" + dokId + "'"),
              "0")
        << "nothing stored";
    EXPECT_EQ(Closed(from), 0u) << "nothing printed";
    End(w, from);
    EXPECT_NE(w.DokId, dokId);
    EXPECT_EQ(Closed(from), 1u);
    EXPECT_EQ(Printed(from), Stored(dokId)) << "the journal and the document, line for line";
}

// A note left by a closing that stored its document without it (a credit sale) names no
// receipt to finish: the next start drops it; the open sale's own note stays.
TEST_F(HeldReceipt, ANoteWhoseDocumentIsStoredIsSettledAtTheStart) {
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", "00041");
        return 1;
    });
    auto& w = Open();
    const std::string credit = w.DokId;
    RingUp(w, 70);
    w.Racun("E");
    ASSERT_NE(w.DokId, credit) << "stored as a credit sale";
    auto note = [](const std::string& dokId) {
        vido::PendingReceipt p;
        p.kid = "001";
        p.dokid = dokId;
        p.tip = "S";
        p.iznos = rt::Money::FromPara(19350);
        return p;
    };
    ASSERT_TRUE(vido::SavePending(note(credit)));
    window.reset();
    Open();
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "settled at the start";
    EXPECT_EQ(
        Rows("select tip, stt_fp::text from " + Year() + ".vido_dok where dokid='" + credit + "'"),
        (std::vector<std::vector<std::string>>{{"E", "false"}}));
}

// The device without paper refuses every command, the figure that would later tell whether
// the receipt printed first: nothing of it goes out, so the next End, the paper still out,
// asks nothing and tells the device's error again; with paper the sale is printed and stored
// once, line for line.
TEST_F(HeldReceipt, ARefusedOpeningIsNotAskedAbout) {
    auto& w = Open();
    const std::string dokId = w.DokId;
    RingUp(w, 75);
    const std::size_t from = rig.sim.Device().Journal().size();
    rig.sim.Device().SetPaperOut(true);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        boxes.Clear();
        asked = 0;
        End(w, from);
        EXPECT_EQ(asked, 0) << "nothing was printed: nothing to ask";
        EXPECT_EQ(w.DokId, dokId) << "the sale stays on screen";
        ASSERT_FALSE(boxes.Messages().empty());
        std::string all;
        for (const auto& m : boxes.Messages()) all += m.text + "\n--\n";
        EXPECT_NE(all.find("Nema papira"), std::string::npos) << all;
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    }
    ClearFaults();
    End(w, from);
    EXPECT_NE(w.DokId, dokId);
    EXPECT_EQ(Closed(from), 1u);
    EXPECT_EQ(Printed(from), Stored(dokId));
    EXPECT_EQ(Stored(dokId).size(), 3u);
}

}  // namespace
