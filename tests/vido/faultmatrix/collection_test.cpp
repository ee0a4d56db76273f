// A collection of credit sales (Ctrl+N, fiscal receipt ticked) whose receipt a fault stops,
// on every class that prints line by line, settled on the sale's one road: the device
// refuses the payment and holds the receipt open, or goes silent from line 2, or its figures
// tell nothing and the question is closed unanswered, each followed by a new start; or it
// refuses the first line and the cashier goes on. Then
// the device's journal and the stored documents agree line for line and payment for payment,
// the collection is stored as its "N" document of exactly the printed lines, exactly the
// credit lines that printed are collected and the others still owed, nothing printed twice,
// no note left, and the next ordinary sale closes with End.

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/sale/collecting.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/documents/tnaplataveresije.h"
#include "vido/sale/racunstore.h"
#include "vido/shell/mainloop.h"

namespace {

using namespace fm;

constexpr const char* kBuyer = "00042";

class Collection : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartRig(GetParam()));
        Exec("insert into partneri (sifra, naziv, pib, mb, mesto, adresa) values ('" +
             std::string(kBuyer) +
             "', 'SUPERMARKET d.o.o.', '100000042', '07000042', 'Nis', 'Obrenoviceva 2')");
    }

    // Three credit lines of new articles, 193.50 in all, owed by the buyer on a credit
    // document of this register; the sale window open on an empty receipt, watched from here
    // on. The collection's number.
    std::string OpenCollection(int n) {
        const std::string names[] = {"Kafa", "Sok", "Sir"};
        const double kol[] = {2, 1, 0.5};
        const char* cena[] = {"45.25", "70", "66"};
        const char* iznos[] = {"90.50", "70", "33"};
        std::vector<vt::CreditLine> lines;
        codes.clear();
        for (int k = 0; k < 3; ++k) {
            char code[8];
            std::snprintf(code, sizeof code, "%02d%04d", n, k + 1);
            codes.push_back(code);
            Article(code, names[k] + " " + std::to_string(n), 1, cena[k]);
        }
        for (int k = 0; k < 3; ++k) lines.push_back({codes[k].c_str(), kol[k], cena[k], iznos[k]});
        credit = "0022550000" + std::to_string(n);
        vt::InsertCredit([this](const std::string& sql) { return Scalar(sql); },
                         std::to_string(rt::Date::Today().Year()), credit.substr(6), kBuyer, lines,
                         "001", "002");
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        Mark();
        boxes.Clear();
        asked.clear();
        closedAtStart = false;
        completions.clear();
        stops.clear();
        unexpected.clear();
        return w.DokId;
    }

    // Ctrl+N: the buyer chosen, every line marked, 500.00 in cash, Naplata; every later
    // dialog answered as the cashier would.
    void Collect() {
        vt::ModalScript script;
        Collect(script);
        ASSERT_FALSE(script.Shown().empty()) << "Ctrl+N opened no dialog";
    }
    // The same with the steps of the script given, which may be another window's: its dialog
    // (under), left open below this one, is left alone.
    void Collect(vt::ModalScript& script, QWidget* under = nullptr) {
        script.Do(
            [](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                ASSERT_TRUE(dialog) << "the collection dialog";
                vt::CollectionChoice c;
                c.cash = "500";
                vt::CollectionKeys::Collect(dialog, c);
            },
            true);
        for (int i = 0; i < 6; ++i)
            script.Do(
                [this, under](QWidget* d) {
                    if (d != under) Answer(d);
                },
                true);
        // Under another window's modal dialog the sale window takes no key: what Ctrl+N runs.
        if (QApplication::activeModalWidget()) return window->Racun("N");
        vido::TMainLoop keys(*window);
        QTest::keyClick(window->edtPretraga, Qt::Key_N, Qt::ControlModifier);
    }

    // The credit lines as "NAME|quantity|price", those collected and those still owed.
    std::pair<std::vector<std::string>, std::vector<std::string>> CreditLines() {
        std::pair<std::vector<std::string>, std::vector<std::string>> out;
        for (const auto& r :
             Rows("select a.naziv, s.kol::text, s.cena::text, s.stt_ver from " + Year() +
                  ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" + credit +
                  "' order by s.dokstav"))
            (r[3] == "t" ? out.second : out.first)
                .push_back(LineKey(r[0], Figure(r[1]), Figure(r[2])));
        return out;
    }
    std::string Notes() { return Scalar("select count(*) from vido_fiskal"); }
    std::string Copies(const std::string& dokId) {
        return Scalar("select count(*) from " + Year() + ".vido_stav where dokid='" + dokId + "'");
    }

    // The fault's first effect: nothing collected yet, the copies on screen and their note.
    void StillOwed(const std::string& dokId) {
        EXPECT_EQ(window->DokId, dokId) << "the collection stays on screen";
        EXPECT_EQ(Copies(dokId), "3") << "the copies stay";
        EXPECT_EQ(Notes(), "1") << "the note stays";
        EXPECT_EQ(CreditLines().first, std::vector<std::string>{}) << "nothing collected yet";
        EXPECT_EQ(
            Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'"),
            "0");
    }

    // After the new start: what the device printed of the collection is its "N" document and
    // exactly those credit lines are collected; then the next ordinary sale closes with End,
    // and the journal agrees with everything stored.
    void Settled(const std::string& dokId, int next) {
        const auto receipts = rig->Device().ClosedReceipts();
        ASSERT_EQ(receipts.size(), fromReceipt + 1) << "the collection's receipt, once";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        const std::vector<std::string> printed = PrintedLines(rig->Device(), fromReceipt);
        EXPECT_FALSE(printed.empty());
        std::printf("%s, %s: %zu of 3 lines printed, %s\n", GetParam().c_str(),
                    testing::UnitTest::GetInstance()->current_test_info()->name(), printed.size(),
                    closedAtStart   ? "the start-up closed the receipt"
                    : asked.empty() ? "decided without asking"
                                    : "the cashier answered from the paper");
        EXPECT_EQ(Rows("select tip, stt_fp::text from " + Year() + ".vido_dok where dokid='" +
                       dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"N", "true"}}))
            << "the collection stored once, fiscalised";
        EXPECT_EQ(StoredLines(dokId), printed) << "exactly the printed lines stored";
        const auto [collected, owed] = CreditLines();
        std::vector<std::string> all = collected;
        all.insert(all.end(), owed.begin(), owed.end());
        EXPECT_EQ(all.size(), 3u);
        std::vector<std::string> sortedPrinted = printed, sortedCollected = collected;
        std::sort(sortedPrinted.begin(), sortedPrinted.end());
        std::sort(sortedCollected.begin(), sortedCollected.end());
        EXPECT_EQ(sortedCollected, sortedPrinted) << "exactly the printed credit lines collected";
        if (printed.size() < 3) ShortTold(dokId, printed.size());
        EXPECT_EQ(Notes(), "0") << "no note left";
        EXPECT_EQ(unexpected, std::vector<std::string>{});

        // The register is not stuck.
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        const std::string sale = w.DokId;
        EXPECT_NE(sale, dokId);
        RingUp(w, next);
        End(w);
        EXPECT_NE(w.DokId, sale) << "the next sale closed with End";
        EXPECT_EQ(rig->Device().ClosedReceipts().size(), fromReceipt + 2);
        JournalAgrees(dokId);
        EXPECT_EQ(Notes(), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }

    // A collection stored short of its copies: it carries what was collected as paid, not the
    // buyer's 500.00, and the cashier learns which credit lines were collected, which are
    // still owed and what goes back to the buyer.
    void ShortTold(const std::string& dokId, std::size_t lines) {
        const auto stored = Rows("select iznos::text, (pl_got+pl_cek+pl_kre+pl_ost)::text from " +
                                 Year() + ".vido_dok where dokid='" + dokId + "'");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0], stored[0][1]) << "paid what was collected";
        const std::string names[] = {"Kafa", "Sok", "Sir"};
        std::string told;
        for (const auto& m : boxes.Messages())
            if (m.text.find("naplacene su samo stavke") != std::string::npos) told = m.text;
        ASSERT_FALSE(told.empty()) << "the cashier is told what was collected";
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t at = told.find(names[k]);
            ASSERT_NE(at, std::string::npos) << names[k] << " in " << told;
            const bool owed = at > told.find("I dalje se duguju");
            EXPECT_EQ(owed, k >= lines) << names[k] << " in " << told;
        }
        const rt::Money back = rt::Money::FromPara(50000) - *rt::Money::FromNumeric(stored[0][0]);
        EXPECT_NE(told.find("vratite mu " + vido::AmountText(back)), std::string::npos) << told;
        EXPECT_EQ(told.find("na novom racunu na ekranu"), std::string::npos) << told;
    }

    // End on the copies: the question comes and is closed unanswered; nothing is sent.
    void CloseQuestionUnanswered() {
        vt::ModalScript script;
        const std::size_t journal = rig->Device().Journal().size();
        script.Do(
            [&](QWidget* d) {
                const QString text = vt::ModalScript::Describe(d).text;
                EXPECT_NE(text.indexOf(kWhichBeginningQuestion), -1) << text.toStdString();
                d->close();
            },
            true);
        window->Racun("G");
        EXPECT_EQ(script.Shown().size(), 1u) << "the question was asked";
        EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing sent";
    }

    void PaymentRefused(int n, bool claimed);
    void SilentFromLine2(int n, bool claimed);

    std::vector<std::string> codes;
    std::string credit;  // the credit document's number
};

