// A whole sale on the PosNet printer: the program's device start builds the driver from the
// settings row and opens the sale window on it; the cashier closes a receipt in cash; the
// document ends stored at the device's total, fiscalised once.
#include <QApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "tests/support/refuseonce.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/headerheldback.h"
#include "tests/vido/fiscal/posnet/posnet_db_fixture.h"
#include "tests/vido/fiscal/saleslines.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/posnet/posnetdrivers.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/docnumbers.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/kasainit.h"

namespace {

class PosNetSale : public PosNetDbTest {
protected:
    void SetUp() override {
        PosNetDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fp.Close();         // the start-up opens its own driver on the port
        noteLines = false;  // the sale window notes its own receipts
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", " Petrović");
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        vido::RegisterPosNetDrivers();
        SysPos->SetNoIVar("Pos_Driver", "FpPosNet");
        SysPos->SetNoIVar("Pos_File", "");
        SysPos->SetNoIVar("Pos_Ip", "");
        SysPos->SetNoIVar("Pos_Port", vt::kPosNetPort);
        SysPos->SetNoIVar("Pos_Speed", 19200);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        const QDateTime now = QDateTime::currentDateTime();
        model.SetClock({now.date().year() % 100, now.date().month(), now.date().day(),
                        now.time().hour(), now.time().minute()});
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
        Article("000003", "Jaja", 2, "310");
        // Mleko stands in the mirror at an older price; the others are new.
        Exec(
            "insert into fp_artikli (naziv, sifra, tarifa, plu, cena) values "
            "('Mleko', '000001', 2, 4, 110)");
    }
    void TearDown() override {
        window.reset();
        PosNetDbTest::TearDown();
    }

    // Pays 1000.00 in cash in the payment dialog and confirms.
    void EndInCash(vido::TMain& w) {
        vt::ModalScript pay;
        pay.Do(
            [](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplata*>(d);
                ASSERT_TRUE(dialog);
                dialog->EdtGot->setFocus();
                dialog->EdtGot->selectAll();
                for (char c : std::string("1000")) platform::SendKey(dialog->EdtGot, c, true);
                platform::SendKey(QApplication::focusWidget(), platform::K_END);
            },
            true);
        w.Racun("G");
        EXPECT_TRUE(pay.Done());
    }

    void Show(vido::TFpDriver& d) {
        window = std::make_unique<vido::TMain>();
        window->Fp = &d;
        window->Create();
        window->show();
        vt::Pump(5);
    }
    // The next start: the sale window opened and closed again.
    void NextStart() {
        bool ran = false;
        vido::KASAINIT([&](vido::TFpDriver& d) {
            ran = true;
            Show(d);
            window.reset();
        });
        EXPECT_TRUE(ran);
    }
    std::vector<std::vector<std::string>> Stored(const std::string& dokId) {
        return Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                    ".vido_dok where dokid='" + dokId + "'");
    }

    std::unique_ptr<vido::TMain> window;
};

