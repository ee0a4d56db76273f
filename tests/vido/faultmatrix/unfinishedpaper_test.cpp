// Every line of the sale acknowledged and no payment sent (the device silent before it), then
// the device lost the receipt it held (switched off). The device answering again, End finds
// its figures unchanged: the note goes, and one box tells the cashier that the receipt was not
// finished and the strip the device printed is no receipt; the sale prints anew and is stored
// once, the journal and the stored lines and payment agreeing line for line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

class UnfinishedPaper : public RiggedMatrix {};

TEST_P(UnfinishedPaper, TheStripIsExplainedAndTheSalePrintsOnce) {
    const std::string dokId = OpenSale(57);
    ASSERT_TRUE(rig->SilentBeforePayment());
    End(*window);
    ASSERT_EQ(window->DokId, dokId);
    EXPECT_EQ(stops, std::vector<std::string>{vido::fpstop::kNoAnswerUnpaid});
    ASSERT_EQ(rig->Device().Lines().size(), 3u) << "the device holds every line";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_ack where dokid='" + dokId + "'"), "3")
        << "every line acknowledged";
    rig->Disarm();
    ASSERT_EQ(rig->Device().Cancel(), vt::FiscalDeviceModel::Result::Ok);
    boxes.Clear();
    End(*window);
    EXPECT_NE(window->DokId, dokId) << "printed anew and stored";
    const std::vector<std::string> told = Told();
    EXPECT_EQ(told, std::vector<std::string>{
                        "Racun " + dokId +
                        " nije zavrsen na fiskalnom uredjaju: naplata mu nije poslata, pa nije "
                        "fiskalizovan i nije upisan. Ako je uredjaj odstampao stavke, ta traka "
                        "nije racun.\r\nProdaja se sada naplacuje i stampa iznova."});
    EXPECT_EQ(Closed(), 1u) << "one receipt";
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Framed, UnfinishedPaper, testing::Values("TFpGaleb"), ClassOf);

}  // namespace
