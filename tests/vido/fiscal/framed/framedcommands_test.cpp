// The data of the device commands as byte strings: sale lines, payments, report dates,
// article programming, cash in and out, the receipt header and the operator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/framed/framedprotocol.h"

namespace fp = vido::framed;
using rt::Money;

namespace {

// Amounts are counted in para (hundredths), so M(14990) prints as 149.90 in the data strings.
Money M(long long para) { return Money::FromPara(para); }

// Joins the parts with " | ", so a split result reads as one string and an empty vector gives "".
std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : " | ") + s;
    return out;
}

}  // namespace

// A quantity of 10 or more is split into a whole-number line and a line for the fraction. For
// example, 12.25 gives S12*12 and S12*0.250. A quantity of 1 has no "*" part. A quantity that
// rounds to zero at three decimals gives no line at all.
TEST(FramedCommands, SaleLines) {
    struct Case {
        double qty;
        const char* data;
    } cases[] = {
        {1, "S12"},
        {-1, "S-12"},
        {2.5, "S12*2.500"},
        {0.25, "S12*0.250"},
        {9.999, "S12*9.999"},
        {10, "S12*10"},
        {10.5, "S12*10 | S12*0.500"},
        {12.25, "S12*12 | S12*0.250"},
        {-12.25, "S-12*12 | S-12*0.250"},
        {1.0004, "S12"},  // three decimals count
        {0, ""},
        {0.0004, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Join(fp::SaleLineData(12, c.qty)), c.data) << c.qty;
}

// Payments go out in the order card (D), cheque (C), cash (P). Zero amounts are left out, and
// every amount carries its sign.
TEST(FramedCommands, PaymentsInTheOrderCardChequeCash) {
    auto data = [](Money cash, Money cheque, Money card) {
        std::vector<std::string> out;
        for (const auto& p : fp::PaymentData(cash, cheque, card)) out.push_back(p.data);
        return Join(out);
    };
    EXPECT_EQ(data(M(0), M(0), M(0)), "");
    EXPECT_EQ(data(M(10000), M(5000), M(2000)), "D+20.00 | C+50.00 | P+100.00");
    EXPECT_EQ(data(M(-15000), M(0), M(0)), "P-150.00");
    EXPECT_EQ(data(M(0), M(0), M(15000)), "D+150.00");
    EXPECT_EQ(data(M(5), M(0), M(0)), "P+0.05");
}

TEST(FramedCommands, ReportDatesDepositsHeaderAndOperator) {
    EXPECT_EQ(fp::PeriodData(rt::Date::FromYmd(2024, 1, 5), rt::Date::FromYmd(2024, 2, 7)),
              "050124,070224");
    EXPECT_EQ(fp::DepositData(M(150000)), "+1500.00");
    EXPECT_EQ(fp::DepositData(M(-20000)), "-200.00");
    EXPECT_EQ(fp::DepositData(M(0)), "-0.00");
    EXPECT_EQ(fp::DocNumberLine("001255000001"), "001.255.000001");
    EXPECT_EQ(fp::OpenReceiptData("4", "7522"), "4;7522,5");
    EXPECT_EQ(fp::FromHundredths(12345.0), M(12345));
}

// The 42 bytes are "P", one tax-letter byte, "12,149.90," (10 bytes), and then a 30-byte name: one
// device byte for Č, "okolada", and 22 spaces. The frame adds ten bytes around this data.
TEST(FramedCommands, ProgrammingTheChocolate) {
    const fp::LetterMap map = fp::DeviceLetters();
    std::string name = fp::FormatTxt(map, "Čokolada", fp::kCp852, fp::kCpFprLat, "*");
    std::string data = fp::PluAddData(fp::TaxLetters()[3], 12, M(14990), name);
    ASSERT_EQ(data.size(), 42u);
    EXPECT_EQ(data.substr(0, 1), "P");
    EXPECT_EQ(static_cast<unsigned char>(data[1]), 128);  // Ђ, tax group 3
    EXPECT_EQ(data.substr(2, 10), "12,149.90,");
    EXPECT_EQ(static_cast<unsigned char>(data[12]), 221);  // the device's Latin Č
    EXPECT_EQ(data.substr(13), "okolada" + std::string(22, ' '));
    // The whole request frame as the first exchange of a driver sends it.
    std::string frame = fp::PackRequest(0x20, 107, data);
    EXPECT_EQ(frame.size(), 52u);
    EXPECT_EQ(static_cast<unsigned char>(frame[1]), 36 + 42);
    EXPECT_EQ(frame[3], char(107));
    EXPECT_EQ(frame.substr(4, 42), data);
    // With a 40-byte name, the data is "PA1,1.00," (9 bytes) plus the name cut to 30 bytes, which
    // makes 39.
    EXPECT_EQ(fp::PluAddData("A", 1, M(100), std::string(40, 'x')).size(), 39u);
}

TEST(FramedCommands, FitBytesCutsAndPads) {
    EXPECT_EQ(fp::FitBytes("abc", 5), "abc  ");
    EXPECT_EQ(fp::FitBytes("abcdef", 3), "abc");
}
