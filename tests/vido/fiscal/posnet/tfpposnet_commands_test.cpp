// The PosNet device commands as the simulated device parsed them, the status byte, the
// daily report stored from the device's figures and deleting all device articles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/vido/fiscal/posnet/posnet_db_fixture.h"

namespace {

using rt::Money;
using Lines = std::vector<std::pair<std::string, std::string>>;

// Each code is cut to a char, so codes above 127 come out as the raw byte the device expects.
std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += char(c);
    return s;
}

class PosNetCommands : public PosNetDbTest {};

// Each case runs one call and compares what the simulated device parsed: fields joined by "|",
// each ending in its type character. An empty list means the call sent nothing.
TEST_F(PosNetCommands, RequestsAsTheDeviceParsedThem) {
    const std::string name35(35, 'N');
    const std::string blank40(40, ' ');
    Lines two = {{"Kasir: Pera", "normal"}, {"Racun 12", "normal"}};
    Lines big = {{"Dupli red", "double"}, {"Normal", "Normal"}};
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> sent;
    } cases[] = {
        {"SetAdv normal",
         [&] { fp.SetAdv(two); },
         {"#i|Kasir: Pera" + std::string(29, ' ') + "*|Racun 12" + std::string(32, ' ') + "*|" +
          blank40 + "*|" + blank40 + "*|" + blank40 + "*|" + blank40 + "*|" + blank40 +
          "*|0^|0^|0^|0^|0^|0^|0^"}},
        {"SetAdv double",
         [&] { fp.SetAdv(big); },
         {"#i|Dupli red" + std::string(11, ' ') + "*|Normal" + std::string(14, ' ') + "*|" +
          blank40 + "*|" + blank40 + "*|" + blank40 + "*|" + blank40 + "*|" + blank40 +
          "*|1^|0^|0^|0^|0^|0^|0^"}},
        {"DocLine center double",
         [&] { fp.DocLine("center", "double", std::string(40, 'x')); },
         {"#l|5^|" + std::string(18, 'x') + "*"}},
        {"DocLine RIGHT normal",
         [&] { fp.DocLine("RIGHT", "normal", std::string(40, 'x')); },
         {"#l|2^|" + std::string(36, 'x') + "*"}},
        {"DocLine unknown words",
         [&] { fp.DocLine("middle", "tall", "kratko"); },
         {"#l|0^|kratko*"}},
        {"DspOut Cyrillic",
         [&] { fp.DspOut(0, " Čaša   "); },
         {"#q|0^|" + Bytes({215, 224, 248, 224}) + "*"}},
        {"DstSet Summer", [&] { EXPECT_TRUE(fp.DstSet("Summer")); }, {"#t|1^"}},
        {"DstSet winter", [&] { EXPECT_TRUE(fp.DstSet("winter")); }, {"#t|0^"}},
        {"DstSet unknown", [&] { EXPECT_FALSE(fp.DstSet("x")); }, {}},
        {"PerRep FISCAL",
         [&] {
             fp.PerRep("FISCAL", rt::Date::FromYmd(2009, 3, 5), rt::Date::FromYmd(2009, 3, 31));
         },
         {"#o|1^|09^|03^|05^|09^|03^|31^"}},
        {"PerRep nonfiscal",
         [&] {
             fp.PerRep("nonfiscal", rt::Date::FromYmd(2026, 12, 1),
                       rt::Date::FromYmd(2026, 12, 13));
         },
         {"#o|0^|26^|12^|01^|26^|12^|13^"}},
        {"PerRep unknown", [&] { EXPECT_FALSE(fp.PerRep("x", {}, {}).Accepted()); }, {}},
        {"TrsLine long name",
         [&] { fp.TrsLine(name35, Money::FromPara(250), 1.5, 2, "KOM"); },
         {"*l|" + std::string(30, 'N') + "*|250@|1500@|2^|0^"}},
        {"TrsLine kg",
         [&] { fp.TrsLine("Jaja", Money::FromPara(1999), 0.25, 3, " kg "); },
         {"*l|Jaja" + std::string(26, ' ') + "*|1999@|250@|3^|2^"}},
        {"TrsLine negative",
         [&] { fp.TrsLine("Povrat", Money::FromPara(100), -2, 0, "l"); },
         {"*l|Povrat" + std::string(24, ' ') + "*|100@|-2000@|0^|4^"}},
        {"TrsEnd",
         [&] { fp.TrsEnd(Money::FromPara(500), Money(), Money::FromPara(250)); },
         {"*e|500@|0@|250@"}},
        {"PluAdd",
         [&] { fp.PluAdd("Hleb", "kg", 3, Money::FromPara(100)); },
         {"#r|Hleb*|100@|3^|2^"}},
        {"PluFind NEXT", [&] { fp.PluFind("NEXT ", ""); }, {"$o|*|4^"}},
        {"PluFind last", [&] { fp.PluFind("last", "Hleb"); }, {"$o|Hleb*|1^"}},
        {"PluReport", [&] { fp.PluReport("full", "reading", "sold", 9); }, {"#p|1^|0^|1^|9^"}},
        {"PluRepLine", [&] { fp.PluRepLine("x", "clearing", "Hleb"); }, {"#p|0^|1^|Hleb*"}},
        {"TrsLineGet", [&] { fp.TrsLineGet(3); }, {"*g|3@"}},
        {"PluDefrag", [&] { fp.PluDefrag(" FAST"); }, {"#j|0^"}},
    };
    // Sent drains what was parsed so far, so the first case sees only its own requests.
    Sent();
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
    // SetAdv pads the caller's vector up to seven lines with blank "normal" ones. Every header
    // request therefore has seven texts and seven flags.
    EXPECT_EQ(two.size(), 7u);
    EXPECT_EQ(two[6], (std::pair<std::string, std::string>{"", "normal"}));
    // A vector longer than seven is not cut, yet the request still carries only fourteen fields.
    Lines nine(9, {"L", "normal"});
    fp.SetAdv(nine);
    EXPECT_EQ(nine.size(), 9u);
    ASSERT_EQ(sim.Link().Parsed().back().params.size(), 14u);
}

