// The HCP article, sale-line, payment, receipt-state, report and text commands against the
// simulated printer behind a pseudo-terminal: the parameters as the printer parsed them,
// the values read back, the narrow model's split lines and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/vido/fiscal/hcp/hcp_fixture.h"

namespace {

using namespace std::string_literals;
using rt::Money;

// Articles on the device: PLU 7 at 0.29, 9 at 115.00, 20 at 170.00.
class HcpReceiptTest : public vt::HcpPrinterTest {
protected:
    void SetUp() override {
        vt::HcpPrinterTest::SetUp();
        printer->AddArticle(7, {"Hleb", 2, 29});
        printer->AddArticle(9, {"Mleko", 1, 11500});
        printer->AddArticle(20, {"Sok", 1, 17000});
    }
};

// Pads text on the right with spaces to width, so Spaced("Tekst", 32) gives "Tekst" followed by 27
// spaces; callers pass text no longer than width.
std::string Spaced(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

struct FrameCase {
    const char* name;
    // Runs against the driver fixture's fp; its bool result is compared with result.
    std::function<bool(vt::Hcp&)> call;
    int command;
    // One hex string per frame the device received with command; a command without parameters
    // yields one empty string.
    std::vector<std::string> params;
    bool result = true;
};

class HcpFrames : public HcpReceiptTest, public ::testing::WithParamInterface<FrameCase> {};

// Runs the driver call, then compares its result, the parameter lists the simulated device parsed
// for that command, and the error-box text, which must stay empty because no case here fails.
TEST_P(HcpFrames, ParametersAsTheDeviceReadThem) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(c.call(fp), c.result);
    EXPECT_EQ(Sent(c.command), c.params);
    EXPECT_EQ(Boxes(), "");
}

// 2000-01-02; the PerRep cases show dates sent as 8-byte little-endian milliseconds from
// 2000-01-01, so this day is 0x05265C00 = 86400000.
const rt::Date kJan2 = rt::Date::FromYmd(2000, 1, 2);

INSTANTIATE_TEST_SUITE_P(
    Cases, HcpFrames,
    ::testing::Values(
        FrameCase{"PluAddTestArticle",
                  [](vt::Hcp& d) {
                      // Expected frame: PLU 65000 as E8 FD 00 00, the name bytes, tax 00, and
                      // price 100 para as 64 00 00 00; the unit "KOM" is not in the frame.
                      return d.PluAdd(65000, "**** TEST ARTIKAL ****", "KOM", 0,
                                      Money::FromPara(100));
                  },
                  0x0C,
                  {"E8 FD 00 00 " + vt::Hex("**** TEST ARTIKAL ****") + " 00 64 00 00 00"}},
        FrameCase{"PluAddTrimmedNameNoUnit",
                  [](vt::Hcp& d) {
                      // The name goes out trimmed to "Jaja 10/1", tax 02, and 0.29 as 29 para
                      // (0x1D).
                      return d.PluAdd(8, "  Jaja 10/1 ", "KOM", 2, Money::FromNumber(0.29));
                  },
                  0x0C,
                  {"08 00 00 00 4A 61 6A 61 20 31 30 2F 31 02 1D 00 00 00"}},
        FrameCase{"PluPrc",
                  [](vt::Hcp& d) { return d.PluPrc(7, Money::FromNumber(1.15)); },
                  0x0B,
                  {"07 00 00 00 73 00 00 00"}},
        FrameCase{"PluDel", [](vt::Hcp& d) { return d.PluDel(7); }, 0x0D, {"07 00 00 00"}},
        FrameCase{"PluDelAll", [](vt::Hcp& d) { return d.PluDelAll(); }, 0x0E, {""}},
        FrameCase{"TrsLineThousandths",
                  [](vt::Hcp& d) { return d.TrsLine(7, 1.005); },
                  0x30,
                  {"07 00 00 00 ED 03 00 00"}},
        FrameCase{"TrsLineNotSplit",
                  [](vt::Hcp& d) { return d.TrsLine(9, 12.345); },
                  0x30,
                  {"09 00 00 00 39 30 00 00"}},
        FrameCase{"TrsLineVoid",
                  [](vt::Hcp& d) { return d.TrsLine(7, 3) && d.TrsLineVoid(7, 2); },
                  0x32,
                  {"07 00 00 00 D0 07 00 00"}},
        FrameCase{"TrsHdrOpensTheDrawer",
                  [](vt::Hcp& d) {
                      // TrsHdr's result is not checked here, only that command 0x24 went out
                      // without parameters.
                      d.TrsHdr();
                      return true;
                  },
                  0x24,
                  {""}},
        FrameCase{"InterSec", [](vt::Hcp& d) { return d.InterSec(); }, 0x59, {""}},
        FrameCase{"PerRepSameDate",
                  [](vt::Hcp& d) { return d.PerRep(kJan2, kJan2); },
                  0x5A,
                  {"00 5C 26 05 00 00 00 00 00 5C 26 05 00 00 00 00"}},
        FrameCase{"PerRepFirstDateFirst",
                  [](vt::Hcp& d) { return d.PerRep(kJan2 - 1, kJan2 + 8); },
                  0x5A,
                  {"00 00 00 00 00 00 00 00 00 3C 59 2E 00 00 00 00"}},
        FrameCase{"DocLineNormal",
                  [](vt::Hcp& d) { return d.DocLine("Tekst"); },
                  0x1A,
                  {"00 FF " + vt::Hex(Spaced("Tekst", 32))}},
        FrameCase{"DocLineCapitalNormal",
                  [](vt::Hcp& d) { return d.DocLine("x", "NORMAL"); },
                  0x1A,
                  {"00 EF " + vt::Hex(Spaced("x", 32))}},
        FrameCase{"DocEndBoldCut",
                  [](vt::Hcp& d) { return d.DocEnd(std::string(40, 'A'), "bold"); },
                  0x1A,
                  {"01 EF " + vt::Hex(std::string(32, 'A'))}}),
    [](const auto& p) { return std::string(p.param.name); });

// The steps depend on order: PLU 9 is deleted before the price change at the refusal below, and
// Requests()[1] is the second request, the PluPrc of 35 para (0x23).
TEST_F(HcpReceiptTest, ArticleCommandsChangeTheDevicesTable) {
    EXPECT_TRUE(fp.PluAdd(65000, "**** TEST ARTIKAL ****", "KOM", 0, Money::FromPara(100)));
    EXPECT_EQ(printer->Articles()[65000].name, "**** TEST ARTIKAL ****");
    EXPECT_EQ(printer->Articles()[65000].price, 100);
    EXPECT_TRUE(fp.PluPrc(7, Money::FromPara(35)));
    EXPECT_EQ(printer->Articles()[7].price, 35);
    EXPECT_TRUE(fp.PluDel(9));
    EXPECT_EQ(printer->Articles().count(9), 0u);
    // The long frame of a price: 03, length 9, command, PLU, price, check.
    EXPECT_EQ(vt::Hex(sim.Requests()[1]), "03 09 00 0B 07 00 00 00 23 00 00 00 00 3E");

    // PLU 9 no longer exists, so the device answers error 18 and the driver shows it as a box
    // tagged with the command byte.
    EXPECT_FALSE(fp.PluPrc(9, Money::FromPara(1)));
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:0B] | (51) Fiskalni printer:\r\n(18) Nepostojeci artikal");
    EXPECT_TRUE(fp.PluDelAll());
    EXPECT_TRUE(printer->Articles().empty());
}

