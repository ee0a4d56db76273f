// The drivers of a device program's folder, where an answer counts only for the request
// that asked for it: answers left standing, late, empty or never written, requests given up
// on while the program was away or busy, and the program ended between a request and its
// answer. Each cell closes a sale on the real sale window: it ends stored and printed once,
// nothing stored that was not printed, and the cashier asked whether the device printed only
// where the program cannot tell.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text.h"
#include "tests/support/comtradedevice.h"
#include "tests/support/fakeclock.h"
#include "tests/support/linkdevice.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/faultmatrix/quickcomtrade.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"
#include "vido/fiscal/link/tfplink.h"

namespace {

using namespace fm;

// The staging folder of a rig's drivers.
class Work {
protected:
    void Staging() {
        if (SysApp) SysApp->SetNoIVar("Path", work_.path().toStdString());
    }
    QTemporaryDir work_;
};

// The request-file driver; its 30 s of looking pass in 3 s, so that a slow program still
// answers within them while one that is away is given up on.
class LinkCellRig : public vt::FaultRig, Work {
public:
    std::string ClassName() const override { return vido::TFpLink::kClassName; }
    bool Start() override {
        Staging();
        clock_ = std::make_unique<vt::FakeClock>(10);
        return sim.IsValid() && work_.isValid();
    }
    void Settings() override {
        Staging();
        FaultRig::Settings();
    }
    vido::FpArgs Args() const override { return {sim.Folder(), {}, {}, {}, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        Staging();
        return std::make_unique<vido::TFpLink>();
    }
    vt::FiscalDeviceModel& Device() override {
        sim.Endpoint().Drain();
        return sim.Model();
    }
    bool Arm(vt::MatrixFault) override { return true; }
    void Disarm() override { sim.Clear(); }

    vt::LinkDevice sim;

private:
    std::unique_ptr<vt::FakeClock> clock_;
};

class ComTradeCellRig : public vt::FaultRig, Work {
public:
    std::string ClassName() const override { return vido::TFpComTrade::kClassName; }
    bool Start() override {
        Staging();
        return sim.IsValid() && work_.isValid();
    }
    void Settings() override {
        Staging();
        FaultRig::Settings();
    }
    vido::FpArgs Args() const override { return {sim.Folder(), {}, 2, 19200, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        Staging();
        return std::make_unique<fm::QuickComTrade>();
    }
    vt::FiscalDeviceModel& Device() override {
        sim.Endpoint().Drain();
        return sim.Device();
    }
    bool Arm(vt::MatrixFault) override { return true; }
    void Disarm() override {
        for (const char* command : {"1", "8", "2", "4"}) sim.On(command, {});
    }

    vt::ComTradeDevice sim;
};

class FolderAnswers : public FaultMatrix {
protected:
    // One cell: the fault put on before End, how the first End is answered, and what the
    // cashier is to say to "Da li je FP odstampao racun ?" (empty: never asked).
    struct Cell {
        std::function<void(const std::string& dokId)> arm = nullptr;
        std::function<void(QWidget*)> firstAnswer = nullptr;  // null: as the cashier answers
        std::string asked = "";
        bool crash = false;  // the program ends before the answer comes, and starts again
        bool storedAtOnce = false;
        // Done when the payment dialog of a later End opens: the program comes back.
        std::function<void()> whilePaying = nullptr;
    };

    void SetUpRig(std::unique_ptr<vt::FaultRig> r) {
        rig = std::move(r);
        ASSERT_TRUE(rig->Start());
        rig->Settings();
    }

    // The driver as the program holds it: a receipt it calls completed was printed.
    std::unique_ptr<Watched> Driver() {
        return std::make_unique<Watched>(rig->NewDriver(), [this](const rt::Value& returned) {
            const bool completed = vido::Completed(returned);
            if (!completed) stops.push_back(vido::FpStoppedText(returned));
            EXPECT_TRUE(!completed || Closed() > 0) << "completed, not printed";
        });
    }