// The Cyrillic switch governs names sent to the device (TrsLine, PluDel).
TEST_F(PosNetCommands, NamesInTheDevicesLetters) {
    fp.CpCyr = true;
    Sent();
    // The digraphs count one letter each, so the name is still 30 wide.
    fp.TrsLine("Ljiljana Njegoš", Money::FromPara(100), 1, 2, "");
    fp.PluDel("Čaša");
    fp.CpCyr = false;
    // DspOut sends Cyrillic bytes even with the switch off (sent[2]), while PluDel then sends the
    // Latin "Casa" (sent[3]).
    fp.DspOut(1, "Čaša");
    fp.PluDel("Čaša");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    // 15 letters give 12 bytes, since Lj and Nj are one byte each, plus 18 blanks: 30 letters
    // wide.
    EXPECT_EQ(sent[0], "*l|" + Bytes({138, 232, 154, 224, 237, 224, ' ', 140, 229, 227, 238, 248}) +
                           std::string(18, ' ') + "*|100@|1000@|2^|0^");
    EXPECT_EQ(sent[1], "#d|" + Bytes({215, 224, 248, 224}) + "*");
    EXPECT_EQ(sent[2], "#q|1^|" + Bytes({215, 224, 248, 224}) + "*");
    EXPECT_EQ(sent[3], "#d|Casa*");
}