TEST_F(PosNetSale, TheStartUpOpensTheSaleWindowAndTheReceiptIsStoredAtTheDevicesTotal) {
    std::string dokId;
    bool ran = false;
    Sent();
    vido::KASAINIT([&](vido::TFpDriver& d) {
        ran = true;
        EXPECT_EQ(d.ClassName(), "TFpPosNet");
        Show(d);
        dokId = window->DokId;
        // Mleko twice, at a price the mirror does not hold yet.
        Line(dokId, "000001", "1", "130");
        Line(dokId, "000002", "2", "45");
        Line(dokId, "000003", "0.5", "310");
        Line(dokId, "000001", "2", "130");
        window->Ds->ReFresh();
        vt::SaveScreenshot(window.get(), "posnet_sale_window");
        EndInCash(*window);
        EXPECT_NE(window->DokId, dokId) << "the next document is on screen";
        window.reset();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes.Take(), "");

    const auto sent = Sent();
    // The start-up: clock and the receipt state; then nothing before the header.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "$c");
    EXPECT_EQ(sent[1], "*i");
    auto header = std::find_if(sent.begin(), sent.end(),
                               [](const std::string& r) { return r.rfind("#i|", 0) == 0; });
    ASSERT_NE(header, sent.end());
    EXPECT_TRUE(std::none_of(sent.begin() + 2, header, [](const std::string& r) {
        return r.rfind("#r", 0) == 0 || r.rfind("*l", 0) == 0;
    }));
    EXPECT_EQ(model.Header(),
              (std::vector<std::string>{"Petar Petrovic", vido::framed::DocNumberLine(dokId)}));

    // New articles numbered from the highest + 1; Mleko at the line price.
    EXPECT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                            {"Hleb", "000002", "-", Mirror()[0][3], "45.00", "false"},
                            {"Jaja", "000003", "3", Mirror()[1][3], "310.00", "false"},
                            {"Mleko", "000001", "2", "4", "130.00", "false"}}));
    std::vector<std::string> numbers = {Mirror()[0][3], Mirror()[1][3]};
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"5", "6"}));

    // 130 + 90 + 155 + 260 = 635.00 on the device, as in the lines.
    const auto journal = model.Fiscal().Receipt(0);
    std::string j;
    for (const auto& l : journal) j += l + "\n";
    EXPECT_NE(j.find("Mleko 1.000 x 130.00 = 130.00 2\nHleb 2.000 x 45.00 = 90.00 0\n"
                     "Jaja 0.500 x 310.00 = 155.00 3\nMleko 2.000 x 130.00 = 260.00 2\n"
                     "GOTOVINA 1000.00\nUKUPNO 635.00\nPOVRACAJ 365.00\nKRAJ FISKALNOG ISECKA"),
              std::string::npos)
        << j;
    EXPECT_EQ(model.Fiscal().ReceiptsClosed(), 1);
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                   ".vido_dok where dokid='" + dokId + "'"),
              (std::vector<std::vector<std::string>>{{"635.00", "true", "1000.00"}}));
}

