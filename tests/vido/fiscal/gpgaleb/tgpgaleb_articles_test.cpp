// Deleting all the device's articles with the mirror fp_artikli kept in step, per class.
#include <gtest/gtest.h>

#include <string>

#include "tests/vido/fiscal/articlescreen.h"
#include "tests/vido/fiscal/gpgaleb/gpgaleb_fixture.h"

namespace {

using rt::Money;

template <class Driver>
class DeleteAll : public vt::GpGalebDbTest<Driver> {
protected:
    // The device holds these articles, the mirror a row for each and one without a number.
    void Hold(std::initializer_list<int> plus) {
        auto held = this->sim.Device().Articles();
        for (const auto& [plu, a] : held) this->fp.PluDel(plu);
        std::string rows = "('Bez', null)";
        for (int plu : plus) {
            this->sim.Device().AddArticle(plu, "\xC0", Money::FromPara(100),
                                          "A" + std::to_string(plu));
            rows += ", ('A" + std::to_string(plu) + "', " + std::to_string(plu) + ")";
        }
        this->Exec("delete from fp_artikli");
        this->Exec("insert into fp_artikli (naziv, plu) values " + rows);
        this->Sent();
        this->boxes.Clear();
    }
    std::string Device() {
        std::string out;
        for (const auto& [plu, a] : this->sim.Device().Articles())
            out += (out.empty() ? "" : " ") + std::to_string(plu);
        return out;
    }
    std::string MirrorPlus() {
        std::string out;
        for (const auto& r :
             this->Rows("select coalesce(plu::text, '-') from fp_artikli order by plu"))
            out += (out.empty() ? "" : " ") + r[0];
        return out;
    }
    std::string LastBox() {
        auto shown = this->boxes.Messages();
        return shown.empty() ? "" : shown.back().title;
    }
};

using GpGalebDeleteAll = DeleteAll<vt::GpGaleb>;
using GpGaleb350DeleteAll = DeleteAll<vt::GpGaleb350>;
using Fp600DeleteAll = DeleteAll<vt::Fp600>;

TEST_F(GpGalebDeleteAll, KeepsZeroAndOneAndTheMirrorInStep) {
    struct Case {
        std::string refuse;  // 107 data the device refuses
        std::string device, mirror, box;
    };
    const Case cases[] = {
        {"", "0 1", "", "Obavestenje"},  // the mirror emptied
        {"D3", "0 1 3", "0 1 3", "Upozorenje"},
        // A read that fails ends the list: what was read is still deleted.
        {"lost", "0 1 4 65000", "0 1 4 65000", "Upozorenje"},
    };
    for (const Case& c : cases) {
        Hold({0, 1, 2, 3, 4, 65000});
        if (c.refuse == "lost")  // I, F and three N answered, the fourth N unanswered
            sim.SetFaults({.dropReply = true, .onlyCommand = 107, .times = 1, .after = 5});
        else sim.Device().SetRefused(c.refuse.empty() ? 0 : 107, c.refuse);
        fp.ArtikleBrisi();
        sim.Device().SetRefused(0);
        sim.SetFaults({});
        EXPECT_EQ(Device(), c.device) << c.refuse;
        EXPECT_EQ(MirrorPlus(), c.mirror) << c.refuse;
        EXPECT_EQ(LastBox(), c.box) << c.refuse;
    }
    // A device without articles: nothing deleted in it, the mirror emptied.
    Hold({});
    fp.ArtikleBrisi();
    EXPECT_EQ(Only(Sent(), "107"), "107:I 107:F");
    EXPECT_EQ(MirrorPlus(), "");
    EXPECT_EQ(boxes.Messages().back().text, "Svi artikli iz FP-a su obrisani.");
}

TEST_F(GpGaleb350DeleteAll, DeletesItsTestArticleWithTheOthers) {
    Hold({1, 2, 10000});
    fp.ArtikleBrisi();
    EXPECT_EQ(Device(), "1");
    EXPECT_EQ(MirrorPlus(), "");
}

TEST_F(Fp600DeleteAll, KeepsTheTestArticleAndAbove) {
    Hold({1, 2, 64999, 65000, 65001});
    fp.ArtikleBrisi();
    EXPECT_EQ(Device(), "65000 65001");
    EXPECT_EQ(MirrorPlus(), "");
    EXPECT_EQ(LastBox(), "Obavestenje");
}

// The article information reply only bounds the reading: without its count (a short reply)
// the list is still read whole, into the screen and for deleting all.
TEST_F(Fp600DeleteAll, AnInformationReplyWithoutTheCountStillReadsTheList) {
    for (const bool shortInfo : {false, true}) {
        SCOPED_TRACE(shortInfo ? "short reply" : "whole reply");
        Hold({1, 2, 65000});
        sim.Device().SetShortArticleInfo(shortInfo);
        vt::ArticleScreen screen;
        fp.ArtikleCitaj(screen);
        EXPECT_EQ(screen.Rows().size(), 3u);
        fp.ArtikleBrisi();
        sim.Device().SetShortArticleInfo(false);
        EXPECT_EQ(Device(), "65000");
        EXPECT_EQ(MirrorPlus(), "");
        EXPECT_EQ(LastBox(), "Obavestenje");
    }
}

}  // namespace
