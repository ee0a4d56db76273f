// The drivers of a device program's folder, where an answer counts only for the request
// that asked for it: answers left standing, late, empty or never written, requests given up
// on while the program was away or busy, and the program ended between a request and its
// answer. Each cell closes a sale on the real sale window: it ends stored and printed once,
// nothing stored that was not printed, and the cashier asked whether the device printed only
// where the program cannot tell.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text.h"
#include "tests/support/comtradedevice.h"
#include "tests/support/fakeclock.h"
#include "tests/support/linkdevice.h"
#include "tests/support/waitshown.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/faultmatrix/quickcomtrade.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"
#include "vido/fiscal/fpclock.h"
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
        return std::make_unique<fm::QuickComTrade>(limitMs);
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
    int limitMs = 1000;  // the drivers' answer limit
};

// The drivers' clock in a cell whose program ends right after the device program took its
// receipt: the real clock at the rate set, moved on by Advance. After(reads, then) runs `then`
// once, on the reading thread, at that many reads later: the driver has looked at the clock
// (and decided on what it read) that often since.
class CellClock {
public:
    CellClock() : since_(SteadyMs()) {
        vido::FpClock::Set([this] { return Read(); });
    }
    ~CellClock() { vido::FpClock::Set(nullptr); }
    CellClock(const CellClock&) = delete;
    CellClock& operator=(const CellClock&) = delete;

    // From now on, `rate` ms pass on it for each real one.
    void Rate(long long rate) {
        std::lock_guard lock(mu_);
        base_ = NowLocked();
        since_ = SteadyMs();
        rate_ = rate;
    }
    void Advance(long long ms) {
        std::lock_guard lock(mu_);
        base_ += ms;
    }
    void After(int reads, std::function<void()> then) {
        std::lock_guard lock(mu_);
        reads_ = reads;
        then_ = std::move(then);
    }

private:
    static long long SteadyMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    long long NowLocked() const { return base_ + (SteadyMs() - since_) * rate_; }
    long long Read() {
        std::function<void()> due;
        long long now = 0;
        {
            std::lock_guard lock(mu_);
            now = NowLocked();
            if (then_ && --reads_ <= 0) due = std::exchange(then_, nullptr);
        }
        if (due) due();
        return now;
    }

    std::mutex mu_;
    long long base_ = 0;
    long long since_;
    long long rate_ = 1;
    int reads_ = 0;
    std::function<void()> then_;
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
        // Done before each later End: the cashier waits for what the stop told.
        std::function<void()> beforeEnd = nullptr;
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
                if (c.beforeEnd) c.beforeEnd();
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

    // How a device program prints a receipt late in a cell below.
    struct LateReceipt {
        std::function<void()> hold;     // takes the next receipt at once, to print it late
        std::function<bool()> holding;  // it took one and has not printed it yet
        std::function<void()> print;    // prints it now and writes its answer
        std::function<bool()> idle;     // no request or answer file stands in its folder
        std::function<std::vector<std::string>()> requests;  // taken so far, in order
        std::string receipt;                                 // a receipt's among them
    };

    // End places the receipt; the device program takes it at once and prints it late, within
    // its answer limit. The program ends right after the take: from the take on the driver's
    // clock runs so fast that its wait is over at once, the cashier stops waiting and the
    // window and the driver are thrown away, the request placed a moment ago on the server's
    // clock. The start runs on the real clock. Once a wait of the start's is shown with
    // nothing else owed by the device program, its clock is moved past any short look, and
    // a few reads of it later the program prints. Nobody is asked what was printed before
    // the request's limit ran out or its answer came; the sale is stored once and printed once,
    // the journal and the stored document agreeing line for line and payment for payment.
    // The requests taken after the first End.
    std::vector<std::string> PrintedLateAfterTheEnd(CellClock& clock, const LateReceipt& late,
                                                    int n) {
        const std::string dokId = OpenSale(n);
        late.hold();
        End(*window);  // the cashier stops waiting
        EXPECT_EQ(window->DokId, dokId);
        EXPECT_TRUE(late.holding()) << "the device program took the receipt";
        EXPECT_EQ(asked, "");
        rig->Disarm();
        clock.Rate(1);
        const std::size_t before = late.requests().size();
        vt::WhenWaitShown waiting(
            [&] {
                clock.Advance(kPastALook);
                clock.After(4, [&] { late.print(); });
            },
            [&] { return late.idle() && late.holding(); });
        boxes.Clear();
        const auto shown = StartAnswering(dokId, [this](QWidget* d) { Answer(d); }).first;
        // Whatever came of the start, the program prints what it took.
        if (late.holding()) late.print();
        EXPECT_TRUE(waiting.Done()) << "the start waited for the device program under its window";
        EXPECT_EQ(asked, "") << "asked what was printed while the device program could print";
        for (const std::string& text : shown)
            EXPECT_EQ(text.find(kWhichBeginningQuestion), std::string::npos) << text;
        const std::vector<std::string> all = late.requests();
        const std::vector<std::string> after(all.begin() + long(std::min(before, all.size())),
                                             all.end());
        EXPECT_EQ(std::count(after.begin(), after.end(), late.receipt), 0) << "not sent again";
        StoredAndPrintedOnce(dokId);
        JournalAgrees(dokId);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev where odgovor is null"), "0")
            << "no request left awaiting its answer";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        return after;
    }
    // Past the short look a start once gave an earlier run's request (5 s), well within the
    // programs' limits.
    static constexpr long long kPastALook = 6000;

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
        // Its answer never comes: the next start waits what is left of its limit, then asks.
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

// The same past a limit of a second: the cashier who stopped waiting presses End once the
// program has answered, as the stop tells (before it, the limit run out, he would be asked
// what the paper shows).
TEST_F(FolderAnswers, TFpComTradePrintsBeforeTakingTheRequest) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    SetUpRig(std::move(owned));
    auto answered = [&r] {
        ASSERT_TRUE(QTest::qWaitFor([&r] { return r.sim.Endpoint().Exists("MainOut.Dat"); }, 30000))
            << "the program answered";
    };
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
             .storedAtOnce = c.storedAtOnce,
             .beforeEnd = answered},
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

