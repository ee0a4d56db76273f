// The device's article list as the device program writes it, read without I/O.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/codepage.h"
#include "vido/fiscal/comtrade/deviceartikli.h"

namespace {

using vido::comtrade::DeviceArticle;
using vido::comtrade::ListRow;
using vido::comtrade::ReadDeviceArticles;

// "plu|des|vat|price" per article ("|incomplete" after one lacking an attribute); "not read"
// for a file that does not read.
std::vector<std::string> Read(const std::string& bytes) {
    // An unreadable file becomes a single "not read" row, so a list with no articles (no rows)
    // stays distinct from a failure.
    const auto articles = ReadDeviceArticles(bytes);
    if (!articles) return {"not read"};
    std::vector<std::string> out;
    for (const DeviceArticle& a : *articles)
        out.push_back(a.plu + "|" + a.des + "|" + a.vat + "|" + a.price +
                      (a.complete ? "" : "|incomplete"));
    return out;
}

// The declaration names no encoding, so it does not settle which encoding applies; the 852 case
// below still falls back with it in front.
const std::string kDecl = "<?xml version=\"1.0\" standalone='no'?>\r\n";

// An element named ArtikliRead counts at any depth, and its children are read whatever their
// names. Of several lists, the last one holding children is used; a later empty, self-closed one
// does not clear it. An empty list is read, not refused. A NUL in a name becomes a space, and the
// mark on a control character is U+FFFD. A document that declares an external entity is not read
// at all, rather than read with the entity left out.
TEST(DeviceArtikli, ReadsTheListWhereverItStands) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string xml;
        V rows;
    } cases[] = {
        {"flat",
         kDecl + "<ArtikliRead><A Des=\"Mleko\" Vat=\"3\" Price=\"1.50\">12</A>"
                 "<B Des=\"Hleb\" Vat=\"2\" Price=\"40\">7</B></ArtikliRead>",
         V{"12|Mleko|3|1.50", "7|Hleb|2|40"}},
        {"nested",
         kDecl + "<Root><X><ArtikliRead>\r\n<Plu Des=\"T\" Vat=\"3\" Price=\"0.00\">999999</Plu>"
                 "</ArtikliRead></X></Root>",
         V{"999999|T|3|0.00"}},
        {"empty list", kDecl + "<Root><ArtikliRead>\r\n</ArtikliRead></Root>", V{}},
        {"last list with children wins",
         "<R><ArtikliRead><a Des=\"1\" Vat=\"1\" Price=\"1\">1</a></ArtikliRead>"
         "<ArtikliRead><a Des=\"2\" Vat=\"2\" Price=\"2\">2</a></ArtikliRead>"
         "<ArtikliRead/></R>",
         V{"2|2|2|2"}},
        {"attribute missing",
         "<ArtikliRead><a Des=\"x\" Vat=\"1\">1</a><a Des=\"y\" Vat=\"1\" Price=\"3\">2</a>"
         "<a Vat=\"1\" Price=\"3\">3</a><a Des=\"z\" Price=\"3\">4</a></ArtikliRead>",
         V{"1|x|1||incomplete", "2|y|1|3", "3||1|3|incomplete", "4|z||3|incomplete"}},
        {"declared standalone no, document type named",
         "<?xml version='1.0' standalone='no'?><!DOCTYPE ArtikliRead SYSTEM "
         "\"ArtikliRead.dtd\"><ArtikliRead><a Des=\"d\" Vat=\"3\" Price=\"1\">5</a></ArtikliRead>",
         V{"5|d|3|1"}},
        {"NUL in a name",
         std::string("<ArtikliRead><a Des=\"A") + '\0' +
             "B\" Vat=\"3\" Price=\"1\">5</a></ArtikliRead>",
         V{"5|A B|3|1"}},
        // One name with a control character, raw or as a reference, does not make the
        // file unreadable: that name is marked, the others read.
        {"control characters in a name",
         "<ArtikliRead><a Des=\"A\" Vat=\"3\" Price=\"1\">1</a><a Des=\"Dv\x07"
         "a\" Vat=\"3\" Price=\"1\">2</a><a Des=\"T&#1;ri\" Vat=\"3\" Price=\"1\">3</a>"
         "<a Des=\"C\" Vat=\"3\" Price=\"1\">4</a></ArtikliRead>",
         V{"1|A|3|1", "2|Dv\uFFFDa|3|1", "3|T\uFFFDri|3|1", "4|C|3|1"}},
        {"malformed", "<ArtikliRead><a Des=\"x\" Vat=\"1\" Price=\"1\">1</b></ArtikliRead>",
         V{"not read"}},
        {"cut off", "<ArtikliRead><a Des=\"x\" Vat=\"1\" Price=\"1\">1</a>", V{"not read"}},
        {"not XML", "-26", V{"not read"}},
        {"empty file", "", V{"not read"}},
        {"outside entity not fetched",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r><ArtikliRead>"
         "<a Des=\"&e;\" Vat=\"1\" Price=\"1\">1</a></ArtikliRead></r>",
         V{"not read"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.xml), c.rows) << c.name;
}

