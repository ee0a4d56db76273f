// The request-file protocol as pure text: ids, names, contents, the answer's fields, the
// receipt text and the article list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/link/linkprotocol.h"

namespace {

namespace link = vido::link;

// Each id is the day's hundredths of a second written as six uppercase hex digits, held inside 0
// to 8,639,999, the last hundredth before midnight. For example, 1000 hundredths (10 s) is 0x3E8,
// which gives "0003E8"; -5 is raised to 0, and 9,000,000 is lowered to the day's end.
TEST(LinkProtocol, ClockIds) {
    struct Case {
        long long hundredths;
        const char* id;
    } cases[] = {
        {0, "000000"},          // midnight
        {1000, "0003E8"},       // 00:00:10.00
        {8'639'999, "83D5FF"},  // 23:59:59.99
        {-5, "000000"},         // a clock gone wrong stays in the day
        {9'000'000, "83D5FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(link::ClockId(c.hundredths), c.id) << c.hundredths;
}

// A request is named "P" + type + id + ".DAT", and its answer is the same name with P turned to V,
// under Odgovor/. The content is the command alone when the data is empty, the command, ";" and
// the data otherwise, and the data alone when there is no command, so data ";" gives "EKR;;".
TEST(LinkProtocol, NamesAndContents) {
    EXPECT_EQ(link::RequestName("K", "0003E8"), "PK0003E8.DAT");
    EXPECT_EQ(link::AnswerName("PK0003E8.DAT"), "Odgovor/VK0003E8.DAT");
    struct Case {
        const char *type, *command, *data, *content;
    } cases[] = {
        {"K", "FDT", "", "FDT"},     {"K", "EKR", ";", "EKR;;"},  {"K", "ABR", "#7", "ABR;#7"},
        {"F", "", "INF;x", "INF;x"}, {"N", "", "a\r\n", "a\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::RequestContent(c.type, c.command, c.data), c.content) << c.command;
}

// Each ';' and each control character (CR, LF, tab, DEL) becomes exactly one space, so "\r\n"
// leaves two spaces. Letters beyond ASCII pass through unchanged.
TEST(LinkProtocol, FieldValuesLoseSeparatorsAndControls) {
    EXPECT_EQ(link::FieldValue("MLEKO 1L"), "MLEKO 1L");
    EXPECT_EQ(link::FieldValue("A;B\r\nUPL;1\t\x7f"), "A B  UPL 1  ");
    EXPECT_EQ(link::FieldValue("ČOKOLADA Šumi"), "ČOKOLADA Šumi");
}

// Fields count from 1 and trailing empty pieces are dropped. Inner fields are trimmed, but the
// last keeps its spaces and line end, so "T\r\n" is not Done. HasStatus needs at least two fields.
TEST(LinkProtocol, AnswerFields) {
    struct Case {
        const char* text;
        std::size_t count;
        bool done;
        const char *f3, *f4;
        bool status = true;  // it reaches its status field
    } cases[] = {
        {"x;T;20240301;10:15:00", 4, true, "20240301", "10:15:00"},
        {"x;T\r\n", 2, false, "", ""},   // the last field keeps its line end
        {"x;T;", 2, true, "", ""},       // nothing after a closing separator
        {"x ; T ;  ", 2, true, "", ""},  // inner fields trimmed
        {"x;F;Poruka", 3, false, "Poruka", ""},
        {"x;F;Prva; Druga\r\n", 4, false, "Prva", " Druga\r\n"},
        {"x;F", 2, false, "", ""},
        {"", 1, false, "", "", false},
        {"T", 1, false, "", "", false},
        {"0;", 1, false, "", "", false},  // the first piece of "0;T;"
    };
    // Field 0 and any field past the count give an empty text in every case, so callers can ask
    // for a field without checking Count first.
    for (const auto& c : cases) {
        const link::Answer a(c.text);
        EXPECT_EQ(a.Count(), c.count) << c.text;
        EXPECT_EQ(a.Done(), c.done) << c.text;
        EXPECT_EQ(a.HasStatus(), c.status) << c.text;
        EXPECT_EQ(a.Field(3), c.f3) << c.text;
        EXPECT_EQ(a.Field(4), c.f4) << c.text;
        EXPECT_EQ(a.Field(0), "") << c.text;
        EXPECT_EQ(a.Field(99), "") << c.text;
    }
}

// FromYmd takes only exactly eight digits that form a real date, so Feb 31 and nine digits are
// both refused. Leading reads the number at the start of a text and gives 0 when there is none.
TEST(LinkProtocol, DatesAndNumbers) {
    EXPECT_EQ(link::FromYmd("20240301"), rt::Date::FromYmd(2024, 3, 1));
    for (const char* bad : {"", "2024031", "20240231", "2024-3-1", "202403010", "abcdefgh"})
        EXPECT_TRUE(link::FromYmd(bad).IsEmpty()) << bad;
    EXPECT_EQ(link::Ymd(rt::Date::FromYmd(2024, 3, 31)), "20240331");
    EXPECT_EQ(link::Leading("12.50"), 12.5);
    EXPECT_EQ(link::Leading("7 kom"), 7);
    EXPECT_EQ(link::Leading("x1"), 0);
    // The twelve-digit document id splits 3.3.6 for the field, and its last six digits are the
    // receipt id.
    EXPECT_EQ(link::DocIdField("001255000123"), "001.255.000123");
    EXPECT_EQ(link::ReceiptId("001255000123"), "000123");
    // The receipt's id as a mark and back.
    struct Id {
        const char* id;
        long long number;
    } ids[] = {{"000123", 123}, {"000000", 0}, {"999999", 999999},
               {"00012X", -1},  {"12345", -1}, {"1234567", -1}};
    // IdNumber takes only six digits and gives -1 otherwise. NumberId is its inverse over
    // 0..999999 and gives an empty text outside that range.
    for (const Id& c : ids) {
        EXPECT_EQ(link::IdNumber(c.id), c.number) << c.id;
        if (c.number >= 0) {
            EXPECT_EQ(link::NumberId(c.number), c.id);
        }
    }
    EXPECT_EQ(link::NumberId(-1), "");
    EXPECT_EQ(link::NumberId(1000000), "");
}

// The receipt has an INF line with the buyer and dotted document id, then one PRO line per item:
// code, cleaned name, tariff, quantity to 3 decimals and price to 2 decimals (12000 para is
// 120.00). It ends with a UPL line of payments; an empty Money prints 0.00, and the UPL line has
// no closing CRLF.
TEST(LinkProtocol, ReceiptText) {
    std::vector<vido::FpLine> lines(2);
    lines[0] = {1, "MLEKO; 1L\r\nUPL;9", 2, "KOM", 1.5, rt::Money::FromPara(12000), "000001"};
    lines[1] = {2, "HLEB", 4, "KOM", 2, rt::Money::FromPara(4550), "000002"};
    EXPECT_EQ(
        link::ReceiptText("PERA PERIC", "001255000123", lines,
                          {rt::Money::FromPara(50000), rt::Money::FromPara(10000), rt::Money()}),
        "INF;PERA PERIC;001.255.000123\r\n"
        "PRO;000001;MLEKO  1L  UPL 9;2;1.500;120.00\r\n"
        "PRO;000002;HLEB;4;2.000;45.50\r\n"
        "UPL;500.00;100.00;0.00");
    // TextLines cleans each line like FieldValue and ends every line with CRLF; no lines give an
    // empty text.
    EXPECT_EQ(link::TextLines({"A;B", "C"}), "A B\r\nC\r\n");
    EXPECT_EQ(link::TextLines({}), "");
}

// A good article line has seven fields; the name is cut or space-padded to 30 characters. A
// shorter line goes to unlisted with its fields 3 and 5, and blank lines are skipped.
TEST(LinkProtocol, ArticleList) {
    const std::string forty(40, 'N');
    const auto listing = link::ArticleList("A;T;12;0;" + forty +
                                           ";2;120.50\r\n"
                                           "A;T;13;0;HLEB\r\n"  // short: left off
                                           "\r\n"
                                           "A;T;14;x;SOK;4;99\r\n");
    const auto& list = listing.articles;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sifra, 12);
    EXPECT_EQ(list[0].naziv, std::string(30, 'N'));
    EXPECT_EQ(list[0].tarifa, 2);
    EXPECT_EQ(list[0].cena, 120.5);
    EXPECT_EQ(list[1].naziv, "SOK" + std::string(27, ' '));
    ASSERT_EQ(listing.unlisted.size(), 1u);
    EXPECT_EQ(listing.unlisted[0].number, "13");
    EXPECT_EQ(listing.unlisted[0].name, "HLEB");
    EXPECT_TRUE(listing.whole);
    // No answer, or the device program's refusal: the list was not given.
    for (const char* given : {"", "0;F;Nepoznata komanda\r\n"}) {
        const auto none = link::ArticleList(given);
        EXPECT_TRUE(none.articles.empty()) << given;
        EXPECT_TRUE(none.unlisted.empty()) << given;
        EXPECT_FALSE(none.whole) << given;
    }
}

// Number, tariff and price must each read as a whole number or a price in range. Minus signs,
// exponents, fractions, a tariff over 99, a price of 10000000 or more, and a control character in
// the name all move the line to unlisted, as does a line with too few fields.
TEST(LinkProtocol, ArticleListRefusesNumbersOutOfRange) {
    // Each bad line stands between two good ones; only the good ones are listed.
    const std::string many(20, '9');  // beyond a long long
    const std::string bads[] = {"A;T;" + many + ";0;X;2;1",
                                "A;T;-" + many + ";0;X;2;1",
                                "A;T;-5;0;X;2;1",
                                "A;T;99999999999999;0;X;2;1",
                                "A;T;5;0;X;" + many + ";1",
                                "A;T;5;0;X;100;1",
                                "A;T;5;0;X;-1;1",
                                "A;T;5;0;X;2;" + many,
                                "A;T;5;0;X;2;-0.01",
                                "A;T;5;0;X;2;10000000",
                                "A;T;5.5;0;X;2;1",
                                "A;T;1e1;0;X;2;1",
                                "A;T;;0;X;2;1",
                                "A;T;5;0;X;2.5;1",
                                "A;T;4.99999999999999999;0;X;2;1",
                                "A;T;0.99999999999999999;0;X;2;1",
                                "A;T;9999999999998.9999;0;X;2;1",
                                "A;T;5;0;X;2.9999999999999999;1",
                                "A;T;5;0;X;2;zz",
                                "A;T;5;0;Dv\x07"
                                "a;2;1",
                                "A;T;5;0;X"};
    for (const std::string& bad : bads) {
        const auto listing = link::ArticleList("A;T;1;0;P;2;1\r\n" + bad + "\r\nA;T;3;0;Q;2;1\r\n");
        const auto& list = listing.articles;
        ASSERT_EQ(list.size(), 2u) << bad;
        EXPECT_EQ(list[0].sifra, 1) << bad;
        EXPECT_EQ(list[1].sifra, 3) << bad;
        ASSERT_EQ(listing.unlisted.size(), 1u) << bad;
        // The unlisted entry keeps the raw fields 3 and 5 exactly as Answer splits the bad line.
        EXPECT_EQ(listing.unlisted[0].number, link::Answer(bad).Field(3)) << bad;
        EXPECT_EQ(listing.unlisted[0].name, link::Answer(bad).Field(5)) << bad;
    }
    // Whole as written: "5.000" is article 5.
    EXPECT_EQ(link::ArticleList("A;T;5.000;0;P;2.0;1\r\n").articles.at(0).sifra, 5);
}

// Only the article-list command ACS gets the larger list limit.
TEST(LinkProtocol, AnswerBounds) {
    EXPECT_EQ(link::AnswerBound("FDT"), vido::kAnswerBytes);
    EXPECT_EQ(link::AnswerBound("ACS"), vido::kListBytes);
}

}  // namespace
