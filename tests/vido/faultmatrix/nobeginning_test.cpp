// The device printed the sale, the reply that said so is lost, and its takings grew by an
// amount no beginning of the sent lines comes to: on every class that prints line by line,
// the note and the sale's lines stay as they were sent, nothing goes to the device again, and
// the question says what the device took; answered from the paper, the sale ends stored
// once, line for line with the device's journal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/sale/racunstore.h"

namespace {

using namespace fm;

class NoBeginning : public RiggedMatrix {
protected:
    // Nothing settled: the sale on screen with its lines and note, the journal as it was.
    void Kept(const std::string& dokId, const std::vector<std::string>& sale, std::size_t journal) {
        EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
        EXPECT_EQ(SaleLines(dokId), sale) << "the sent lines stay";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1")
            << "the note stays";
        EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing sent again";
        EXPECT_EQ(
            Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" + dokId + "'"),
            "0");
    }
};

TEST_P(NoBeginning, KeepsTheNoteAndSendsNothing) {
    const std::string dokId = OpenSale(91);
    const long long mark = driver->ReceiptMark(dokId);
    if (mark < 0)
        GTEST_SKIP() << "the device tells no takings: there is no amount to match no beginning";
    const std::vector<std::string> sale = SaleLines(dokId);
    driver->hideCompletion = true;
    driver->takingsBeside = 1234;  // 12.34 besides the receipt's 193.50
    End(*window);
    ASSERT_EQ(Closed(), 1u) << "the device printed the sale";
    const std::size_t journal = rig->Device().Journal().size();
    driver->hideCompletion = false;
    // What the device's figures say it took: 12.34 besides the receipt where they count
    // takings, 12.34 alone where they mark the document.
    const std::string took =
        vido::AmountText(rt::Money::FromPara(driver->ReceiptMark(dokId) - mark));
    EXPECT_EQ(asked, "") << "nobody asked at once";
    Kept(dokId, sale, journal);

    // End again: the question says what the device took; closed unanswered, nothing changes.
    {
        vt::ModalScript script;
        script.Close();
        window->Racun("G");
        ASSERT_EQ(script.Shown().size(), 1u) << "the question was asked";
        const std::string text = script.Shown()[0].text.toStdString();
        EXPECT_NE(text.find(kWhichBeginningQuestion), std::string::npos) << text;
        EXPECT_NE(text.find("Fiskalni uredjaj je naplatio " + took +
                            ", a nijedan pocetak racuna ne iznosi toliko"),
                  std::string::npos)
            << text;
    }
    Kept(dokId, sale, journal);

    // Answered from the paper: stored once, not printed again.
    End(*window);
    EXPECT_EQ(asked, "Da");
    EXPECT_NE(window->DokId, dokId) << "stored";
    EXPECT_EQ(Closed(), 1u) << "printed once";
    EXPECT_EQ(rig->Device().Journal().size(), journal) << "nothing sent again";
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LineByLine, NoBeginning, testing::ValuesIn(LineByLine()), ClassOf);

}  // namespace
