// A receipt the device stopped taking mid-lines, on every serial class: the lines it
// acknowledged stay on screen as they are (the real keys are refused), the others change
// freely, and whether End goes on or the program ends and starts again, the device's journal
// and the stored documents agree line for line.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/data/ttype.h"
#include "vido/sale/ackedlines.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/mainloop.h"

namespace {

using namespace fm;

class AckedLines : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        rig = vt::Rigs().at(GetParam())();
        ASSERT_TRUE(rig->Start()) << "the simulator of " << GetParam() << " did not start";
        rig->Settings();
    }

    // A sale of three lines stopped where the device stopped hearing its lines; the sale
    // stays on screen.
    vido::TMain& Stopped(int n) {
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        dokId = w.DokId;
        RingUp(w, n);
        Mark();
        EXPECT_TRUE(rig->Arm(MatrixFault::CrashMidReceipt));
        End(w);
        rig->Disarm();
        EXPECT_EQ(w.DokId, dokId) << "the sale stays on screen";
        EXPECT_TRUE(rig->Device().ReceiptOpen());
        return w;
    }

    // What every cell ends with: printed and stored agree line for line, nothing printed
    // twice, no receipt or note left over.
    void Agree() {
        JournalAgrees(dokId);
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_ack"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
    }

    // Presses a key in the sale window as the cashier does; the main loop's hotkeys take it.
    void Press(vido::TMain& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w.brw->setFocus();
        QTest::keyClick(w.brw, Qt::Key(key), mods);
        vt::Pump(2);
    }
    void ToRow(vido::TMain& w, int row) {
        for (int i = 0; i < 5; ++i) Press(w, Qt::Key_Up);
        for (int i = 1; i < row; ++i) Press(w, Qt::Key_Down);
    }
    std::string Lines() {
        return Scalar("select string_agg(sifra || ' ' || kol::text, ', ' order by dokstav) from " +
                      Year() + ".vido_stav where dokid='" + dokId + "'");
    }

    // The program starts again with the device's receipt open: with claim the sale's note
    // takes the receipt on; without it the start-up asks to close it and answers close.
    // Whatever the window then holds is ended.
    void StartAgainAnswering(bool claim, const QString& close) {
        window.reset();
        if (driver) driver->Close();
        driver.reset();
        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(claim ? vido::OpenReceiptClaim(vido::ClaimOpenReceipt)
                                        : vido::OpenReceiptClaim());
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        rig->Settings();
        vt::ModalScript script;
        for (int i = 0; i < 6; ++i)
            script.Do(
                [this, close](QWidget* d) {
                    if (vt::ModalScript::Describe(d).text.contains("ZATVARANJE")) {
                        asked += (asked.empty() ? "" : ", ") + close.toStdString();
                        for (auto* b : d->findChildren<QPushButton*>())
                            if (b->text().remove('&').remove('~') == close) return b->click();
                    }
                    Answer(d);
                },
                true);
        ran = false;
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            window = SaleWindowOn(fp);
            onScreen = window->DokId;
            for (int retry = 0; retry < 3 && !window->Ds->Empty(); ++retry) End(*window);
            window.reset();
        });
    }

    std::string dokId, onScreen;
    bool ran = false;
};

// Stopped mid-lines: the acknowledged line cannot be removed or changed by any key, nor can
// a line sent whose reply never came; the line not sent is removed, another of the same
// amount added, and End finishes the device's receipt with exactly the lines on screen.
TEST_P(AckedLines, SentLinesStayUnsentLinesChangeEndFinishes) {
    {
        // An article the device knows from an earlier sale: a receipt held open takes no
        // programming of new ones.
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        ASSERT_TRUE(driver->Open());
        auto& earlier = Open();
        Article("810009", "Hleb 80", 1, "33");
        Line(earlier.DokId, "810009", "1", "33");
        earlier.Ds->ReFresh();
        const std::string sold = earlier.DokId;
        End(earlier);
        ASSERT_NE(earlier.DokId, sold) << "the earlier sale is stored";
        window.reset();
        driver->Close();
        driver.reset();
    }
    auto& w = Stopped(80);
    // What the device holds, from its own receipt, never from the note under test.
    const std::size_t held = rig->Device().Lines().size();
    ASSERT_LT(held, 3u) << "the device stopped before the last line";
    vido::TMainLoop loop(w);
    const std::string before = Lines();
    if (held > 0) {
        struct Key {
            const char* name;
            int key;
            Qt::KeyboardModifiers mods;
        } keys[] = {{"Del", Qt::Key_Delete, Qt::NoModifier},
                    {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier},
                    {"+", Qt::Key_Plus, Qt::NoModifier},
                    {"-", Qt::Key_Minus, Qt::NoModifier},
                    {"F10", Qt::Key_F10, Qt::NoModifier}};
        for (const Key& k : keys) {
            SCOPED_TRACE(k.name);
            ToRow(w, 1);
            boxes.Clear();
            Press(w, k.key, k.mods);
            ASSERT_EQ(boxes.Messages().size(), 1u);
            // Emptying the receipt settles its note first: the device holds it open.
            EXPECT_EQ(boxes.Messages()[0].text, k.mods == Qt::ShiftModifier
                                                    ? std::string(vido::kReceiptHeld)
                                                    : std::string(vido::kLineOnReceipt));
            EXPECT_EQ(Lines(), before) << "the line on the receipt is as it was";
        }
    }
    // A line sent whose reply never came may be on the receipt: it stays as well.
    const std::vector<vido::FpAckedLine> sent = vido::NotedSent(dokId);
    if (sent.size() > vido::NotedAcked(dokId).size()) {
        ASSERT_LT(sent.back().line, 2u) << "the last line is never sent";
        ToRow(w, int(sent.back().line) + 1);
        boxes.Clear();
        Press(w, Qt::Key_Delete);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, vido::kLineMayBeOnReceipt);
        EXPECT_EQ(Lines(), before) << "the line sent is as it was";
    }
    // The last line was never sent: it goes, and one of the same amount (33.00) comes.
    ToRow(w, 3);
    boxes.Clear();
    Press(w, Qt::Key_Delete);
    EXPECT_EQ(boxes.Messages().size(), 0u);
    EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_stav where dokid='" + dokId + "'"),
              "2");
    Line(dokId, "810009", "1", "33");
    w.Ds->ReFresh();
    boxes.Clear();
    for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w);
    std::string told;
    for (const auto& m : boxes.Messages()) told += m.text + " // ";
    EXPECT_NE(w.DokId, dokId) << "stored; told: " << told;
    EXPECT_EQ(Closed(), 1u);
    Agree();
}