// The device refuses the payment and holds the receipt open with every line: nothing is
// decided, the copies and their note stay. The device sound again, the new start either lets
// End finish the receipt (claimed) or closes it itself (answered Da); what it printed is
// stored.
void Collection::PaymentRefused(int n, bool claimed) {
    const std::string dokId = OpenCollection(n);
    ASSERT_TRUE(rig->RefusePayment());
    ASSERT_NO_FATAL_FAILURE(Collect());
    EXPECT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the receipt";
    EXPECT_EQ(asked, "");
    StillOwed(dokId);
    rig->Disarm();
    claimAtStart = claimed;
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    EXPECT_EQ(closedAtStart, !claimed);
    Settled(dokId, n + 1);
}

// The device hears nothing from line 2 on (the XML service, which takes the lines whole, from
// its payment on): nobody is asked at once, the copies and the note stay. The device sound
// again, the new start finishes the receipt or closes it on what it holds.
void Collection::SilentFromLine2(int n, bool claimed) {
    const std::string dokId = OpenCollection(n);
    // Where the crash cells' program ends: from there on the device hears nothing.
    ASSERT_TRUE(rig->Arm(MatrixFault::CrashMidReceipt));
    ASSERT_NO_FATAL_FAILURE(Collect());
    EXPECT_EQ(asked, "") << "asked while the receipt may still be open";
    StillOwed(dokId);
    rig->Disarm();
    claimAtStart = claimed;
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    EXPECT_EQ(closedAtStart, !claimed);
    Settled(dokId, n + 1);
}

