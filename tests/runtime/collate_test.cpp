// Serbian text order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/collate.h"

namespace {

// The expected order follows the Serbian Latin alphabet: Č and Ć after C, Dž and Đ after D, Lj
// after L, Nj after N, Š after S, Ž after Z; "žaba" before "Žaba" puts lower case before upper
// case for the same word.
TEST(Collate, SerbianAlphabet) {
    const std::vector<std::string> want = {"abc",   "Ana",    "Cena", "Čaj",   "Ćevap",  "ćup",
                                           "Dom",   "Dževad", "Đak",  "Lopta", "Ljubav", "Nož",
                                           "Njiva", "Sok",    "Šuma", "Zec",   "žaba",   "Žaba"};
    std::vector<std::string> byKey = want, byLess = want;
    // Both inputs start reversed, so a stable sort that left them untouched could not pass; the
    // key order and CollateLess must each give the same result.
    std::reverse(byKey.begin(), byKey.end());
    std::reverse(byLess.begin(), byLess.end());
    std::stable_sort(byKey.begin(), byKey.end(), [](const std::string& a, const std::string& b) {
        return rt::CollationKey(a) < rt::CollationKey(b);
    });
    std::stable_sort(byLess.begin(), byLess.end(), [](const std::string& a, const std::string& b) {
        return rt::CollateLess(a, b);
    });
    EXPECT_EQ(byKey, want);
    EXPECT_EQ(byLess, want);
}

TEST(Collate, KeysForOddTexts) {
    EXPECT_EQ(rt::CollationKey(""), rt::CollationKey(""));
    EXPECT_LT(rt::CollationKey(""), rt::CollationKey("a"));
    EXPECT_LT(rt::CollationKey("Ana"), rt::CollationKey("Ana "));  // blanks count
    const std::string bad =
        "A\xff\xfe"
        "B";  // not UTF-8: still a key
    // A key must come back even for bytes that are not UTF-8 and for a 5000-character text.
    EXPECT_FALSE(rt::CollationKey(bad).empty());
    EXPECT_FALSE(rt::CollationKey(std::string(5000, 'x')).empty());
    EXPECT_NE(rt::CollationKey("Š"), rt::CollationKey("S"));
}

}  // namespace
