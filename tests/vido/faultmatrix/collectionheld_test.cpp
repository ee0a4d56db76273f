// Credit lines held by a collection, on every class that prints line by line, through the
// real sale windows of two registers on one database: register 002 on the class's device,
// register 003 beside it. 002's collection is held open on its device (the payment refused):
// 003's collection dialog does not offer its lines, and where 003 listed them before 002 took
// them, 003's collection is refused with the lines named, with or without a fiscal receipt.
// Then 002 finishes its receipt at a new start. And the server refuses 002's note and then
// the taking back of the copies: no closing key sells the copies, after a new start neither;
// the server sound, End takes them back and the buyer is collected once. Each time the
// device's journal and the stored documents agree line for line and payment for payment, and
// every credit line is collected once, by the receipt that printed it.

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/sale/collecting.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/documents/tnaplataveresije.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/creditheld.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/docnumbers.h"
#include "vido/shell/mainloop.h"

namespace {

using namespace fm;

constexpr const char* kBuyer = "00042";

// Register 003's device: it must never be asked to print.
class Register003Fp : public vt::FpDisplay {
public:
    std::vector<std::string> printed;
    rt::Value Racun(QWidget*, const std::string& dokId, vido::TType& pay) override {
        printed.push_back(dokId);
        return vido::FpRacunResult(pay, true);
    }
};

class CollectionHeld : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartRig(GetParam()));
        Exec("insert into partneri (sifra, naziv, pib, mb, mesto, adresa) values ('" +
             std::string(kBuyer) +
             "', 'SUPERMARKET d.o.o.', '100000042', '07000042', 'Nis', 'Obrenoviceva 2')");
    }
    void TearDown() override {
        other.reset();
        vido::SetBuyerDialog({});
        FaultMatrix::TearDown();
    }

    // Three credit lines, 193.50 in all, that the buyer owes on a credit document of register
    // 002; register 002's window open on its device, watched from here on. Its number.
    std::string Owed(int n) {
        const std::string names[] = {"Kafa", "Sok", "Sir"};
        const double kol[] = {2, 1, 0.5};
        const char* cena[] = {"45.25", "70", "66"};
        const char* iznos[] = {"90.50", "70", "33"};
        std::vector<vt::CreditLine> lines;
        std::vector<std::string> codes;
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
        const char* shown[] = {"90.50", "70.00", "33.00"};
        named.clear();
        for (int k = 0; k < 3; ++k)
            named.push_back(credit.substr(6) + "/" + std::to_string(k + 1) + " " + names[k] + " " +
                            std::to_string(n) + " " + shown[k] + " Din");
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        Mark();
        asked.clear();
        unexpected.clear();
        return w.DokId;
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

    // Ctrl+N on register 002's window: every line marked, 500.00 in cash, Naplati; every
    // later dialog answered as the cashier would (steps of the script given, which may be
    // another register's: its dialog, under 002's, is left alone).
    void Collect002(vt::ModalScript& script, QWidget* under = nullptr) {
        script.Do(
            [](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                ASSERT_TRUE(dialog) << "register 002's collection dialog";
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
        window->brw->setFocus();
        QTest::keyClick(window->brw, Qt::Key_N, Qt::ControlModifier);
    }
    void Collect002() {
        vt::ModalScript script;
        Collect002(script);
        ASSERT_FALSE(script.Shown().empty()) << "Ctrl+N opened no dialog";
    }

    // Register 003's collection dialog, opened on its own register, turned to 002's.
    static void On002(vido::TNaplataVeresije* d) {
        ASSERT_EQ(d->LstObj->currentText(), "O-003");
        d->LstObj->setFocus();
        QTest::keyClick(d->LstObj, Qt::Key_Up);
        ASSERT_EQ(d->LstObj->currentText(), "O-002");
        ASSERT_EQ(d->LstObj->GetData().ToText(), "002");
    }
    static std::string Listed(const vido::TNaplataVeresije* d) {
        std::string s;
        const relata::TPgTable& ds = *d->DsLista;
        for (long r = 1; !ds.Empty() && r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : ";") +
                 rt::Money::FromValue(ds.Cell(r, ds.ColPos("iznos"))).Text();
        return s;
    }

    // The credit lines as "NAME|quantity|price": collected, and still owed.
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
    std::string Stored(const std::string& dokId) {
        return Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'");
    }
    std::string Copies(const std::string& dokId) {
        return Scalar("select count(*) from " + Year() + ".vido_stav where dokid='" + dokId + "'");
    }
    bool Told(const std::string& text) {
        for (const auto& m : boxes.Messages())
            if (m.text == text) return true;
        return false;
    }

    // Register 002's collection ended as one receipt, stored as its "N" document; all the
    // credit lines collected by it; register 003 printed and stored nothing.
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
                         ".vido_dok where objekat='003' and "
                         "broj>'000001'"),
                  "0")
            << "register 003 stored nothing";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }

    // 002's device sound again, the program started anew: End finishes the receipt it holds.
    void FinishAtANewStart(const std::string& dokId) {
        rig->Disarm();
        other.reset();
        claimAtStart = true;
        ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    }

    std::string credit;
    std::vector<std::string> named;  // the credit lines as a box names them
    Register003Fp otherFp;
    std::unique_ptr<vido::TMain> other;
};

