// The PosNet interface operations: customer display, reports with the paper check and the
// question after the daily report, clock change, drawer, and the device's articles on the
// device-articles screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vido/fiscal/articlescreen.h"
#include "tests/vido/fiscal/posnet/posnet_db_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/posnet/posnetformat.h"

namespace {

// The question shown after every daily report. "Da" deletes and defragments; any other answer
// leaves the articles.
const char* kDefragQuestion =
    "Preporucuje se brisanje artikala i defragmentacija memorije printera\nradi poboljsanja "
    "performansi fiskalnog uredjaja.\n \nIzvrsiti operaciju ?";

using Screen = vt::ArticleScreen;

class PosNetOperations : public PosNetDbTest {};

// The display's letters: always the Cyrillic ones.
std::string Cyr(const std::string& text) {
    // Texts on the customer display always go out in the Cyrillic table, so expected requests are
    // built the same way.
    return vido::posnet::FormatTxt(vido::posnet::DeviceLetters(), text, vido::framed::kCp852,
                                   vido::framed::kCpFprCyr);
}

TEST_F(PosNetOperations, CustomerDisplay) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> sent;
    } cases[] = {
        {"no arguments", {}, {"#q|2^|*"}},
        {"two empty", {"", ""}, {"#q|2^|*"}},
        {"blanks", {"   ", " "}, {"#q|2^|*"}},
        {"first only", {"Za uplatu:", ""}, {"#q|0^|" + Cyr("Za uplatu:") + "*"}},
        {"second only", {"", "1.250,00 Din"}, {"#q|1^|" + Cyr("1.250,00 Din") + "*"}},
        {"both, cut",
         {"Hleb beli 500 g, komad", "2 X 55.00"},
         {"#q|0^|" + Cyr("Hleb beli 500 g, kom") + "*", "#q|1^|2 X 55.00*"}},
    };
    Sent();
    for (const Case& c : cases) {
        bool ok = c.args.empty() ? fp.Poruka() : fp.Poruka(c.args[0], c.args[1]);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
    // A refused display line still leaves Poruka true.
    model.Refuse("#q", 4);
    EXPECT_TRUE(fp.Poruka("x", "y"));
    boxes.Clear();
}

// Each report starts with the status query. "P" sends "#w", "R" a fiscal period report, "A" the
// article report. An unknown type, and lower-case "d", stop after the status query with false.
TEST_F(PosNetOperations, ReportsAfterThePaperCheck) {
    struct Case {
        const char* tip;
        bool result;
        std::vector<std::string> sent;
    } cases[] = {
        {"X", false, {"<16>"}},
        {"d", false, {"<16>"}},
        {"P", true, {"<16>", "#w"}},
        {"R", true, {"<16>", "#o|1^|26^|12^|01^|26^|12^|13^"}},
        {"A", true, {"<16>", "#p|1^|0^|1^|9^"}},
    };
    Sent();
    for (const Case& c : cases) {
        EXPECT_EQ(fp.Izvestaj(nullptr, c.tip, rt::Date::FromYmd(2026, 12, 1),
                              rt::Date::FromYmd(2026, 12, 13)),
                  c.result)
            << c.tip;
        EXPECT_EQ(Sent(), c.sent) << c.tip;
    }
    // Out of paper twice: two boxes, then the report.
    sim.Device().QueueStatus({"\x02", "\x02", std::string(1, '\0')});
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"<16>", "<16>", "<16>", "#w"}));
    EXPECT_EQ(boxes.Take(),
              "Paznja ! | Nema papira !\r\n\r\nZamenite papir kako bi prodaja bila moguca ! || "
              "Paznja ! | Nema papira !\r\n\r\nZamenite papir kako bi prodaja bila moguca !");
}