// Killed after the device closed the receipt and before the document was stored: the next
// start stores it from its note without a question, and the device prints no second receipt.
TEST_F(PosNetSale, KilledBeforeTheHeaderTheNextStartStoresTheReceiptOnce) {
    std::string dokId;
    vido::KASAINIT([&](vido::TFpDriver& d) {
        Show(d);
        dokId = window->DokId;
        Line(dokId, "000002", "2", "45");
        window->Ds->ReFresh();
        vt::HeaderHeldBack held(Year(), dokId);
        EndInCash(*window);
        EXPECT_EQ(window->DokId, dokId) << "not stored";
        window.reset();  // the program ended here
    });
    EXPECT_EQ(Scalar("select zavrsen::text from vido_fiskal where dokid='" + dokId + "'"), "false");
    ASSERT_EQ(model.Fiscal().ReceiptsClosed(), 1);
    const std::size_t shown = script.Shown().size();
    NextStart();
    EXPECT_EQ(script.Shown().size(), shown) << "asked";
    EXPECT_EQ(Stored(dokId), (std::vector<std::vector<std::string>>{{"90.00", "true", "1000.00"}}));
    EXPECT_EQ(model.Fiscal().ReceiptsClosed(), 1);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

// What a closing killed during the payment leaves: the note with the device's mark and the
// line it sent, and the receipt open on the device with that line. The next start offers to
// close it, and the receipt the device then prints is stored once, without a question whether
// it was, the cashier told it was closed at the start.
TEST_F(PosNetSale, AReceiptLeftOpenClosedAtTheStartIsStoredOnce) {
    const std::string dokId = vido::NextDokId("001", "002", vido::kVdRacun).value_or("");
    ASSERT_FALSE(dokId.empty());
    Line(dokId, "000002", "2", "45");
    ASSERT_TRUE(fp.Open());
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = dokId;
    note.tip = "S";
    note.iznos = note.got = rt::Money::FromPara(9000);
    note.mark = fp.ReceiptMark(dokId);
    ASSERT_EQ(note.mark, 0);
    ASSERT_TRUE(vido::SavePending(note));
    ASSERT_TRUE(fp.TrsHdr().Accepted());
    ASSERT_TRUE(vido::NoteSent(dokId, 0, {0, 2, rt::Money::FromPara(4500), 0}));
    ASSERT_TRUE(fp.TrsLine("Hleb", rt::Money::FromPara(4500), 2, 0, "kom").Accepted());
    fp.Close();
    ASSERT_TRUE(model.Fiscal().ReceiptOpen());

    script.Press("Da");
    const std::size_t shown = script.Shown().size();
    NextStart();
    ASSERT_EQ(script.Shown().size(), shown + 1) << "only the offer to close";
    EXPECT_NE(script.Shown().back().text.indexOf("NEZATVOREN IZNOS 90"), -1)
        << script.Shown().back().text.toStdString();
    EXPECT_EQ(Stored(dokId), (std::vector<std::vector<std::string>>{{"90.00", "true", "90.00"}}));
    EXPECT_EQ(model.Fiscal().ReceiptsClosed(), 1);
    EXPECT_FALSE(model.Fiscal().ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(boxes.Take(), "Paznja | Fiskalni racun " + dokId +
                                " je zatvoren pri pokretanju programa (ostatak je placen "
                                "gotovinom) i upisan je bez ponovne stampe.");
}

// The server refuses one write of the receipt's note: nothing more goes to the device, the
// receipt stays on screen with the box that says why, and the next End goes on from what the
// device holds; it prints each line once, and the sale is stored line for line as printed.
TEST_F(PosNetSale, ANoteWriteRefusedOnceStopsTheReceiptAndTheNextEndPrintsEachLineOnce) {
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
        // Every line taken; the payment goes only once it is recorded.
        {"the payment's record", "vido_fiskal_pay", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int closed = model.Fiscal().ReceiptsClosed();
        std::string dokId;
        vido::KASAINIT([&](vido::TFpDriver& d) {
            Show(d);
            dokId = window->DokId;
            Line(dokId, "000001", "1", "120");
            Line(dokId, "000002", "2", "45");
            Line(dokId, "000003", "1", "310");
            window->Ds->ReFresh();
            boxes.Clear();
            Sent();
            Exec(vt::RefuseOnceSql(c.table, c.nth));
            EndInCash(*window);
            EXPECT_EQ(window->DokId, dokId) << "stays on screen";
            ASSERT_FALSE(boxes.Messages().empty());
            EXPECT_EQ(boxes.Messages().back().text, vido::fpstop::kNoteFailed);
            std::size_t lines = 0, ends = 0;
            for (const std::string& r : Sent()) {
                lines += r.rfind("*l", 0) == 0 ? 1 : 0;
                ends += r.rfind("*e", 0) == 0 ? 1 : 0;
            }
            EXPECT_EQ(lines, c.taken) << "nothing sent after the refusal";
            EXPECT_EQ(ends, 0u) << "no payment";
            EXPECT_TRUE(model.Fiscal().ReceiptOpen());
            EXPECT_EQ(model.Fiscal().Lines().size(), c.taken);
            EndInCash(*window);
            EXPECT_NE(window->DokId, dokId) << "stored";
            window.reset();
        });
        ASSERT_EQ(model.Fiscal().ReceiptsClosed(), closed + 1);
        // Each journal line (article, quantity, price) against each stored line.
        const std::vector<std::string> printed =
            vt::PrintedSaleLines(model.Fiscal().Receipt(closed));
        std::vector<std::string> stored;
        for (const auto& row : Rows(vt::StoredSaleLinesSql(Year(), dokId)))
            stored.push_back(row[0]);
        EXPECT_EQ(printed, stored);
        EXPECT_EQ(printed, (std::vector<std::string>{"Mleko 1.000 x 120.00", "Hleb 2.000 x 45.00",
                                                     "Jaja 1.000 x 310.00"}));
        EXPECT_EQ(Stored(dokId),
                  (std::vector<std::vector<std::string>>{{"520.00", "true", "1000.00"}}));
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        Exec(std::string("drop trigger refuse_once_") + c.table + " on " + c.table +
             "; drop sequence refuse_once_" + c.table + "_seq");
    }
}

}  // namespace