    void Run(const Cell& c, int n) {
        driver = Driver();
        driver->Init(rig->Args());
        driver->Create();
        ASSERT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, n);
        Mark();
        asked.clear();
        stops.clear();
        unexpected.clear();
        c.arm(dokId);
        boxes.Clear();
        {
            vt::ModalScript script;
            for (int i = 0; i < 6; ++i)
                script.Do(
                    [&](QWidget* d) {
                        if (c.firstAnswer && !qobject_cast<vido::TNaplata*>(d)) c.firstAnswer(d);
                        else Answer(d);
                    },
                    true);
            w.Racun("G");
        }
        const bool firstStored = w.DokId != dokId;
        std::vector<std::string> told, others;
        for (const auto& m : boxes.Messages())
            (SaleMessage(m.text, stops) ? told : others).push_back(m.text);
        EXPECT_EQ(std::set<std::string>(others.begin(), others.end()).size(), others.size())
            << "a box shown twice in one closing";
        EXPECT_EQ(firstStored, c.storedAtOnce);
        EXPECT_EQ(told.size(), firstStored ? 0u : 1u) << "told once why the sale stayed open";
        if (c.storedAtOnce) {
            EXPECT_EQ(others, std::vector<std::string>{});
        }
        rig->Disarm();
        if (c.crash) {
            ASSERT_FALSE(firstStored);
            StartAgain(dokId);
        } else {
            std::function<void()> back = c.whilePaying;
            for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) {
                vt::ModalScript script;
                for (int i = 0; i < 6; ++i)
                    script.Do(
                        [&](QWidget* d) {
                            if (qobject_cast<vido::TNaplata*>(d) && back) {
                                back();
                                back = nullptr;
                            }
                            Answer(d);
                        },
                        true);
                w.Racun("G");
            }
        }
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true", "500.00"}}))
            << "stored once";
        EXPECT_EQ(Closed(), 1u) << "printed once";
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        EXPECT_EQ(PrintedLines(), StoredLines(dokId)) << "the journal and the document agree";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(asked, c.asked) << "asked whether the device printed";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }

    // The cashier waits on for the device program.
    void WaitOn(QWidget* d) {
        if (!vt::ModalScript::Describe(d).text.contains("Sacekati jos")) return Answer(d);
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text().remove('&').remove('~') == "Da") return b->click();
    }

    // The sale stored once (193.50, 500.00 in cash), printed once, the journal and the
    // document agreeing line for line.
    void StoredAndPrintedOnce(const std::string& dokId) {
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true", "500.00"}}))
            << "stored once";
        EXPECT_EQ(Closed(), 1u) << "printed once";
        EXPECT_EQ(PrintedLines(), StoredLines(dokId)) << "the journal and the document agree";
    }

    // Each sale line of the receipts closed since the cell began: article, quantity, price.
    std::vector<std::vector<std::string>> PrintedLines() {
        std::vector<std::vector<std::string>> out;
        for (const std::string& line : Journal()) {
            const std::size_t x = line.find(" x ");
            if (x == std::string::npos) continue;
            const std::string left = line.substr(0, x);  // name, quantity
            const std::size_t blank = left.rfind(' ');
            const std::string right = line.substr(x + 3);  // price = amount tax
            out.push_back({rt::AllTrim(left.substr(0, blank)), left.substr(blank + 1),
                           right.substr(0, right.find(' '))});
        }
        return out;
    }
    // The stored document's lines, the same way.
    std::vector<std::vector<std::string>> StoredLines(const std::string& dokId) {
        return Rows("select rtrim(a.naziv), s.kol::numeric(14,3)::text, s.cena::text from " +
                    Year() + ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" +
                    dokId + "' and exists (select 1 from " + Year() +
                    ".vido_dok d where d.dokid=s.dokid) order by s.dokstav");
    }