TEST_P(Collection, PaymentRefusedThenEndFinishesItAtTheNewStart) { PaymentRefused(81, true); }
TEST_P(Collection, PaymentRefusedThenTheNewStartClosesIt) { PaymentRefused(83, false); }
TEST_P(Collection, SilentFromLine2ThenEndFinishesItAtTheNewStart) { SilentFromLine2(85, true); }
TEST_P(Collection, SilentFromLine2ThenTheNewStartClosesIt) { SilentFromLine2(87, false); }

// The device printed the collection but the reply that said so is lost and its figures tell
// nothing: the question comes at End and is closed unanswered (nothing stored, nothing sent,
// the copies and the note stay); at the new start the cashier answers from the paper.
TEST_P(Collection, QuestionClosedUnansweredThenANewStart) {
    const std::string dokId = OpenCollection(89);
    driver->blind = true;
    driver->hideCompletion = true;
    ASSERT_NO_FATAL_FAILURE(Collect());
    ASSERT_EQ(Closed(), 1u) << "the device printed the collection";
    StillOwed(dokId);
    CloseQuestionUnanswered();
    StillOwed(dokId);
    newBlind = true;
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    EXPECT_EQ(asked, "Da") << "answered from the paper at the new start";
    newBlind = false;
    Settled(dokId, 90);
}

