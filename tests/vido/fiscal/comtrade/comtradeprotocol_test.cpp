// The exchange-folder protocol as pure text: commands, request files, the data files,
// the character map and the result codes.
#include <gtest/gtest.h>

#include <string>

#include "vido/fiscal/comtrade/comtradeprotocol.h"

namespace {

using namespace vido::comtrade;

// The rate code follows the baud rate: 19200, 38400 and 57600 give 2, 3 and 4, while 9600, 115200,
// 4800 and 0 all give 1, so any other rate falls back to 1 instead of failing. The port is written
// as given, even when it is 0 or has two digits.
TEST(ComTradeProtocol, OpenCommandCarriesPortAndRateCode) {
    struct Case {
        long long port;
        double baud;
        const char* command;
    } cases[] = {
        {1, 9600, "0_1_1"},   {2, 19200, "0_2_2"},  {2, 38400, "0_2_3"}, {3, 57600, "0_3_4"},
        {2, 115200, "0_2_1"}, {12, 4800, "0_12_1"}, {0, 0, "0_0_1"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenCommand(c.port, c.baud), c.command) << c.baud;
}

TEST(ComTradeProtocol, PeriodCommandWritesDdMmYy) {
    const auto d = [](int y, int m, int dd) { return rt::Date::FromYmd(y, m, dd); };
    EXPECT_EQ(PeriodCommand(d(2011, 2, 28), d(2011, 3, 1)), "d_280211_010311");
    EXPECT_EQ(PeriodCommand(d(2011, 1, 1), d(2011, 1, 31)), "d_010111_310111");
    // Default-constructed dates are written as six spaces each, so the command keeps the same
    // width as one with real dates.
    EXPECT_EQ(PeriodCommand({}, {}), "d_      _      ");
    EXPECT_EQ(DdMmYy(d(2000, 12, 5)), "051200");
}

TEST(ComTradeProtocol, RequestFileNames) {
    // "CMD" in any letter case goes to the fixed request file, while every other name passes
    // unchanged; a leading space is not trimmed, so " CMD" does not count as the command.
    for (const char* cmd : {"CMD", "cmd", "Cmd"}) EXPECT_EQ(RequestFileName(cmd), "MainIn.Dat");
    EXPECT_EQ(RequestFileName("Artikli.Xml"), "Artikli.Xml");
    EXPECT_EQ(RequestFileName(" CMD"), " CMD");
}

// Only a CR LF standing directly before "</" is removed. In the second case the first pair stays
// because it is followed by another pair, not by a tag.
TEST(ComTradeProtocol, LineEndsBeforeClosingTagsGo) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<a>\r\n</a>", "<a></a>"},
        {"<a>\r\n\r\n</a>\r\n", "<a>\r\n</a>\r\n"},  // only the second of two
        {"x\r\n</a>\r\n</b>", "x</a></b>"},
        {"x\n</a>", "x\n</a>"},  // a line feed alone stays
        {"x\r\n<a>", "x\r\n<a>"},
        {"\r\n</", "</"},
        {"", ""},
        {"4", "4"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinClosingTags(c.in), c.out) << c.in;
}

// Reserved characters become spaces, Đ and đ become DJ and dj, and characters outside the map,
// such as Ä, pass through. The cases touch fifteen characters in all, which matches the map's
// size.
TEST(ComTradeProtocol, FormatTxtMapsReservedCharactersAndLetters) {
    const CharMap map = CharacterMap();
    ASSERT_EQ(map.size(), 15u);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Šećer & so", "Secer   so"},   {"Đorđe", "DJordje"},
        {"ČčĆćŠšĐđŽž", "CcCcSsDJdjZz"}, {"\"a'b<c>d\"", " a b c d "},
        {"plain 12.5%", "plain 12.5%"}, {"ÄÖ", "ÄÖ"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatTxt(map, c.in), c.out) << c.in;
    EXPECT_EQ(FormatTxt({}, "Šećer"), "Šećer");  // before Create the map is empty
}

// Records are indented by a tab and end in CR LF. The blank CR LF before the closing tag is the
// part that JoinClosingTags removes.
TEST(ComTradeProtocol, EnvelopeAroundRecords) {
    const std::string head =
        "<?xml version=\"1.0\" standalone=\"no\"?>\r\n<!DOCTYPE Placanja SYSTEM "
        "\"Placanja.dtd\">\r\n<Placanja>\r\n";
    EXPECT_EQ(Envelope("Placanja", {}), head + "\r\n</Placanja>\r\n");
    EXPECT_EQ(JoinClosingTags(Envelope("Placanja", {})), head + "</Placanja>\r\n");
    EXPECT_EQ(JoinClosingTags(Envelope("Placanja", {"<a/>", "<b/>"})),
              head + "\t<a/>\r\n\t<b/>\r\n</Placanja>\r\n");
}

// The name is padded or cut to 28 characters, or to the width given as the sixth argument. Width
// counts characters, not bytes: "Čaj" takes four bytes yet gets two spaces to reach 5. Para 14990
// is written as 149.90; "kom" gives Mes 0, while "KG" and "KOM " give 1.
TEST(ComTradeProtocol, ArticleRecord) {
    EXPECT_EQ(ArticleRecord("Mleko", rt::Money::FromPara(14990), 2, "kom", 17),
              "<Plu Des=\"Mleko                       \" Price=\"149.90\" Vat=\"2\" Dep=\"0\" "
              "Mes=\"0\">17</Plu>");
    EXPECT_EQ(ArticleRecord("A name longer than twenty-eight chars", rt::Money(), 0, "KG", 1),
              "<Plu Des=\"A name longer than twenty-ei\" Price=\"0.00\" Vat=\"0\" Dep=\"0\" "
              "Mes=\"1\">1</Plu>");
    EXPECT_EQ(ArticleRecord("Čaj", rt::Money::FromPara(5), 3, "KOM ", 2, 5),
              "<Plu Des=\"Čaj  \" Price=\"0.05\" Vat=\"3\" Dep=\"0\" Mes=\"1\">2</Plu>");
}

TEST(ComTradeProtocol, TestArticleFile) {
    const std::string head =
        "<?xml version=\"1.0\" standalone=\"no\"?>\r\n<!DOCTYPE Artikli SYSTEM "
        "\"Artikli.dtd\">\r\n<Artikli>\r\n";
    // Only the tax group changes with the payer flag: 3 for a payer, 0 otherwise.
    for (bool payer : {false, true}) {
        const std::string record = std::string("<Plu Des=\"**** TEST ARTIKAL ****      \" ") +
                                   "Price=\"0.00\" Vat=\"" + (payer ? "3" : "0") +
                                   "\" Dep=\"0\" Mes=\"0\">999999</Plu>";
        EXPECT_EQ(TestArticlesXml(payer), head + record + "\r\n</Artikli>\r\n");
        EXPECT_EQ(JoinClosingTags(TestArticlesXml(payer)), head + record + "</Artikli>\r\n");
    }
}

// Codes are trimmed at both ends, but inner spaces stay. "00" and "+1" do not match 0 and 1, so
// the lookup compares text, not parsed numbers.
TEST(ComTradeProtocol, ResultTexts) {
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"0", "OK"},
        {"0 ", "OK"},
        {" -22 ", "Postoji zapocet racun operacija odbijena"},
        {"110", "Za izvrsenje operacije mora se uraditi dnevni izvestaj"},
        {"109", "Greska pri brisanju"},
        {"-42", "Pocetni datum je veci od krajnjeg"},
        {"112", "Greska na stampacu ( podignuta glava stampaca, nedostaje papir itd )"},
        {"-41", "Nepravilno unet datum za komandu 'd' npr. 12ee04"},
        {"-7", "Nepoznata greska (-7)"},
        {"", "Nepoznata greska ()"},
        {"   ", "Nepoznata greska ()"},
        {"00", "Nepoznata greska (00)"},
        {"+1", "Nepoznata greska (+1)"},
        {"-2 2", "Nepoznata greska (-2 2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultText(c.code), c.text) << "[" << c.code << "]";
    // Every code of the table is found as itself.
    int known = 0;
    // rfind at position 0 is a prefix test, so this counts the codes from -50 to 120 that have
    // their own entry.
    for (int code = -50; code <= 120; ++code)
        if (ResultText(std::to_string(code)).rfind("Nepoznata greska", 0) != 0) ++known;
    EXPECT_EQ(known, 40);
}

}  // namespace