    // The program starts again after it ended with the sale on screen, the cashier waiting
    // on for the device program while it starts; End finishes the sale on screen.
    void StartWaitingOn(const std::string& dokId) {
        StartAnswering(dokId, [this](QWidget* d) { WaitOn(d); });
    }
    // The same with the questions answered by answer; the texts of the dialogs shown (the
    // payment dialog aside), and when the first came, in ms after the start began.
    std::pair<std::vector<std::string>, long long> StartAnswering(
        const std::string& dokId, const std::function<void(QWidget*)>& answer) {
        window.reset();
        if (driver) driver->Close();
        driver.reset();
        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        rig->Settings();
        std::vector<std::string> shown;
        long long first = -1;
        QElapsedTimer clock;
        bool ran = false;
        vt::ModalScript script;
        for (int i = 0; i < 6; ++i)
            script.Do(
                [&](QWidget* d) {
                    if (!qobject_cast<vido::TNaplata*>(d)) {
                        shown.push_back(vt::ModalScript::Describe(d).text.toStdString());
                        if (first < 0) first = clock.elapsed();
                    }
                    answer(d);
                },
                true);
        clock.start();
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            window = SaleWindowOn(fp);
            for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
            window.reset();
        });
        EXPECT_TRUE(ran) << "the start-up ended";
        return {shown, first};
    }

    // The question about a receipt given up on, answered with Enter: its default.
    static void DefaultOfTheQuestion(QWidget* d) {
        const vt::ShownDialog shown = vt::ModalScript::Describe(d);
        EXPECT_TRUE(shown.text.contains("Racun je mozda vec odstampan"))
            << shown.text.toStdString();
        QWidget* focus = d->focusWidget() ? d->focusWidget() : d;
        QTest::keyClick(focus, Qt::Key_Return);
    }
};

TEST_F(FolderAnswers, TFpLink) {
    auto owned = std::make_unique<LinkCellRig>();
    LinkCellRig& r = *owned;
    SetUpRig(std::move(owned));
    auto late = [](int ms) {
        vt::LinkFault f;
        f.delayMs = ms;
        return f;
    };
    {
        SCOPED_TRACE("an answer left under the receipt's id, the receipt refused");
        Run({.arm =
                 [&](const std::string& dokId) {
                     r.sim.LeaveAnswer("VF" + dokId.substr(6) + ".DAT", "0;T;Racun 0");
                     vt::LinkFault refused = late(800);  // refused after a while
                     refused.answer = "0;F;Nema papira u štampaču;Ubacite papir";
                     r.sim.On("F", refused);
                 }},
            1);
    }
    {
        SCOPED_TRACE("a report given up on, then a sale on a slow program");
        Run({.arm =
                 [&](const std::string&) {
                     r.sim.On("*", late(300));
                     r.sim.On("IZP", late(4000));
                     EXPECT_TRUE(driver->Izvestaj(window.get(), "P"));
                 },
             .storedAtOnce = true},
            2);
    }
    {
        // Taken back unanswered, the request may still have been printed: the cashier, who
        // sees nothing on the paper, is asked.
        SCOPED_TRACE("the program back while the payment dialog is open, after a give-up");
        Run({.arm = [&](const std::string&) { r.sim.Endpoint().Hold(true); },
             .asked = "Ne",
             .whilePaying = [&] { r.sim.Endpoint().Hold(false); }},
            3);
    }
    {
        SCOPED_TRACE("printed at once, answered late: Enter on the question");
        // Two seconds past the give-up, so that a busy machine still gives up first.
        Run({.arm = [&](const std::string&) { r.sim.On("F", late(5000)); },
             .firstAnswer = &FolderAnswers::DefaultOfTheQuestion},
            4);
    }
    {
        SCOPED_TRACE("an empty answer file, then the answer");
        vt::LinkFault empty;
        empty.split = 0;
        empty.pauseMs = 500;
        Run({.arm = [&](const std::string&) { r.sim.On("F", empty); }, .storedAtOnce = true}, 5);
    }
    {
        // Its answer never comes: the next start looks for it a short while, then asks.
        SCOPED_TRACE("the program ends between the receipt and its answer");
        vt::LinkFault printed;
        printed.dropAnswer = true;
        Run({.arm = [&](const std::string&) { r.sim.On("F", printed); },
             .asked = "Da",
             .crash = true},
            6);
    }
}