// The device refuses the collection's first line. Either it holds the receipt open, empty,
// and the copies stay with their note for End to finish it, or nothing of it is left: the
// copies go with their note and every credit line is still owed, so the cashier collects
// again. Never a note without its copies nor copies without their note.
TEST_P(Collection, FirstLineRefusedThenTheCashierGoesOn) {
    const std::string dokId = OpenCollection(91);
    ASSERT_TRUE(rig->Arm(MatrixFault::Refusal));
    ASSERT_NO_FATAL_FAILURE(Collect());
    rig->Disarm();
    EXPECT_EQ(asked, "");
    EXPECT_EQ(Closed(), 0u);
    EXPECT_EQ(window->DokId, dokId);
    const bool held = rig->Device().ReceiptOpen();
    if (held) {
        StillOwed(dokId);
        End(*window);
    } else {
        EXPECT_EQ(Notes(), "0") << "nothing printed: the note goes";
        EXPECT_EQ(Copies(dokId), "0") << "the copies go with it";
        EXPECT_EQ(CreditLines().second.size(), 3u) << "every credit line still owed";
        ASSERT_NO_FATAL_FAILURE(Collect());
    }
    EXPECT_NE(window->DokId, dokId) << "collected";
    window.reset();
    driver->Close();
    driver.reset();
    std::printf("%s: the device %s\n", GetParam().c_str(),
                held ? "held the receipt open, End finished it"
                     : "held nothing, the buyer was collected again");
    Settled(dokId, 92);
}

INSTANTIATE_TEST_SUITE_P(LineByLine, Collection, testing::ValuesIn(LineByLine()), ClassOf);

// Credit lines a collection holds, through the real sale windows of two registers on one
// database: register 002 on the class's device, register 003 beside it. 002's collection is
// held open on its device (the payment refused): 003's collection dialog lists its lines as
// held and marks none of them, and where 003 listed them before 002 took them, 003's collection is
// refused with the lines named, with or without a fiscal receipt; 002 finishes its receipt at a new
// start. And the server refuses 002's note once and the taking back of the copies: no closing key
// sells the copies while it refuses, after a new start neither; the server sound, End takes
// them back and the buyer is collected once. Each time the journal and the stored documents
// agree line for line and payment for payment, and every credit line is collected once, by
// the receipt that printed it.
class CollectionHeld : public Collection {
protected:
    // Register 003's device: it must never be asked to print.
    class Register003Fp : public vt::FpDisplay {
    public:
        std::vector<std::string> printed;
        rt::Value Racun(QWidget*, const std::string& dokId, vido::TType& pay) override {
            printed.push_back(dokId);
            return vido::FpRacunResult(pay, true);
        }
    };

    void TearDown() override {
        other.reset();
        Collection::TearDown();
    }

    static void AsRegister(const char* code) { SysPos->SetNoIVar("Pos_Sifra", code); }

