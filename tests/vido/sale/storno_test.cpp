// The refund branch of the closing routine: the refund dialog answered with real clicks,
// the proof sent to the device, the T document and its lines as stored, and the copy of
// the refunded lines into the next receipt.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "tests/vido/sale/storno_fixture.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/documents/tstorno.h"
#include "vido/fiscal/tfptest.h"
#include "vido/sale/stornoproof.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"

namespace {

using vt::Doc;
using vt::Pump;

// Records every non-fiscal text it is asked to print.
class TextFp : public vt::FpDisplay {
public:
    // One entry for each Tekst call, holding the lines of that text in order, so the number of
    // entries is the number of proofs printed.
    std::vector<std::vector<std::string>> printed;
    void Tekst(const std::vector<std::string>& lines) override { printed.push_back(lines); }
};

class StornoBranch : public vt::StornoTest {
protected:
    // The window is made the active one and pumped so that its load finishes and focus checks
    // inside the dialog hold. The driver stays owned by the caller and must outlive the window.
    vido::TMain& OpenOn(vido::TFpDriver& driver) {
        window = std::make_unique<vido::TMain>();
        window->Fp = &driver;
        window->Create();
        window->show();
        QApplication::setActiveWindow(window.get());
        Pump(5);
        return *window;
    }
    // The receipt of the examples: 2 × 120.00 and 3 × 500.00, paid 1000.00 in cash and
    // 740.00 by card, bought by partner 00042.
    std::string SoldReceipt() {
        const std::string id = Store(
            {.broj = "000001", .iznos = "1740", .got = "1000", .kre = "740", .partner = "00042"});
        Line(id, "000001", "2", "120");
        Line(id, "000003", "3", "500", 2, "10");
        return id;
    }
    // Ctrl+S answered in the refund dialog: the options as given, then "Ok".
    int Refund(vido::TMain& w, bool copy = true, bool proof = true) {
        vt::ModalScript script;
        int dialogs = 0;
        script.Do([&](QWidget* top) {
            auto* d = qobject_cast<vido::TStorno*>(top);
            ASSERT_TRUE(d);
            ++dialogs;
            EXPECT_TRUE(d->BrwDok->hasFocus());
            if (!copy) QTest::mouseClick(d->ChkCopy, Qt::LeftButton);
            if (!proof) QTest::mouseClick(d->ChkNfDok, Qt::LeftButton);
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        w.Racun("S");
        Pump(5);
        return dialogs + script.Unanswered();
    }
    std::vector<std::string> Header(const std::string& dokId) {
        auto rows = Rows(
            "select tip, rtrim(kasir), iznos, pl_got, pl_cek, pl_kre, pl_ost, "
            "coalesce(stt_fp::text,'null'), rtrim(partner), rtrim(lnk_dokid) from posl" +
            year + ".vido_dok where dokid='" + dokId + "'");
        // An empty vector means no header row exists.
        return rows.empty() ? std::vector<std::string>() : rows[0];
    }
    // Lines of a document as stored: "sifra kol cena iznos stt_rob datum".
    std::vector<std::string> LinesOf(const std::string& dokId) {
        std::vector<std::string> out;
        for (auto& r : Rows("select coalesce(sifra,'-')||' '||kol||' '||cena||' '||iznos||' '||"
                            "stt_rob||' '||to_char(datum,'DD.MM.') from posl" +
                            year + ".vido_stav where dokid='" + dokId + "' order by dokstav"))
            out.push_back(r[0]);
        return out;
    }
};

// The proof is checked twice: first as lines recorded by TextFp, then as the single box that
// TFpTest shows, where the same lines are joined by CRLF.
TEST_F(StornoBranch, ProofLinesForATwoLineRefund) {
    SoldReceipt();
    TextFp printer;
    auto& w = OpenOn(printer);
    ASSERT_EQ(w.DokId, "003255000002");
    ASSERT_EQ(Refund(w), 1);
    const std::vector<std::string> expected = vt::TwoLineProof(March(2));
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0], expected);
    // rt::Len counts characters, so a line with Č or Đ still measures 30.
    for (const std::string& line : printer.printed[0]) EXPECT_EQ(rt::Len(line), 30u) << line;