// The program ended right after the device program took the receipt's request; it prints
// the receipt late, within its limit, while the next start waits for it. Its answer is the
// receipt's: the sale is stored once, printed once, nobody asked what was printed, nothing
// sent again. A ComTrade start command goes only after that answer.
TEST_F(FolderAnswers, TFpLinkPrintedLateAfterTheProgramEnded) {
    auto owned = std::make_unique<LinkCellRig>();
    LinkCellRig& r = *owned;
    SetUpRig(std::move(owned));
    CellClock clock;
    r.sim.OnHeld([&clock] { clock.Rate(1000); });
    const std::string folder = r.sim.Folder();
    PrintedLateAfterTheEnd(clock,
                           {.hold =
                                [&] {
                                    vt::LinkFault held;
                                    held.held = true;
                                    r.sim.On("F", held);
                                },
                            .holding = [&] { return r.sim.Holding(); },
                            .print = [&] { r.sim.PrintHeld(); },
                            .idle =
                                [folder] {
                                    return QDir(QString::fromStdString(folder))
                                               .entryList({"P*.DAT"}, QDir::Files)
                                               .isEmpty() &&
                                           QDir(QString::fromStdString(folder + "/Odgovor"))
                                               .entryList(QDir::Files)
                                               .isEmpty();
                                },
                            .requests = [&] { return r.sim.Commands(); },
                            .receipt = "F"},
                           51);
}

TEST_F(FolderAnswers, TFpComTradePrintedLateAfterTheProgramEnded) {
    auto owned = std::make_unique<ComTradeCellRig>();
    ComTradeCellRig& r = *owned;
    r.limitMs = 60000;  // the shipped limit: the real clock's part of the cell is far within it
    SetUpRig(std::move(owned));
    CellClock clock;
    r.sim.OnHeld([&clock] { clock.Rate(1000); });
    const std::vector<std::string> after =
        PrintedLateAfterTheEnd(clock,
                               {.hold =
                                    [&] {
                                        vt::ComTradeFault held;
                                        held.held = true;
                                        r.sim.On("2", held);
                                    },
                                .holding = [&] { return r.sim.Holding(); },
                                .print = [&] { r.sim.PrintHeld(); },
                                .idle =
                                    [&] {
                                        return !r.sim.Endpoint().Exists("MainIn.Dat") &&
                                               !r.sim.Endpoint().Exists("MainOut.Dat");
                                    },
                                .requests = [&] { return r.sim.Commands(); },
                                .receipt = "2"},
                               50);
    EXPECT_EQ(after, std::vector<std::string>{"0_2_2"})
        << "the start command once, after the receipt's answer; nothing sent again";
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
// program ended. The request's limit ran out in that run: the next start does not wait for
// it again and asks once what was printed: no "Sacekati jos ?" at the start (it used to come
// once per answer limit, at the opening and again before the question), no other box than
// what the settlement tells of the sale; then End prints the sale once.
TEST_F(FolderAnswers, TFpComTradeAtTheStartNoWaitPastTheLimitThenTheQuestion) {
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
        << "the whole document printed nothing: no strip to explain";
    EXPECT_EQ(asked, "Ne");
    EXPECT_LT(askedAfter, 15000) << "not waited for again";
    StoredAndPrintedOnce(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

}  // namespace
