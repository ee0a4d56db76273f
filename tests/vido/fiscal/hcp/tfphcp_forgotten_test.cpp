// An HCP printer that no longer knows an article the mirror says it holds (reset, or the
// mirror kept through a change of model): the device is asked for the receipt's articles
// before it opens and each one it lost is programmed again, once; a device that refuses the
// programming, or still refuses the line, stops the receipt with its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/vido/fiscal/fptestkit.h"
#include "tests/vido/fiscal/hcp/hcp_db_fixture.h"
#include "tests/vido/fiscal/saleslines.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using rt::Money;
using rt::Value;

constexpr const char* kUnknownBox =
    "Greska [TFpHcp:30] | (51) Fiskalni printer:\r\n(18) Nepostojeci artikal";

class ForgottenArticleTest : public HcpDbTest<vt::Hcp> {
protected:
    void SetUp() override {
        HcpDbTest<vt::Hcp>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120");
        Article("000003", "Jaja", 2, "310");
    }
    // The receipt's lines as stored and as the device's last receipt printed them.
    std::vector<std::string> Stored(const std::string& dok) {
        std::vector<std::string> out;
        for (const auto& r : Rows(vt::StoredSaleLinesSql(Year(), dok))) out.push_back(r[0]);
        return out;
    }
    std::vector<std::string> Printed() {
        return vt::LastPrintedSaleLines(printer.Model().Journal());
    }
    // The note's sent and acknowledged lines as "plu*thousandths@price".
    static std::vector<std::string> Noted(const std::vector<vido::FpAckedLine>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(std::to_string(l.plu) + "*" + std::to_string(std::llround(l.kol * 1000)) +
                          "@" + l.cena.Text());
        return out;
    }
    std::string Pairs(const Value& pairs) { return vt::ParaPairs(pairs); }
};

// The device lost what the mirror holds: each article it lost is programmed again before the
// receipt opens, once, as the mirror has it, and the receipt prints every line once.
TEST_F(ForgottenArticleTest, AnArticleTheDeviceLostIsProgrammedAgainOnceAndSold) {
    struct Case {
        const char* name;
        std::vector<long long> forgotten;     // PLUs the device drops before the second sale
        std::vector<std::string> programmed;  // its 0x0C commands' PLU bytes
    } cases[] = {
        {"nothing lost", {}, {}},
        {"one lost (reset)", {1}, {"01 00 00 00"}},
        {"all lost (model switched, mirror kept)", {1, 2}, {"02 00 00 00", "01 00 00 00"}},
    };
    // Each line sent once: none is refused.
    const std::vector<std::string> kSold = {"2*1000", "1*500", "2*2000"};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from fp_artikli");
        printer.Model().RemoveAllArticles();
        boxes.Clear();
        // The first sale programs both articles, by name: Jaja 1, Mleko 2.
        const std::string first = "00125500001" + std::to_string(++n);
        Line(first, "000001", "1", "120");
        Line(first, "000003", "1", "310");
        ASSERT_NE(Pairs(fp.Racun(&owner, first, *vt::PaymentRecord(430, 430))).find("ZAVRSEN=.T."),
                  std::string::npos);
        ASSERT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                                {"Jaja", "000003", "3", "1", "310.00", "true"},
                                {"Mleko", "000001", "2", "2", "120.00", "true"}}));
        for (long long plu : c.forgotten) ASSERT_TRUE(printer.Model().RemoveArticle(plu));

        const std::string dok = "00125500002" + std::to_string(n);
        Line(dok, "000001", "1", "120");
        Line(dok, "000003", "0.5", "310");
        Line(dok, "000001", "2", "120");
        const auto linesBefore = printer.Lines().size();
        const auto sendsBefore = printer.Params(0x30).size();
        const auto addsBefore = Sent(0x0C).size();
        const int closed = printer.ReceiptsClosed();
        const Value result = fp.Racun(&owner, dok, *vt::PaymentRecord(515, 520));
        EXPECT_EQ(Pairs(result),
                  "IZN=51500;GOT=52000;CEK=0;KRE=0;RAC=0;UPL=52000;POV=500;ZAVRSEN=.T.;");
        EXPECT_EQ(printer.ReceiptsClosed(), closed + 1);
        // The device's refusals and the programming went without a box.
        EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();

        std::vector<std::string> sold;
        const auto lines = printer.Lines();
        const auto requests = printer.Params(0x30);
        for (std::size_t i = requests.size() - kSold.size(); i < requests.size(); ++i)
            sold.push_back(std::to_string(static_cast<unsigned char>(requests[i][0])) + "*" +
                           std::to_string(static_cast<unsigned char>(requests[i][4]) +
                                          256 * static_cast<unsigned char>(requests[i][5])));
        EXPECT_EQ(sold, kSold);
        EXPECT_EQ(requests.size() - sendsBefore, kSold.size());
        EXPECT_EQ(lines.size() - linesBefore, 3u);  // each line taken once
        const auto adds = Sent(0x0C);
        std::vector<std::string> programmed;
        for (std::size_t i = addsBefore; i < adds.size(); ++i)
            programmed.push_back(adds[i].substr(0, 11));
        EXPECT_EQ(programmed, c.programmed);
        // Programmed as the mirror holds it: name, tax group and price.
        for (long long plu : c.forgotten) {
            const auto held = printer.Articles().at(plu);
            EXPECT_EQ(held.name, plu == 2 ? "Mleko" : "Jaja");
            EXPECT_EQ(held.tax, plu == 2 ? 2 : 3);
            EXPECT_EQ(held.price, plu == 2 ? 12000 : 31000);
        }

        // The device's paper, the stored sale and the note agree line for line.
        EXPECT_EQ(Printed(), Stored(dok));
        EXPECT_EQ(Printed(),
                  (std::vector<std::string>{"Mleko 1.000 x 120.00", "Jaja 0.500 x 310.00",
                                            "Mleko 2.000 x 120.00"}));
        const std::vector<std::string> noted = {"2*1000@120.00", "1*500@310.00", "2*2000@120.00"};
        EXPECT_EQ(Noted(vido::NotedSent(dok)), noted);
        EXPECT_EQ(Noted(vido::NotedAcked(dok)), noted);
        // The mirror was right again after the programming: nothing in it changed.
        EXPECT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                                {"Jaja", "000003", "3", "1", "310.00", "true"},
                                {"Mleko", "000001", "2", "2", "120.00", "true"}}));
    }
}

