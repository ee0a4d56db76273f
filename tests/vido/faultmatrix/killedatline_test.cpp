// The program ended by the device itself right after it took sale line k of 3, the payment
// (500.00 in cash, with its change) or the close (SIGKILL before its reply), on every family
// that prints line by line, and started again answering
// the start-up's question each way: whatever the start-up and End then do, the device's
// journal and the stored documents agree line for line and payment for payment, each of the
// sale's lines is stored once, and no receipt or note is left. The program closing the sale
// is a process of its own, the test program run afresh in the program's part below (never a
// fork of the test's threads): on the test's database, records and rig it opens the driver
// and the sale window and presses End. The device ends it, its session with the server ending
// with it; a cell whose program the device did not end at line k fails.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/support/recordstext.h"
#include "tests/support/selfprocess.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/fiscal/typedpayment.h"

namespace {

using namespace fm;

// One kill: the line the device had just taken (or the payment, or the close), and the
// answer to every question of the start-up that follows.
struct Kill {
    int line;
    const char* answer;
};
constexpr int kPaid = vt::LineKill::kAfterPayment;
constexpr int kClosed = vt::LineKill::kAfterClose;
const Kill kKills[] = {{1, "Da"}, {1, "Ne"}, {2, "Da"},     {2, "Ne"},
                       {3, "Da"}, {3, "Ne"}, {kPaid, "Da"}, {kClosed, "Da"}};

std::string StepName(int line) {
    if (line == kPaid) return "the payment";
    if (line == kClosed) return "the close";
    return "line " + std::to_string(line);
}

// The program's part, and what the test passes to it.
constexpr const char* kProgramTest = "KilledAtLineProgram.DISABLED_ClosesTheSale";
constexpr const char* kDb = "VIDO_KILL_DB";
constexpr const char* kClass = "VIDO_KILL_CLASS";
constexpr const char* kArgs = "VIDO_KILL_ARGS";
constexpr const char* kRecords = "VIDO_KILL_RECORDS";
constexpr const char* kSale = "VIDO_KILL_SALE";
// What the program pays, "cash;card"; 500.00 in cash when not given.
constexpr const char* kPays = "VIDO_KILL_PAYS";
// A program that stalls before anything of its sale went anywhere is started again, this many
// times in all; each start has this long to be ended by the device.
constexpr int kStarts = 3;
constexpr std::chrono::seconds kLimit{60};

std::string Given(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class KilledAtLine : public RiggedMatrix {
protected:
    // What the program's process is given: the test's database, the class and its driver's
    // arguments, the records as they stand here, the registry, and the sale it closes.
    vt::SelfProcess::Environment ProgramEnvironment(const std::string& dokId) {
        const vido::FpArgs a = rig->Args();
        return {{kDb, DbName()},
                {kClass, GetParam()},
                {kArgs, vt::ValueText(rt::Value::List({a.file, a.ip, a.port, a.speed, a.cyr}))},
                {kRecords, vt::RecordsText()},
                {kSale, dokId},
                {kPays, pays},
                {"VIDO_REGISTRY_FILE", registry.Path()}};
    }

    // Nothing of the sale reached the device or the note.
    bool Untouched() {
        return rig->Device().Lines().empty() && !rig->Device().ReceiptOpen() &&
               Scalar("select count(*) from vido_fiskal") == "0";
    }

    // The program closes the sale on screen in a process of its own, which the device ends
    // right after it takes sale line `line`. True when it ended it there; else why not.
    bool EndKilledAt(const std::string& dokId, int line, std::string* why) {
        const std::string at = " at " + StepName(line);
        for (int start = 1; start <= kStarts; ++start) {
            const std::string log = registry.Folder().toStdString() + "/program" +
                                    std::to_string(line) + "_" + std::to_string(start) + ".log";
            vt::SelfProcess program(kProgramTest, ProgramEnvironment(dokId), log);
            if (!program.Started()) {
                *why = "the program's process did not start";
                return false;
            }
            rig->Device().Kill().Set(program.Pid(), line);
            program.Go();
            const std::optional<int> status = program.Wait(kLimit);
            const bool sent = rig->Device().Kill().Sent();
            rig->Device().Kill().Set(0, 0);
            if (status && sent && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) return true;
            const std::string output = "\n--- the program's output:\n" + program.OutputTail();
            if (status) {
                *why = "the device did not end the program" + at + "; it ended by itself (" +
                       vt::SelfProcess::Describe(*status) + ")" + output;
                return false;
            }
            const std::string stall =
                "the program was not ended" + at + " within " + std::to_string(kLimit.count()) +
                " s (start " + std::to_string(start) + " of " + std::to_string(kStarts) + ")";
            *why = stall + output;
            // A stall once the sale began is the program's own: never started again.
            if (!Untouched()) return false;
            std::printf("[ stalled ] %s: %s\n", GetParam().c_str(), stall.c_str());
        }
        return false;
    }

    // The program starts again as the real start-up builds it, every question of the start-up
    // answered `answer` (the payment dialog paid, the question whether the device printed
    // answered from its paper); whatever the sale window then holds is ended. Whether the
    // sale window opened.
    bool StartAnswering(const QString& answer) {
        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        rig->Settings();
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        vt::ModalScript script;
        for (int i = 0; i < 6; ++i)
            script.Do(
                [this, answer](QWidget* d) {
                    const QString text = vt::ModalScript::Describe(d).text;
                    // The questions of a closing keep the cashier's usual answers.
                    const bool closing =
                        qobject_cast<vido::TNaplata*>(d) || text.contains(kPrintedQuestion) ||
                        text.contains("Sacekati jos") || text.contains("Poslati ga ponovo") ||
                        text.contains("ponoviti slanje racuna");
                    if (!closing)
                        for (auto* b : d->findChildren<QPushButton*>())
                            if (b->text().remove('&').remove('~') == answer) {
                                questions.push_back(text.simplified().toStdString());
                                return b->click();
                            }
                    Answer(d);
                },
                true);
        bool ran = false;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            window = SaleWindowOn(fp);
            for (int retry = 0; retry < 3 && !window->Ds->Empty(); ++retry) End(*window);
            window.reset();
        });
        return ran;
    }