// 002's collection held open on its device: 003's dialog lists none of its lines.
TEST_P(CollectionHeld, AnotherRegisterIsNotOfferedTheLinesAHeldCollectionHolds) {
    const std::string dokId = Owed(71);
    ASSERT_TRUE(rig->RefusePayment());
    ASSERT_NO_FATAL_FAILURE(Collect002());
    ASSERT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the collection's receipt";
    EXPECT_EQ(Copies(dokId), "3");
    EXPECT_EQ(Stored(dokId), "0");

    vido::TMain& w003 = OpenOther();
    std::string listed = "(not opened)";
    {
        AsRegister("003");
        vt::ModalScript script;
        script.Do(
            [&](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                ASSERT_TRUE(dialog);
                On002(dialog);
                if (HasFatalFailure()) {
                    d->close();
                    return;
                }
                vt::CollectionKeys::ChooseBuyer(dialog, "SUPER");
                listed = Listed(dialog);
                d->close();
            },
            true);
        vido::TMainLoop keys(w003);
        w003.brw->setFocus();
        QTest::keyClick(w003.brw, Qt::Key_N, Qt::ControlModifier);
        AsRegister("002");
    }
    EXPECT_EQ(listed, "") << "the held lines are not offered to register 003";

    FinishAtANewStart(dokId);
    CollectedOnce(dokId);
}

// 003 lists and marks the lines; before it pays, 002 collects them and its device holds the
// receipt open; 003's collection is refused, naming each line and the receipt that holds it.
TEST_P(CollectionHeld, LinesTakenAfterAnotherRegisterListedThemAreRefusedThere) {
    int n = 72;
    for (const bool fiscal : {true, false}) {
        SCOPED_TRACE(fiscal ? "003 with a fiscal receipt" : "003 without one");
        const std::string dokId = Owed(n);
        n += 10;  // past 002's receipt numbers, which follow its credit document
        vido::TMain& w003 = OpenOther();
        boxes.Clear();
        {
            AsRegister("003");
            vt::ModalScript script;
            script.Do(
                [&](QWidget* d) {
                    auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                    ASSERT_TRUE(dialog);
                    On002(dialog);
                    if (HasFatalFailure()) {
                        d->close();
                        return;
                    }
                    vt::CollectionChoice c;
                    c.fiscal = fiscal;
                    c.cash = "500";
                    c.beforePay = [&](vido::TNaplataVeresije* marked) {
                        EXPECT_EQ(Listed(marked), "90.50;70.00;33.00") << "listed at 003";
                        // Register 002 takes them now.
                        AsRegister("002");
                        ASSERT_TRUE(rig->RefusePayment());
                        Collect002(script, dialog);
                        EXPECT_TRUE(rig->Device().ReceiptOpen());
                        AsRegister("003");
                    };
                    vt::CollectionKeys::Collect(dialog, c);
                },
                true);
            vido::TMainLoop keys(w003);
            w003.brw->setFocus();
            QTest::keyClick(w003.brw, Qt::Key_N, Qt::ControlModifier);
            AsRegister("002");
        }
        std::string refused = "Ove stavke veresije se sada ne mogu naplatiti:";
        for (const std::string& line : named)
            refused += "\r\n" + line + ": u naplati na racunu " + vido::DokIdPicture(dokId);
        EXPECT_TRUE(Told(refused + "\r\nNaplata nije izvrsena.")) << boxes.Take();
        EXPECT_EQ(Copies(other->DokId), "0") << "nothing copied at 003";
        EXPECT_EQ(Copies(dokId), "3") << "002's copies stand";

        FinishAtANewStart(dokId);
        CollectedOnce(dokId);
        window.reset();
        driver.reset();
    }
}

