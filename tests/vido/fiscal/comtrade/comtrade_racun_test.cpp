// The fiscal receipt of the exchange-folder driver against the simulated device program and
// the test database: the mirror brought up to the receipt, the three request files, the
// refusals, and a whole sale closed on the real sale window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "runtime/codepage.h"
#include "runtime/text.h"
#include "tests/support/fakeclock.h"
#include "tests/support/modalscript.h"
#include "tests/support/waitshown.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/comtrade/comtrade_fixture.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/payment_pairs.h"
#include "tests/vido/fiscal/salenote.h"
#include "vido/controls/teditnumber.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kDok = "001255000123";
// The receipt's "2" given up on: the one box tells what to do.
const std::string kGivenUp =
    "ZAVRSEN=.F.;PREKID=Program uredjaja nije odgovorio: nije poznato da li je racun "
    "izdat.\r\nRacun je ostao otvoren. Kada program uredjaja odgovori, pritisnite End: izdat "
    "racun se upisuje, a neizdat se salje ponovo.;";
constexpr const char* kHead =
    "<?xml version=\"1.0\" standalone=\"no\"?>\r\n<!DOCTYPE %R SYSTEM \"%R.dtd\">\r\n<%R>\r\n";

// The file as the driver writes it around these entries (each a line with a tab).
std::string File(const std::string& root, const Texts& entries) {
    std::string text = rt::StrTran(kHead, "%R", root);
    for (const auto& e : entries) text += "\t" + e + "\r\n";
    return text + "</" + root + ">\r\n";
}

using vt::Paid;
using vt::Pairs;

class ComTradeRacun : public FiscalDbTest, public vt::ComTradeFixture {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        SysApp->SetNoIVar("Path", work.path().toStdString());
        Start(fp, {sim.Folder(), {}, 2, 19200, {}});
        Exec(
            "insert into artikli (sifra, orgsifra, naziv, jm, tarifa, cena) values "
            "('000001', '000001', 'ČOKOLADA & KEKS', 'kom', 1, 149.9), "
            "('000002', '000002', 'SIR BELI', 'KG', 2, 500), "
            "('000003', '000003', 'SOK', 'KOM', 4, 70)");
    }

    // Racun for kDok; the result's pairs after those passed in, and what the device got.
    std::string Racun(const std::shared_ptr<vido::TType>& pay) {
        vt::NoteSale(kDok, fp.ReceiptMark(kDok));
        const std::string before = Pairs(pay->GetData());
        const std::string after = Pairs(fp.Racun(nullptr, kDok, *pay));
        EXPECT_EQ(after.substr(0, before.size()), before) << "the pairs go back as passed";
        EXPECT_EQ(Pairs(pay->GetData()), before);
        return after.substr(before.size());
    }
    std::string Data(const std::string& name) { return rt::Cp852ToUtf8(sim.DataFile(name)); }

    vt::ExposedComTrade fp;
};

TEST_F(ComTradeRacun, NewArticlesAreNumberedAndTheReceiptGoesOutInThreeCommands) {
    Line(kDok, "000001", "2", "149.90");
    Line(kDok, "000002", "12.345", "500");
    EXPECT_EQ(Racun(vt::Payment({.got = 7000}, 6472.30)), "ZAVRSEN=.T.;");
    EXPECT_EQ(Sent(), "1 8 2");
    EXPECT_EQ(Mirror(),
              (std::vector<Texts>{{"ČOKOLADA & KEKS", "000001", "2", "1", "149.90", "true"},
                                  {"SIR BELI", "000002", "3", "2", "500.00", "true"}}));
    EXPECT_EQ(Data("Artikli.Xml"),
              File("Artikli", {"<Plu Des=\"COKOLADA   KEKS             \" Price=\"149.90\" "
                               "Vat=\"2\" Dep=\"0\" Mes=\"0\">1</Plu>",
                               "<Plu Des=\"SIR BELI                    \" Price=\"500.00\" "
                               "Vat=\"3\" Dep=\"0\" Mes=\"1\">2</Plu>"}));
    EXPECT_EQ(Data("ArtRacun.Xml"),
              File("ArtRacun", {"<Plu kol=\"2\">1</Plu>", "<Plu kol=\"10\">2</Plu>",
                                "<Plu kol=\"2.345\">2</Plu>"}));
    EXPECT_EQ(Data("Placanja.Xml"), File("Placanja", {"<Vrsta kol=\"7000.00\">1</Vrsta>"}));
    // The device program issued it: both lines, paid in cash with the change.
    EXPECT_EQ(sim.Receipts(), 1);
    const auto lines = sim.Device().Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "UKUPNO 6472.30"), lines.end());
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Staged(), 0);
}