// AddArticle takes the price in para, so 1999 reads back as 19.99. Field numbers start at 1: the
// four fields are name, price, tax group and unit text.
TEST_F(PosNetCommands, RepliesReadBack) {
    model.AddArticle("Jaja", 1999, 2, 2);
    auto found = fp.PluFind("next", "");
    ASSERT_EQ(found.fields.size(), 4u);
    EXPECT_EQ(found.Field(1).Text(), "Jaja");
    EXPECT_DOUBLE_EQ(found.Number(2), 19.99);
    EXPECT_EQ(found.Number(3), 2);
    EXPECT_EQ(found.Field(4).Text(), "KG ");
    EXPECT_EQ(fp.PluGet("Jaja").Field(4).Text(), "KG ");
    // A refusal converts nothing.
    auto missing = fp.PluFind("next", "Jaja");
    // The refusal shows one box with the device error layout; Take empties it so later checks
    // start clean.
    EXPECT_EQ(missing.kind, vido::posnet::Reply::Kind::Refused);
    EXPECT_EQ(boxes.Take(),
              "Paznja | Komanda    :$o\r\nKod greske :20\r\nOpis greske:Artikal nepostoji");

    auto [date, time] = fp.GetClk();
    EXPECT_EQ(date, rt::Date::FromYmd(2009, 3, 5));
    EXPECT_EQ(time, "08:07:00");
    // Vreme ignores its arguments and returns the device's clock.
    EXPECT_EQ(fp.Vreme(rt::Date::FromYmd(2020, 1, 1), "11:11:11"),
              (std::pair{rt::Date::FromYmd(2009, 3, 5), std::string("08:07:00")}));
    model.SetClock({26, 2, 30, 23, 59});  // no such day
    // A clock reading that is no real date gives an empty date, not a wrong one.
    EXPECT_TRUE(fp.GetClk().first.IsEmpty());
    model.Refuse("$c", 5);
    // A refused clock query gives an empty date and the masked time "__:__:__".
    EXPECT_EQ(fp.GetClk(), (std::pair{rt::Date(), std::string("__:__:__")}));
    boxes.Clear();
}

// Flags follow the first status byte from its top bit down. 2 sets flag 6, and 130 (128+2) sets
// flags 0 and 6. In {1, 255} only the 1 counts, setting flag 7; the second byte is ignored.
TEST_F(PosNetCommands, StatusFlags) {
    struct Case {
        std::string bytes;
        std::vector<bool> flags;
    } cases[] = {
        {Bytes({2}), {false, false, false, false, false, false, true, false}},
        {Bytes({0}), std::vector<bool>(8, false)},
        {Bytes({130}), {true, false, false, false, false, false, true, false}},
        {Bytes({1, 255}), {false, false, false, false, false, false, false, true}},
    };
    Sent();
    for (const Case& c : cases) {
        sim.Device().SetStatus(c.bytes);
        EXPECT_EQ(fp.QrySts(), c.flags) << int(static_cast<unsigned char>(c.bytes[0]));
        // ProvPapir reads flag 6 through a status query of its own.
        EXPECT_EQ(fp.ProvPapir(), c.flags[6]);
    }
    // Four cases with two queries each ("<16>") give eight requests.
    EXPECT_EQ(Sent(), std::vector<std::string>(8, "<16>"));
    EXPECT_EQ(boxes.Take(), "");

    // No byte: the wait ends after its bound with every flag false.
    sim.SetFaults({.silent = true});
    // The fake clock starts at 0, so the bound on the wait can be read off it.
    fakeNow = 0;
    EXPECT_EQ(fp.QrySts(), std::vector<bool>(8, false));
    EXPECT_GE(fakeNow, 5);
    EXPECT_LT(fakeNow, 10);
    EXPECT_EQ(boxes.Take(), "Greska ! | Uređaj se ne odaziva.");
}

// Against a silent device TrsHdr sends the status query, then "*w" and "*t". It shows two boxes,
// both answered "Ne", and gives up.
TEST_F(PosNetCommands, SilentDeviceNeverHoldsTheReceiptHeader) {
    sim.SetFaults({.silent = true});
    step = 10;
    script.Press("Ne").Press("Ne");
    fp.TrsHdr();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"<16>", "*w", "*t"}));
    EXPECT_EQ(script.Shown().size(), 2u);
}