    // Register 003's window beside 002's; 003 sold before.
    vido::TMain& OpenOther() {
        Exec("insert into " + Year() +
             ".vido_dok (kid, objekat, vd, broj, tip, iznos, pl_got, stt_fp) values ('001', "
             "'003', '255', '000001', 'S', 0, 0, false) on conflict do nothing");
        AsRegister("003");
        other = std::make_unique<vido::TMain>();
        other->Fp = &otherFp;
        other->Create();
        other->show();
        vt::Pump(5);
        AsRegister("002");
        return *other;
    }

    // Ctrl+N on register 003's window, its dialog turned from 003's own register to 002's
    // before act runs on it (with the script, for what 002 does meanwhile).
    void OnOther(const std::function<void(vido::TNaplataVeresije*, vt::ModalScript&)>& act) {
        AsRegister("003");
        vt::ModalScript script;
        script.Do(
            [&](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                ASSERT_TRUE(dialog);
                ASSERT_EQ(dialog->LstObj->currentText(), "O-003");
                dialog->LstObj->setFocus();
                QTest::keyClick(dialog->LstObj, Qt::Key_Up);
                EXPECT_EQ(dialog->LstObj->GetData().ToText(), "002");
                act(dialog, script);
            },
            true);
        vido::TMainLoop keys(*other);
        QTest::keyClick(other->edtPretraga, Qt::Key_N, Qt::ControlModifier);
        AsRegister("002");
        EXPECT_FALSE(script.Shown().empty()) << "Ctrl+N opened no dialog at 003";
    }
    static std::string Listed(const vido::TNaplataVeresije* d) {
        std::string s;
        const relata::TPgTable& ds = *d->DsLista;
        for (long r = 1; !ds.Empty() && r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : ";") +
                 rt::Money::FromValue(ds.Cell(r, ds.ColPos("iznos"))).Text();
        return s;
    }
    bool Told(const std::string& text) {
        for (const auto& m : boxes.Messages())
            if (m.text == text) return true;
        return false;
    }

    // 002's device sound again, the program started anew: End finishes the receipt it holds;
    // then the receipt is the collection's one, all the credit lines collected by it, and 003
    // printed and stored nothing.
    void FinishedOnce(const std::string& dokId) {
        rig->Disarm();
        other.reset();
        claimAtStart = true;
        ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
        CollectedOnce(dokId);
    }
    void CollectedOnce(const std::string& dokId) {
        ASSERT_EQ(rig->Device().ClosedReceipts().size(), fromReceipt + 1) << "one receipt";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Rows("select tip, stt_fp::text from " + Year() + ".vido_dok where dokid='" +
                       dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"N", "true"}}));
        JournalAgrees(dokId);
        std::vector<std::string> printed = PrintedLines(rig->Device(), fromReceipt);
        std::vector<std::string> collected = CreditLines().first;
        std::sort(printed.begin(), printed.end());
        std::sort(collected.begin(), collected.end());
        EXPECT_EQ(collected, printed) << "the credit lines collected are the printed ones";
        EXPECT_EQ(CreditLines().second, std::vector<std::string>{}) << "nothing still owed";
        EXPECT_EQ(otherFp.printed, std::vector<std::string>{}) << "register 003 printed nothing";
        EXPECT_EQ(Scalar("select count(*) from " + Year() +
                         ".vido_dok where objekat='003' and broj>'000001'"),
                  "0")
            << "register 003 stored nothing";
        EXPECT_EQ(Notes(), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }

    Register003Fp otherFp;
    std::unique_ptr<vido::TMain> other;
};