// PluGet returns a 1-based array of plu, name padded to 30, tax and price, or an empty array;
// requests counts the frames each call sends.
TEST_F(HcpReceiptTest, PluGetReadsTheFirstRecord) {
    struct Case {
        const char* name;
        long long plu;
        std::string expected;  // "plu|name|tax|price", "" for an empty list
        std::size_t requests;
    } cases[] = {
        {"known", 7, "7|" + Spaced("Hleb", 30) + "|2|0.29", 1},
        {"another answered", 8, "", 1},
        {"zero", 0, "", 0},
        {"negative", -3, "", 0},
        {"past the last", 500, "", 1},
    };
    for (const auto& c : cases) {
        const std::size_t before = sim.Requests().size();
        rt::Value v = fp.PluGet(c.plu);
        EXPECT_TRUE(v.IsArray()) << c.name;
        std::string got;
        // Only a four-element answer is flattened to text; anything else must be an empty array.
        if (v.Size() == 4)
            got = std::to_string(v[1].Int()) + "|" + v[2].Text() + "|" +
                  std::to_string(v[3].Int()) + "|" + rt::NTRIM(v[4].Num());
        else EXPECT_EQ(v.Size(), 0u) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(sim.Requests().size() - before, c.requests) << c.name;
    }
    // PluGet with no argument returns an empty array, and the list of 0x13 parameters below shows
    // it sends nothing, the same as PLU 0 and -3.
    EXPECT_TRUE(fp.PluGet().IsArray());
    EXPECT_EQ(fp.PluGet().Size(), 0u);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:13] | (51) Fiskalni printer:\r\n(18) Nepostojeci artikal");
    // Only the PLUs 7, 8 and 500 (F4 01) reached the device.
    EXPECT_EQ(Sent(0x13), (std::vector<std::string>{"07 00 00 00", "08 00 00 00", "F4 01 00 00"}));
}

