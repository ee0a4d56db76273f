/*
 * Tests TRegExp, which compiles a pattern with PCRE option bits, can study it, and runs Exec on a
 * subject from a byte offset. Exec returns the count of pairs it stored, -1 for no match and a
 * lower value for errors. Result() keeps that count, and Result(n) gives the 1-based start and
 * length of pair n, where pair 1 is the whole match and later pairs are groups. A failed Exec
 * leaves the previous results in place, and Destroy releases the compiled pattern so that later
 * Execs fail.
 */
#include "vido/data/tregexp.h"

#include <gtest/gtest.h>

namespace {

using vido::TRegExp;

// The address splitter's pattern: scheme, host, port, object.
const char* kUrl = "(http://|https://|ftp://|ftps://|gopher://|news://|)(.[^/:]+)(:[0-9]*|)(/.+|)";

struct Pair {
    long start, length;
};

// Checks that pair n is a two-element list holding a 1-based start and a length in bytes.
void ExpectPair(const TRegExp& re, long n, Pair p) {
    rt::Value r = re.Result(n);
    ASSERT_EQ(r.Size(), 2u) << "pair " << n;
    EXPECT_EQ(r[1].Int(), p.start) << "pair " << n;
    EXPECT_EQ(r[2].Int(), p.length) << "pair " << n;
}

struct UrlCase {
    const char* subject;
    bool study;
    Pair pairs[5];
};

class UrlSplit : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlSplit, GivesFivePairs) {
    const UrlCase& c = GetParam();
    TRegExp re(kUrl, vido::PCRE_CASELESS);
    ASSERT_TRUE(re.Error().IsNil());
    // The pattern has four groups, so a match gives five pairs, and studying first must not change
    // them.
    if (c.study) re.Study();
    EXPECT_EQ(re.Exec(c.subject), 5);
    EXPECT_EQ(re.Result().Int(), 5);
    EXPECT_EQ(re.Result(0).Int(), 5);
    for (long n = 1; n <= 5; ++n) ExpectPair(re, n, c.pairs[n - 1]);
    // Numbers past the last pair, and negative ones, give a pair of two NILs, while Result(0)
    // gives the count.
    for (long n : {6L, -1L, 100L}) {
        rt::Value r = re.Result(n);
        ASSERT_EQ(r.Size(), 2u);
        EXPECT_TRUE(r[1].IsNil() && r[2].IsNil()) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TRegExp, UrlSplit,
    ::testing::Values(
        UrlCase{"https://server:8443/x", false, {{1, 21}, {1, 8}, {9, 6}, {15, 5}, {20, 2}}},
        UrlCase{"https://server:8443/x", true, {{1, 21}, {1, 8}, {9, 6}, {15, 5}, {20, 2}}},
        // No scheme: the scheme group takes the empty text at the start.
        UrlCase{"server/x", false, {{1, 8}, {1, 0}, {1, 6}, {7, 0}, {7, 2}}},
        // Caseless: the scheme is found whatever its case.
        UrlCase{"HTTP://Host/a", true, {{1, 13}, {1, 7}, {8, 4}, {12, 0}, {12, 2}}}));

TEST(TRegExp, GroupThatTookNoPartIsZeroZero) {
    TRegExp re("(a)|(b)(c)?");
    ASSERT_EQ(re.Exec("xb"), 3);  // whole match and groups up to the last that took part
    EXPECT_EQ(re.Result().Int(), 3);
    ExpectPair(re, 1, {2, 1});
    // Pair 2 is group (a), which took no part, so it reads start 0 and length 0, unlike pairs past
    // the count, which read NIL.
    ExpectPair(re, 2, {0, 0});
    ExpectPair(re, 3, {2, 1});
    EXPECT_TRUE(re.Result(4)[1].IsNil());
}

TEST(TRegExp, FailedExecKeepsEarlierResults) {
    TRegExp re(kUrl, vido::PCRE_CASELESS);
    EXPECT_EQ(re.Result().Int(), 0);  // nothing before the first match
    EXPECT_TRUE(re.Result(1)[1].IsNil());
    ASSERT_EQ(re.Exec("https://server:8443/x"), 5);
    // An empty subject gives -1, and a start offset past the end is an error below -1. Neither
    // replaces the results of the earlier match.
    EXPECT_EQ(re.Exec(""), -1);
    EXPECT_LT(re.Exec("https://server:8443/x", 100), -1);  // start past the end
    EXPECT_EQ(re.Result().Int(), 5);
    ExpectPair(re, 3, {9, 6});
}

TEST(TRegExp, StartAndExecOptions) {
    TRegExp re("ab");
    // The start offset is 0-based while pairs are 1-based: searching "abxab" from offset 1 finds
    // the second ab at position 4.
    ASSERT_EQ(re.Exec("abxab", 1), 1);
    ExpectPair(re, 1, {4, 2});
    // PCRE_NOTBOL marks the subject start as no line start, so "^" cannot match there.
    EXPECT_EQ(TRegExp("^ab").Exec("ab", 0, vido::PCRE_NOTBOL), -1);
    EXPECT_EQ(TRegExp("ab").Exec("AB"), -1);
    EXPECT_EQ(TRegExp("ab", vido::PCRE_CASELESS).Exec("AB"), 1);
    // Offsets are bytes: "č" is two.
    TRegExp utf("x");
    ASSERT_EQ(utf.Exec("čx"), 1);
    ExpectPair(utf, 1, {3, 1});
}

struct BadPattern {
    const char* pattern;
    long offset;
};

class CompileError : public ::testing::TestWithParam<BadPattern> {};

// A bad pattern leaves Error as a list of the message and the offset in the pattern where
// compiling stopped.
TEST_P(CompileError, GivesMessageAndOffset) {
    TRegExp re(GetParam().pattern);
    EXPECT_FALSE(re.Compiled());
    const rt::Value& e = re.Error();
    ASSERT_EQ(e.Kind(), 'A');
    ASSERT_EQ(e.Size(), 2u);
    EXPECT_FALSE(e[1].Text().empty());
    EXPECT_EQ(e[2].Int(), GetParam().offset);
    // A pattern that did not compile matches nothing and reports an error, not "no match".
    EXPECT_LT(re.Exec("abc"), -1);
    EXPECT_EQ(re.Result().Int(), 0);
}

// "*" fails at offset 0, the unclosed "(" at the end, 4, and the reversed range at 3.
INSTANTIATE_TEST_SUITE_P(TRegExp, CompileError,
                         ::testing::Values(BadPattern{"*abc", 0}, BadPattern{"(abc", 4},
                                           BadPattern{"[z-a]", 3}));

TEST(TRegExp, MessageComesFromTheLibrary) {
    TRegExp re("*abc");
    EXPECT_EQ(re.Error()[1].Text(), "quantifier does not follow a repeatable item");
    EXPECT_TRUE(TRegExp("a").Error().IsNil());
}

TEST(TRegExp, UnknownOptionBitsFailTheCompile) {
    // An option bit the library does not know makes the compile fail with an Error pair.
    TRegExp re("a", 0x40000000);
    EXPECT_FALSE(re.Compiled());
    EXPECT_EQ(re.Error().Size(), 2u);
    TRegExp ok("a");
    EXPECT_LT(ok.Exec("a", 0, 0x00100000), -1);  // newline choice exists only at compile time
}

// Destroy works on a plain and on a studied pattern alike, clears the results and the study, and
// leaves Error NIL because no compile failed.
TEST(TRegExp, DestroyReleasesThePattern) {
    TRegExp never("a(b)");  // never studied
    ASSERT_EQ(never.Exec("ab"), 2);
    never.Destroy();
    EXPECT_FALSE(never.Compiled());
    EXPECT_EQ(never.Result().Int(), 0);
    EXPECT_LT(never.Exec("ab"), -1);
    never.Destroy();  // twice is harmless

    TRegExp studied("a(b)");
    studied.Study();
    ASSERT_EQ(studied.Exec("ab"), 2);
    studied.Destroy();
    EXPECT_FALSE(studied.Studied());
    EXPECT_TRUE(studied.Error().IsNil());
}

// New returns a Value of kind 'O' holding the object, and As<TRegExp> gives the object back for
// calls.
TEST(TRegExp, IsAnObjectAValueCanHold) {
    rt::Value v = TRegExp::New("x");
    EXPECT_EQ(v.Kind(), 'O');
    EXPECT_EQ(v.Obj()->ClassName(), "TRegExp");
    EXPECT_EQ(v.As<TRegExp>()->Exec("ax"), 1);
}

}  // namespace