// A device that refuses the programming before the receipt opens stops it there, nothing sold;
// one that still refuses the line after it stops the receipt with its box before any payment:
// no second programming, no second send.
TEST_F(ForgottenArticleTest, ADeviceThatStillRefusesStopsWithItsBox) {
    struct Case {
        const char* name;
        bool keepsForgetting;  // takes the programming but holds nothing
        bool refusesProgramming;
        int sends;  // 0x30 commands of Jaja
        std::string box;
        std::vector<std::string> noted;  // the note's sent commands
    } cases[] = {
        {"programming refused",
         false,
         true,
         0,
         "Greska [TFpHcp:0C] | (51) Fiskalni printer:\r\n(19) Baza artikala je puna",
         {}},
        // Last: the device's programming handler is replaced for good.
        {"still unknown", true, false, 1, kUnknownBox, {"2*1000@310.00"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from fp_artikli");
        printer.Model().RemoveAllArticles();
        Exec(
            "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
            "('Jaja', '000003', 'KOM', 3, 2, 310, true)");
        if (c.keepsForgetting)
            sim.Device().On(0x0C, [](std::string_view) { return vt::HcpAnswer{}; });
        printer.RefuseName(c.refusesProgramming ? "Jaja" : "");
        boxes.Clear();
        const std::string dok = "00125500003" + std::to_string(++n);
        Line(dok, "000003", "1", "310");
        const auto sends = Sent(0x30).size();
        const auto before = sim.Device().Commands();
        const auto adds = std::count(before.begin(), before.end(), 0x0C);
        const Value result = fp.Racun(&owner, dok, *vt::PaymentRecord(310, 310));
        EXPECT_EQ(
            Pairs(result),
            std::string("IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;ZAVRSEN=.F.;PREKID=") +
                vido::fpstop::kLineRefused + ";");
        EXPECT_EQ(Sent(0x30).size() - sends, std::size_t(c.sends));
        const auto commands = sim.Device().Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x0C) - adds, 1);
        EXPECT_TRUE(Sent(0x33).empty());
        EXPECT_FALSE(printer.ReceiptOpen());
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].title + " | " + boxes.Messages()[0].text, c.box);
        // The note holds the line that went out, never acknowledged.
        EXPECT_EQ(Noted(vido::NotedSent(dok)), c.noted);
        EXPECT_TRUE(vido::NotedAcked(dok).empty());
    }
}

// The device forgets articles once its receipt holds line 1, and programs none while the
// receipt is open: the beginning it printed is paid in cash, recorded in the note before it
// goes, and closed; the receipt is not completed and says so, without a device box. The
// lines after it, on the next receipt, have their articles programmed before it opens.
TEST_F(ForgottenArticleTest, ForgottenAfterTheReceiptOpenedTheBeginningIsClosed) {
    Article("000004", "Sok", 1, "70");
    struct Case {
        const char* name;
        std::vector<std::string> forgotten;  // device names; none: every article
    } cases[] = {{"line 2's article", {"Jaja"}}, {"every article", {}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        const std::string dok = "00125500004" + std::to_string(++n);
        Line(dok, "000001", "2", "120");
        Line(dok, "000003", "1", "310");
        Line(dok, "000004", "1", "70");
        printer.ForgetAfter(1, c.forgotten);
        const int closed = printer.ReceiptsClosed();
        const Value result = fp.Racun(&owner, dok, *vt::PaymentRecord(620, 700));
        EXPECT_NE(Pairs(result).find(
                      "ZAVRSEN=.F.;PREKID=Fiskalni uredjaj vise ne zna artikal \"Jaja\", a racun "
                      "je vec zapocet: odstampani pocetak racuna je naplacen gotovinom (240.00) i "
                      "zatvoren.\r\nOstale stavke idu na sledeci racun.;"),
                  std::string::npos)
            << Pairs(result);
        EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();
        ASSERT_EQ(printer.ReceiptsClosed(), closed + 1);
        EXPECT_FALSE(printer.ReceiptOpen());
        EXPECT_EQ(Printed(), std::vector<std::string>{"Mleko 2.000 x 120.00"});
        EXPECT_EQ(
            vido::NotedPaid(dok),
            (std::vector<vido::FpPaidPart>{{vido::FpPaidPart::Cash, Money::FromPara(24000)}}));

        // The rest, as the sale window moves it to the next document.
        const std::string next = "00125500005" + std::to_string(n);
        Line(next, "000003", "1", "310");
        Line(next, "000004", "1", "70");
        EXPECT_NE(Pairs(fp.Racun(&owner, next, *vt::PaymentRecord(380, 400))).find("ZAVRSEN=.T."),
                  std::string::npos);
        EXPECT_EQ(Printed(),
                  (std::vector<std::string>{"Jaja 1.000 x 310.00", "Sok 1.000 x 70.00"}));
        EXPECT_EQ(Printed(), Stored(next));
    }
}

}  // namespace
