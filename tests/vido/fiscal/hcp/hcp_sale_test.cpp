// A whole sale on the HCP printers as the program runs it: the start-up builds the driver
// from the settings row and opens it on the simulated printer behind a pseudo-terminal, the
// sale window rings up the lines and ends the receipt with a cash payment; the document is
// stored with the device's amount as fiscalised, the printer's journal holds the receipt.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "platform/serial/comports.h"
#include "relata/tpgtable.h"
#include "tests/support/hcpprinter.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/support/refuseonce.h"
#include "tests/support/registryfile.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/headerheldback.h"
#include "tests/vido/fiscal/saleslines.h"
#include "tests/vido/fiscal/typedpayment.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/hcp/hcpdrivers.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/paymentdialog.h"

namespace {

constexpr int kPort = 11;

struct Model {
    const char* driver;              // Pos_Driver
    std::vector<std::string> lines;  // the journal's sale lines
};

class HcpSale : public FiscalDbTest, public ::testing::WithParamInterface<Model> {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(kPort, sim.Path()));
        vido::RegisterHcpDrivers();
        vido::SetPaymentDialog(vido::TNaplata::Run);
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysPos->SetNoIVar("Pos_Driver", GetParam().driver);
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", kPort);
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrovic");
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
    }
    void TearDown() override {
        sim.Stop();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // Ends the receipt paying 500.00 in cash.
    void End(vido::TMain& w) {
        vt::ModalScript script;
        script.Do(
            [](QWidget* d) {
                auto* pay = qobject_cast<vido::TNaplata*>(d);
                ASSERT_TRUE(pay);
                pay->EdtGot->setFocus();
                pay->EdtGot->selectAll();
                for (char c : std::string("500")) platform::SendKey(pay->EdtGot, c, true);
                platform::SendKey(QApplication::focusWidget(), platform::K_END);
            },
            true);
        w.Racun("G");
        EXPECT_TRUE(script.Done());
    }

    static void Show(vido::TMain& w, vido::TFpDriver& fp) {
        w.Fp = &fp;
        w.Create();
        w.show();
        vt::Pump(5);
    }
    // A sale of two lines of Kafa (90.50) rung up on a new sale window, ended by End with the
    // device or the database failing as the test arranged in before(); the window and the
    // driver go with the start-up, as they would with the program killed.
    std::string SaleLeftBehind(const std::function<void(const std::string&)>& before) {
        std::string dokId;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            vido::TMain w;
            Show(w, fp);
            dokId = w.DokId;
            Line(dokId, "000001", "2", "45.25");
            w.Ds->ReFresh();
            before(dokId);
            End(w);
            EXPECT_EQ(w.DokId, dokId) << "not stored";
        });
        return dokId;
    }
    // The next start: the sale window opened and closed again; the questions it showed.
    std::size_t NextStart(vt::ModalScript& startUp) {
        bool ran = false;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            vido::TMain w;
            Show(w, fp);
        });
        EXPECT_TRUE(ran);
        return startUp.Shown().size() + std::size_t(startUp.Unanswered());
    }
    std::vector<std::vector<std::string>> Stored(const std::string& dokId) {
        return Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                    ".vido_dok where dokid='" + dokId + "'");
    }

    vt::RegistryFile registry;
    vt::PtyHcpDevice sim;
    vt::HcpPrinter printer{sim.Device()};
};