    // The program that rang the sale up ends here; the one that closes it opens it again.
    void ProgramEnds() {
        window.reset();
        driver->Close();
        driver.reset();
        Mark();
    }

    // What the start-up asked and showed before.
    void ForgetAsked() {
        asked.clear();
        questions.clear();
        unexpected.clear();
    }

    void Cell(const Kill& kill, int n) {
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        // Opened before the window, as the program opens it: the window greets the cashier on
        // the device's display.
        ASSERT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, n);
        const std::vector<std::string> sale = SaleLines(dokId);
        ProgramEnds();
        ForgetAsked();
        // Past the lines the device counts the day's cash as handed, change included, as some
        // do: the amount it reports is the tender, not the receipt's.
        rig->Device().CountCashAsHanded(kill.line >= kPaid);
        std::string why;
        ASSERT_TRUE(EndKilledAt(dokId, kill.line, &why)) << why;
        // The device goes on with what it began after the program is gone.
        ASSERT_TRUE(rig->Carried()) << "the device did not finish what it began";
        EXPECT_EQ(
            Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'"), "0")
            << "killed before anything was stored";
        // The XML service takes the receipt as one document: it goes on to the end of it. A
        // device that closes with the payment's own command holds nothing once paid.
        if (kill.line != kPaid || rig->Device().ReceiptOpen()) {
            std::size_t held = GetParam() == "TFpHcpBest" ? 3 : std::size_t(kill.line);
            if (kill.line == kPaid) held = 3;
            if (kill.line == kClosed) held = 0;
            EXPECT_EQ(rig->Device().Lines().size(), held) << "what the device holds";
        }

        const bool ran = StartAnswering(kill.answer);
        // A start refused while the device holds its receipt: the next one closes it.
        if (!ran) {
            EXPECT_TRUE(StartAnswering("Da")) << "the second start opens the window";
        }

        JournalAgrees(dokId);
        std::vector<std::string> stored = StoredLines(dokId);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, sale) << "each of the sale's lines printed and stored once";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        // The device's figures tell what it printed: nobody is asked whether it printed. The
        // XML service tells only an open bill: once a payment may have gone, the paper tells.
        const bool paperTells = GetParam() == "TFpHcpBest" && kill.line >= kPaid;
        EXPECT_EQ(asked, paperTells ? "Da" : "");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        if (HasFailure()) Forget(dokId);
    }

    std::vector<std::string> questions;  // the start-up's questions answered
    std::string pays;                    // what the program pays (kPays)
};

TEST_P(KilledAtLine, JournalAndStoredAgreeWhateverTheStartIsAnswered) {
    int n = 40;
    for (const Kill& kill : kKills) {
        SCOPED_TRACE("killed after " + StepName(kill.line) + ", answered " + kill.answer);
        ASSERT_NO_FATAL_FAILURE(Cell(kill, ++n));
        std::string shown;
        for (const std::string& q : questions) shown += "\n  " + q;
        std::printf("%s, %s, %s: %s\n", GetParam().c_str(), StepName(kill.line).c_str(),
                    kill.answer, questions.empty() ? "decided without asking" : shown.c_str());
    }
}

