// The device finished the receipt and the program ended right after its close, the reply lost.
// At the new start the device answers but refuses its day's takings, so its figures cannot
// tell whether the receipt was finished. The cashier is asked which receipt it finished and
// answers "Nista", though the paper shows the receipt: nothing goes, the note stays marked so,
// and the cashier is told the sale is not printed again until the device tells its takings.
// End while it still refuses: the same box, nothing sent. The takings readable, End finds the
// receipt finished and stores the sale without printing it again: the journal has one receipt
// and the stored lines and payment agree with it line for line. In each settlement the
// device's own refusal box comes once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

// What the cashier is told while the device's figures cannot be read.
std::string WaitingText(const std::string& dokId) {
    return "Fiskalni uredjaj ne javlja stanje svog prometa, pa se racun " + dokId +
           " ne stampa ponovo dok ga ne javi: tek ono pokazuje da li je racun ipak zavrsen.\r\n"
           "Prodaja ostaje na ekranu: kada uredjaj javi promet (proverite ga), pritisnite End.";
}

class NothingWhileUnread : public RiggedMatrix {
protected:
    // The boxes since the last look: the device's refusal, once, and the waiting one.
    void RefusedOnceAndWaiting(const std::string& dokId) {
        const std::vector<std::string> told = Told();
        boxes.Clear();
        ASSERT_EQ(told.size(), 2u) << "the device's refusal and the settlement's box";
        EXPECT_NE(told[0], WaitingText(dokId)) << "the device's refusal first";
        EXPECT_EQ(told[1], WaitingText(dokId));
        EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
        EXPECT_EQ(Rows("select kasir_nista::text from vido_fiskal where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"true"}}))
            << "the note stays, marked";
        EXPECT_EQ(Closed(), 1u) << "nothing printed again";
        EXPECT_FALSE(rig->Device().ReceiptOpen()) << "nothing sent";
    }
};

TEST_P(NothingWhileUnread, WaitsForTheFiguresAndNeverPrintsTwice) {
    const std::string dokId = OpenSale(55);
    // Where the program ends: the device closed the receipt and hears nothing more.
    ASSERT_TRUE(rig->SilentAfterClose());
    untold = true;  // the close's reply lost: the driver cannot claim the end
    End(*window);
    untold = false;
    ASSERT_EQ(window->DokId, dokId);
    ASSERT_EQ(Closed(), 1u) << "the device finished the receipt";
    window.reset();
    driver->Close();
    driver.reset();
    rig->Disarm();
    ASSERT_TRUE(rig->RefuseTakings());
    saysNothing = true;
    asked.clear();
    boxes.Clear();
    StartOn([&] {
        SCOPED_TRACE("the new start");
        EXPECT_EQ(choicesOffered, "Nista,Stavke 1-3");
        EXPECT_EQ(asked, "Ne") << "the cashier said nothing was printed";
        RefusedOnceAndWaiting(dokId);
        {
            SCOPED_TRACE("End while the takings are refused");
            End(*window);
            RefusedOnceAndWaiting(dokId);
        }
        rig->Disarm();
        End(*window);
        EXPECT_NE(window->DokId, dokId) << "stored once the takings are read";
        const std::vector<std::string> told = Told();
        EXPECT_EQ(told, std::vector<std::string>{"Fiskalni racun " + dokId +
                                                 " je odstampan i upisan je bez ponovne stampe."});
    });
    EXPECT_EQ(asked, "Ne") << "asked once";
    EXPECT_EQ(Closed(), 1u) << "printed once";
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(TakingsRefused, NothingWhileUnread,
                         testing::Values("TFpPosNet", "TFpGaleb"), ClassOf);

}  // namespace