TEST_P(HcpSale, ThroughTheStartUpAndTheSaleWindow) {
    Article("000001", "Kafa", 1, "45.25");
    Article("000002", "Sok", 2, "7");
    std::string dokId;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& fp) {
        ran = true;
        vido::TMain w;
        Show(w, fp);
        dokId = w.DokId;
        Line(dokId, "000001", "2", "45.25");
        Line(dokId, "000002", "12.345", "7");
        w.Ds->ReFresh();
        vt::SaveScreenshot(&w, QString("hcp_sale_") + GetParam().driver);
        End(w);
        EXPECT_NE(w.DokId, dokId) << "the sale was closed";
    });
    ASSERT_TRUE(ran) << boxes.Take();
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                   ".vido_dok where dokid='" + dokId + "'"),
              (std::vector<std::vector<std::string>>{{"176.92", "true", "500.00"}}));
    auto j = printer.Model().Journal();
    std::vector<std::string> sold;
    for (const auto& l : j)
        if (l.find(" x ") != std::string::npos) sold.push_back(l);
    EXPECT_EQ(sold, GetParam().lines);
    std::string journal;
    for (const auto& l : j) journal += l + "\n";
    EXPECT_NE(journal.find("GOTOVINA 500.00\nUKUPNO 176.92\nPOVRACAJ 323.08\nKRAJ FISKALNOG "
                           "ISECKA"),
              std::string::npos)
        << journal;
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_EQ(Mirror().size(), 2u);
    EXPECT_EQ(boxes.Take(), "");
}

// Killed after the device closed the receipt and before the document was stored: the next
// start stores it from its note without a question, and the device prints no second receipt.
TEST_P(HcpSale, KilledBeforeTheHeaderTheNextStartStoresTheReceiptOnce) {
    Article("000001", "Kafa", 1, "45.25");
    std::optional<vt::HeaderHeldBack> held;
    const std::string dokId =
        SaleLeftBehind([&](const std::string& dok) { held.emplace(Year(), dok); });
    held.reset();
    EXPECT_EQ(Scalar("select zavrsen::text from vido_fiskal where dokid='" + dokId + "'"), "false");
    ASSERT_EQ(printer.ReceiptsClosed(), 1);
    vt::ModalScript startUp;
    EXPECT_EQ(NextStart(startUp), 0u) << "asked";
    EXPECT_EQ(Stored(dokId), (std::vector<std::vector<std::string>>{{"90.50", "true", "500.00"}}));
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

// Killed while the device took the payment: the next start offers to close the receipt left
// open, and the receipt the device then prints is the sale's, stored once without a question.
TEST_P(HcpSale, KilledDuringThePaymentTheOfferedCloseIsStoredOnce) {
    // The silent device is given up soon.
    std::ofstream(registry.Folder().toStdString() + "/vido.ini")
        << "[fiscal]\nhcp_read_wait_ms=20\n";
    Article("000001", "Kafa", 1, "45.25");
    const std::string dokId =
        SaleLeftBehind([this](const std::string&) { sim.SetFaults({.silentFrom = 0x33}); });
    sim.SetFaults({});
    ASSERT_TRUE(printer.ReceiptOpen());
    EXPECT_EQ(Scalar("select zavrsen::text from vido_fiskal where dokid='" + dokId + "'"), "false");
    boxes.Clear();
    vt::ModalScript startUp;
    startUp.Press("Da");
    EXPECT_EQ(NextStart(startUp), 1u) << "only the offer to close";
    ASSERT_FALSE(startUp.Shown().empty());
    EXPECT_NE(startUp.Shown()[0].text.indexOf("NEZATVOREN IZNOS 90.5"), -1)
        << startUp.Shown()[0].text.toStdString();
    // Stored with what the start-up's close paid, not what the cashier had tendered.
    EXPECT_EQ(Stored(dokId), (std::vector<std::vector<std::string>>{{"90.50", "true", "90.50"}}));
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_FALSE(printer.ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(boxes.Take(), "Paznja | Fiskalni racun " + dokId +
                                " je zatvoren pri pokretanju programa (ostatak je placen "
                                "gotovinom) i upisan je bez ponovne stampe.");
}

// Killed after the device took the first part of a split payment: the next start offers to
// close the rest, which the device takes in cash; the sale is stored with what the device took,
// part for part, and the device printed one receipt.
TEST_P(HcpSale, KilledAfterAPaymentPartStoresWhatTheDeviceTook) {
    std::ofstream(registry.Folder().toStdString() + "/vido.ini")
        << "[fiscal]\nhcp_read_wait_ms=20\n";
    Article("000001", "Kafa", 1, "45.25");
    Article("000002", "Sok", 2, "39.95");
    struct Case {
        const char* name;
        vt::TypedPayment typed;
        std::vector<std::string> stored;  // iznos, pl_got, pl_cek, pl_kre, pl_ost
    };
    const std::vector<Case> cases = {
        {"cash, then card",
         {{&vido::TNaplata::EdtGot, "300"}, {&vido::TNaplata::EdtKre, "70.15"}},
         {"370.15", "370.15", "0.00", "0.00", "0.00"}},
        {"card, then cheque",
         {{&vido::TNaplata::EdtGot, "0"},
          {&vido::TNaplata::EdtKre, "300"},
          {&vido::TNaplata::EdtCek, "70.15"}},
         {"370.15", "70.15", "0.00", "300.00", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dayBefore = printer.Model().Day().byKind;
        const int closedBefore = printer.ReceiptsClosed();
        std::string dokId;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            vido::TMain w;
            Show(w, fp);
            dokId = w.DokId;
            Line(dokId, "000001", "2", "45.25");
            Line(dokId, "000002", "7", "39.95");
            w.Ds->ReFresh();
            // The first payment part goes through, then the device hears nothing.
            sim.SetFaults({.silentFrom = 0x33, .after = 1});
            vt::ModalScript script;
            vt::PayTyped(script, c.typed);
            w.Racun("G");
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(w.DokId, dokId) << "not stored";
        });
        sim.SetFaults({});
        ASSERT_TRUE(printer.ReceiptOpen());
        ASSERT_EQ(printer.Model().Payments().size(), 1u);
        boxes.Clear();
        vt::ModalScript startUp;
        startUp.Press("Da");
        EXPECT_EQ(NextStart(startUp), 1u) << "only the offer to close";
        EXPECT_FALSE(printer.ReceiptOpen());
        EXPECT_EQ(printer.ReceiptsClosed(), closedBefore + 1);
        // The device's payments of the receipt, kind by kind, are the stored ones.
        auto day = printer.Model().Day().byKind;
        using Pay = vt::FiscalDeviceModel::Pay;
        auto took = [&](Pay kind) { return (day[kind] - dayBefore[kind]).Text(); };
        const std::vector<std::string> device = {"370.15", took(Pay::Cash), took(Pay::Cheque),
                                                 took(Pay::Card), "0.00"};
        const auto stored = Rows(
            "select iznos::text, pl_got::text, pl_cek::text, pl_kre::text, "
            "pl_ost::text from " +
            Year() + ".vido_dok where dokid='" + dokId + "'");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], c.stored);
        EXPECT_EQ(stored[0], device);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_pay"), "0");
        // The cashier learns that the start-up's close finished it.
        EXPECT_EQ(boxes.Take(), "Paznja | Fiskalni racun " + dokId +
                                    " je zatvoren pri pokretanju programa (ostatak je placen "
                                    "gotovinom) i upisan je bez ponovne stampe.");
    }
}