TEST_F(FolderAnswers, TFpComTrade) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    auto fault = [](int delayMs, const char* answer = nullptr) {
        vt::ComTradeFault f;
        f.delayMs = delayMs;
        if (answer) f.answer = answer;
        return f;
    };
    {
        SCOPED_TRACE("an answer file left before the sale, the receipt refused");
        Run({.arm =
                 [&](const std::string&) {
                     r.sim.LeaveAnswer("0");
                     r.sim.On("2", fault(0, "112"));
                 }},
            11);
    }
    {
        SCOPED_TRACE("an interim report given up on, then a sale on a slow program");
        Run({.arm =
                 [&](const std::string&) {
                     r.sim.On("4", fault(3000));
                     for (const char* command : {"1", "8"}) r.sim.On(command, fault(300));
                     r.sim.On("2", fault(300, "112"));  // refused: nothing printed
                     auto script = Script();
                     EXPECT_FALSE(driver->Izvestaj(window.get(), "P"));
                 },
             .firstAnswer = [this](QWidget* d) { WaitOn(d); }},
            12);
    }
    {
        SCOPED_TRACE("the program back while the payment dialog is open, after a give-up");
        vt::ComTradeFault stopping;
        stopping.stopAfter = true;  // "2" stays in the folder
        // Taken back unanswered, the request may still have been printed: the cashier, who
        // sees nothing on the paper, is asked.
        Run({.arm = [&](const std::string&) { r.sim.On("8", stopping); },
             .asked = "Ne",
             .whilePaying = [&] { r.sim.Endpoint().Hold(false); }},
            13);
    }
    {
        SCOPED_TRACE("an empty answer file, then the code");
        vt::ComTradeFault empty = fault(0, "0");
        empty.split = 0;
        empty.pauseMs = 1500;  // past the second after which the cashier is asked
        Run({.arm = [&](const std::string&) { r.sim.On("2", empty); },
             .firstAnswer = [this](QWidget* d) { WaitOn(d); },
             .storedAtOnce = true},
            14);
    }
    {
        SCOPED_TRACE("the program ends between the receipt and its answer");
        vt::ComTradeFault gone;
        gone.gone = true;  // took the receipt's request and never did it
        // Its protocol carries no name for an answer: the cashier is asked.
        Run({.arm = [&](const std::string&) { r.sim.On("2", gone); }, .asked = "Ne", .crash = true},
            15);
    }
}

// A program that prints before it takes the request out of the folder, and takes longer than
// the driver looks: taking the request back succeeds, yet the receipt prints. Answered the
// instant the request goes, or a while after; the cashier stops waiting (with a button or
// Enter) or waits on. It prints once and is stored once, never sent again on a guess.
TEST_F(FolderAnswers, TFpLinkPrintsBeforeTakingTheRequest) {
    auto owned = std::make_unique<LinkCellRig>();
    LinkCellRig& r = *owned;
    SetUpRig(std::move(owned));
    const struct {
        const char* name;
        int answerMs;  // after the request is taken out
        std::function<void(QWidget*)> first;
        bool storedAtOnce;
    } cases[] = {
        {"answered as it goes, the cashier stops waiting", 0, nullptr, false},
        {"answered as it goes, Enter on the question", 0, &FolderAnswers::DefaultOfTheQuestion,
         false},
        {"answered as it goes, the cashier waits on", 0, [this](QWidget* d) { WaitOn(d); }, true},
        {"answered later, the cashier stops waiting", 1000, nullptr, false},
        {"answered later, the cashier waits on", 1000, [this](QWidget* d) { WaitOn(d); }, true},
    };
    int n = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vt::LinkFault printing;
        printing.printMs = 4000;  // past the driver's 30 s, which pass in 3 here
        printing.delayMs = c.answerMs;
        Run({.arm = [&](const std::string&) { r.sim.On("F", printing); },
             .firstAnswer = c.first,
             .storedAtOnce = c.storedAtOnce},
            ++n);
        r.sim.Endpoint().Drain();
    }
}