TEST_F(ComTradeRacun, ANumberedArticleKeepsItsNumberAndTakesTheNewPrice) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('SIR BELI', '000002', 'KG', 3, 5, 450, true), ('SOK', '000003', 'KOM', 2, 6, 70, "
        "true)");
    Line(kDok, "000002", "1", "500");
    Line(kDok, "000003", "1", "70");
    Line(kDok, "000003", "2", "65");  // the same article at another price
    EXPECT_EQ(Racun(vt::Payment({.got = 700}, 700)), "ZAVRSEN=.T.;");
    // The mirror's one price goes out for both lines of an article.
    EXPECT_EQ(Mirror(), (std::vector<Texts>{{"SIR BELI", "000002", "3", "5", "500.00", "true"},
                                            {"SOK", "000003", "2", "6", "65.00", "true"}}));
    const std::string articles = Data("Artikli.Xml");
    EXPECT_NE(articles.find("Price=\"500.00\" Vat=\"3\" Dep=\"0\" Mes=\"1\">5</Plu>"),
              std::string::npos);
    const std::string sok =
        "<Plu Des=\"SOK                         \" Price=\"65.00\" Vat=\"2\" "
        "Dep=\"0\" Mes=\"0\">6</Plu>";
    EXPECT_EQ(articles.find(sok, articles.find(sok) + 1) != std::string::npos, true)
        << "one record per line";
    EXPECT_EQ(Data("ArtRacun.Xml"),
              File("ArtRacun",
                   {"<Plu kol=\"1\">5</Plu>", "<Plu kol=\"1\">6</Plu>", "<Plu kol=\"2\">6</Plu>"}));
}

TEST_F(ComTradeRacun, PaymentEntriesFollowTheAmountsPaid) {
    const struct {
        const char* name;
        vt::Paid paid;
        Texts entries;
    } cases[] = {
        {"cash", {.got = 100}, {"<Vrsta kol=\"100.00\">1</Vrsta>"}},
        {"cheque and transfer",
         {.cek = 30, .rac = 40},
         {"<Vrsta kol=\"30.00\">2</Vrsta>", "<Vrsta kol=\"40.00\">2</Vrsta>"}},
        {"card", {.kre = 70}, {"<Vrsta kol=\"70.00\">3</Vrsta>"}},
        {"zeros", {}, {}},
    };
    Line(kDok, "000003", "1", "70");
    for (const auto& c : cases) {
        Racun(vt::Payment(c.paid, 70));
        EXPECT_EQ(Data("Placanja.Xml"), File("Placanja", c.entries)) << c.name;
    }
}

TEST_F(ComTradeRacun, ARefusedCommandStopsTheReceiptThere) {
    const struct {
        const char* command;
        const char* sent;
        const char* message;
    } cases[] = {
        {"1", "1", "Neuspelo slanje artikala."},
        {"8", "1 8", "Neuspeli upis artikala."},
        {"2", "1 8 2", "Neuspelo izdavanje racuna."},
    };
    Line(kDok, "000001", "1", "149.90");
    for (const auto& c : cases) {
        vt::ComTradeFault refused;
        refused.answer = "-25";
        sim.On(c.command, refused);
        EXPECT_EQ(Racun(vt::Payment({.got = 149.90}, 149.90)),
                  std::string("ZAVRSEN=.F.;PREKID=") + c.message + ";")
            << c.command;
        sim.On(c.command, {});
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Boxes(), "Greska | Nepravilno formirani podaci") << c.command;
        if (std::string(c.command) == "2") {
            // The refusal stays with the request: the receipt's mark tells it was not printed.
            EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::No);
        } else {
            EXPECT_EQ(vido::NotedSent(kDok), std::vector<vido::FpAckedLine>{})
                << "nothing of it recorded as sent: nothing printed" << c.command;
        }
        // The new row keeps its number.
        EXPECT_EQ(Mirror()[0][3], "1");
        if (std::string(c.command) != "2") {
            EXPECT_EQ(sim.DataFile("ArtRacun.Xml"), "");
            EXPECT_FALSE(sim.Endpoint().Exists("ArtRacun.Xml"));
        }
    }
    EXPECT_EQ(sim.Receipts(), 0);
}

