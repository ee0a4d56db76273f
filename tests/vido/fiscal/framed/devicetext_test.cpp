// Conversion of program text to the device's Latin and Cyrillic tables and back, the tax
// letters, and the typed reading of a reply's fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/codepage.h"
#include "vido/fiscal/framed/devicetext.h"

namespace fp = vido::framed;

namespace {

// Each byte goes through unsigned char, so codes above 127 come out as 128–255 rather than
// negative values.
std::vector<int> Codes(const std::string& bytes) {
    std::vector<int> out;
    for (unsigned char c : bytes) out.push_back(c);
    return out;
}

// Builds raw bytes from codes, so expected device bytes above 127 can be written as numbers.
std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += char(c);
    return s;
}

// Built once and shared by every conversion below.
const fp::LetterMap kMap = fp::DeviceLetters();

// ToLat and ToCyr go from 852 into the device's Latin or Cyrillic table, Back from the device into
// 852; the mode defaults to "*".
std::string ToLat(const std::string& t, const std::string& mode = "*") {
    return fp::FormatTxt(kMap, t, fp::kCp852, fp::kCpFprLat, mode);
}
std::string ToCyr(const std::string& t, const std::string& mode = "*") {
    return fp::FormatTxt(kMap, t, fp::kCp852, fp::kCpFprCyr, mode);
}
std::string Back(const std::string& t, const std::string& mode = "*") {
    return fp::FormatTxt(kMap, t, fp::kCpFpr, fp::kCp852, mode);
}

}  // namespace

// Ten accented letters become ten single bytes, text round-trips through 852 unchanged, and "€",
// outside 852, becomes "?".
TEST(DeviceText, CodePage852) {
    EXPECT_EQ(Codes(rt::Utf8ToCp852("čćšžđČĆŠŽĐ")),
              (std::vector<int>{159, 134, 231, 167, 208, 172, 143, 230, 166, 209}));
    EXPECT_EQ(rt::Cp852ToUtf8(rt::Utf8ToCp852("Šta je ovo? 12,5")), "Šta je ovo? 12,5");
    EXPECT_EQ(rt::Utf8ToCp852("€"), "?");
}

// The Latin output keeps one code per letter, while the Cyrillic one is shorter where a letter
// pair becomes one code: "Ljubiša" gives 7 Latin codes but 6 Cyrillic, and reading back turns the
// pair into two capitals, "LJubiša".
TEST(DeviceText, WorkedExamples) {
    struct Case {
        const char* text;
        std::vector<int> latin, cyrillic;
        const char* readBack;
    } cases[] = {
        {"Ljubiša", {76, 106, 117, 98, 105, 254, 97}, {138, 243, 225, 232, 248, 224}, "LJubiša"},
        {"Čačak", {221, 97, 253, 97, 107}, {215, 224, 247, 224, 234}, "Čačak"},
        {"Džep", {68, 251, 101, 112}, {143, 229, 239}, "DŽep"},
        {"injekcija",
         {105, 110, 106, 101, 107, 99, 105, 106, 97},
         {232, 156, 229, 234, 246, 232, 188, 224},
         "injekcija"},
        {"Ljiljana",
         {76, 106, 105, 108, 106, 97, 110, 97},
         {138, 232, 154, 224, 237, 224},
         "LJiljana"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Codes(ToLat(c.text)), c.latin) << c.text;
        std::string cyr = ToCyr(c.text);
        EXPECT_EQ(Codes(cyr), c.cyrillic) << c.text;
        EXPECT_EQ(Back(cyr), c.readBack) << c.text;
    }
}

TEST(DeviceText, EdgesOfTheTables) {
    // Two-letter groups come back as two capitals.
    std::string njegos = ToCyr("NJEGOŠ");
    EXPECT_EQ(Codes(njegos), (std::vector<int>{140, 197, 195, 206, 216}));
    EXPECT_EQ(Back(njegos), "NJEGOŠ");
    // Letters outside the table, digits, blanks and punctuation pass unchanged.
    EXPECT_EQ(Codes(ToCyr("Quick 12,5")),
              (std::vector<int>{'Q', 243, 232, 246, 234, ' ', '1', '2', ',', '5'}));
    EXPECT_EQ(ToLat("Quick 12,5"), "Quick 12,5");
    EXPECT_EQ(Back("Quick 12,5"), "Quick 12,5");
    // Both device tables read back into the same Latin letters.
    EXPECT_EQ(Back(Bytes({218})), "Đ");
    EXPECT_EQ(Back(Bytes({128})), "Đ");
    EXPECT_EQ(Back(Bytes({221, 250, 251, 252, 253, 254})), "Čđžćčš");
    // 852 code 251 (ű) stands for the placeholder of Nj.
    EXPECT_EQ(Codes(ToCyr("ű")), (std::vector<int>{140}));
    EXPECT_EQ(Codes(ToLat("ű")), (std::vector<int>{0}));
}