TEST_F(FolderAnswers, TFpComTradePrintsBeforeTakingTheRequest) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    const struct {
        const char* name;
        int answerMs;
        std::function<void(QWidget*)> first;
        bool storedAtOnce;
    } cases[] = {
        {"answered as it goes, the cashier stops waiting", 0, nullptr, false},
        {"answered as it goes, the cashier waits on", 0, [this](QWidget* d) { WaitOn(d); }, true},
        {"answered later, the cashier stops waiting", 300, nullptr, false},
        {"answered later, the cashier waits on", 300, [this](QWidget* d) { WaitOn(d); }, true},
    };
    int n = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vt::ComTradeFault printing;
        // Well past the second after which the cashier is asked, however busy the machine.
        printing.printMs = 4000;
        printing.delayMs = c.answerMs;
        Run({.arm = [&](const std::string&) { r.sim.On("2", printing); },
             .firstAnswer = c.first,
             .storedAtOnce = c.storedAtOnce},
            ++n);
        r.sim.Endpoint().Drain();
    }
}

// The program prints a receipt and never answers: once the cashier has settled that sale,
// the next two sales print and are stored at their first End.
TEST_F(FolderAnswers, TFpComTradeAnUnansweredReceiptThenTwoSales) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    driver = Driver();
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    auto& w = Open();
    vt::ComTradeFault silent;
    silent.silent = true;  // carried out, never answered
    for (int sale = 0; sale < 3; ++sale) {
        SCOPED_TRACE(sale);
        const std::string dokId = w.DokId;
        RingUp(w, 40 + sale);
        from = rig->Device().Journal().size();
        asked.clear();
        unexpected.clear();
        r.sim.On("2", sale == 0 ? silent : vt::ComTradeFault{});
        boxes.Clear();
        End(w);
        EXPECT_EQ(w.DokId != dokId, sale > 0) << "stored at the first End";
        if (sale > 0) {
            EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages().front().text;
        }
        for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w);
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true", "500.00"}}));
        EXPECT_EQ(Closed(), 1u) << "printed once";
        EXPECT_EQ(PrintedLines(), StoredLines(dokId));
        EXPECT_EQ(asked, sale == 0 ? "Da" : "") << "asked whether the device printed";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    window.reset();
    driver->Close();
    driver.reset();
}

}  // namespace

namespace {

// The program ended with the receipt's "2" out, its answer coming while the next start opens
// the driver: that answer is the receipt's (stored once, printed once, nobody asked what was
// printed), and the start command goes after it and gets its own.
TEST_F(FolderAnswers, TFpComTradeTheReceiptsAnswerWhileTheProgramStarts) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    driver = Driver();
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    auto& w = Open();
    const std::string dokId = w.DokId;
    RingUp(w, 50);
    Mark();
    asked.clear();
    unexpected.clear();
    vt::ComTradeFault late;
    late.delayMs = 2500;  // past the second the cashier waits, within the start's wait
    r.sim.On("2", late);
    End(w);  // the cashier stops waiting: the sale stays open, its note with it
    ASSERT_EQ(w.DokId, dokId);
    EXPECT_EQ(asked, "");
    const std::size_t before = r.sim.Commands().size();
    r.sim.On("2", {});
    StartWaitingOn(dokId);
    const std::vector<std::string> all = r.sim.Commands();
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()),
              std::vector<std::string>{"0_2_2"})
        << "the start command once, after the receipt's answer; nothing sent again";
    StoredAndPrintedOnce(dokId);
    EXPECT_EQ(asked, "") << "the answer told it: nobody asked";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev"), "0");
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

}  // namespace