// The program ends mid-lines and starts again. Taken on by the sale's note, End finishes the
// receipt; closed by the start-up (after a first start whose close was refused), the lines
// the device printed are the sale's document and the rest come back as the next receipt.
TEST_P(AckedLines, AfterACrashEachAnswerAgreesWithTheJournal) {
    for (const bool claim : {true, false}) {
        SCOPED_TRACE(claim ? "taken on" : "closed at the start");
        Stopped(claim ? 81 : 82);
        asked.clear();
        // A receipt holding lines is offered to be closed; the first start is refused it.
        const bool held = !rig->Device().Lines().empty();
        if (!claim && held) {
            StartAgainAnswering(false, "Ne");
            EXPECT_FALSE(ran) << "work stops while the receipt stays open";
            EXPECT_TRUE(rig->Device().ReceiptOpen());
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1");
        }
        StartAgainAnswering(claim, "Da");
        EXPECT_TRUE(ran);
        // The cashier is asked only to close (a receipt holding noted lines is taken on);
        // the device's figures tell what it printed.
        if (held) {
            EXPECT_EQ(asked, claim ? "" : "Ne, Da");
        }
        EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId +
                         "' and stt_fp"),
                  "1");
        if (!claim && held) {
            EXPECT_NE(onScreen, dokId) << "the printed lines are stored, the rest come back";
            // What the start-up's close paid, in cash: the printed lines' amount.
            const auto paid = Rows(
                "select iznos::text, pl_got::text, pl_cek::text, "
                "pl_kre::text from " +
                Year() + ".vido_dok where dokid='" + dokId + "'");
            ASSERT_EQ(paid.size(), 1u);
            EXPECT_EQ(paid[0][0], paid[0][1]);
            EXPECT_EQ(paid[0][2], "0.00");
            EXPECT_EQ(paid[0][3], "0.00");
        }
        Agree();
    }
}

// A receipt held open on the device (the device stopped hearing mid-lines): a credit sale
// (Ctrl+E), a wire transfer (F8) and the whole receipt deleted (Shift+Del) either finish
// through the fiscal road or are refused with a box that says why; nothing is stored
// unfiscalised, End then finishes, and the journal and the stored documents agree.
class HeldClosings : public AckedLines {
protected:
    void TearDown() override {
        vido::SetBuyerDialog(nullptr);
        AckedLines::TearDown();
    }
};

TEST_P(HeldClosings, EachClosingFinishesFiscallyOrIsRefused) {
    // The buyer chosen as the cashier would: a partner's number, no invoice printed.
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", "00042");
        out.SetNoIVar("Isecak", 0);
        out.SetNoIVar("Stampa", false);
        return 1;
    });
    const struct Key {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"Ctrl+E", Qt::Key_E, Qt::ControlModifier},
                {"F8", Qt::Key_F8, Qt::NoModifier},
                {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier}};
    int n = 70;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        auto& w = Stopped(++n);
        const std::vector<std::string> sale = SaleLines(dokId);
        auto loop = std::make_unique<vido::TMainLoop>(w);
        boxes.Clear();
        std::vector<std::string> told;  // the boxes the key brought, the payment dialog aside
        {
            vt::ModalScript script;
            for (int i = 0; i < 4; ++i)
                script.Do(
                    [this, &told](QWidget* d) {
                        if (qobject_cast<vido::TNaplata*>(d)) return Answer(d);
                        told.push_back(vt::ModalScript::Describe(d).text.toStdString());
                        d->close();
                    },
                    true);
            Press(w, k.key, k.mods);
        }
        for (const auto& m : boxes.Messages()) told.push_back(m.text);
        if (w.DokId == dokId) {
            EXPECT_FALSE(told.empty()) << "refused with a box saying why";
        }
        EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_dok where dokid>='" + dokId +
                         "' and not stt_fp"),
                  "0")
            << "nothing stored unfiscalised while the device held the receipt";
        for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w);
        EXPECT_NE(w.DokId, dokId) << "stored";
        std::vector<std::string> stored = StoredLines(dokId);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, sale) << "each of the sale's lines printed and stored once";
        Agree();
        loop.reset();
        window.reset();
        if (driver) driver->Close();
        driver.reset();
        if (HasFailure()) Forget(dokId);
    }
}

INSTANTIATE_TEST_SUITE_P(LineByLine, HeldClosings, testing::ValuesIn(LineByLine()), ClassOf);

INSTANTIATE_TEST_SUITE_P(Serial, AckedLines,
                         testing::Values("TGpGaleb", "TGpGaleb350", "TFp600", "TFpDp25", "TFpHcp",
                                         "TFpHcpSecunda", "TFpPosNet"),
                         ClassOf);

}  // namespace
