/*
 * Tests rt text helpers that count UTF-8 characters instead of bytes when they measure, pad, cut
 * and search. They also check Serbian case folding in Latin and Cyrillic, trimming, splitting and
 * replacing. Bytes that are not UTF-8 pass through, and each counts as one character.
 */
#include <gtest/gtest.h>

#include "runtime/text.h"

TEST(Text, CountsCharactersNotBytes) {
    EXPECT_EQ(rt::Len("čaša"), 4u);
    // č and š take two bytes each, yet PadR adds only two blanks to reach six characters.
    EXPECT_EQ(rt::PadR("čaša", 6), "čaša  ");
    EXPECT_EQ(rt::Len(rt::PadR("čaša", 6)), 6u);
    EXPECT_EQ(rt::PadL("đak", 5), "  đak");
    EXPECT_EQ(rt::PadC("ž", 3, U'*'), "*ž*");
    // Padding to fewer characters than the text has cuts it.
    EXPECT_EQ(rt::PadR("šećer", 3), "šeć");
    EXPECT_EQ(rt::Left("ćevapi", 2), "će");
    EXPECT_EQ(rt::Right("džem", 3), "žem");
    // SubStr starts at a 1-based character and takes a count; from 2 with 3 gives "ača", and a
    // start past the end gives "".
    EXPECT_EQ(rt::SubStr("Čačak", 2, 3), "ača");
    EXPECT_EQ(rt::SubStr("Čačak", 4), "ak");
    EXPECT_EQ(rt::SubStr("Čačak", 9), "");
    // At gives the 1-based character position of the match, or 0 when it is absent.
    EXPECT_EQ(rt::At("š", "kašika"), 3u);
    EXPECT_EQ(rt::At("x", "kašika"), 0u);
}

TEST(Text, SerbianCaseFolding) {
    EXPECT_EQ(rt::Upper("čokolada šećer žito đak"), "ČOKOLADA ŠEĆER ŽITO ĐAK");
    EXPECT_EQ(rt::Lower("ČOKOLADA ŠEĆER ŽITO ĐAK"), "čokolada šećer žito đak");
    EXPECT_EQ(rt::Upper("чај"), "ЧАЈ");
    EXPECT_TRUE(rt::EqualsNoCase("Kli_Sifra", "KLI_SIFRA"));
    EXPECT_TRUE(rt::EqualsNoCase("čaj", "ČAJ"));
    EXPECT_FALSE(rt::EqualsNoCase("a_b", "a b"));
    // '[' and '{' differ only in the ASCII case bit, but they are not letters and must not match.
    EXPECT_FALSE(rt::EqualsNoCase("[", "{"));
}

TEST(Text, TrimSplitAndReplace) {
    EXPECT_EQ(rt::AllTrim("  čaj  "), "čaj");
    EXPECT_EQ(rt::RTrim("abc \r\n"), "abc");
    EXPECT_EQ(rt::Split("a;;b", ";"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(rt::Split("a;", ";"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(rt::StrTran("a'b'c", "'", "''"), "a''b''c");
}

TEST(Text, InvalidBytesSurvive) {
    std::string bytes("\xff\x80x", 3);
    EXPECT_FALSE(rt::IsValidUtf8(bytes));
    // Each invalid byte counts as one character, so the three bytes give 3.
    EXPECT_EQ(rt::Len(bytes), 3u);
    EXPECT_EQ(rt::Left(bytes, 3), bytes);
    // Only the ASCII letter changes; the invalid bytes are kept as they are.
    EXPECT_EQ(rt::Upper(bytes), std::string("\xff\x80X", 3));
}
