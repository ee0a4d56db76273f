// A receipt whose payment the device has begun, on every class of the framed protocol's line:
// the device takes a payment part and falls silent. End again in the same run, or after the
// program starts again through the real start-up, pays only what is still due, and the sale
// is stored with what the device took, part for part (a card stays card, a cheque cheque), a
// tender with its change; the device's journal and the stored documents agree line for line
// and payment for payment. And a close whose reply was lost, settled from the device, ends
// stored with no box at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

// One way the payment begins and stops: what the cashier pays, how many of its parts the
// device takes before it falls silent (the last one's reply lost with it, or not), and how
// the closing goes on once it answers again.
struct Begun {
    const char* name;
    vt::TypedPayment typed;
    int parts;
    bool replyLost;
    bool restart;      // the program starts again; else End again in the same run
    std::string paid;  // the device's payments, cash net of change|cheque|card|other
    std::string got;   // the stored cash, as tendered
};

const std::vector<Begun> kBegun = {
    {"card 93.50 and cash 100, silent after the card, End again",
     {{&vido::TNaplata::EdtGot, "100"}, {&vido::TNaplata::EdtKre, "93.50"}},
     1,
     false,
     false,
     "100.00|0.00|93.50|0.00",
     "100.00"},
    {"card 93.50 and cash 100, silent after the card, started again",
     {{&vido::TNaplata::EdtGot, "100"}, {&vido::TNaplata::EdtKre, "93.50"}},
     1,
     false,
     true,
     "100.00|0.00|93.50|0.00",
     "100.00"},
    {"card 100 and cheque 93.50, silent after the card, End again",
     {{&vido::TNaplata::EdtGot, "0"},
      {&vido::TNaplata::EdtKre, "100"},
      {&vido::TNaplata::EdtCek, "93.50"}},
     1,
     false,
     false,
     "0.00|93.50|100.00|0.00",
     "0.00"},
    {"whole card, taken and its reply lost, started again",
     {{&vido::TNaplata::EdtGot, "0"}, {&vido::TNaplata::EdtKre, "193.50"}},
     1,
     true,
     true,
     "0.00|0.00|193.50|0.00",
     "0.00"},
    {"cash 1000 with change, taken and its reply lost, End again",
     {{&vido::TNaplata::EdtGot, "1000"}},
     1,
     true,
     false,
     "193.50|0.00|0.00|0.00",
     "1000.00"},
    {"cash 1000 with change, taken and its reply lost, started again",
     {{&vido::TNaplata::EdtGot, "1000"}},
     1,
     true,
     true,
     "193.50|0.00|0.00|0.00",
     "1000.00"},
};

class PaymentBegun : public RiggedMatrix {
protected:
    void Cell(const Begun& c, int n) {
        SCOPED_TRACE(c.name);
        const std::string dokId = OpenSale(n);
        typed = c.typed;
        ASSERT_TRUE(rig->SilentAfterPayment(c.parts, c.replyLost));
        boxes.Clear();
        End(*window);
        rig->Disarm();
        ASSERT_EQ(window->DokId, dokId) << "stored while the device was silent";
        EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kNoAnswer});
        ASSERT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the receipt being paid";
        EXPECT_EQ(Closed(), 0u);
        // Asked again, the cashier pays 500.00 in cash: what the device took stands.
        typed.clear();
        if (c.restart) {
            ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
            EXPECT_FALSE(closedAtStart) << "the start-up takes the receipt on as the sale's";
        } else {
            for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
            EXPECT_NE(window->DokId, dokId) << "End again stores the sale";
        }

        const auto stored = Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                                 ".vido_dok where dokid='" + dokId + "'");
        EXPECT_EQ(stored, (std::vector<std::vector<std::string>>{{"193.50", "true", c.got}}));
        EXPECT_EQ(Closed(), 1u);
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        EXPECT_EQ(PrintedPayments(rig->Device(), fromReceipt), std::vector<std::string>{c.paid})
            << "each part paid once, the rest only";
        JournalAgrees(dokId);
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});

        window.reset();
        if (driver) {
            driver->Close();
            driver.reset();
        }
        if (stored.empty()) Forget(dokId);
    }
};

TEST_P(PaymentBegun, ResumedFromTheRecordedParts) {
    int n = 60;
    for (const Begun& c : kBegun) {
        Cell(c, ++n);
        if (HasFatalFailure()) return;
    }
}

// A close whose reply was lost is settled from the device's receipt state: the sale ends
// stored at once and nothing alarming is shown.
TEST_P(PaymentBegun, ALostCloseSettledShowsNoBox) {
    const Outcome o = RunCell({GetParam(), MatrixFault::CloseReplyDropped, "", ""}, 70);
    EXPECT_EQ(o.completion, "T");
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.others, "") << "a box for a reply the device settled";
}

INSTANTIATE_TEST_SUITE_P(FramedLine, PaymentBegun, testing::ValuesIn(FramedLine()), ClassOf);

}  // namespace