TEST_F(ComTradeRacun, AQuantityBeyondTheEntriesIsRefusedBeforeAnyFile) {
    Line(kDok, "000002", "100000", "500");
    EXPECT_EQ(Racun(vt::Payment({.got = 1}, 1)),
              "ZAVRSEN=.F.;PREKID=Kolicina artikla SIR BELI je prevelika za fiskalni "
              "uredjaj.\r\nRacun je ostao otvoren.;");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(sim.DataFile("Artikli.Xml"), "");
    EXPECT_EQ(Staged(), 0);
    EXPECT_EQ(vido::NotedSent(kDok), std::vector<vido::FpAckedLine>{}) << "nothing sent";
}

TEST_F(ComTradeRacun, TheSmallMethodsTouchNothing) {
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(false, rt::Money()));
    EXPECT_TRUE(fp.RacunPlati(rt::Money::FromPara(12345)));
    fp.Tekst({"NEFISKALNI TEKST"});
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Boxes(), "");
}

// A receipt whose "2" answer the cashier stopped waiting for (told it may be issued already)
// is not sent again unasked: a late "0" completes it without sending, otherwise the cashier
// decides. Its limit ran out since it was placed: the next closing looks for its answer and
// does not wait a whole limit again.
TEST_F(ComTradeRacun, AGivenUpAnswerIsNotSentAgainUnasked) {
    Line(kDok, "000003", "1", "70");
    // Long enough for the article requests on a loaded machine; the receipt's answer comes
    // late enough that both closings below ask before it does.
    fp.nAnswerLimit = 2000;
    vt::ComTradeFault late;
    late.delayMs = 15000;
    sim.On("2", late);
    auto racun = [this](const char* press) {
        vt::ModalScript script;
        script.Press(press);
        const std::string result = Racun(vt::Payment({.got = 70}, 70));
        return std::make_pair(result, script.Shown());
    };
    // The cashier stops waiting.
    const auto [givenUp, waitOn] = racun("Ne");
    EXPECT_EQ(givenUp, kGivenUp);
    ASSERT_EQ(waitOn.size(), 1u);
    EXPECT_EQ(waitOn[0].text.toStdString(),
              "Program uredjaja ne odgovara.\nRacun je mozda vec izdat.\nSacekati jos ?");
    EXPECT_EQ(Sent(), "1 8 2");
    EXPECT_EQ(Boxes(), "") << "the stop alone tells, with what to do";
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::Unknown);
    // No answer yet: its answer is looked for, and while none comes nothing is sent.
    QElapsedTimer took;
    took.start();
    const auto [kept, asked] = racun("Ne");
    EXPECT_EQ(kept,
              "ZAVRSEN=.F.;PREKID=Program uredjaja jos nije odgovorio na prethodni zahtev.\r\n"
              "Nista nije poslato. Sacekajte odgovor, ili zavrsite racun koji ga ceka (End), pa "
              "ponovite.\r\nRacun je ostao otvoren.;");
    EXPECT_EQ(asked.size(), 0u) << "its limit ran out: not waited for again";
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_EQ(Sent(), "");
    // The late answer: completed without sending it again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim.Endpoint().Exists("MainOut.Dat"); }, 60000));
    const auto [done, none] = racun("Ne");
    EXPECT_EQ(done, "ZAVRSEN=.T.;");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(sim.Receipts(), 1);

    // A device program that is not running never took it: taken back, not printed, and
    // sent anew once the program is back. A new sale's note.
    vido::DropPending("001", kDok);
    sim.On("2", {});
    sim.Endpoint().Hold(true);
    EXPECT_EQ(racun("Ne").first, "ZAVRSEN=.F.;PREKID=Neuspelo slanje artikala.;");
    EXPECT_EQ(vido::NotedSent(kDok), std::vector<vido::FpAckedLine>{}) << "nothing sent";
    sim.Endpoint().Hold(false);
    sim.Endpoint().Drain();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(racun("Da").first, "ZAVRSEN=.T.;");
    EXPECT_EQ(Sent(), "1 8 2");
    EXPECT_EQ(sim.Receipts(), 2);
    Boxes();
}