// The server refuses 002's note once, then the taking back of the copies: nothing reaches the
// device, and no closing key sells the copies while the server refuses to take them back,
// after a new start neither. The server sound, End takes them back; the buyer is then
// collected once.
TEST_P(CollectionHeld, CopiesTheServerWouldNotTakeBackAreNeverSold) {
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", kBuyer);
        out.SetNoIVar("Isecak", 7);
        out.SetNoIVar("Stampa", false);
        return 1;
    });
    Exec(
        "create table public.fm_refused (what text primary key);"
        "create function public.fm_refuse() returns trigger language plpgsql as $$ begin "
        "if exists (select 1 from public.fm_refused where what = tg_table_name) then "
        "raise exception 'Server odbija %.', tg_table_name; end if; "
        "if tg_op = 'DELETE' then return old; end if; return new; end $$;"
        "create trigger fm_refuse before insert on public.vido_fiskal for each row execute "
        "function public.fm_refuse();"
        "create trigger fm_refuse before delete on " +
        Year() +
        ".vido_stav for each row execute function public.fm_refuse();"
        "insert into public.fm_refused values ('vido_fiskal'), ('vido_stav');");
    const std::string dokId = Owed(75);
    boxes.Clear();
    ASSERT_NO_FATAL_FAILURE(Collect002());
    EXPECT_TRUE(Told(vido::kCopiesStand)) << boxes.Take();
    EXPECT_EQ(Copies(dokId), "3") << "the copies stand";
    Exec("delete from public.fm_refused where what='vido_fiskal'");  // the note refused once
    const auto nothingSold = [&] {
        EXPECT_EQ(Closed(), 0u) << "nothing printed";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Stored(dokId), "0") << "nothing stored";
        EXPECT_EQ(CreditLines().second.size(), 3u) << "every credit line still owed";
    };
    nothingSold();

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"End", Qt::Key_End, Qt::NoModifier}, {"F5", Qt::Key_F5, Qt::NoModifier},
                {"F6", Qt::Key_F6, Qt::NoModifier},   {"F7", Qt::Key_F7, Qt::NoModifier},
                {"F8", Qt::Key_F8, Qt::NoModifier},   {"Ctrl+E", Qt::Key_E, Qt::ControlModifier}};
    {
        vido::TMainLoop loop(*window);
        auto script = Script();
        for (const auto& k : keys) {
            SCOPED_TRACE(k.name);
            boxes.Clear();
            window->brw->setFocus();
            QTest::keyClick(window->brw, k.key, k.mods);
            EXPECT_TRUE(Told(vido::kCopiesStand)) << boxes.Take();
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
    Exec("delete from public.fm_refused");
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
    ASSERT_NO_FATAL_FAILURE(Collect002());
    EXPECT_NE(window->DokId, dokId) << "collected";
    CollectedOnce(dokId);
}

std::string ClassOf(const testing::TestParamInfo<std::string>& cell) { return cell.param; }

INSTANTIATE_TEST_SUITE_P(LineByLine, CollectionHeld, testing::ValuesIn(LineByLine()), ClassOf);

}  // namespace