// The first four requests are status, totals, clock and the Z report; the tail starts after them.
// The question is asked in every case, even when the Z report is refused. Closing the box counts
// as "Ne".
TEST_F(PosNetOperations, DailyReportAsksAboutTheArticlesEveryTime) {
    struct Case {
        const char* answer;  // "" closes the box
        bool refuseZ;
        std::vector<std::string> tail;
        const char* mirror;
    } cases[] = {
        {"Ne", false, {"$j"}, "1"},
        {"", false, {"$j"}, "1"},
        {"Da", false, {"$j", "%a", "#j|1^"}, "0"},
        {"Ne", true, {}, "1"},
    };
    for (const Case& c : cases) {
        Exec("delete from fp_artikli");
        Exec("insert into fp_artikli (naziv) values ('Hleb')");
        model.AddArticle("Hleb", 100);
        model.Refuse("#z", c.refuseZ ? 34 : 0);
        if (std::string(c.answer).empty()) script.Close();
        else script.Press(c.answer);
        Sent();
        EXPECT_EQ(fp.Izvestaj(nullptr, "D"), !c.refuseZ) << c.answer;
        auto sent = Sent();
        ASSERT_GE(sent.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(sent.begin() + 4, sent.end()), c.tail) << c.answer;
        EXPECT_EQ(Scalar("select count(*) from fp_artikli"), c.mirror) << c.answer;
        EXPECT_EQ(model.Articles().empty(), std::string(c.mirror) == "0") << c.answer;
        EXPECT_EQ(script.Shown().back().text.toStdString(), kDefragQuestion);
        EXPECT_EQ(script.Shown().back().buttons, (QStringList{"Ne", "Da"}));
    }
    EXPECT_EQ(script.Shown().size(), 4u);
    // Three stored reports for four cases: the refused Z report stores none.
    EXPECT_EQ(Stored().size(), 3u);
    boxes.Clear();
}

// Summer time sends "#t|1^", winter time "#t|0^", the drawer "*w". A refused time change gives
// false.
TEST_F(PosNetOperations, ClockChangeDrawerAndWhatTheDeviceLacks) {
    Sent();
    EXPECT_TRUE(fp.Letnje());
    EXPECT_TRUE(fp.Zimsko());
    EXPECT_TRUE(fp.Fioka());
    model.Refuse("#t", 35);
    EXPECT_FALSE(fp.Letnje());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"#t|1^", "#t|0^", "*w", "#t|1^"}));
    boxes.Clear();

    // A deposit is not supported: a box says so, yet the result is true. Papir and Status send
    // nothing.
    EXPECT_TRUE(fp.Depozit(rt::Money::FromPara(1000)).Bool());
    EXPECT_EQ(boxes.Take(), "Paznja | Komanda nije podrzana od strane FP-a !");
    EXPECT_FALSE(fp.Papir());
    EXPECT_TRUE(fp.Status());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(boxes.Take(), "");
}

TEST_F(PosNetOperations, TestArticleAndDeletingByName) {
    // Whether the client is a tax payer picks the test article's tax group: 3 for a payer, 0
    // otherwise.
    for (bool payer : {true, false}) {
        SysPos->SetNoIVar("Kli_Obveznik", payer);
        model.Refuse("#r", 0);
        EXPECT_TRUE(fp.ArtikalTest());
        EXPECT_EQ(Sent(), std::vector<std::string>{std::string("#r|**** TEST ARTIKAL ****") +
                                                   "*|100@|" + (payer ? "3" : "0") + "^|0^"});
        EXPECT_TRUE(fp.ArtikalBrisi(1, "**** TEST ARTIKAL ****"));
        Sent();
    }
    model.Refuse("#r", 113);
    EXPECT_FALSE(fp.ArtikalTest());
    Sent();
    // The number plays no part.
    model.AddArticle("Hleb", 100);
    // Deleting goes by name only. The second delete of "Hleb" is false, as the article is gone.
    EXPECT_TRUE(fp.ArtikalBrisi(4, "Hleb"));
    EXPECT_FALSE(fp.ArtikalBrisi(9, "Hleb"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"#d|Hleb*", "#d|Hleb*"}));
    boxes.Clear();
}