// The receipt's answer that came while the program was down (ended after the cashier stopped
// waiting) is the receipt's: the next run's opening keeps it with the noted request before
// its own command, and tells the receipt printed; nothing is sent again.
TEST_F(ComTradeRacun, AnAnswerThatCameWhileTheProgramWasDownIsTheReceiptsOwn) {
    Line(kDok, "000003", "1", "70");
    fp.nAnswerLimit = 2000;  // the article requests answered within it on a loaded machine
    vt::ComTradeFault printing;
    printing.printMs = 8000;  // the command file kept until printed, past the limit
    sim.On("2", printing);
    {
        vt::ModalScript script;
        script.Press("Ne");
        EXPECT_EQ(Racun(vt::Payment({.got = 70}, 70)), kGivenUp);
    }
    EXPECT_EQ(Sent(), "1 8 2");
    Boxes();
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev"), "1") << "noted before it went";
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim.Endpoint().Exists("MainOut.Dat"); }, 60000));

    vt::ExposedComTrade next;  // the next run
    Start(next, {sim.Folder(), {}, 2, 19200, {}});
    EXPECT_TRUE(next.Open());
    EXPECT_EQ(Sent(), "0_2_2");
    EXPECT_EQ(Scalar("select odgovor from vido_fiskal_zahtev"), "0");
    EXPECT_EQ(next.Printed(next.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::Yes);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev"), "0");
    EXPECT_EQ(sim.Receipts(), 1);
    EXPECT_EQ(Boxes(), "");
}