// The requests go totals, clock, Z report with the clock's two-digit fields, then the report
// number. In the stored row the negative total (-500) is stored as 0.00. The first amount is the
// sum of the rest: 995 + 250 = 1245, that is 12.45.
TEST_F(PosNetCommands, DailyReportStoresTheDevicesTotals) {
    model.SetTotals({995, 0, -500, 250, 0, 0, 0, 0, 0});
    model.SetClock({26, 12, 13, 21, 5});
    Sent();
    EXPECT_TRUE(fp.DayRep());
    EXPECT_EQ(boxes.Take(), "");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$t", "$c", "#z|26^|12^|13^|21^|05^", "$j"}));
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"1", "12.45", "9.95", "0.00", "0.00", "2.50", "0.00",
                                        "0.00", "0.00", "0.00", "0.00", "2026-12-13", "D"}));
    EXPECT_EQ(model.ZCount(), 1);
}

TEST_F(PosNetCommands, DailyReportStopsWhereTheDeviceFails) {
    // The Z report refused: no number asked, nothing stored.
    model.Refuse("#z", 8);
    Sent();
    EXPECT_FALSE(fp.DayRep());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$t", "$c", "#z|09^|03^|05^|08^|07^"}));
    EXPECT_TRUE(Stored().empty());
    // Code 0 lifts the refusal for the cases that follow.
    model.Refuse("#z", 0);

    // A silent clock: no Z report without its date.
    step = 10;
    sim.Device().On("$c", [](const vido::posnet::Params&) { return vt::PosNetAnswer::Silence(); });
    script.Press("Ne");
    EXPECT_FALSE(fp.DayRep());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$t", "$c"}));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(model.ZCount(), 0);
    vt::PosNetModel fresh(sim.Device());  // the clock answers again

    // Totals that could not be read: the cashier decides.
    fresh.Refuse("$t", 27);
    // The first answer to the totals box ("Ne") stops the report after "$t". The second ("Da")
    // runs it to the end without totals.
    script.Press("Ne").Press("Da");
    EXPECT_FALSE(fp.DayRep());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$t"}));
    EXPECT_TRUE(fp.DayRep());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$t", "$c", "#z|09^|03^|05^|08^|07^", "$j"}));
    // Three boxes: one from the silent clock and one from each totals question.
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[1].text,
              "Iznosi dana nisu procitani sa uredjaja.\nUraditi dnevni izvestaj bez njih ?");

    // The number lost after a Z report: the report is stored with number 0.
    fresh.Refuse("$t", 0);
    // A refused number query after a done Z report still stores the row, with number 0.
    fresh.Refuse("$j", 27);
    EXPECT_TRUE(fp.DayRep());
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_EQ(fresh.ZCount(), 2);
    sim.Stop();
}

// Only a delete-all that answers 0 sends the defragmentation "#j|1^" and empties the local
// fp_artikli mirror. Another value or a refusal leaves the mirror's row.
TEST_F(PosNetCommands, DeletingAllArticles) {
    struct Case {
        const char* name;
        int refused;
        int result;
        std::vector<std::string> sent;
        const char* mirror;
    } cases[] = {
        {"deleted", 0, 0, {"%a", "#j|1^"}, "0"},
        {"another value", 0, 3, {"%a"}, "1"},
        {"refused", 254, 0, {"%a"}, "1"},
    };
    for (const Case& c : cases) {
        Exec("delete from fp_artikli");
        Exec("insert into fp_artikli (naziv, plu) values ('Hleb', null)");
        model.Refuse("%a", c.refused);
        model.SetDeleteAllResult(c.result);
        Sent();
        fp.PluDelAll();
        EXPECT_EQ(Sent(), c.sent) << c.name;
        EXPECT_EQ(Scalar("select count(*) from fp_artikli"), c.mirror) << c.name;
    }
    boxes.Clear();
}

}  // namespace
