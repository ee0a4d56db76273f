// The receipt file of the drop-folder register: the worked receipt byte for byte, the file
// name, the fields, the tenders and what does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/colibriregister.h"
#include "vido/fiscal/colibri/colibribon.h"

namespace {

using rt::Money;
using vido::colibri::Bon;
using vido::colibri::BonLine;
using vido::colibri::BonPayment;
using vido::colibri::BonText;

// A fixed day and the fixed times below keep the header record byte-stable between runs.
const rt::Date kDay = rt::Date::FromYmd(2024, 3, 7);
// An article name already filled to the 30 characters the file gives names.
const std::string kJabuke = "JABUKE" + std::string(24, ' ');

// Amounts are given in para, so M(8950) is 89.50.
Money M(long long para) { return Money::FromPara(para); }

// The records of a file, without their CR LF.
std::vector<std::string> Records(const std::string& text) {
    // A trailing piece without CR LF is not returned, so a record missing its line end drops out
    // of the list.
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(text.substr(at, end - at));
    return out;
}

TEST(ColibriBon, TheWorkedReceiptByteForByte) {
    // 1250 thousandths is 1.25 of an article at 89.50, with PLU 7 and tax group 1, paid 50.00 by
    // card and 200.00 in cash.
    const Bon bon = BonText(kDay, "09:05:03", "001255000123", {{kJabuke, M(8950), 1250, 7, 1}},
                            {.card = M(5000), .cash = M(20000)});
    // An empty refused text means the receipt was accepted and text holds the file.
    EXPECT_EQ(bon.refused, "");
    EXPECT_EQ(bon.text,
              "100070320240905030012301\r\n"
              "200JABUKE                        000089500000125000000000000000701\r\n"
              "3000000500002\r\n"
              "3000002000000\r\n");
    const auto records = Records(bon.text);
    ASSERT_EQ(records.size(), 4u);
    // Header 24 characters; article 66 = "200" + 30-character name + 33 characters of fields; each
    // tender 13 = "300" + 8-digit amount in para + 2-digit code.
    EXPECT_EQ(records[0].size(), 24u);
    EXPECT_EQ(records[1].size(), 66u);
    EXPECT_EQ(records[2].size(), 13u);
    EXPECT_EQ(records[3].size(), 13u);
    // The register reads it back as written.
    auto [receipt, error] = vt::ColibriRegister::Parse(bon.text);
    ASSERT_TRUE(receipt) << error;
    EXPECT_EQ(receipt->number, "00123");
    EXPECT_EQ(receipt->lines[0].quantity, 1250);
}

TEST(ColibriBon, TheFileIsNamedByTheLastFiveCharactersOfTheDocument) {
    // Only the last five characters count, so documents 100000 apart share a name.
    EXPECT_EQ(vido::colibri::BonName("001255000123"), "00123.bon");
    EXPECT_EQ(vido::colibri::BonName("001255123456"), "23456.bon");
}

TEST(ColibriBon, TendersInTheirOrderOnlyAboveZero) {
    const struct {
        const char* name;
        BonPayment pay;
        std::vector<std::string> tenders;
    } cases[] = {
        {"zeros", {}, {}},
        {"cheque and transfer", {.cheque = M(3000), .transfer = M(2000)}, {"3000000500001"}},
        {"transfer alone", {.transfer = M(8950)}, {"3000000895001"}},
        {"card before cash", {.card = M(100), .cash = M(200)}, {"3000000010002", "3000000020000"}},
        {"cash above the amount", {.cash = M(500000)}, {"3000050000000"}},
        {"all", {M(1), M(2), M(3), M(4)}, {"3000000000102", "3000000000501", "3000000000400"}},
    };
    // Each case: cheque and transfer are summed into one tender with code 01, so {M(1), M(2),
    // M(3), M(4)} yields card 1 (02), 2 + 3 = 5 (01) and cash 4 (00); zero tenders write no
    // record.
    for (const auto& c : cases) {
        const auto records = Records(
            BonText(kDay, "00:00:00", "001255000001", {{kJabuke, M(8950), 1000, 1, 1}}, c.pay)
                .text);
        // Records 0 and 1 are the header and the single article, so everything from index 2 on is
        // a tender.
        EXPECT_EQ(std::vector<std::string>(records.begin() + 2, records.end()), c.tenders)
            << c.name;
    }
}

TEST(ColibriBon, ArticleFields) {
    const struct {
        const char* name;
        BonLine line;
        std::string fields;  // the record after its name
    } cases[] = {
        {"quantity 0.5", {"A", M(100), 500, 1, 1}, "000001000000050000000000000000101"},
        {"quantity 12", {"A", M(100), 12000, 1, 1}, "000001000001200000000000000000101"},
        {"price 1234.56", {"A", M(123456), 1000, 1, 1}, "001234560000100000000000000000101"},
        {"price 0.29", {"A", M(29), 1000, 1, 1}, "000000290000100000000000000000101"},
        {"quantity 1.001", {"A", M(100), 1001, 1, 1}, "000001000000100100000000000000101"},
        {"PLU 15, tax 2", {"A", M(100), 1000, 15, 2}, "000001000000100000000000000001502"},
    };
    for (const auto& c : cases) {
        const auto records = Records(BonText(kDay, "00:00:00", "001255000001", {c.line}, {}).text);
        ASSERT_EQ(records.size(), 2u) << c.name;
        // Offset 33 skips "200" and the 30-character name, leaving price, quantity, PLU and tax
        // group.
        EXPECT_EQ(records[1].substr(33), c.fields) << c.name;
    }
}

TEST(ColibriBon, NamesFillThirtyCharacters) {
    const struct {
        std::string name, field;
    } cases[] = {
        {std::string(35, 'X'), std::string(30, 'X')},
        {"SOK", "SOK" + std::string(27, ' ')},
        {"ČOKOLADA ĐAK", "ČOKOLADA ĐAK" + std::string(18, ' ')},
        {"KAFA\r\n200LAZNO", "KAFA  200LAZNO" + std::string(16, ' ')},
    };
    // Names are cut or filled to 30 characters, not bytes: "ČOKOLADA ĐAK" is 12 characters and
    // gets 18 blanks. A CR LF becomes two blanks, so "200LAZNO" cannot start a record of its own.
    for (const auto& c : cases) EXPECT_EQ(vido::colibri::BonNaziv(c.name), c.field) << c.name;
}

TEST(ColibriBon, AValueTooWideForItsFieldRefusesTheFile) {
    const struct {
        const char* name;
        BonLine line;
        BonPayment pay;
        std::string refused;
    } cases[] = {
        {"price", {"SOK", M(100000000), 1000, 1, 1}, {}, "Cena artikla SOK"},
        {"quantity", {"SOK", M(100), 100000000, 1, 1}, {}, "Kolicina artikla SOK"},
        {"PLU", {"SOK", M(100), 1000, 10000000000000, 1}, {}, "Sifra artikla SOK"},
        {"tax", {"SOK", M(100), 1000, 1, 100}, {}, "Poreska grupa artikla SOK"},
        {"negative quantity", {"SOK", M(100), -1000, 1, 1}, {}, "Kolicina artikla SOK"},
        {"payment", {"SOK", M(100), 1000, 1, 1}, {.cash = M(100000000)}, "Iznos placanja"},
    };
    // A refused receipt has no text at all, only the reason naming the value and the article.
    for (const auto& c : cases) {
        const Bon bon = BonText(kDay, "00:00:00", "001255000001", {c.line}, c.pay);
        EXPECT_EQ(bon.text, "") << c.name;
        EXPECT_EQ(bon.refused, c.refused + " ne staje u racun kase.") << c.name;
    }
    // The widest values that fit.
    EXPECT_EQ(BonText(kDay, "00:00:00", "001255000001",
                      {{"SOK", M(99999999), 99999999, 9999999999999, 99}}, {.cash = M(99999999)})
                  .refused,
              "");
}

TEST(ColibriRegisterParse, MalformedRecordsAreNamed) {
    const std::string head = "100070320240905030012301\r\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no line end", "100070320240905030012301"},
        {"short article", head + "200SOK000001000000100000000000000000101\r\n"},
        {"tender before article",
         head + "3000000010000\r\n200" + kJabuke + "000089500000125000000000000000701\r\n"},
        {"unknown kind", head + "400\r\n"},
        {"no header", "3000000010000\r\n"},
    };
    // Each malformed text yields no receipt; the error text itself is not checked here.
    for (const auto& c : cases) EXPECT_FALSE(vt::ColibriRegister::Parse(c.text).first) << c.name;
}

}  // namespace