namespace {

// The cashier stops waiting ("Ne"), adds a line, and the device program then prints the
// request it was given (three lines, 193.50): what it printed is what was sent. The journal
// and the stored documents agree line for line, and the added line ends on the next
// document, printed on a receipt of its own.
class FolderAddedLine : public FolderAnswers {
protected:
    void Run(const std::function<void()>& arm, const std::function<bool()>& answered, int n) {
        driver = Driver();
        driver->Init(rig->Args());
        driver->Create();
        ASSERT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, n);
        Mark();
        asked.clear();
        unexpected.clear();
        arm();
        End(w);  // "Ne" to waiting on: the sale stays open
        ASSERT_EQ(w.DokId, dokId);
        const std::string added = std::to_string(n) + "0009";
        Article(added, "Voda " + std::to_string(n), 2, "85.25");
        Line(dokId, added, "1", "85.25");
        w.Ds->ReFresh();
        ASSERT_TRUE(QTest::qWaitFor(answered, 15000)) << "the old request printed and answered";
        rig->Disarm();
        for (int retry = 0; retry < 4 && !w.Ds->Empty(); ++retry) End(w);
        EXPECT_TRUE(w.Ds->Empty()) << "the sale went on";
        JournalAgrees(dokId);
        EXPECT_EQ(Closed(), 2u) << "the old request, then the added line";
        EXPECT_EQ(SaleLines(dokId).size(), 3u) << "the receipt is the lines sent";
        const std::string next =
            Scalar("select min(dokid) from " + Year() + ".vido_dok where dokid>'" + dokId + "'");
        EXPECT_EQ(FaultMatrix::StoredLines(next),
                  std::vector<std::string>{LineKey("Voda " + std::to_string(n), 1, 85.25)})
            << "the added line on the next document";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        driver->Close();
        driver.reset();
    }
};

TEST_F(FolderAddedLine, TFpLink) {
    auto owned = std::make_unique<LinkCellRig>();
    LinkCellRig& r = *owned;
    SetUpRig(std::move(owned));
    vt::LinkFault late;
    late.delayMs = 5000;  // printed at once, answered past the driver's looking
    Run([&] { r.sim.On("F", late); },
        [&] { return r.sim.Endpoint().Exists("Odgovor/VF" + window->DokId.substr(6) + ".DAT"); },
        60);
}

TEST_F(FolderAddedLine, TFpComTrade) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    vt::ComTradeFault late;
    late.delayMs = 2500;  // past the second the cashier waits
    Run([&] { r.sim.On("2", late); }, [&] { return r.sim.Endpoint().Exists("MainOut.Dat"); }, 61);
}

}  // namespace

namespace {

// The program took the receipt's "2" and never did it; the cashier stopped waiting and the
// program ended. The next start looks for that answer one short while in all (the run before
// waited its limit for it) and asks once what was printed: no "Sacekati jos ?" at the start
// (it used to come once per answer limit, at the opening and again before the question), no
// other box; then End prints the sale once.
TEST_F(FolderAnswers, TFpComTradeAtTheStartOneShortWaitThenTheQuestion) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    const std::string dokId = OpenSale(70);
    vt::ComTradeFault gone;
    gone.gone = true;
    r.sim.On("2", gone);
    End(*window);  // "Ne" to waiting on: the sale stays open
    ASSERT_EQ(window->DokId, dokId);
    rig->Disarm();
    boxes.Clear();
    const auto [shown, askedAfter] = StartAnswering(dokId, [this](QWidget* d) { Answer(d); });
    std::cout << "[ measured ] the start to the question: " << askedAfter << " ms\n";
    RecordProperty("start to the question", std::to_string(askedAfter) + " ms");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].find(kPrintedQuestion) != std::string::npos ||
                shown[0].find(kWhichBeginningQuestion) != std::string::npos)
        << shown[0];
    EXPECT_EQ(shown.size(), 1u) << "one box at the start, nothing asked at the closing";
    EXPECT_EQ(boxes.Messages().size(), 0u)
        << (boxes.Messages().empty() ? "" : boxes.Messages().front().text);
    EXPECT_EQ(asked, "Ne");
    EXPECT_LT(askedAfter, 15000) << "one short wait, not a wait per question";
    StoredAndPrintedOnce(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

}  // namespace