// 002's collection held open on its device: 003's dialog lists its lines as held by 002's
// receipt, and marking every line marks none of them.
TEST_P(CollectionHeld, AnotherRegisterIsShownTheLinesAHeldCollectionHoldsAsHeld) {
    const std::string dokId = OpenCollection(71);
    ASSERT_TRUE(rig->RefusePayment());
    ASSERT_NO_FATAL_FAILURE(Collect());
    ASSERT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the collection's receipt";
    StillOwed(dokId);
    OpenOther();
    std::string listed = "(not opened)", held, marked;
    OnOther([&](vido::TNaplataVeresije* d, vt::ModalScript&) {
        vt::CollectionKeys::ChooseBuyer(d, "SUPER");
        listed = Listed(d);
        vt::CollectionKeys::ListKey(d, Qt::Key_A, Qt::ControlModifier);
        for (long r = 1; !d->DsLista->Empty() && r <= d->DsLista->RowCount(); ++r) {
            held += d->Held(r) ? "h" : "-";
            marked += d->DsLista->Cell(r, d->DsLista->ColPos("stt")).Bool() ? "*" : "-";
        }
        d->close();
    });
    EXPECT_EQ(listed, "90.50;70.00;33.00") << "the held lines are listed at register 003";
    EXPECT_EQ(held, "hhh");
    EXPECT_EQ(marked, "---") << "none of them marked";
    FinishedOnce(dokId);
}

// 003 lists and marks the lines; before it pays, 002 collects them and its device holds the
// receipt open; 003's collection is refused, naming each line and the receipt that holds it.
TEST_P(CollectionHeld, LinesTakenAfterAnotherRegisterListedThemAreRefusedThere) {
    int n = 72;
    for (const bool fiscal : {true, false}) {
        SCOPED_TRACE(fiscal ? "003 with a fiscal receipt" : "003 without one");
        const std::string dokId = OpenCollection(n);
        const char* shown[] = {"Kafa", "90.50", "Sok", "70.00", "Sir", "33.00"};
        std::string refused = "Ove stavke veresije se sada ne mogu naplatiti:";
        for (int k = 0; k < 3; ++k)
            refused += "\r\n" + credit.substr(6) + "/" + std::to_string(k + 1) + " " +
                       shown[2 * k] + " " + std::to_string(n) + " " + shown[2 * k + 1] +
                       " Din: u naplati na racunu " + dokId.substr(0, 3) + "-" +
                       dokId.substr(3, 3) + "-" + dokId.substr(6);
        n += 10;  // past 002's receipt numbers, which follow its credit document
        OpenOther();
        boxes.Clear();
        OnOther([&](vido::TNaplataVeresije* d, vt::ModalScript& script) {
            vt::CollectionChoice c;
            c.fiscal = fiscal;
            c.cash = "500";
            c.beforePay = [&](vido::TNaplataVeresije* marked) {
                EXPECT_EQ(Listed(marked), "90.50;70.00;33.00") << "listed at 003";
                // Register 002 takes them now.
                AsRegister("002");
                ASSERT_TRUE(rig->RefusePayment());
                Collect(script, d);
                EXPECT_TRUE(rig->Device().ReceiptOpen());
                AsRegister("003");
            };
            vt::CollectionKeys::Collect(d, c);
        });
        EXPECT_TRUE(Told(refused + "\r\nNaplata nije izvrsena.")) << boxes.Take();
        EXPECT_EQ(Copies(other->DokId), "0") << "nothing copied at 003";
        StillOwed(dokId);
        FinishedOnce(dokId);
        window.reset();
        driver.reset();
    }
}