// With no encoding declared, text that is valid UTF-8 is read as UTF-8 and anything else as code
// page 852, even under a declaration without an encoding. A declared encoding, ISO-8859-1
// included, is honored. Names always come back as UTF-8, so byte E9 reads as é.
TEST(DeviceArtikli, EncodingIsTheDeclaredOneElseUtf8Else852) {
    const std::string body =
        "<ArtikliRead><a Des=\"Šećer Đorđe\" Vat=\"3\" Price=\"1\">1</a></ArtikliRead>";
    const std::string want = "1|Šećer Đorđe|3|1";
    EXPECT_EQ(Read(body), std::vector<std::string>{want});                   // UTF-8
    EXPECT_EQ(Read(rt::Utf8ToCp852(body)), std::vector<std::string>{want});  // 852
    EXPECT_EQ(Read(rt::Utf8ToCp852(kDecl + body)), std::vector<std::string>{want});
    EXPECT_EQ(Read(rt::Utf8ToCp852("<?xml version=\"1.0\" encoding=\"IBM852\"?>" + body)),
              std::vector<std::string>{want});
    EXPECT_EQ(Read("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body),
              std::vector<std::string>{want});
    EXPECT_EQ(Read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ArtikliRead><a Des=\"\xE9\" "
                   "Vat=\"3\" Price=\"1\">1</a></ArtikliRead>"),
              std::vector<std::string>{"1|é|3|1"});
}

// In the cases shown, a payer's tarifa is the tax group less 2 (3 gives 1, 5 gives 3, "2.00" gives
// 0), while a non-payer's is 4. Spaces around numbers are trimmed, and "5.000" reads as the whole
// number 5.
TEST(DeviceArtikli, ListRows) {
    struct Case {
        DeviceArticle a;
        bool payer;
        long long sifra;
        long long tarifa;
        double cena;
    } cases[] = {
        {{"999999", "T", "3", "0.00"}, true, 999999, 1, 0},
        {{"999999", "T", "3", "0.00"}, false, 999999, 4, 0},
        {{"12", "x", "5", "149.90"}, true, 12, 3, 149.90},
        {{" 7 ", "x", "2.00", " 1.5 "}, true, 7, 0, 1.5},
        {{"5.000", "x", "3", "1"}, true, 5, 1, 1},
        {{"0", "x", "1", "1"}, false, 0, 4, 1},
    };
    for (const auto& c : cases) {
        auto row = ListRow(c.a, c.payer);
        ASSERT_TRUE(row) << c.a.plu;
        EXPECT_EQ(row->sifra, c.sifra) << c.a.plu;
        EXPECT_EQ(row->tarifa, c.tarifa) << c.a.vat;
        EXPECT_DOUBLE_EQ(row->cena, c.cena) << c.a.price;
    }
    // The name is padded with spaces or cut to 30 characters, counted as characters, so "Čaj" gets
    // 27 spaces.
    EXPECT_EQ(ListRow({"1", "Čaj", "3", "1"}, true).value().naziv, "Čaj" + std::string(27, ' '));
    EXPECT_EQ(ListRow({"1", std::string(35, 'x'), "3", "1"}, true).value().naziv,
              std::string(30, 'x'));
}

// Every case is refused for both kinds of payer, among them a fourteen-digit number, a tax group
// of 100, a negative price and a price of 10000000. Inputs such as 4.99999999999999999 round to a
// whole number as a double, so the whole-number check has to be made on the text. The U+FFFD case
// means a name marked while reading is never listed.
TEST(DeviceArtikli, NumbersOutOfRangeAreBadData) {
    struct Case {
        DeviceArticle a;
    } cases[] = {
        {{"1e300", "x", "3", "1"}},
        {{"-1e300", "x", "3", "1"}},
        {{"-1", "x", "3", "1"}},
        {{"99999999999999", "x", "3", "1"}},
        // No article's number as written: never listed as 5, 1, 10 or 0.
        {{"5.5", "x", "3", "1"}},
        {{"1e1", "x", "3", "1"}},
        {{"A12", "x", "2", "1"}},
        {{"", "x", "1", "1"}},
        {{"7", "x", "2.5", "1"}},
        {{"7", "x", "1e300", "1"}},
        {{"7", "x", "-3", "1"}},
        {{"7", "x", "100", "1"}},
        {{"7", "x", "3", "1e300"}},
        {{"7", "x", "3", "-0.01"}},
        {{"7", "x", "3", "10000000"}},
        // Whole only as written; a tax group or price that does not read; no attribute
        // missing; a name without control characters.
        {{"4.99999999999999999", "x", "3", "1"}},
        {{"0.99999999999999999", "x", "3", "1"}},
        {{"9999999999998.9999", "x", "3", "1"}},
        {{"7", "x", "2.9999999999999999", "1"}},
        {{"7", "x", "abc", "1"}},
        {{"7", "x", "3", "zz"}},
        {{"7", "x", "3", ""}},
        {{"7", "x", "3", "1", false}},
        {{"7",
          "Dv\x07"
          "a",
          "3", "1"}},
        {{"7", "Dv\uFFFDa", "3", "1"}},
    };
    for (const Case& c : cases)
        for (bool payer : {true, false})
            EXPECT_FALSE(ListRow(c.a, payer)) << c.a.plu << " " << c.a.vat << " " << c.a.price;
}

// Twenty thousand nested elements, or two hundred thousand attributes on one article, make the
// whole file unreadable, even though a well-formed list sits inside.
TEST(DeviceArtikli, ListsBeyondAnyHonestShapeAreRefused) {
    std::string deep = kDecl;
    for (int i = 0; i < 20000; ++i) deep += "<X>";
    deep += "<ArtikliRead><Plu Des=\"a\" Vat=\"3\" Price=\"1\">1</Plu></ArtikliRead>";
    for (int i = 0; i < 20000; ++i) deep += "</X>";
    std::string wide = kDecl + "<ArtikliRead><Plu Des=\"a\" Vat=\"3\" Price=\"1\"";
    for (int i = 0; i < 200000; ++i) wide += " a" + std::to_string(i) + "=\"1\"";
    wide += ">1</Plu></ArtikliRead>";
    EXPECT_EQ(Read(deep), std::vector<std::string>{"not read"});
    EXPECT_EQ(Read(wide), std::vector<std::string>{"not read"});
}

}  // namespace