    // The simulated device shows the same lines in one box.
    window.reset();
    // The tables are emptied so the second window again finds the one sold receipt and takes
    // 000002.
    Exec("truncate posl" + year + ".vido_dok, posl" + year + ".vido_stav");
    SoldReceipt();
    vido::TFpTest device;
    auto& again = OpenOn(device);
    boxes.Clear();
    ASSERT_EQ(Refund(again), 1);
    std::string text;
    for (const std::string& line : expected) text += line + "\r\n";
    int shown = 0;
    for (const auto& m : boxes.Messages()) shown += m.text == text;
    EXPECT_EQ(shown, 1);
}

TEST_F(StornoBranch, StoresTheRefundAndCopiesItsLinesWhenAsked) {
    struct Case {
        bool copy, proof;
    };
    // Two cases: all options on, and all options off. The tables are emptied on each pass so every
    // case starts from the same sold receipt.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.copy);
        window.reset();
        Exec("truncate posl" + year + ".vido_dok, posl" + year + ".vido_stav");
        const std::string sold = SoldReceipt();
        TextFp printer;
        auto& w = OpenOn(printer);
        const std::string refund = w.DokId;
        ASSERT_EQ(Refund(w, c.copy, c.proof), 1);
        EXPECT_EQ(printer.printed.size(), c.proof ? 1u : 0u);

        // The refund header negates every total, keeps the buyer, links back to the sold receipt
        // and stores stt_fp false.
        EXPECT_EQ(Header(refund),
                  (std::vector<std::string>{"T", "01", "-1740.00", "-1000.00", "0.00", "-740.00",
                                            "0.00", "false", "00042", sold}));
        // Stored lines take the server's date; the copies the computer's, as entered lines do.
        const std::string server = Scalar("select to_char(current_date, 'DD.MM.')");
        const std::string day = "02.03.";
        EXPECT_EQ(LinesOf(refund),
                  (std::vector<std::string>{"000001 -2.000 120.00 -240.00 true " + server,
                                            "000003 -3.000 500.00 -1500.00 true " + server}));
        // The refund used up the window's number, so the next receipt opens as 000003.
        EXPECT_EQ(w.DokId, "003255000003") << "the next number";
        EXPECT_EQ(printer.Last(),
                  std::make_pair(std::string("Petar Petrović"), std::string("003-255-000003")));

        const std::vector<std::string> copied =
            c.copy ? std::vector<std::string>{"000001 2.000 120.00 240.00 true " + day,
                                              "000003 3.000 500.00 1500.00 true " + day}
                   : std::vector<std::string>{};
        // When copying, the refunded lines come back with positive quantities in the new receipt,
        // which is linked to the sold one and totals 1740.00.
        EXPECT_EQ(LinesOf(w.DokId), copied);
        EXPECT_EQ(w.Ds->RowCount(), long(copied.size()));
        EXPECT_EQ(w.LnkDokId, c.copy ? sold : "");
        EXPECT_EQ(w.GetIznos().Text(), c.copy ? "1740.00" : "0.00");
        EXPECT_EQ(w.LblTitle->text().toStdString(),
                  c.copy ? "AppMod: Povezani dokument " + sold : "AppMod: Prodajni rezim rada");
        if (c.copy) {
            // The last copied line is current: the grid row is 0-based (1) and RecNo is 1-based
            // (2).
            EXPECT_EQ(w.brw->currentIndex().row(), 1);
            EXPECT_EQ(w.Ds->RecNo(), 2);
        }

        // The refunded receipt is offered no more.
        vt::ModalScript script;
        // "?" stays only if no dialog opens. An empty string means the dialog opened with nothing
        // left to refund.
        std::string listed = "?";
        script.Do([&](QWidget* top) {
            auto* d = qobject_cast<vido::TStorno*>(top);
            ASSERT_TRUE(d);
            listed = d->DsDok->Empty() ? "" : d->DsDok->Get("dokid").Text();
            QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
        });
        // The dialog opens only on an empty receipt, so the copies are cleared first.
        if (c.copy) window->Ds->Zap();  // an empty receipt again
        window->Racun("S");
        EXPECT_EQ(listed, "");
    }
}

TEST_F(StornoBranch, ARefusedHeaderStoresNothing) {
    SoldReceipt();
    TextFp printer;
    auto& w = OpenOn(printer);
    const std::string refund = w.DokId;
    // Another row already holds this number: the header insert is refused.
    Exec("insert into posl" + year +
         ".vido_dok (kid, objekat, vd, broj, tip) values ('001', '003', '255', '" +
         refund.substr(6) + "', 'X')");
    boxes.Clear();
    ASSERT_EQ(Refund(w), 1);
    EXPECT_EQ(printer.printed.size(), 1u) << "the proof is printed before anything is stored";
    // The row that was already there is left as it was, and the refund stores no lines.
    EXPECT_EQ(Header(refund)[0], "X");
    EXPECT_TRUE(LinesOf(refund).empty());
    // After the failure the number stays the same and the window keeps an empty, unlinked receipt.
    EXPECT_EQ(w.DokId, refund);
    EXPECT_TRUE(w.Ds->Empty());
    EXPECT_EQ(w.GetIznos().Text(), "0.00");
    EXPECT_EQ(w.LnkDokId, "");
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text, "Storno nije upisan !");
    EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_dok where tip='T'"), "0");
}

