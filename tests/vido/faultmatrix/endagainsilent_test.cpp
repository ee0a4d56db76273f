// End pressed again while the device is still silent. The device takes line 1 of three and
// hears nothing from line 2 on, holding the receipt open: End stops with the driver's one box
// (no payment went, the receipt is not finished). End again while it is still silent, and a
// credit sale (Ctrl+E) as well: one box each, that the device does not answer and nothing was
// stored or sent again; no payment dialog, no question; the note stays. The device answering
// again, End goes on with the receipt the device holds (the sale's own, by its note) and
// stores the sale once: the journal and the stored lines and payment agree line for line, no
// line printed twice, the start-up's close never offered, and no "receipt of another sale".
// On the framed line (two models), the DP 25, the PosNet and the HCP.

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/shell/mainloop.h"

namespace {

using namespace fm;

class EndAgainSilent : public RiggedMatrix {
protected:
    std::string Notes() { return Scalar("select count(*) from vido_fiskal"); }
    // The framed line's sale, payment, close and opening commands among the frames that
    // reached the device from the frame `first` on; none where the rig keeps no frames.
    std::vector<int> ReceiptFrames(std::size_t first) {
        std::vector<int> out;
        const std::vector<std::string> heard = rig->Heard();
        for (std::size_t i = first; i < heard.size(); ++i) {
            const int command = static_cast<unsigned char>(heard[i].at(3));
            if (command == 48 || command == 52 || command == 53 || command == 56)
                out.push_back(command);
        }
        return out;
    }
    // A closing pressed while the device is silent: one box, the silent one; no dialog; the
    // note and the sale stay, and nothing of the receipt went to the device.
    void StillSilent(const std::string& dokId, const std::function<void()>& press) {
        boxes.Clear();
        const std::size_t heard = rig->Heard().size();
        const std::size_t journal = rig->Device().Journal().size();
        vt::ModalScript script;
        for (int i = 0; i < 3; ++i) script.Do([this](QWidget* d) { Answer(d); }, true);
        press();
        EXPECT_TRUE(script.Shown().empty()) << "no payment dialog, no buyer, no question";
        EXPECT_EQ(Told(), std::vector<std::string>{SilentText(dokId)});
        EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
        EXPECT_EQ(Notes(), "1") << "the note stays";
        EXPECT_EQ(stops.size(), 1u) << "the receipt was not sent again";
        EXPECT_EQ(ReceiptFrames(heard), std::vector<int>{}) << "nothing of the receipt sent";
        EXPECT_EQ(rig->Device().Journal().size(), journal);
        EXPECT_EQ(rig->Device().Lines().size(), 1u) << "the device holds line 1";
        EXPECT_EQ(
            Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'"), "0")
            << "nothing stored";
    }
};

TEST_P(EndAgainSilent, TheNoteStaysAndTheAnsweringDeviceFinishesItsReceipt) {
    const std::string dokId = OpenSale(51);
    ASSERT_TRUE(rig->SilentFromLine(2));
    boxes.Clear();
    End(*window);
    ASSERT_EQ(window->DokId, dokId) << "the sale stays on screen";
    // The sale's one box (a family may show its device's own word besides).
    const std::vector<std::string> told = Told();
    EXPECT_EQ(std::count(told.begin(), told.end(), std::string(vido::fpstop::kNoAnswerUnpaid)), 1)
        << told.size();
    EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kNoAnswerUnpaid});
    EXPECT_EQ(Notes(), "1");
    EXPECT_EQ(rig->Device().Lines().size(), 1u) << "the device holds line 1";

    {
        SCOPED_TRACE("End again, the device still silent");
        StillSilent(dokId, [this] { window->Racun("G"); });
    }
    {
        SCOPED_TRACE("Ctrl+E, the device still silent");
        StillSilent(dokId, [this] {
            vido::TMainLoop keys(*window);
            QTest::keyClick(window->edtPretraga, Qt::Key_E, Qt::ControlModifier);
        });
    }

    rig->Disarm();
    boxes.Clear();
    End(*window);
    EXPECT_NE(window->DokId, dokId) << "stored once the device answers";
    for (const std::string& text : Told()) {
        EXPECT_EQ(text.find("ZATVARANJE"), std::string::npos) << text;
        EXPECT_NE(text, vido::fpstop::kOtherOpen);
    }
    EXPECT_FALSE(closedAtStart);
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                   ".vido_dok where dokid='" + dokId + "'"),
              (std::vector<std::vector<std::string>>{{"193.50", "true", "500.00"}}));
    EXPECT_EQ(Closed(), 1u) << "one receipt";
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_FALSE(rig->Device().ReceiptOpen());
    EXPECT_EQ(Notes(), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(SilentFromLine2, EndAgainSilent,
                         testing::Values("TFpGaleb", "TGpGaleb", "TFpDp25", "TFpPosNet", "TFpHcp"),
                         ClassOf);

}  // namespace