// The server refuses 002's note once, then the taking back of the copies: nothing reaches the
// device, and no closing key sells the copies while the server refuses to take them back,
// after a new start neither. The server sound, End takes them back; the buyer is then
// collected once.
TEST_P(CollectionHeld, CopiesTheServerWouldNotTakeBackAreNeverSold) {
    const std::string stand =
        "Stavke naplate veresije nisu uklonjene sa racuna.\r\nTo nisu prodate stavke: racun se ne "
        "moze zatvoriti dok se ne uklone, a sledece zatvaranje racuna ih uklanja.";
    Exec(vt::RefusingSql(Year() + ".vido_stav"));
    const std::string dokId = OpenCollection(75);
    ASSERT_NO_FATAL_FAILURE(Collect());
    EXPECT_TRUE(Told(stand)) << boxes.Take();
    EXPECT_EQ(Copies(dokId), "3") << "the copies stand";
    Exec("delete from public.vt_refused where what='vido_fiskal'");  // the note refused once
    const auto nothingSold = [&] {
        EXPECT_EQ(Closed(), 0u) << "nothing printed";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(
            Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'"), "0")
            << "nothing stored";
        EXPECT_EQ(CreditLines().second.size(), 3u) << "every credit line still owed";
    };
    nothingSold();

    {
        vido::TMainLoop loop(*window);
        auto script = Script();
        for (const vt::ClosingKey& k : vt::ClosingKeys()) {
            SCOPED_TRACE(k.name);
            boxes.Clear();
            QTest::keyClick(window->edtPretraga, k.key, k.mods);
            EXPECT_TRUE(Told(stand)) << boxes.Take();
            EXPECT_EQ(window->DokId, dokId);
            EXPECT_EQ(Copies(dokId), "3");
        }
        EXPECT_TRUE(script->Shown().empty()) << "no payment nor buyer asked";
    }
    nothingSold();

    // A new start while the server still refuses: its End sells nothing either.
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId, false));
    nothingSold();
    EXPECT_EQ(Copies(dokId), "3");

    // The server sound: End takes the copies back, closes nothing, and the buyer pays once.
    Exec("delete from public.vt_refused");
    driver = NewDriver();
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    Open();
    ASSERT_EQ(window->DokId, dokId);
    boxes.Clear();
    End(*window);
    EXPECT_TRUE(
        Told("Stavke naplate veresije su uklonjene sa racuna: naplata nije izvrsena, "
             "stavke veresije su ostale nenaplacene.\r\nRacun nije zatvoren."))
        << boxes.Take();
    EXPECT_EQ(Copies(dokId), "0");
    nothingSold();
    ASSERT_NO_FATAL_FAILURE(Collect());
    EXPECT_NE(window->DokId, dokId) << "collected";
    CollectedOnce(dokId);
}

INSTANTIATE_TEST_SUITE_P(LineByLine, CollectionHeld, testing::ValuesIn(LineByLine()), ClassOf);

// The device hears nothing from the collection's line 2 on, holding the receipt open with
// line 1. End pressed while it is still silent: one box, that it does not answer, and nothing
// collected, stored or sent again; the copies and their note stay. The device answering again,
// End finishes the receipt it holds: the collection is stored once, every credit line
// collected by it and none still owed, so none is offered again.
class CollectionSilent : public Collection {};

TEST_P(CollectionSilent, EndAgainWhileSilentThenTheAnsweringDeviceFinishesIt) {
    const std::string dokId = OpenCollection(93);
    ASSERT_TRUE(rig->SilentFromLine(2));
    ASSERT_NO_FATAL_FAILURE(Collect());
    EXPECT_EQ(asked, "");
    StillOwed(dokId);
    boxes.Clear();
    {
        vt::ModalScript script;
        for (int i = 0; i < 3; ++i) script.Do([this](QWidget* d) { Answer(d); }, true);
        window->Racun("G");
        EXPECT_TRUE(script.Shown().empty()) << "no dialog, no question";
    }
    const std::vector<std::string> told = Told();
    EXPECT_EQ(told, std::vector<std::string>{SilentText(dokId)});
    StillOwed(dokId);
    EXPECT_EQ(rig->Device().Lines().size(), 1u) << "the device holds line 1";
    rig->Disarm();
    End(*window);
    EXPECT_NE(window->DokId, dokId) << "collected once the device answers";
    EXPECT_FALSE(closedAtStart);
    EXPECT_EQ(CreditLines().second, std::vector<std::string>{}) << "nothing still owed";
    window.reset();
    driver->Close();
    driver.reset();
    Settled(dokId, 94);
}

INSTANTIATE_TEST_SUITE_P(SilentFromLine2, CollectionSilent,
                         testing::Values("TFpGaleb", "TFpDp25", "TFpPosNet", "TFpHcp"), ClassOf);

}  // namespace
