// The HCP device's letters through the shared device-text converter, and the texts of the
// error box.
#include <gtest/gtest.h>

#include <string>

#include "runtime/codepage.h"
#include "tests/support/hcplink.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/hcp/hcptext.h"

namespace hcp = vido::hcp;
namespace fr = vido::framed;
using vt::Hex;

namespace {

std::string Decimal(const std::string& bytes) {
    std::string out;
    for (char c : bytes)
        out += (out.empty() ? "" : " ") + std::to_string(static_cast<unsigned char>(c));
    return out;
}

TEST(HcpText, LettersBothWays) {
    const auto map = hcp::DeviceLetters();
    // The letter map is pinned at 30 rows, so any change to its size fails here before the cases
    // run.
    ASSERT_EQ(map.size(), 30u);
    // The round trip is not always the identity. In the Cyrillic table a two-letter pair such as
    // "Nj" becomes one byte (143) and reads back upper-cased as "NJ". In the Latin table "[" goes
    // out as 91, which is the device's byte for ć and so reads back as "ć".
    struct Case {
        std::string text;
        const char* to;
        std::string device;  // decimal bytes
        std::string back;    // read back from the device
    } cases[] = {
        {"Čaša", fr::kCpFprLat, "129 97 125 97", "Čaša"},
        {"Njegoš", fr::kCpFprCyr, "143 101 156 111 176", "NJegoš"},
        {"INJEKCIJA", fr::kCpFprCyr, "139 143 69 75 151 139 74 65", "INJEKCIJA"},
        {"š", fr::kCpFprCyr, "176", "š"},
        {"Š", fr::kCpFprCyr, "127", "Š"},
        {"š", fr::kCpFprLat, "125", "š"},
        {"ĐŽĆČŠđžćč", fr::kCpFprLat, "126 131 128 129 130 92 123 91 93", "ĐŽĆČŠđžćč"},
        {"Ljubljana", fr::kCpFprCyr, "141 170 154 163 97 164 97", "LJubljana"},
        {"Džak", fr::kCpFprCyr, "153 97 107", "DŽak"},
        {"[", fr::kCpFprLat, "91", "ć"},
        {"QWXY 0123.", fr::kCpFprLat, "81 87 88 89 32 48 49 50 51 46", "QWXY 0123."},
        {"QWXY 0123.", fr::kCpFprCyr, "81 87 88 89 32 48 49 50 51 46", "QWXY 0123."},
    };
    for (const auto& c : cases) {
        // Writes the text from code page 852 into whichever device table the case names.
        std::string device = fr::FormatTxt(map, c.text, fr::kCp852, c.to);
        EXPECT_EQ(Decimal(device), c.device) << c.text;
        // Reading back always starts from kCpFpr, whichever table the bytes were written with. For
        // example, Cyrillic 176 and Latin 125 both read back as "š".
        EXPECT_EQ(fr::FormatTxt(map, device, fr::kCpFpr, fr::kCp852), c.back) << c.text;
    }
}

TEST(HcpText, PlaceholderCodesHaveNoLatinLetter) {
    const auto map = hcp::DeviceLetters();
    // The program's bytes 250..255 (code page 852) leave as 0 for the Latin table ...
    std::string placeholders = rt::Cp852ToUtf8("\xFA\xFB\xFC\xFD\xFE\xFF");
    // All six placeholder bytes map to 0 in the Latin table, so they cannot be told apart on the
    // device side.
    EXPECT_EQ(Hex(fr::FormatTxt(map, placeholders, fr::kCp852, fr::kCpFprLat)),
              "00 00 00 00 00 00");
    // ... and a 0 from the device reads as the first such row, Lj.
    EXPECT_EQ(fr::FormatTxt(map, std::string(1, '\0'), fr::kCpFpr, fr::kCp852), "LJ");
    // Converting from kCpFprLat into code page 852 is expected to give an empty string, even for a
    // plain "a".
    EXPECT_EQ(fr::FormatTxt(map, "a", fr::kCpFprLat, fr::kCp852), "");
}

// A code without its own text reads as "<code> - Nepoznata greska", as shown for 0, 5 and 20.
TEST(HcpText, ErrorTexts) {
    struct Case {
        int code;
        const char* text;
    } device[] = {
        {10, "Artikal sa zadatim kodom vec postoji"},
        {18, "Nepostojeci artikal"},
        {19, "Baza artikala je puna"},
        {38, "Nije zapocet racun"},
        {65, "Podignuta glava stampaca."},
        {100, "Vido je zauzeta"},
        {218, "Stampac nema papira"},
        {219, "Podignuta glava stampaca"},
        {235, "Mora se izvrsiti reset"},
        {5, "5 - Nepoznata greska"},
        {20, "20 - Nepoznata greska"},
        {0, "0 - Nepoznata greska"},
    };
    for (const auto& c : device) EXPECT_EQ(hcp::DeviceErrorText(c.code), c.text) << c.code;
    int known = 0;
    // Counts the codes 0..255 whose text is not the unknown-error text. Adding or removing an
    // entry in the device's error table changes this count of 60.
    for (int code = 0; code < 256; ++code)
        if (hcp::DeviceErrorText(code).find("Nepoznata") == std::string::npos) ++known;
    EXPECT_EQ(known, 60);

    Case transport[] = {
        {11, "COM port je već otvoren"},
        {12, "COM port se ne moze otvoriti"},
        {13, "COM port se ne moze inicirati"},
        {21, "COM port nije otvoren"},
        {22, "COM port se ne moze zatvoriti"},
        {31, "Uredjaj se ne odaziva"},
        {32, "Poslata poruka ka FP-u nije ispravna"},
        {42, "Poruka je ostecena."},
        {43, "Poruka ostecena, Ceksum nije ispravan."},
        {51, ""},
    };
    // Transport codes come from a separate table. Code 51 maps to an empty text rather than to an
    // unknown-error text.
    for (const auto& c : transport) EXPECT_EQ(hcp::TransportErrorText(c.code), c.text) << c.code;
}

}  // namespace