// The program ended right after the device program took the receipt's "2" (that run, on a
// short limit, gave up at once). With the shipped limit the next opening sends nothing while
// the request's limit runs: an answer that comes meanwhile is kept with the request, the
// start command going after it; none coming, the opening ends once the limit ran out, with
// no box, nothing sent, and the receipt not known. Its check reports that wait.
TEST_F(ComTradeRacun, AReceiptPlacedAMomentAgoIsWaitedForAtTheOpening) {
    const struct {
        const char* name;
        const char* dok;
        bool prints;  // the program issues it while the opening waits
    } cases[] = {{"issued while the opening waits", "001255000201", true},
                 {"never answered", "001255000202", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line(c.dok, "000003", "1", "70");
        vt::ComTradeFault held;
        held.held = true;
        sim.On("2", held);
        {
            vt::ExposedComTrade ending;  // the run that ends right after the take
            Start(ending, {sim.Folder(), {}, 2, 19200, {}});
            ending.nAnswerLimit = 2000;  // the article requests answered within it when loaded
            vt::NoteSale(c.dok, ending.ReceiptMark(c.dok));
            vt::ModalScript script;
            script.Press("Ne");
            auto pay = vt::Payment({.got = 70}, 70);
            EXPECT_EQ(vido::FpStoppedText(ending.Racun(nullptr, c.dok, *pay)),
                      "Program uredjaja nije odgovorio: nije poznato da li je racun izdat.\r\n"
                      "Racun je ostao otvoren. Kada program uredjaja odgovori, pritisnite End: "
                      "izdat racun se upisuje, a neizdat se salje ponovo.");
        }
        ASSERT_TRUE(sim.Holding()) << "the program took the receipt";
        sim.On("2", {});
        Sent();
        Boxes();
        vt::ExposedComTrade next;  // the next run
        Start(next, {sim.Folder(), {}, 2, 19200, {}});
        next.nAnswerLimit = 60000;
        const long long left =
            next.nAnswerLimit -
            std::stoll(Scalar("select floor(extract(epoch from clock_timestamp()-placed)*1000)"
                              "::bigint from vido_fiskal_zahtev"));
        ASSERT_GT(left, 40'000) << "placed a moment ago";
        EXPECT_GE(next.CheckLimitMs(), left + next.nAnswerLimit) << "the check reports it";
        vt::FakeClock clock(20);  // the rest of the limit passes in a few seconds
        const long long start = clock.NowMs();
        vt::WhenWaitShown waiting([&] {
            if (c.prints) sim.PrintHeld();
        });
        vt::ModalScript none;
        EXPECT_TRUE(next.Open());
        const long long took = clock.NowMs() - start;
        EXPECT_TRUE(waiting.Done()) << "the wait shows its window";
        EXPECT_EQ(none.Shown().size(), 0u);
        EXPECT_EQ(Boxes(), "");
        const long long mark = next.ReceiptMark(c.dok);
        if (c.prints) {
            EXPECT_EQ(Sent(), "0_2_2") << "the start command after the receipt's answer";
            EXPECT_EQ(next.Printed(mark, rt::Money()), vido::FpPrinted::Yes);
            EXPECT_EQ(sim.Receipts(), 1);
        } else {
            EXPECT_GE(took, left - 2000) << "waited until the request's limit ran out";
            EXPECT_EQ(Sent(), "") << "nothing sent while its answer would be read as another's";
            EXPECT_EQ(next.Printed(mark, rt::Money()), vido::FpPrinted::Unknown);
            EXPECT_EQ(sim.Receipts(), 1) << "nothing more issued";
        }
        EXPECT_EQ(Boxes(), "");
    }
}

// An empty answer file is one whose writer has not put the code in yet, wherever it is read:
// waited on like no file. The code written after it decides; none at all is the silence.
TEST_F(ComTradeRacun, AnEmptyAnswerIsOneNotYetWritten) {
    Line(kDok, "000003", "1", "70");
    fp.nAnswerLimit = 2000;
    vt::ComTradeFault slow;
    slow.answer = "0";
    slow.split = 0;  // the file is made first, the code written 300 ms later
    slow.pauseMs = 300;
    sim.On("2", slow);
    EXPECT_EQ(Racun(vt::Payment({.got = 70}, 70)), "ZAVRSEN=.T.;");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(sim.Receipts(), 1);

    vt::ComTradeFault empty;
    empty.answer = "";
    sim.On("2", empty);
    {
        vt::ModalScript script;
        script.Press("Ne");
        EXPECT_EQ(Racun(vt::Payment({.got = 70}, 70)), kGivenUp);
    }
    EXPECT_EQ(Boxes(), "") << "the stop alone tells, with what to do";
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::Unknown);
    sim.LeaveAnswer("0");
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::Yes);
}

// The whole sale on the real sale window: the cashier pays 500.00 in cash.
class ComTradeSaleWindow : public ComTradeRacun {
protected:
    void SetUp() override {
        ComTradeRacun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrovic");
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        fp.nAnswerLimit = 2000;  // the article requests answered within it on a loaded machine
        window = std::make_unique<vido::TMain>();
        window->Fp = &fp;
        window->Create();
        window->show();
        vt::Pump(5);
    }
    void TearDown() override {
        window.reset();
        ComTradeRacun::TearDown();
    }
    // Closes the receipt in cash, paying 500; any question is answered "Ne".
    void End() {
        vt::ModalScript script;
        for (int i = 0; i < 3; ++i)
            script.Do(
                [](QWidget* d) {
                    if (auto* pay = qobject_cast<vido::TNaplata*>(d)) {
                        pay->EdtGot->setFocus();
                        pay->EdtGot->selectAll();
                        for (char c : std::string("500")) platform::SendKey(pay->EdtGot, c, true);
                        platform::SendKey(QApplication::focusWidget(), platform::K_END);
                        return;
                    }
                    for (auto* b : d->findChildren<QPushButton*>())
                        if (b->text().remove('&').remove('~') == "Ne") return b->click();
                },
                true);
        window->Racun("G");
    }
    std::vector<Texts> Stored(const std::string& dokId) {
        return Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                    ".vido_dok where dokid='" + dokId + "'");
    }
    std::unique_ptr<vido::TMain> window;
};

