// A walk through a device's article list, without I/O: which records stand under their own
// number, which are left off, and where a device that walks in a circle is stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vido/fiscal/articlewalk.h"
#include "vido/fiscal/xmlcontrols.h"

namespace {

using Step = vido::ArticleWalk::Step;

// Each record "number|name" as the device gives it, to "L5" (listed as 5), "U" (left off) or
// "A" (given again: the walk stops).
std::vector<std::string> Walk(bool rising, const std::vector<std::string>& records,
                              long long after = -1) {
    vido::ArticleWalk walk(rising, after);
    std::vector<std::string> out;
    for (const std::string& r : records) {
        const Step step = walk.Take(r.substr(0, r.find('|')), r);
        out.push_back(step == Step::Listed   ? "L" + std::to_string(walk.Plu())
                      : step == Step::Unread ? "U"
                                             : "A");
    }
    return out;
}

TEST(ArticleWalk, RecordByRecord) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        bool rising;
        V records, steps;
    } cases[] = {
        {"rising", true, {"0|a", "1|b", "5|c", "9|d"}, {"L0", "L1", "L5", "L9"}},
        // The device wrote 7 as "3": left off, the ones after it read on.
        {"one that does not rise", true, {"1|a", "5|b", "3|c", "9|d"}, {"L1", "L5", "U", "L9"}},
        {"the same number twice", true, {"1|a", "5|b", "5|c", "6|d"}, {"L1", "L5", "U", "L6"}},
        {"a fraction that is no whole number",
         true,
         {"1|a", "4.99999999999999999|b", "5|c", "5.000|d"},
         {"L1", "U", "L5", "U"}},
        {"whole as written", true, {"5.0|a", "8.000|b"}, {"L5", "L8"}},
        {"the device starts over", true, {"1|a", "5|b", "1|a"}, {"L1", "L5", "A"}},
        {"the same record again", true, {"1|a", "1|a"}, {"L1", "A"}},
        // A device that gives its list in its own order: only a record given again stops.
        {"any order", false, {"9|a", "1|b", "5|c", "9|a"}, {"L9", "L1", "L5", "A"}},
        {"bad numbers in any order", false, {"1e1|a", "-3|b", "|c", "2|d"}, {"U", "U", "U", "L2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Walk(c.rising, c.records), c.steps) << c.name;
    // A walk that starts above 0 (asked from 1 on) leaves 0 off.
    EXPECT_EQ(Walk(true, {"0|a", "1|b"}, 0), (V{"U", "L1"}));
}

TEST(ArticleWalk, TheHighestNumberReadInOrder) {
    vido::ArticleWalk walk(true, 0);
    EXPECT_EQ(walk.Last(), 0);
    walk.Take("7", "7|a");
    walk.Take("2", "2|b");
    EXPECT_EQ(walk.Last(), 7);
    EXPECT_EQ(walk.Plu(), 7);
}

// Control characters in a device's XML, raw or as references, marked so the rest reads.
TEST(XmlControls, MarkedNotLeftToBreakTheDocument) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<a d=\"Hleb\"/>", "<a d=\"Hleb\"/>"},
        {"<a d=\"Dv\x07"
         "a\"/>",
         "<a d=\"Dv&#xFFFD;a\"/>"},
        {"<a d=\"&#1;&#x1F;&#X1b;&#31;\"/>", "<a d=\"&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;\"/>"},
        // Tab, line feed and carriage return are XML's own; so are the references to them
        // and to any letter.
        {"<a>\t\r\n&#9;&#10;&#13;&#65;&#x20;&amp;</a>",
         "<a>\t\r\n&#9;&#10;&#13;&#65;&#x20;&amp;</a>"},
        {"&#;&#x;&#1", "&#;&#x;&#1"},
    };
    for (const Case& c : cases) EXPECT_EQ(vido::MarkControlCharacters(c.in), c.out) << c.in;
}

}  // namespace