// The device's figures cannot tell afterwards what it printed (it refuses its takings at the
// new start), and the cashier answers from the paper: a finished receipt, its total and
// payment on it, or nothing. Killed after line 3 with no payment sent, the device switched off
// meanwhile: its own keys could have finished what it held, so the cashier is asked among
// nothing and those beginnings (never fewer lines than it acknowledged); the paper shows no
// total, "Nista" waits for the device's figures, and once they read the sale prints once.
// Killed after the close: only nothing or the whole receipt is offered, and the sale is stored
// once.
TEST_P(KilledAtLine, OnlyWhatTheDeviceCanHaveFinishedIsOffered) {
    struct Case {
        int line;
        bool switchedOff;
        const char* offered;  // the question's buttons; none: not asked
    };
    const Case cases[] = {{3, true, "Nista,Stavke 1-2,Stavke 1-3"},
                          {kClosed, false, "Nista,Stavke 1-3"}};
    int n = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE("killed after " + StepName(c.line));
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        ASSERT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, ++n);
        Mark();
        const std::vector<std::string> sale = SaleLines(dokId);
        ProgramEnds();
        std::string why;
        ASSERT_TRUE(EndKilledAt(dokId, c.line, &why)) << why;
        ASSERT_TRUE(rig->Carried());
        if (c.switchedOff) rig->Device().Cancel();
        const bool finished = Closed() > 0;  // what the paper shows
        if (!rig->RefuseTakings()) GTEST_SKIP() << "the device's figures are not its takings";

        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        rig->Settings();
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        QStringList offered;
        bool ran = false;
        {
            auto script = std::make_unique<vt::ModalScript>();
            for (int i = 0; i < 3; ++i)
                script->Do(
                    [&offered, finished](QWidget* d) {
                        const vt::ShownDialog shown = vt::ModalScript::Describe(d);
                        if (!shown.text.contains(kWhichBeginningQuestion)) {
                            d->close();
                            return;
                        }
                        offered = shown.buttons;
                        // A finished receipt on the paper: the longest beginning; else none.
                        for (auto* b : d->findChildren<QPushButton*>())
                            if (!finished && b->text().remove('&') == "Nista") {
                                b->click();
                                return;
                            }
                        const auto buttons = d->findChildren<QPushButton*>();
                        if (!buttons.isEmpty()) buttons.back()->click();
                    },
                    true);
            vido::KASAINIT([&](vido::TFpDriver& fp) {
                ran = true;
                window = SaleWindowOn(fp);
                script.reset();  // End answers its own dialogs
                rig->Disarm();
                for (int retry = 0; retry < 3 && !window->Ds->Empty(); ++retry) End(*window);
                window.reset();
            });
        }
        ASSERT_TRUE(ran);
        EXPECT_EQ(offered.join(",").toStdString(), c.offered)
            << "what the device can have finished, and only that";
        JournalAgrees(dokId);
        std::vector<std::string> stored = StoredLines(dokId);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, sale) << "each of the sale's lines printed and stored once";
        EXPECT_EQ(Closed(), 1u) << "one receipt";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        if (HasFailure()) Forget(dokId);
    }
}

INSTANTIATE_TEST_SUITE_P(LineByLine, KilledAtLine, testing::ValuesIn(LineByLine()), ClassOf);

// The program ended right after the device took the cash part of a split payment (cash
// 250.15 and card 120.00 of 370.15), started again and End pressed, on a device that reports
// what is still due and on one that reports the receipt's total while it is being paid:
// each part is taken once and nothing is stored that the device did not take; the journal
// and the stored payment agree. Where the device's figures cannot tell which parts it took,
// nothing goes to it again: the cashier is told what it shows and what to do, finishes the
// payment on the device's keys, and End stores the sale.
class KilledAtPaymentPart : public KilledAtLine {
protected:
    void Cell(bool tellsTotal, int n) {
        ASSERT_TRUE(rig->StateShowsTotal(tellsTotal));
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        ASSERT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, n);
        RingUpFourth(w, n);
        const std::vector<std::string> sale = SaleLines(dokId);
        ProgramEnds();
        ForgetAsked();
        rig->Device().CountCashAsHanded(false);
        pays = "250.15;120";
        std::string why;
        ASSERT_TRUE(EndKilledAt(dokId, kPaid, &why)) << why;
        ASSERT_TRUE(rig->Device().ReceiptOpen());
        ASSERT_EQ(rig->Device().Payments().size(), 1u) << "the cash part taken";

        // Told that the figures cannot tell, the cashier pays the card part on the device's
        // keys, as the paper shows it still due.
        std::vector<std::string> told;
        boxes.onShow = [&](const vt::ShownMessage& m) {
            if (m.text.find("Iz toga se ne vidi") == std::string::npos) return;
            told.push_back(m.text);
            rig->Device().AddPayment(vt::FiscalDeviceModel::Pay::Card, rig->Device().Due());
            rig->Device().Close();
        };
        const bool ran = StartAnswering("Da");
        boxes.onShow = nullptr;
        EXPECT_TRUE(ran) << "the start-up opens the window";