TEST_F(HcpReceiptTest, PluGetSurvivesABrokenRecord) {
    // The first reply is split into two literals so that the escape \x00 does not absorb the
    // following hex digits "AB"; the s suffix keeps the embedded NULs.
    for (std::string reply : {"\x20\x07\x00\x00\x00"s
                              "AB",
                              "\x05\x07\x00\x00\x00\x01"s, ""s}) {
        // Each reply is a record that is short or cut off, or an empty one; PluGet must return an
        // empty array without raising an error box.
        sim.Device().On(0x13, [reply](std::string_view) { return vt::HcpAnswer{reply}; });
        rt::Value v = fp.PluGet(7);
        EXPECT_TRUE(v.IsArray()) << vt::Hex(reply);
        EXPECT_EQ(v.Size(), 0u) << vt::Hex(reply);
    }
    EXPECT_EQ(Boxes(), "");
}

TEST_F(HcpReceiptTest, NamesGoInTheDriversAlphabetAndComeBack) {
    // With CpCyr set, names are converted from CP_852 into the Cyrillic printer alphabet before
    // sending and back to CP_852 on reading.
    fp.CpCyr = true;
    EXPECT_TRUE(fp.PluAdd(30, " Šljiva ", "KG", 1, Money::FromPara(45000)));
    const std::string stored = printer->Articles()[30].name;
    EXPECT_EQ(stored, fp.FormatTxt("Šljiva", "CP_852", "CP_FPR_CYR", "*"));
    EXPECT_NE(stored, fp.FormatTxt("Šljiva", "CP_852", "CP_FPR_LAT", "*"));
    rt::Value v = fp.PluGet(30);
    ASSERT_EQ(v.Size(), 4u);
    EXPECT_EQ(rt::AllTrim(v[2].Text()), fp.FormatTxt(stored, "CP_FPR", "CP_852", "*"));
    // Read-back names keep the device's 30-character width after conversion.
    EXPECT_EQ(rt::Len(v[2].Text()), 30);
}

// On HcpSecunda a quantity of 10 or less goes as one line in thousandths, while 12.345 goes as
// 12.000 (0x2EE0) and then 0.345 (0x159), and 100.001 as 100.000 and 0.001.
TEST_F(HcpReceiptTest, NarrowModelSplitsTheQuantity) {
    vt::HcpSecunda secunda;
    OpenOther(secunda);
    struct Case {
        double quantity;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"07 00 00 00 E8 03 00 00"}},
        {2.5, {"07 00 00 00 C4 09 00 00"}},
        {9.999, {"07 00 00 00 0F 27 00 00"}},
        {10, {"07 00 00 00 10 27 00 00"}},
        {12.345, {"07 00 00 00 E0 2E 00 00", "07 00 00 00 59 01 00 00"}},
        {100.001, {"07 00 00 00 A0 86 01 00", "07 00 00 00 01 00 00 00"}},
    };
    // Number of 0x30 frames already seen, so each case compares only the frames it added.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        EXPECT_TRUE(secunda.TrsLine(7, c.quantity)) << c.quantity;
        auto sent = Sent(0x30);
        EXPECT_EQ(std::vector<std::string>(sent.begin() + long(seen), sent.end()), c.lines)
            << c.quantity;
        seen = sent.size();
    }
    EXPECT_EQ(Boxes(), "");

    // A first part refused sends no second one.
    EXPECT_FALSE(secunda.TrsLine(8, 12.345));
    // PLU 8 is unknown, so only the first part was sent.
    EXPECT_EQ(Sent(0x30).size(), seen + 1);
    EXPECT_EQ(Boxes(),
              "Greska [TFpHcpSecunda:30] | (51) Fiskalni printer:\r\n(18) Nepostojeci artikal");

    // A second part refused leaves the first taken and answers false.
    int calls = 0;
    // Accepts the first part and answers error 33 to the second.
    sim.Device().On(0x30, [&calls](std::string_view) {
        return ++calls == 2 ? vt::HcpAnswer{{}, 33} : vt::HcpAnswer{};
    });
    EXPECT_FALSE(secunda.TrsLine(7, 12.345));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Boxes(),
              "Greska [TFpHcpSecunda:30] | (51) Fiskalni printer:\r\n(33) Neadekvatna kolicina");
    secunda.Close();
}

