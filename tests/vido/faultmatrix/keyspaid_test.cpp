// The program ends once every line of a sale went to the device, before its payment: no
// payment went, none is recorded. The cashier then pays the receipt on the device's own keys,
// and the device's figures tell nothing. At the new start the cashier is asked which receipt
// the device finished, offered nothing and what its keys can have finished (every line it
// acknowledged), never told that the sale is not fiscal; answered from the paper, the sale is
// stored once and never printed again: the journal and the stored lines and payment agree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

class PaidOnTheKeys : public RiggedMatrix {};

TEST_P(PaidOnTheKeys, TheStartAsksAndTheAnswerStoresItOnce) {
    const std::string dokId = OpenSale(53);
    // Where the program ends: the device hears nothing more.
    ASSERT_TRUE(rig->SilentBeforePayment());
    End(*window);
    ASSERT_EQ(window->DokId, dokId);
    EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kNoAnswerUnpaid});
    ASSERT_EQ(rig->Device().Lines().size(), 3u) << "the device holds every line";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_pay"), "0") << "no payment recorded";
    rig->Disarm();
    // The cashier pays the rest on the device's keys; its figures will tell nothing.
    ASSERT_EQ(rig->Device().PayRestAndClose(), vt::FiscalDeviceModel::Result::Ok);
    ASSERT_EQ(Closed(), 1u);
    newBlind = true;
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(StartAgain(dokId));
    EXPECT_EQ(choicesOffered, "Nista,Stavke 1-3")
        << "what the device can have finished, and only that";
    EXPECT_EQ(asked, "Da") << "answered from the paper";
    EXPECT_EQ(Closed(), 1u) << "never printed again";
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() + ".vido_dok where dokid='" +
                   dokId + "'"),
              (std::vector<std::vector<std::string>>{{"193.50", "true"}}));
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Blind, PaidOnTheKeys, testing::Values("TFpGaleb"), ClassOf);

}  // namespace