TEST_F(ComTradeSaleWindow, ASaleIsFiscalisedAndStoredOnce) {
    const std::string dokId = window->DokId;
    Line(dokId, "000001", "1", "149.90");
    Line(dokId, "000003", "2", "70");
    window->Ds->ReFresh();
    End();
    EXPECT_EQ(Sent(), "1 8 2");
    EXPECT_EQ(Stored(dokId), (std::vector<Texts>{{"289.90", "true", "500.00"}}));
    EXPECT_NE(window->DokId, dokId);
    EXPECT_EQ(Data("Placanja.Xml"), File("Placanja", {"<Vrsta kol=\"500.00\">1</Vrsta>"}));
    EXPECT_EQ(Mirror()[0][3], "1");
    EXPECT_EQ(Mirror()[1], (Texts{"SOK", "000003", "-", "2", "70.00", "true"}));
    EXPECT_EQ(sim.Receipts(), 1);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

// The device program reads no total back: an article at two prices would be printed at one
// and stored at the other. It is refused before any file, and stored as printed once the
// lines agree.
TEST_F(ComTradeSaleWindow, AnArticleAtTwoPricesIsRefusedBeforeAnyFile) {
    const std::string dokId = window->DokId;
    Line(dokId, "000003", "1", "70");
    Line(dokId, "000003", "2", "65");
    window->Ds->ReFresh();
    End();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Staged(), 0);
    EXPECT_EQ(sim.Receipts(), 0);
    EXPECT_TRUE(Stored(dokId).empty());
    EXPECT_EQ(window->DokId, dokId) << "the sale stays open";
    EXPECT_EQ(Boxes(),
              "Paznja | Artikal 000003 SOK je na racunu po dve cene.\r\nRacun se ne moze "
              "fiskalizovati. Racun je ostao otvoren.");
    window->Ds->GoTo(2);  // the line at the old price goes and is rung up anew
    window->Storno();
    Line(dokId, "000003", "2", "70");
    window->Ds->ReFresh();
    End();
    EXPECT_EQ(Sent(), "1 8 2");
    EXPECT_EQ(Stored(dokId), (std::vector<Texts>{{"210.00", "true", "500.00"}}));
    const auto journal = sim.Device().Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "UKUPNO 210.00"), journal.end());
    EXPECT_EQ(sim.Receipts(), 1);
}

TEST_F(ComTradeSaleWindow, ALateAnswerToAGivenUpReceiptStoresItOnce) {
    const std::string dokId = window->DokId;
    Line(dokId, "000003", "1", "70");
    window->Ds->ReFresh();
    vt::ComTradeFault late;
    late.delayMs = 15000;  // long enough that a loaded machine still asks before it comes
    sim.On("2", late);
    End();  // the cashier stops waiting
    EXPECT_EQ(Sent(), "1 8 2");
    EXPECT_EQ(window->DokId, dokId) << "the sale stays open";
    EXPECT_TRUE(Stored(dokId).empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim.Endpoint().Exists("MainOut.Dat"); }, 60000));
    Boxes();
    End();  // the late answer says it was issued: stored, not sent again
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Boxes(),
              "Paznja | Fiskalni racun " + dokId + " je odstampan i upisan je bez ponovne stampe.")
        << "the paper printed meanwhile is the receipt";
    EXPECT_EQ(Stored(dokId), (std::vector<Texts>{{"70.00", "true", "500.00"}}));
    EXPECT_EQ(sim.Receipts(), 1);
    const auto journal = sim.Device().Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), vt::FiscalDeviceModel::kReceiptEnd), 1);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

}  // namespace