// The device refuses to tell its receipt state, or its day's totals, at the next start: the
// start's check, the sale window's settlement and End each ask, and the cashier reads the
// device's refusal once. Where a receipt was left behind (printed, not stored) the question
// what the paper shows comes at the start and, left for later, at End, where the answer stores
// the sale once; where none was, End tells why nothing went to the device.
TEST_P(HcpSale, ADeviceThatCannotTellIsToldOnceForAStartAndEnd) {
    std::ofstream(registry.Folder().toStdString() + "/vido.ini")
        << "[fiscal]\nhcp_read_wait_ms=20\n";
    Article("000001", "Kafa", 1, "45.25");
    const std::string title = std::string("Greska [T") + GetParam().driver + ":";
    const std::string refused = "] | (51) Fiskalni printer:\r\n(103) Komanda se ne moze izvrsiti";
    struct Case {
        const char* name;
        int query;
        const char* cmd;
        bool leftBehind;  // a receipt printed and not stored before the start
    } cases[] = {
        {"the receipt state, a receipt left behind", 0x38, "38", true},
        {"the day's totals, a receipt left behind", 0x56, "56", true},
        {"the receipt state, nothing left behind", 0x38, "38", false},
    };
    vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);  // as the sale window installs it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dokId;
        if (c.leftBehind) {
            std::optional<vt::HeaderHeldBack> held;
            dokId = SaleLeftBehind([&](const std::string& dok) { held.emplace(Year(), dok); });
        }
        const int closed = printer.ReceiptsClosed();
        sim.SetFaults({.errorOf = c.query, .errorCode = 103, .errorStays = true});
        boxes.Clear();
        vt::ModalScript questions;
        if (c.leftBehind) questions.Key(Qt::Key_Escape).Press("Stavka 1");  // later; the paper
        else vt::PayTyped(questions, {{&vido::TNaplata::EdtGot, "500"}});
        std::string onScreen, after;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            vido::TMain w;
            Show(w, fp);
            onScreen = w.DokId;
            if (!c.leftBehind) Line(w.DokId, "000001", "1", "45.25");
            w.Ds->ReFresh();
            w.Racun("G");
            after = w.DokId;
        });
        sim.SetFaults({});
        const std::string box = title + c.cmd + refused;
        std::vector<std::string> shown;
        for (const auto& m : boxes.Messages()) shown.push_back(m.title + " | " + m.text);
        if (c.leftBehind) {
            EXPECT_EQ(onScreen, dokId) << "the sale left behind is on screen";
            EXPECT_EQ(questions.Shown().size(), 2u) << "asked at the start and at End";
            EXPECT_EQ(shown, (std::vector<std::string>{
                                 box, "Paznja | Fiskalni racun " + dokId +
                                          " je odstampan i upisan je bez ponovne stampe."}));
            EXPECT_NE(after, dokId) << "stored";
            EXPECT_EQ(Stored(dokId),
                      (std::vector<std::vector<std::string>>{{"90.50", "true", "500.00"}}));
        } else {
            EXPECT_EQ(questions.Shown().size(), 1u) << "the payment only";
            EXPECT_EQ(shown, (std::vector<std::string>{
                                 box,
                                 "Paznja | Fiskalni uredjaj je odbio upit o stanju racuna, pa "
                                 "mu racun nije poslat:\r\n(103) Komanda se ne moze "
                                 "izvrsiti\r\nProdaja ostaje na ekranu: otklonite uzrok na "
                                 "uredjaju, pa pritisnite End."}));
            EXPECT_EQ(after, onScreen) << "stays on screen";
            Exec("delete from vido_fiskal_stav; delete from vido_fiskal;");
        }
        EXPECT_EQ(printer.ReceiptsClosed(), closed) << "nothing printed again";
    }
    vido::SetOpenReceiptClaim({});
}