// "F" makes the first letter capital and the rest small, "A" makes every letter capital, and "*",
// like the default, keeps the case as given.
TEST(DeviceText, CaseModes) {
    EXPECT_EQ(ToLat("ČEDOMIR", "F"), Bytes({221, 'e', 'd', 'o', 'm', 'i', 'r'}));
    EXPECT_EQ(Back(Bytes({221, 'E', 'D', 'O', 'M', 'I', 'R'}), "F"), "Čedomir");
    EXPECT_EQ(ToLat("šećer", "A"), Bytes({222, 'E', 220, 'E', 'R'}));
    EXPECT_EQ(ToLat("ČeDo", "*"), Bytes({221, 'e', 'D', 'o'}));
    EXPECT_EQ(ToLat("ČeDo"), Bytes({221, 'e', 'D', 'o'}));
    // The case step comes before the groups: "ljubav" in upper case is one letter Љ.
    EXPECT_EQ(Codes(ToCyr("ljubav", "A")), (std::vector<int>{138, 211, 193, 192, 194}));
}

// Only the three directions of the helpers above convert; other pairs, including 852 to 852, give
// an empty string.
TEST(DeviceText, UnknownDirectionsGiveNothing) {
    EXPECT_EQ(fp::FormatTxt(kMap, "abc", fp::kCp852, fp::kCp852), "");
    EXPECT_EQ(fp::FormatTxt(kMap, "abc", fp::kCpFprLat, fp::kCp852), "");
    EXPECT_EQ(fp::FormatTxt(kMap, "abc", fp::kCpFpr, fp::kCpFprCyr), "");
}

// TaxGroup gives the index of the matching letter: code 128 is letters[3], so 3, and "A" matches
// none, so -1.
TEST(DeviceText, TaxLetters) {
    auto letters = fp::TaxLetters();
    ASSERT_EQ(letters.size(), 9u);
    EXPECT_EQ(Codes(letters[0] + letters[3] + letters[7] + letters[8]),
              (std::vector<int>{192, 128, 163, 202}));
    EXPECT_EQ(fp::TaxGroup(letters, Bytes({128})), 3);
    EXPECT_EQ(fp::TaxGroup(letters, "A"), -1);
}

// One type letter per field, split at the separator. A logical is split off the first character,
// so "TP" rewrites data to "T,P"; a last C field keeps the rest, separators and all; a non-number
// reads as 0; two-digit years give 2024, 1995 and 2090; a bad date gives a blank one; values stop
// when the data runs out and at the X type.
TEST(DeviceText, ExtractTable) {
    struct Case {
        std::string data, types, separator;
        std::vector<std::string> values;  // ToText of each value
        std::string dataAfter;
    } cases[] = {
        {"P", "L", ",", {".T."}, "P"},
        {"F", "L", ",", {".F."}, "F"},
        {"", "L", ",", {".F."}, ""},
        {"1", "L", ",", {".T."}, "1"},
        {"TP", "L", ",", {".F."}, "T,P"},
        {"F12,5", "LNN", ",", {".F.", "12", "5"}, "F,12,5"},
        {"P,1,Ab,4,5", "LNC", ",", {".T.", "1", "Ab,4,5"}, "P,1,Ab,4,5"},
        {"P,1,Ab , x", "LNC", ",", {".T.", "1", "Ab, x"}, "P,1,Ab , x"},
        {"05-03-24 14:07:55", "DT", " ", {"05.03.2024", "14:07:55"}, "05-03-24 14:07:55"},
        {"31-12-95 23:59:59", "DT", " ", {"31.12.1995", "23:59:59"}, ""},
        {"01-01-90 00:00:00", "D", " ", {"01.01.2090"}, ""},
        {"P", "LNCNNC", ",", {".T."}, "P"},
        {"12.50,x7,-3", "NNN", ",", {"12.50", "0", "-3"}, ""},
        {"1,2,", "NNN", ",", {"1", "2"}, ""},
        {"1,2", "NXN", ",", {"1"}, ""},
        {"32-13-24", "D", ",", {"  .  .    "}, ""},
    };
    for (auto& c : cases) {
        std::string data = c.data;
        rt::Array values = fp::Extract(data, c.types, c.separator);
        std::vector<std::string> texts;
        for (const auto& v : values) texts.push_back(v.ToText());
        EXPECT_EQ(texts, c.values) << c.data << " / " << c.types;
        // An empty dataAfter means the rewritten data is not checked for that row.
        if (!c.dataAfter.empty()) {
            EXPECT_EQ(data, c.dataAfter) << c.data;
        }
    }
}

// With no separator argument the comma-separated fields still come out as six values of their
// types, and DeviceDate reads day.month.year, an empty string giving an empty date.
TEST(DeviceText, ExtractTypes) {
    std::string data = "P,12,\xC0,149.90,0,Name";
    rt::Array v = fp::Extract(data, "LNCNNC");
    ASSERT_EQ(v.size(), 6u);
    EXPECT_TRUE(v[0].IsLogical());
    EXPECT_TRUE(v[1].IsNumber());
    EXPECT_EQ(v[2].Text(), "\xC0");
    EXPECT_DOUBLE_EQ(v[3].Double(), 149.90);
    EXPECT_EQ(v[5].Text(), "Name");
    EXPECT_EQ(fp::DeviceDate("05.03.2024"), rt::Date::FromYmd(2024, 3, 5));
    EXPECT_TRUE(fp::DeviceDate("").IsEmpty());
}