        if (tellsTotal) {
            EXPECT_EQ(told.size(), 1u) << "what the device shows, once";
            for (const std::string& text : told)
                EXPECT_NE(text.find("za naplatu javlja 370.15, a poslati su mu delovi placanja: "
                                    "gotovina 250.15, kartica 120.00."),
                          std::string::npos)
                    << text;
        } else {
            EXPECT_EQ(told, std::vector<std::string>{}) << "the device's amount tells";
        }
        const auto receipts = rig->Device().ClosedReceipts();
        ASSERT_EQ(receipts.size(), fromReceipt + 1) << "one receipt";
        std::vector<std::string> parts;
        for (const auto& p : receipts.back().payments)
            parts.push_back((p.kind == vt::FiscalDeviceModel::Pay::Card ? "card " : "cash ") +
                            p.amount.Text());
        EXPECT_EQ(parts, (std::vector<std::string>{"cash 250.15", "card 120.00"}))
            << "each part taken once";
        EXPECT_TRUE(receipts.back().change.IsZero());
        JournalAgrees(dokId);
        EXPECT_EQ(Rows("select iznos::text, pl_got::text, pl_kre::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"370.15", "250.15", "120.00"}}))
            << "stored as the device took it";
        std::vector<std::string> stored = StoredLines(dokId);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, sale);
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        EXPECT_EQ(asked, "");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        if (HasFailure()) Forget(dokId);
    }
};

TEST_P(KilledAtPaymentPart, EachPartTakenOnceAndStoredAsTaken) {
    int n = 70;
    for (const bool tellsTotal : {false, true}) {
        SCOPED_TRACE(tellsTotal ? "the device reports its total while paid"
                                : "the device reports what is still due");
        ASSERT_NO_FATAL_FAILURE(Cell(tellsTotal, ++n));
    }
}

INSTANTIATE_TEST_SUITE_P(Hcp, KilledAtPaymentPart, testing::Values("TFpHcp", "TFpHcpSecunda"),
                         ClassOf);

// The program's part of a cell, in the process the cell starts (an ordinary run leaves it
// out): the program as the register runs it, on what the test passes (its records, a session
// of its own with the test's database, the class's driver on the rig's device, the sale
// window on the sale rung up), presses End and pays. The device ends it at line k: End
// returning means it did not.
TEST(KilledAtLineProgram, DISABLED_ClosesTheSale) {
    const std::string db = Given(kDb);
    ASSERT_FALSE(db.empty()) << "started only by a kill cell";
    vt::MessageRecorder boxes;
    boxes.onShow = [](const vt::ShownMessage& m) {
        std::fprintf(stderr, "box: %s | %s\n", m.title.c_str(), m.text.c_str());
    };
    vido::APPSYS();
    vido::DBESYS();
    vt::TakeRecords(Given(kRecords));
    ASSERT_NO_FATAL_FAILURE(FiscalDbTest::ConnectAsProgram(vt::ConnInfo(db)));
    vido::SetPaymentDialog(vido::TNaplata::Run);
    vido::InstallSaleWindow();
    ASSERT_TRUE(vt::WaitForGo()) << "the test went without letting the program go";

    const rt::Value a = vt::TextValue(Given(kArgs));
    const std::unique_ptr<vido::TFpDriver> fp = vt::RigDrivers().at(Given(kClass))();
    fp->Init({a[1], a[2], a[3], a[4], a[5]});
    fp->Create();
    ASSERT_TRUE(fp->Open()) << "the driver opened on the rig's device";
    vido::TMain window;
    window.Fp = fp.get();
    window.Create();
    window.show();
    vt::Pump(5);
    ASSERT_EQ(window.DokId, Given(kSale)) << "the sale rung up is the one on screen";
    vt::ModalScript script;
    if (const std::string pays = Given(kPays); !pays.empty()) {
        const std::size_t cut = pays.find(';');
        vt::PayTyped(script, {{&vido::TNaplata::EdtGot, pays.substr(0, cut)},
                              {&vido::TNaplata::EdtKre, pays.substr(cut + 1)}});
    }
    for (int i = 0; i < 6; ++i)
        script.Do(
            [](QWidget* d) {
                if (auto* pay = qobject_cast<vido::TNaplata*>(d)) return vt::PayCash(pay, "500");
                const QString text = vt::ModalScript::Describe(d).text;
                std::fprintf(stderr, "dialog: %s\n", text.toStdString().c_str());
                d->close();
            },
            true);
    window.Racun("G");
    ADD_FAILURE() << "End returned: the device did not end the program";
    std::fflush(nullptr);
    ::_exit(1);  // as it stands, without the test's own ending
}

}  // namespace