// The server refuses one write of the receipt's note: nothing more goes to the device, the
// receipt stays on screen with the box that says why, and the next End goes on from what the
// device holds; it prints each line once, and the sale is stored line for line as printed.
TEST_P(HcpSale, ANoteWriteRefusedOnceStopsTheReceiptAndTheNextEndPrintsEachLineOnce) {
    Article("000001", "Kafa", 1, "45.25");
    Article("000002", "Sok", 2, "39.95");
    Article("000003", "Hleb", 4, "45");
    struct Case {
        const char* name;
        const char* table;
        int nth;            // the insert into it that is refused
        std::size_t taken;  // lines the device took before the stop
    } cases[] = {
        {"line 1's record", "vido_fiskal_sent", 1, 0},
        {"line 2's record", "vido_fiskal_sent", 2, 1},
        {"line 3's record", "vido_fiskal_sent", 3, 2},
        {"line 2's acknowledgement", "vido_fiskal_ack", 2, 2},
        {"the payment's record", "vido_fiskal_pay", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int closed = printer.ReceiptsClosed();
        const std::size_t sold = printer.Lines().size(), paid = printer.Payments().size();
        std::string dokId;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            vido::TMain w;
            Show(w, fp);
            dokId = w.DokId;
            Line(dokId, "000001", "2", "45.25");
            Line(dokId, "000002", "7", "39.95");
            Line(dokId, "000003", "1", "45");
            w.Ds->ReFresh();
            boxes.Clear();
            Exec(vt::RefuseOnceSql(c.table, c.nth));
            End(w);
            EXPECT_EQ(w.DokId, dokId) << "stays on screen";
            EXPECT_EQ(boxes.Messages().back().text, vido::fpstop::kNoteFailed);
            EXPECT_EQ(printer.Lines().size() - sold, c.taken);
            EXPECT_EQ(printer.Payments().size(), paid) << "nothing paid";
            EXPECT_EQ(printer.ReceiptsClosed(), closed);
            End(w);
            EXPECT_NE(w.DokId, dokId) << "stored";
        });
        ASSERT_EQ(printer.ReceiptsClosed(), closed + 1);
        // Each journal line (article, quantity, price) against each stored line.
        const std::vector<std::string> printed =
            vt::PrintedSaleLines(printer.Model().Receipt(closed));
        std::vector<std::string> stored;
        for (const auto& row : Rows(vt::StoredSaleLinesSql(Year(), dokId)))
            stored.push_back(row[0]);
        EXPECT_EQ(printed, stored);
        EXPECT_EQ(printed, (std::vector<std::string>{"Kafa 2.000 x 45.25", "Sok 7.000 x 39.95",
                                                     "Hleb 1.000 x 45.00"}));
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"415.15", "true", "500.00"}}));
        ASSERT_EQ(printer.Payments().size(), paid + 1);
        EXPECT_EQ(printer.Payments().back().amount, 50000);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        Exec(std::string("drop trigger refuse_once_") + c.table + " on " + c.table +
             "; drop sequence refuse_once_" + c.table + "_seq");
    }
}