// With no articles only "$d" is sent. Otherwise the first "$o" asks with an empty name, and each
// next one with the name just read. Three articles give three "$o" requests and no more. Names are
// trimmed, padded to 30 letters and shown in Latin letters. The progress bar ends hidden, at its
// maximum of 3.
TEST_F(PosNetOperations, ReadingTheDevicesArticles) {
    Screen screen;
    fp.ArtikleCitaj(screen);
    EXPECT_TRUE(screen.Rows().empty());
    EXPECT_TRUE(screen.bar_.isHidden());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$d"}));

    model.AddArticle("  Hleb ", 5500, 2);
    model.AddArticle("Jaja", 1999, 3, 2);
    model.AddArticle(std::string("\xD7\xE0\xF8\xE0"), 250, 1);  // Чаша
    fp.ArtikleCitaj(screen);
    const std::string pad = std::string(26, ' ');
    EXPECT_EQ(screen.Rows(),
              (std::vector<std::string>{"1|Hleb" + pad + "|2|55.00", "2|Jaja" + pad + "|3|19.99",
                                        "3|Čaša" + pad + "|1|2.50"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$d", "$o|*|4^", "$o|Hleb*|4^", "$o|Jaja*|4^"}));
    EXPECT_TRUE(screen.bar_.isHidden());
    EXPECT_EQ(screen.bar_.GetMax().Int(), 3);
    EXPECT_EQ(screen.bar_.EditBuffer().Int(), 3);

    // A failure at the second article keeps the first row.
    model.Refuse("$o", 20);
    // The counter is held through a shared pointer, so every copy of the handler counts the same
    // answers.
    auto answered = std::make_shared<int>(0);
    sim.Device().On("$o", [answered](const vido::posnet::Params&) {
        if ((*answered)++ == 0)
            return vt::PosNetAnswer::Data({{"Prvi", "*"}, {"100", "@"}, {"0", "^"}, {"0", "^"}});
        return vt::PosNetAnswer::Ack(20);
    });
    screen.Forget();
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(screen.Rows(), (std::vector<std::string>{"1|Prvi" + pad + "|0|1.00"}));
    EXPECT_TRUE(screen.bar_.isHidden());
    // The short read is reported as unfinished, while the row already read stays.
    EXPECT_EQ(screen.unfinished, 1) << "the list read short is told";
    boxes.Clear();
}

// A record whose name holds a control character or whose tax group does not read is left
// off by its place in the device's order; the reading goes on after it. A device that gives
// a name again walks in a circle: the reading ends short there.
TEST_F(PosNetOperations, RecordsThatDoNotReadAmongGoodOnes) {
    // Kafa's tax group 250 does not read, and "Dv\x07a" holds a control character. Both land in
    // unlisted under their places 2 and 3, and reading goes on to Mleko at place 4.
    model.AddArticle("Ajvar", 100, 2);
    model.AddArticle(
        "Dv\x07"
        "a",
        100, 2);
    model.AddArticle("Kafa", 100, 250);
    model.AddArticle("Mleko", 100, 2);
    Screen screen;
    fp.ArtikleCitaj(screen);
    const std::string pad = std::string(25, ' ');
    EXPECT_EQ(screen.Rows(),
              (std::vector<std::string>{"1|Ajvar" + pad + "|2|1.00", "4|Mleko" + pad + "|2|1.00"}));
    EXPECT_EQ(screen.unlisted, (std::vector<std::string>{"2|Dv\x07"
                                                         "a",
                                                         "3|Kafa"}));
    EXPECT_EQ(screen.unfinished, 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$d", "$o|*|4^", "$o|Ajvar*|4^",
                                                "$o|Dv\x07"
                                                "a*|4^",
                                                "$o|Kafa*|4^"}));

    // Every answer now names "Prvi", so the second answer repeats the name just asked with. The
    // reading ends there, marked unfinished, after one row.
    sim.Device().On("$o", [](const vido::posnet::Params&) {
        return vt::PosNetAnswer::Data({{"Prvi", "*"}, {"100", "@"}, {"0", "^"}, {"0", "^"}});
    });
    screen.Forget();
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(screen.Rows(),
              (std::vector<std::string>{"1|Prvi" + std::string(26, ' ') + "|0|1.00"}));
    EXPECT_EQ(screen.unfinished, 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$d", "$o|*|4^", "$o|Prvi*|4^"}));
    boxes.Clear();
}

}  // namespace