TEST_F(StornoBranch, ACopyIsWholeOrNone) {
    SoldReceipt();
    // The second line cannot be sold again: its copy is refused, the refund is not.
    Exec("alter table posl" + year +
         ".vido_stav add constraint no_resale check (kol < 0 or sifra <> '000003') not valid");
    TextFp printer;
    auto& w = OpenOn(printer);
    const std::string refund = w.DokId;
    boxes.Clear();
    ASSERT_EQ(Refund(w), 1);
    EXPECT_EQ(Header(refund)[0], "T");
    EXPECT_EQ(LinesOf(refund).size(), 2u);
    EXPECT_NE(w.DokId, refund);
    // The first line copied before the failure is removed again, so the new receipt ends up empty.
    EXPECT_TRUE(LinesOf(w.DokId).empty()) << "the first copy is taken back";
    EXPECT_TRUE(w.Ds->Empty());
    EXPECT_EQ(w.LnkDokId, "");
    EXPECT_EQ(w.GetIznos().Text(), "0.00");
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text, "Stavke nisu kopirane u novi racun !");
}

TEST_F(StornoBranch, ALineOfADeletedArticleKeepsItsCode) {
    const std::string sold = Store({.broj = "000001", .iznos = "130", .got = "130"});
    Line(sold, "000001", "1", "120");
    Line(sold, "000004", "1", "10");
    Exec("delete from artikli where sifra='000004'");
    TextFp printer;
    auto& w = OpenOn(printer);
    const std::string refund = w.DokId;
    ASSERT_EQ(Refund(w), 1);
    ASSERT_EQ(printer.printed.size(), 1u);
    // Entries 11 and 12 of the proof are the second line's name row and its quantity row. The name
    // row is blank because the article no longer exists.
    EXPECT_EQ(printer.printed[0][11], std::string(30, ' ')) << "no name to print";
    EXPECT_EQ(printer.printed[0][12], "-1.000X10.00            -10.00");
    const std::string server = Scalar("select to_char(current_date, 'DD.MM.')");
    // Both the stored refund and the copy keep code 000004 even though it has no article.
    EXPECT_EQ(LinesOf(refund),
              (std::vector<std::string>{"000001 -1.000 120.00 -120.00 true " + server,
                                        "000004 -1.000 10.00 -10.00 true " + server}));
    EXPECT_EQ(LinesOf(w.DokId), (std::vector<std::string>{"000001 1.000 120.00 120.00 true 02.03.",
                                                          "000004 1.000 10.00 10.00 true 02.03."}));
}

TEST_F(StornoBranch, OpensOnlyOnAnEmptyReceiptInSaleMode) {
    SoldReceipt();
    TextFp printer;
    auto& w = OpenOn(printer);
    struct Case {
        const char* what;
        bool popis;
        bool withLine;
    };
    // The dialog must not open either when the receipt has a line or when the register is in
    // stock-count mode. Each case leaves the receipt empty for the next one.
    for (const Case& c :
         {Case{"a receipt with lines", false, true}, Case{"stock-count mode", true, false}}) {
        if (c.withLine) Search("123");
        SysApp->SetNoIVar("Popis", c.popis);
        const std::string dokId = w.DokId;
        vt::ModalScript script;
        w.Racun("S");
        Pump(5);
        EXPECT_TRUE(script.Shown().empty()) << c.what;
        EXPECT_EQ(script.Unanswered(), 0) << c.what;
        EXPECT_EQ(w.DokId, dokId) << c.what;
        EXPECT_TRUE(printer.printed.empty()) << c.what;
        if (c.withLine) w.Ds->Zap();
    }
    // Popis is reset so that the later count check runs in sale mode.
    SysApp->SetNoIVar("Popis", false);
    EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_dok where tip='T'"), "0");
}

}  // namespace

namespace {

// A name longer than the proof's width is printed whole; a short one fills the line.
TEST(StornoProofText, NamesAreNeverCut) {
    // The long name is longer than the 30-character proof width and is still printed whole. "SIR"
    // is padded with 27 spaces to the full width.
    vido::RefundProof p;
    const std::string longName = "ČOKOLADA ĐAK SA LEŠNICIMA I GROŽĐICAMA";
    p.lines = {{longName, rt::Number(1), rt::Number(120), rt::Money::FromPara(12000)},
               {"SIR", rt::Number(1), rt::Number(500), rt::Money::FromPara(50000)}};
    const std::vector<std::string> out = vido::ProofText(p);
    EXPECT_NE(std::find(out.begin(), out.end(), longName), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "SIR" + std::string(27, ' ')), out.end());
}

}  // namespace
