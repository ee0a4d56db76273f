// Deleting device articles through the device-articles screen on the HCP driver, whose
// command carries the number in four bytes: a number past them is refused before anything
// is sent, never cut to another article's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vido/fiscal/hcp/hcp_db_fixture.h"
#include "tests/vido/fiscal/screendelete.h"

namespace {

class ScreenDelete : public HcpDbTest<vt::Hcp> {
protected:
    void SetUp() override {
        HcpDbTest<vt::Hcp>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dlg = new vido::TFpArtikli();
        dlg->Create();
        dlg->Fp = &fp;
        dlg->show();
    }
    void TearDown() override {
        delete dlg;
        HcpDbTest<vt::Hcp>::TearDown();
    }

    vido::TFpArtikli* dlg = nullptr;
};

TEST_F(ScreenDelete, NumbersPastFourBytesAreRefused) {
    // 0 is what 4294967296 and 2^32 + 5 became cut to four bytes, 5 the other.
    for (long long plu : {0LL, 5LL, 2147483648LL, 4294967295LL})
        printer.AddArticle(plu, {"ARTIKAL", 1, 100});
    auto refused = [](const std::string& plu) {
        return "Paznja | Broj artikla " + plu +
               " nije u opsegu brojeva koje uredjaj TFpHcp prima (1 do 4294967295). Uredjaju "
               "nije poslato nista.";
    };
    struct Case {
        long long plu;
        std::string sent;  // the parameter of the delete request, as hex; "" for none
        std::string box;
    };
    const std::vector<Case> cases = {
        {2147483648LL, "00 00 00 80", ""},
        {4294967295LL, "FF FF FF FF", ""},
        {4294967296LL, "", refused("4294967296")},
        {4294967301LL, "", refused("4294967301")},
        {9999999999999LL, "", refused("9999999999999")},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        const bool gone = vt::DeleteOnScreen(*dlg, c.plu);
        const std::vector<std::string> sent = Sent(0x0D);
        EXPECT_EQ(sent.size() - seen, c.sent.empty() ? 0u : 1u) << c.plu;
        if (sent.size() > seen) {
            EXPECT_EQ(sent.back(), c.sent) << c.plu;
        }
        seen = sent.size();
        EXPECT_EQ(boxes.Take(), c.box) << c.plu;
        EXPECT_EQ(gone, !c.sent.empty()) << c.plu;
    }
    std::vector<long long> left;
    for (const auto& [plu, a] : printer.Articles()) left.push_back(plu);
    EXPECT_EQ(left, (std::vector<long long>{0, 5}));
}

}  // namespace