// The model was switched and the mirror kept ("Ne"): the device holds none of the articles
// the mirror numbers. Each is programmed again as its line is refused, and the sale ends
// stored with what the device printed, line for line, without a box.
TEST_P(HcpSale, AMirrorKeptThroughAModelSwitchIsProgrammedAgainAsItSells) {
    Article("000001", "Kafa", 1, "45.25");
    Article("000002", "Sok", 2, "7");
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('Kafa', '000001', 'KOM', 2, 1, 45.25, true), ('Sok', '000002', 'KOM', 3, 2, 7, true)");
    ASSERT_TRUE(printer.Articles().empty());
    std::string dokId;
    vido::KASAINIT([&](vido::TFpDriver& fp) {
        vido::TMain w;
        Show(w, fp);
        dokId = w.DokId;
        Line(dokId, "000001", "2", "45.25");
        Line(dokId, "000002", "12.345", "7");
        w.Ds->ReFresh();
        End(w);
        EXPECT_NE(w.DokId, dokId) << "the sale was closed";
    });
    EXPECT_EQ(Stored(dokId), (std::vector<std::vector<std::string>>{{"176.92", "true", "500.00"}}));
    std::vector<std::string> stored;
    for (const auto& r : Rows(vt::StoredSaleLinesSql(Year(), dokId))) stored.push_back(r[0]);
    EXPECT_EQ(stored, (std::vector<std::string>{"Kafa 2.000 x 45.25", "Sok 12.345 x 7.00"}));
    std::vector<std::string> sold;
    for (const auto& l : printer.Model().Journal())
        if (l.find(" x ") != std::string::npos) sold.push_back(l);
    EXPECT_EQ(sold, GetParam().lines);
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_EQ(printer.Params(0x0C).size(), 2u) << "each article programmed once";
    EXPECT_EQ(printer.Articles().size(), 2u);
    EXPECT_EQ(boxes.Take(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Models, HcpSale,
    ::testing::Values(Model{"FpHcp",
                            {"Kafa 2.000 x 45.25 = 90.50 2", "Sok 12.345 x 7.00 = 86.42 3"}},
                      Model{"FpHcpSecunda",
                            {"Kafa 2.000 x 45.25 = 90.50 2", "Sok 12.000 x 7.00 = 84.00 3",
                             "Sok 0.345 x 7.00 = 2.42 3"}}),
    [](const auto& p) { return std::string(p.param.driver); });

}  // namespace
