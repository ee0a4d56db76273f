// Password scrambler, export lines and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>

#include "runtime/text.h"
#include "vido/data/export.h"
#include "vido/shell/mycrypt.h"
#include "vido/shell/settings.h"

namespace {

using namespace vido;

constexpr const char* kKey = Settings::kDefaultCryptKey;
constexpr const char* kPad = Settings::kDefaultCryptPad;

std::string Crypt(const char* text, const char* key) { return MYCRYPT(text, key, kKey, kPad); }

TEST(MyCrypt, FixedWorkedExample) {
    // Key "AAAAAAAAAA" adds 10 * 65 to each code, taking 255 off at each overflow:
    // "A" (65) ends at 205, the pad's "B" (66) at 206; in code page 1250 those are Í and Î.
    EXPECT_EQ(MYCRYPT("A", "AAAAAAAAAA", kKey, "BBBBBBBBBB"), "ÍÎÎÎÎÎÎÎÎÎ");
    // Codes above 255 wrap by 255, not 256: "z" (122) + 10 * "z" = 1342 - 5 * 255 = 67 "C".
    EXPECT_EQ(MYCRYPT("zzzzzzzzzz", "zzzzzzzzzz", kKey, kPad), "CCCCCCCCCC");
}

// Serbian letters count by their code page 852 codes (Č 172, Š 230, Đ 209), the result's
// codes are written as the WIN1250 database holds them.
TEST(MyCrypt, SerbianLettersCountByCodePage852) {
    // 172 + 10 * 65 less three times 255 is 57, "9"; code page 1250 would count Č as 200.
    EXPECT_EQ(MYCRYPT("Č", "AAAAAAAAAA", kKey, "BBBBBBBBBB"), "9ÎÎÎÎÎÎÎÎÎ");
    EXPECT_EQ(Crypt("ŠIFRA", "ĐURĐA"), "*Ś‰•„®vťł|");
    EXPECT_EQ(Crypt("čćšžđ", "X"), Crypt(" čćšžđ ", " X "));
}

TEST(MyCrypt, EdgeTable) {
    const std::string base = Crypt("LOZINKA", "PERA");
    struct Case {
        const char* text;
        const char* key;
        bool same;
    };
    const Case cases[] = {
        {"  LOZINKA ", "PERA", true},   // blanks around the password
        {"LOZINKA", "  PERA  ", true},  // and around the key
        {"LOZINKA", "pera", false},     // the caller upper-cases, not the scrambler
        {"LOZINKA1", "PERA", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crypt(c.text, c.key) == base, c.same) << c.text << "/" << c.key;

    // Only the first 10 characters of the password and of the key count.
    EXPECT_EQ(Crypt("0123456789", "PERA"), Crypt("0123456789XYZ", "PERA"));
    EXPECT_EQ(Crypt("X", "ABCDEFGHIJ"), Crypt("X", "ABCDEFGHIJKLM"));
    // A blank or empty key is the default key itself.
    EXPECT_EQ(Crypt("X", ""), Crypt("X", kKey));
    EXPECT_EQ(Crypt("X", "   "), Crypt("X", kKey));
    // An empty password scrambles the pad alone.
    EXPECT_EQ(Crypt("", "PERA"), Crypt(kPad, "PERA"));
    // Same password, other user: another text.
    EXPECT_NE(Crypt("LOZINKA", "MIKA"), base);

    for (const char* text : {"", "A", "ŠĐŽČĆ", "0123456789ABCDEF", "   "})
        for (const char* key : {"", "K", "ČOVEK", "ZZZZZZZZZZZZZZ"})
            EXPECT_EQ(rt::Len(Crypt(text, key)), 10u) << text << "/" << key;
}

TEST(MyCrypt, DefaultsComeFromSettings) {
    QTemporaryDir dir;
    QString ini = dir.filePath("vido.ini");
    qputenv("VIDO_SETTINGS", ini.toUtf8());
    EXPECT_EQ(MYCRYPT("LOZINKA", "PERA"), Crypt("LOZINKA", "PERA"));
    Settings(ini).SetValue(Settings::kCryptPad, "0000000000");
    EXPECT_EQ(MYCRYPT("", "PERA"), MYCRYPT("0000000000", "PERA", kKey, "0000000000"));
    EXPECT_NE(MYCRYPT("", "PERA"), Crypt("", "PERA"));
    qunsetenv("VIDO_SETTINGS");
}

TEST(Export, RowAndFields) {
    rt::Value row = rt::Value::List(
        {"Sok", rt::Value::Num(12.5, 2), true, rt::Date::FromYmd(2024, 1, 31), rt::Value()});
    EXPECT_EQ(EXPORTDATA(row, "C"), "\"Sok\"\t12.50\t\"true\"\t\"2024-01-31\"\tNIL\r\n");
    EXPECT_EQ(EXPORTDATA(row), EXPORTDATA(row, "C"));
    EXPECT_EQ(EXPORTDATA(row, "F"), "\"Sok\";12.50;\"true\";\"2024-01-31\";NIL\r\n");
    EXPECT_EQ(EXPORTDATA(row, "f"), EXPORTDATA(row, "C"));

    struct Case {
        rt::Value v;
        const char* want;
    };
    const Case cases[] = {
        {"O'Brien", "\"OBrien\""},     {"say \"hi\"", "\"say hi\""},
        {"Mleko   ", "\"Mleko   \""},  {"Čaša", "\"Čaša\""},
        {false, "\"false\""},          {rt::Date(), "\"    -  -  \""},
        {rt::Value::Num(-3, 0), "-3"}, {rt::Value::List({1}), "NIL"},
    };
    for (const Case& c : cases) EXPECT_EQ(EXPORTDATATYPE(c.v), c.want) << c.want;

    EXPECT_EQ(EXPORTDATA(), "\"\"");
    EXPECT_EQ(EXPORTDATA("Čaj", "F"), "\"Čaj\"");
    EXPECT_EQ(EXPORTDATA(rt::Value::NewArray()), "\r\n");
    EXPECT_EQ(EXPORTDATA(rt::Value::List({"a\tb", rt::Value::List({})}), "F"), "\"a;b\";NIL\r\n");
}

TEST(Export, ClipboardRoundTrip) {
    QApplication::clipboard()->setText("earlier content");
    std::string text = EXPORTDATA(rt::Value::List({"Šifra", "Naziv"})) +
                       EXPORTDATA(rt::Value::List({"001", rt::Value::Num(2.5, 3)}));
    CLIPBOARDPUT(text);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
    CLIPBOARDPUT("");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "");
}

}  // namespace