// Each call fails with a box naming the PLU and the quantity to three decimals, and no byte
// reaches the device, even on a HcpSecunda that was never opened.
TEST_F(HcpReceiptTest, NegativeQuantityIsRefusedBeforeSending) {
    vt::HcpSecunda secunda;
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* box;
    } cases[] = {
        {"sale", [&] { return fp.TrsLine(7, -2); },
         "Greska [TFpHcp:30] | Artikal PLU 7: negativna kolicina (-2.000) se ne moze poslati FP-u"},
        {"void", [&] { return fp.TrsLineVoid(9, -0.5); },
         "Greska [TFpHcp:32] | Artikal PLU 9: negativna kolicina (-0.500) se ne moze poslati FP-u"},
        {"narrow", [&] { return secunda.TrsLine(20, -12.345); },
         "Greska [TFpHcpSecunda:30] | Artikal PLU 20: negativna kolicina (-12.345) se ne moze "
         "poslati "
         "FP-u"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(Boxes(), c.box) << c.name;
    }
    EXPECT_EQ(DriverSent(), "");
    EXPECT_TRUE(printer->Lines().empty());
}

// A receipt-state record: field 1 and field 3 as given, the rest 0.
std::string StateRecord(unsigned long long due, unsigned long long field3) {
    // Builds a 49-byte record: 8 bytes of amount due in para, 8 zero bytes, 4 bytes of field 3 at
    // offset 16, and 29 zero bytes.
    return vido::hcp::NumToByte(8, double(due)) + std::string(8, '\0') +
           vido::hcp::NumToByte(4, double(field3)) + std::string(29, '\0');
}

TEST_F(HcpReceiptTest, ReceiptStateFromTheDevice) {
    auto [closed, none] = fp.TrsInfo();
    EXPECT_FALSE(closed);
    EXPECT_EQ(none, Money());
    EXPECT_TRUE(fp.TrsLine(7, 2));
    auto [open, due] = fp.TrsInfo();
    EXPECT_TRUE(open);
    // Two of PLU 7 at 29 para make 58.
    EXPECT_EQ(due, Money::FromPara(58));
    EXPECT_EQ(fp.TrsSub(), Money::FromPara(58));
    // TrsSub takes its amount from the receipt-state query 0x38, sent without parameters.
    EXPECT_EQ(vt::Hex(sim.Requests().back()), "02 01 38 00 39");

    struct Case {
        unsigned long long due, field3;
        bool open;
    } cases[] = {{12345, 0xFFFFFFFF, false},
                 {12345, 0, true},
                 {500, 1, true},
                 {0, 0xFFFFFFFE, true},
                 {700, 0xFFFFFFFF, false}};
    // In these cases the receipt counts as closed only when field 3 is 0xFFFFFFFF; the amount due
    // is reported whether it is open or closed.
    for (const auto& c : cases) {
        const std::string record = StateRecord(c.due, c.field3);
        ASSERT_EQ(record.size(), 49u);
        sim.Device().On(0x38, [record](std::string_view) { return vt::HcpAnswer{record}; });
        auto [isOpen, amount] = fp.TrsInfo();
        EXPECT_EQ(isOpen, c.open) << c.field3;
        EXPECT_EQ(amount, Money::FromPara(long(c.due))) << c.field3;
        EXPECT_EQ(fp.TrsSub(), Money::FromPara(long(c.due))) << c.field3;
        EXPECT_TRUE(fp.ReadTrs().answered);
    }

    // A failed query is not a closed receipt inside the driver; outside it is {false, 0}.
    sim.Device().On(0x38, [](std::string_view) { return vt::HcpAnswer{{}, 103}; });
    EXPECT_FALSE(fp.ReadTrs().answered);
    EXPECT_EQ(fp.TrsInfo(), std::make_pair(false, Money()));
    EXPECT_EQ(fp.TrsSub(), Money());
    // Clears the boxes raised by the refused query so that the next check sees only the box for
    // the silent device.
    Boxes();
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.ReadTrs().answered);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:38] | (31) Uredjaj se ne odaziva");
}

