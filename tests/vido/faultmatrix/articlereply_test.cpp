// A new article's programming reply lost: the device may hold the number or not, and the
// mirror must never give it to another article. The sale and the two after it, each with
// new articles, end printed once and stored, and every number the mirror holds is the
// device's article of that name.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

class ArticleReplyLost : public fm::FaultMatrix {
protected:
    // The device's name is the mirror's, cut to the device's width and in its case.
    static bool SameName(const std::string& device, const std::string& mirror) {
        const std::string d = rt::Upper(rt::AllTrim(device));
        const std::string m = rt::Upper(rt::AllTrim(mirror));
        return !d.empty() && rt::Left(m, long(rt::Len(d))) == d;
    }

    void ExpectMirrorIsTheDevice() {
        std::set<std::string> numbers;
        for (const auto& row : Rows("select plu::text, naziv, plu_nesiguran::text from "
                                    "fp_artikli where plu is not null order by plu")) {
            SCOPED_TRACE("mirror number " + row[0]);
            EXPECT_TRUE(numbers.insert(row[0]).second) << "one number for two mirror rows";
            EXPECT_EQ(row[2], "false") << "settled";
            const auto held = rig->Device().FindArticle(std::stoll(row[0]));
            ASSERT_TRUE(held.has_value()) << "the device holds no article under it";
            EXPECT_TRUE(SameName(held->name, row[1])) << held->name << " / " << row[1];
        }
        EXPECT_EQ(numbers.size(), 9u) << "the nine articles of the three sales";
    }
};

TEST_P(ArticleReplyLost, TheNumberStaysTakenAndEverySaleIsPrintedOnce) {
    rig = vt::Rigs().at(GetParam())();
    ASSERT_TRUE(rig->Start()) << "the simulator did not start";
    rig->Settings();
    driver = NewDriver();
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    auto& w = Open();
    Mark();
    for (int sale = 0; sale < 3; ++sale) {
        SCOPED_TRACE("sale " + std::to_string(sale + 1));
        const std::string dokId = w.DokId;
        RingUp(w, 71 + sale);
        if (sale == 0) {
            ASSERT_TRUE(rig->LoseArticleReply());
        }
        End(w);
        rig->Disarm();
        for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w);
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true"}}));
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")))
            << "each line printed once";
    }
    EXPECT_EQ(Closed(), 3u) << "each sale printed once";
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    ExpectMirrorIsTheDevice();
}

INSTANTIATE_TEST_SUITE_P(Drivers, ArticleReplyLost,
                         testing::Values("TGpGaleb", "TFp600", "TFpDp25", "TFpHcp", "TFpHcpBest"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
