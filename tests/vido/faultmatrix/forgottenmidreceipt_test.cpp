// A device that forgets articles once its receipt holds the sale's first line, and programs
// none while a receipt is open: the beginning it printed is closed, paid in cash, and stored as
// printed; the other lines go to the next receipt, whose articles are programmed before it
// opens. In the same run or after a new start the register sells on: every line printed and
// stored once, line for line and payment for payment.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

class ForgottenMidReceipt : public RiggedMatrix {
protected:
    // The class's driver, each Racun's completion seen: the closing that printed only a
    // beginning does not complete the sale, although the device closed a receipt.
    std::unique_ptr<Watched> Seen() {
        return std::make_unique<Watched>(rig->NewDriver(), [this](const rt::Value& returned) {
            const bool completed = vido::Completed(returned);
            if (!completed) stops.push_back(vido::FpStoppedText(returned));
            completions += completed ? "T" : "F";
        });
    }
    // Sale n rung up on a new window and driver, watched from here on; the sale's number.
    std::string Sale(int n) {
        driver = Seen();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        RingUp(w, n);
        Mark();
        completions.clear();
        stops.clear();
        unexpected.clear();
        return w.DokId;
    }
    // End until the window holds no lines, a bounded number of times.
    void SellOn(vido::TMain& w) {
        for (int retry = 0; retry < 4 && !w.Ds->Empty(); ++retry) End(w);
    }
    // The program started again; the window it opens sells on.
    void StartAgainAndSellOn() {
        window.reset();
        driver->Close();
        driver.reset();
        vido::RegisterFpDriver(rig->ClassName(), [this] { return Seen(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        rig->Settings();
        bool ran = false;
        auto script = Script();
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            window = SaleWindowOn(fp);
            SellOn(*window);
            window.reset();
        });
        EXPECT_TRUE(ran) << "the start-up ended";
    }
};

TEST_P(ForgottenMidReceipt, TheBeginningIsStoredAndTheRestGoesToTheNextReceipt) {
    struct Case {
        const char* name;
        bool all;  // every article forgotten, else line 2's
        bool newStart;
    } cases[] = {
        {"line 2's article", false, false},
        {"every article", true, false},
        {"every article, then a new start", true, true},
    };
    int n = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dokId = Sale(++n);
        const std::vector<std::string> names =
            c.all ? std::vector<std::string>{}
                  : std::vector<std::string>{"Sok " + std::to_string(n)};
        ASSERT_TRUE(rig->ForgetArticlesMidReceipt(names));
        End(*window);
        EXPECT_EQ(Closed(), 1u) << "the printed beginning closed";
        EXPECT_EQ(ClosedReceipt(), std::make_pair(1, std::string("UKUPNO 90.50")));
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_NE(stops[0].find("Ostale stavke idu na sledeci racun"), std::string::npos)
            << stops[0];
        rig->Disarm();

        if (c.newStart) StartAgainAndSellOn();
        else SellOn(*window);

        EXPECT_EQ(Closed(), 2u) << "the beginning and the rest";
        EXPECT_EQ(completions, "FT") << "the beginning did not complete the sale; the rest did";
        EXPECT_EQ(PrintedLines(rig->Device(), fromReceipt),
                  (std::vector<std::string>{LineKey("Kafa " + std::to_string(n), 2, 45.25),
                                            LineKey("Sok " + std::to_string(n), 1, 70),
                                            LineKey("Sir " + std::to_string(n), 0.5, 66)}))
            << "each line printed once";
        JournalAgrees(dokId);
        EXPECT_EQ(StoredPayments(dokId),
                  (std::vector<std::string>{"90.50|0.00|0.00|0.00", "103.00|0.00|0.00|0.00"}));
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_stav s where s.dokid>='" +
                         dokId + "' and not exists (select 1 from " + Year() +
                         ".vido_dok d where d.kid=s.kid and d.dokid=s.dokid)"),
                  "0")
            << "no line left unstored";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(LineByLine, ForgottenMidReceipt,
                         testing::Values("TFpHcp", "TFpHcpSecunda"), ClassOf);

}  // namespace