struct PayCase {
    const char* name;
    // Opened with one PLU 20, so the total due is 170.00.
    bool receipt;  // a receipt of 170.00 is open first
    double cash, cheque, card;
    std::vector<std::string> sent;
    bool result;
    bool closed;
};

class HcpPayments : public HcpReceiptTest, public ::testing::WithParamInterface<PayCase> {};

// TrsEnd sends cash, then card, then cheque, each as 8 bytes of para and a type byte 00, 01 or 02;
// amounts of zero or below are skipped, and a refusal stops the rest.
TEST_P(HcpPayments, CashCardChequeUpToTheFirstRefusal) {
    const PayCase& c = GetParam();
    if (c.receipt) {
        ASSERT_TRUE(fp.TrsLine(20, 1));
    }
    EXPECT_EQ(fp.TrsEnd(Money::FromNumber(c.cash), Money::FromNumber(c.cheque),
                        Money::FromNumber(c.card)),
              c.result);
    EXPECT_EQ(Sent(0x33), c.sent);
    // The receipt closes only when the payments cover 170.00, as with 100 + 20 + 50 or a cheque of
    // 17000 para (0x4268).
    EXPECT_EQ(printer->ReceiptsClosed(), c.closed ? 1 : 0);
    if (c.closed) {
        // Once closed, the state query reports no open receipt and nothing due.
        EXPECT_EQ(fp.TrsInfo(), std::make_pair(false, Money()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HcpPayments,
    ::testing::Values(
        PayCase{"AllThreeInOrder",
                true,
                100,
                50,
                20,
                {"10 27 00 00 00 00 00 00 00", "D0 07 00 00 00 00 00 00 01",
                 "88 13 00 00 00 00 00 00 02"},
                true,
                true},
        PayCase{"NoneSent", true, 0, 0, 0, {}, true, false},
        PayCase{"NegativeNotSent", true, -5, 0, 0, {}, true, false},
        PayCase{"CashRefusedStopsTheRest",
                false,
                100,
                50,
                20,
                {"10 27 00 00 00 00 00 00 00"},
                false,
                false},
        PayCase{"Hundredths", true, 1.15, 0, 0, {"73 00 00 00 00 00 00 00 00"}, true, false},
        PayCase{"ChequeOnly", true, 0, 170, 0, {"68 42 00 00 00 00 00 00 02"}, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HcpReceiptTest, TextAndReportsReachThePrinter) {
    fp.CpCyr = true;
    EXPECT_TRUE(fp.DocLine("Prva"));
    EXPECT_TRUE(fp.DocEnd("Kraj", "bold"));
    ASSERT_EQ(printer->TextLines().size(), 2u);
    // Non-fiscal text follows the driver's alphabet.
    EXPECT_EQ(printer->TextLines()[1].substr(2),
              Spaced(fp.FormatTxt("Kraj", "CP_852", "CP_FPR_CYR"), 32));
    EXPECT_EQ(vt::Hex(sim.Requests()[0].substr(0, 5)), "03 23 00 1A 00");  // long, 34 + 1
    EXPECT_TRUE(fp.InterSec());
    EXPECT_TRUE(fp.PerRep(kJan2, kJan2 + 1));
    EXPECT_EQ(printer->XReports(), 1);
    ASSERT_EQ(printer->Periods().size(), 1u);
    // kJan2 and the day after arrive as 1 and 2 days of milliseconds from 2000-01-01.
    EXPECT_EQ(printer->Periods()[0].first, 86400000u);
    EXPECT_EQ(printer->Periods()[0].second, 2 * 86400000u);
}

}  // namespace
