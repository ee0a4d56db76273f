// The HCP operations outside the receipt over the simulated printer and the real database:
// the device's articles read and deleted, the report kinds, the sold-articles document and
// the daily report stored with the device's figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/money.h"
#include "runtime/text.h"
#include "tests/vido/fiscal/fptestkit.h"
#include "tests/vido/fiscal/hcp/hcp_db_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/clock.h"
#include "vido/data/thash.h"
#include "vido/fiscal/hcp/hcpcommands.h"

namespace {

using namespace std::string_literals;
using rt::Money;
namespace hcp = vido::hcp;

// The screen's rows as "sifra naziv tarifa cena", the name trimmed.
std::vector<std::string> ScreenRows(vido::THash& hs) {
    std::vector<std::string> out;
    // GoTop first, so the rows start from the top whatever row the cursor was left on. CENA goes
    // through Money, so a record price of 12345 shows as 123.45.
    for (hs.GoTop(); !hs.Eof(); hs.Skip())
        out.push_back(std::to_string(hs.Get("SIFRA").Int()) + " " +
                      rt::AllTrim(hs.Get("NAZIV").Text()) + " " +
                      std::to_string(hs.Get("TARIFA").Int()) + " " +
                      Money::FromValue(hs.Get("CENA")).Text());
    return out;
}

// Builds one article's device record through hcp::ArticleRecordBytes. Each size noted below is the
// name's length plus nine, and the assert after them counts one more length byte for each record.
std::string Record(unsigned long long plu, const std::string& name, int tax,
                   unsigned long long price) {
    return hcp::ArticleRecordBytes({plu, name, tax, price});
}

// Fixture for the operations that talk to the simulated device directly. starts holds, in order,
// the start number of every 0x13 request since it was last cleared.
class Operations : public HcpDbTest<vt::Hcp> {
protected:
    // Answers 0x13 with the replies in turn (the last one again after them), keeping the
    // start numbers asked.
    void Replies(std::vector<vt::HcpAnswer> replies) {
        // replies is captured by copy, so the handler keeps its list after Replies returns. The
        // start number is decoded from the request's payload with ByteToNum before a reply is
        // picked.
        sim.Device().On(0x13, [this, replies](std::string_view p) {
            starts.push_back(long(hcp::ByteToNum(p)));
            // starts has just grown, so for a non-empty list the index is at least 0. With two
            // replies, the first request gets replies[0] and the second and every later one get
            // replies[1].
            return replies[std::min(starts.size(), replies.size()) - 1];
        });
    }
    std::vector<long> starts;
};

// Each case gives the 0x13 replies and the start numbers the driver must ask. After a read the
// next start is one past the highest number kept: records ending at 12 give {1, 13}, and those
// kept up to 9 give {1, 10}. A refusal with code 18 or the record numbered 65000 ends the list
// whole; any other stop leaves the screen unfinished. Each refusal leaves one box.
TEST_F(Operations, ReadingTheDevicesArticles) {
    const std::string three = Record(5, "Trinaest slov", 4, 12345) +       // 22 bytes
                              Record(9, "Dvadeset slova ovde.", 1, 100) +  // 29
                              Record(12, "Devet slo", 0, 0);               // 18
    ASSERT_EQ(three.size(), 23u + 30 + 19);  // each with its length byte
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<vt::HcpAnswer> replies;
        std::vector<long> starts;
        V rows;
        int boxes;
        V unlisted;  // the records left off, "number|name"
        // Compared with screen.unfinished, where true expects 0 and false expects 1.
        bool whole;  // read to the device's end of the list
    } cases[] = {
        {"first request refused", {{{}, 18}}, {1}, {}, 1, {}, true},
        {"a refusal other than the list's end", {{{}, 19}}, {1}, {}, 1, {}, false},
        {"three records, then none after them",
         {{three}, {{}, 18}},
         {1, 13},
         {"5 Trinaest slov 4 123.45", "9 Dvadeset slova ovde. 1 1.00", "12 Devet slo 0 0.00"},
         1,
         {},
         true},
        {"the test article ends it",
         {{Record(64999, "A", 2, 1) + Record(65000, "T", 0, 100)}},
         {1},
         {"64999 A 2 0.01", "65000 T 0 1.00"},
         0,
         {},
         true},
        {"an empty reply ends it short",
         {{Record(3, "A", 2, 1)}, {""}},
         {1, 4},
         {"3 A 2 0.01"},
         0,
         {},
         false},
        {"a malformed length ends it short",
         {{Record(3, "A", 2, 1) + "\x05\x01\x02"s}},
         {1},
         {"3 A 2 0.01"},
         0,
         {},
         false},
        // The device asked from 8 on gave 2: left off, and the start would not grow.
        {"a start that does not grow ends it short",
         {{Record(7, "B", 1, 1)}, {Record(2, "C", 1, 1)}},
         {1, 8},
         {"7 B 1 0.01"},
         0,
         {"2|C"},
         false},
        // One record out of order or with a control character in its name is left off;
        // the others are read on, and the next start follows the last one in order.
        {"bad records among good ones",
         {{Record(1, "A", 1, 1) + Record(5, "B", 1, 1) + Record(3, "C", 1, 1) +
           Record(6,
                  "D\x07"
                  "d",
                  1, 1) +
           Record(9, "E", 1, 1)},
          {{}, 18}},
         {1, 10},
         {"1 A 1 0.01", "5 B 1 0.01", "9 E 1 0.01"},
         1,
         {"3|C",
          "6|D\x07"
          "d"},
         true},
        {"a record given again ends it short",
         {{Record(1, "A", 1, 1) + Record(1, "A", 1, 1)}},
         {1},
         {"1 A 1 0.01"},
         0,
         {},
         false},
    };
    vt::ArticleScreen screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is read twice, with starts, boxes and the screen reset in between, so any
        // state the driver keeps from one read to the next would change the second pass's outcome.
        for (int twice = 0; twice < 2; ++twice) {
            starts.clear();
            boxes.Clear();
            screen.Forget();
            // Registered on each pass with this case's replies, before the read asks for its first
            // start.
            Replies(c.replies);
            fp.ArtikleCitaj(screen);
            EXPECT_EQ(starts, c.starts);
            EXPECT_EQ(ScreenRows(screen.Hs()), c.rows);
            EXPECT_EQ(int(boxes.Messages().size()), c.boxes);
            EXPECT_EQ(screen.unlisted, c.unlisted);
            EXPECT_EQ(screen.unfinished, c.whole ? 0 : 1);
        }
    }
}

// A mirror row and a device article are set up first so that the two outcomes differ. A refused
// 0x0E (code 103) keeps the row and raises the error box and then the collision warning; an
// accepted one empties the mirror.
TEST_F(Operations, DeletingAllArticles) {
    Exec("insert into fp_artikli (naziv, sifra, plu, cena, stt) values ('A', '1', 1, 1, true)");
    printer.AddArticle(1, {"A", 2, 100});
    sim.Device().On(0x0E, [](std::string_view) { return vt::HcpAnswer{{}, 103}; });
    fp.ArtikleBrisi();
    EXPECT_EQ(Mirror().size(), 1u);
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].title, "Greska [TFpHcp:0E]");
    EXPECT_EQ(boxes.Messages()[1].title, "Upozorenje");
    EXPECT_EQ(boxes.Messages()[1].text,
              "Operacija brisanja artikala nije uspela.\r\nPostoji mogucnost kolizije artikala "
              "izmedju racunara i printera.\r\nOdaberite iz Opcija (FP-artikli) i pokusajte da "
              "sredite problem.");

    // Cleared so that Take sees only the success notice of the second attempt.
    boxes.Clear();
    sim.Device().On(0x0E, [](std::string_view) { return vt::HcpAnswer{}; });
    fp.ArtikleBrisi();
    EXPECT_TRUE(Mirror().empty());
    EXPECT_EQ(boxes.Take(), "Obavestenje | Svi artikli iz FP-a su obrisani.");
}

// None of the first group may reach the device, so the request count is taken before and compared
// after. Each call's boxes are taken one by one, so a case that raises none expects the empty
// string.
TEST_F(Operations, OperationsWithoutAndWithTheDevice) {
    const auto before = sim.Requests().size();
    struct Case {
        const char* name;
        std::function<bool()> call;
        bool result;
        std::string boxes;
    } quiet[] = {
        {"Depozit", [&] { return fp.Depozit(Money::FromPara(100)).Bool(); }, true,
         "Paznja ! | Opcija nije podrzana od strane FP-a"},
        {"Status", [&] { return fp.Status(); }, true, ""},
        {"Letnje", [&] { return fp.Letnje(); }, false,
         "Paznja | Opcija nije podrzana od strane FP-a !"},
        {"Zimsko", [&] { return fp.Zimsko(); }, false,
         "Paznja | Opcija nije podrzana od strane FP-a !"},
        {"Izvestaj d", [&] { return fp.Izvestaj(nullptr, "d"); }, false, ""},
        {"Izvestaj DD", [&] { return fp.Izvestaj(nullptr, "DD"); }, false, ""},
    };
    for (const auto& c : quiet) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(boxes.Take(), c.boxes) << c.name;
    }
    EXPECT_EQ(sim.Requests().size(), before);

    SysPos->SetNoIVar("Kli_Obveznik", true);
    EXPECT_TRUE(fp.ArtikalTest());
    EXPECT_EQ(Sent(0x0C).back(),
              "E8 FD 00 00 " + vt::Hex("**** TEST ARTIKAL ****") + " 03 64 00 00 00");
    EXPECT_TRUE(fp.ArtikalBrisi(65000, "x"));
    EXPECT_FALSE(fp.ArtikalBrisi(65000, "x"));  // gone already
    EXPECT_TRUE(fp.Papir());
    EXPECT_TRUE(fp.Papir(3));
    // One feed comes from Papir() and three from Papir(3): 1 + 3 = 4.
    EXPECT_EQ(printer.Feeds(), 4);
    EXPECT_TRUE(fp.Fioka());
    EXPECT_TRUE(fp.Poruka("Racun", "120.00"));
    // The display's first row is padded to 20 characters: "Racun" is 5, followed by 15 blanks.
    EXPECT_EQ(printer.Display().first, "Racun" + std::string(15, ' '));
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P"));
    EXPECT_EQ(printer.XReports(), 1);
    EXPECT_TRUE(
        fp.Izvestaj(nullptr, "R", rt::Date::FromYmd(2000, 1, 2), rt::Date::FromYmd(2000, 1, 3)));
    EXPECT_EQ(printer.Periods().size(), 1u);
    fp.SetToday([] { return rt::Date::FromYmd(2026, 1, 4); });  // winter: one hour ahead
    // The device clock counts milliseconds from 01.01.2000, so one day plus ten hours reads
    // 02.01.2000 10:00, and with the winter hour 11:00:00 is expected.
    printer.SetClock(86400000ULL + 3600000ULL * 10);
    EXPECT_EQ(fp.Vreme(), std::make_pair(rt::Date::FromYmd(2000, 1, 2), std::string("11:00:00")));
}

// Writes sales straight into the year schema's document tables, and reads back the text lines the
// device printed.
class SoldArticles : public Operations {
protected:
    // A fiscalised sale of this till on the day, with its lines {sifra, kol, cena}.
    void Sale(int n, const std::string& day, std::vector<std::vector<std::string>> lines,
              const std::string& objekat = "002", bool fiscal = true) {
        // Six digits and the terminating null fit in eight bytes.
        char broj[8];
        std::snprintf(broj, sizeof broj, "%06d", n);
        Exec("insert into " + Year() +
             ".vido_dok (kid, objekat, vd, broj, datum, tip, stt_fp) values ('001', '" + objekat +
             "', '255', '" + broj + "', '" + day + " 10:30', 'S', " + (fiscal ? "true" : "false") +
             ")");
        // Each line's dokid joins the till, the fixed 255 and the number, e.g. "002255000001" for
        // sale 1 of till 002.
        for (const auto& l : lines)
            Exec("insert into " + Year() +
                 ".vido_stav (kid, dokid, sifra, kol, cena) values "
                 "('001', '" +
                 objekat + "255" + broj + "', '" + l[0] + "', " + l[1] + ", " + l[2] + ")");
    }
    // The document's text lines, blanks on the right removed, "|" before a bold one.
    std::vector<std::string> Printed() {
        std::vector<std::string> out;
        for (const auto& l : printer.TextLines())
            out.push_back((l[1] == '\xFF' ? "" : "|") + rt::RTrim(l.substr(2)));
        return out;
    }
};

TEST_F(SoldArticles, OneRowPerArticleAndPrice) {
    Article("000001", "Mleko", 1, "120");
    Article("000002", "Hleb", 4, "45");
    const std::string dash(32, '-');
    const rt::Date today = vido::Today();
    auto iso = [](const rt::Date& d) {
        char t[16];
        std::snprintf(t, sizeof t, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
        return std::string(t);
    };
    // Sales 3 (till 003) and 4 (not fiscalised) must never show. In the second case Hleb's 3.000
    // is sale 1's 2 plus sale 2's 1, while Mleko's two prices stay as two rows.
    Sale(1, "2026-03-10", {{"000001", "1234.5", "120"}, {"000002", "2", "45"}});
    Sale(2, "2026-03-11", {{"000001", "1", "130"}, {"000002", "1", "45"}});
    Sale(3, "2026-03-11", {{"000001", "5", "1"}}, "003");         // another till
    Sale(4, "2026-03-11", {{"000001", "7", "1"}}, "002", false);  // not fiscalised
    Sale(5, iso(today), {{"000002", "3", "45"}});
    const std::string head =
        "|   " + fp.FormatTxt("Izveštaj prodatih artikala", "CP_852", "CP_FPR_LAT", "*");
    struct Case {
        const char* name;
        rt::Date from, to;
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing sold",
         rt::Date::FromYmd(2026, 3, 1),
         rt::Date::FromYmd(2026, 3, 9),
         {head, "|           09.03.2026", dash, dash}},
        {"two prices, two rows",
         rt::Date::FromYmd(2026, 3, 9),
         rt::Date::FromYmd(2026, 3, 11),
         {head, "|           11.03.2026", dash, "|000001 Mleko", "Kol:     1.000 Cena:      130.00",
          "|000001 Mleko", "Kol: 1,234.500 Cena:      120.00", "|000002 Hleb",
          "Kol:     3.000 Cena:       45.00", dash}},
        {"no dates: today",
         {},
         {},
         {head, "|           " + today.ToString(), dash, "|000002 Hleb",
          "Kol:     3.000 Cena:       45.00", dash}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = printer.TextLines().size();
        // The sold-articles document is non-fiscal, and Izvestaj returns false for it even though
        // it prints.
        EXPECT_FALSE(fp.Izvestaj(nullptr, "A", c.from, c.to));
        auto lines = Printed();
        // Only this case's lines are compared; the lines printed by earlier cases are cut off
        // using the count taken before.
        lines.erase(lines.begin(), lines.begin() + long(before));
        // The order of one article's prices is the database's.
        if (lines.size() == 10 && lines[4] > lines[6]) {
            std::swap(lines[3], lines[5]);
            std::swap(lines[4], lines[6]);
        }
        EXPECT_EQ(lines, c.lines);
        // 0x01 in the first byte marks the document's last line; earlier lines carry 0x00 there.
        EXPECT_EQ(printer.TextLines().back()[0], '\x01');  // the last line ends the document
    }
    auto journal = printer.Model().Journal();
    EXPECT_EQ(journal.back(), "KRAJ NEFISKALNOG DOKUMENTA");
    // None of the three cases may raise a box, the empty one included.
    EXPECT_EQ(boxes.Messages().size(), 0u);
}

class DailyReport : public Operations {
protected:
    // Every column comes back as text and the rows come in dokid order, so comparisons are on the
    // stored strings, with datum as DD.MM.YYYY.
    std::vector<std::vector<std::string>> Stored() {
        return Rows(
            "select r.broj::text, r.iznos::text, r.gotovina::text, r.kartica::text, "
            "r.cek::text, r.t0::text, r.t2::text, r.t8::text, r.t9::text, "
            "to_char(r.datum, 'DD.MM.YYYY'), r.vreme from " +
            Year() + ".vido_report r order by r.dokid");
    }
    // A 0x56 answer: counter, nine groups (group g holds g + 1 para), cash, card, cheque.
    static vt::HcpAnswer Totals(unsigned long long counter, unsigned long long cash,
                                unsigned long long card, unsigned long long cheque) {
        // The answer is 4 bytes of counter, then nine 8-byte groups and three 8-byte payment
        // amounts, 100 bytes in all.
        std::string data = hcp::NumToByte(4, double(counter));
        for (int g = 0; g < 9; ++g) data += hcp::NumToByte(8, double(g + 1));
        for (auto v : {cash, card, cheque}) data += hcp::NumToByte(8, double(v));
        return {data};
    }
};

// The stored figures come from the two 0x56 answers: the amounts from the first, taken before the
// Z report, and the number from the second. iznos is 123.45 + 6.78 + 90.00 = 220.23, and t0, t2
// and t8 are groups 1, 3 and 9, holding 1, 3 and 9 para.
TEST_F(DailyReport, TheDevicesFiguresAreStored) {
    fp.SetToday([] { return rt::Date::FromYmd(2026, 1, 4); });
    printer.SetClock(86400000ULL * 9500 + 3600000ULL * 20);  // 04.01.2026 21:00 (UTC+1)
    int asked = 0;
    sim.Device().On(0x56, [&asked](std::string_view) {
        // The first request gets the day's figures; every later one gets counter 42 with zero
        // amounts.
        return ++asked == 1 ? Totals(7, 12345, 678, 9000) : Totals(42, 0, 0, 0);
    });
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    auto log = sim.Requests();
    ASSERT_GE(log.size(), 4u);
    // The totals request and then the Z report (0x58) must be the third- and second-to-last
    // requests, in that order.
    EXPECT_EQ(vt::Hex(log[log.size() - 3]), "02 01 56 00 57");
    EXPECT_EQ(vt::Hex(log[log.size() - 2]), "02 01 58 00 59");
    EXPECT_EQ(printer.ZReports(), 1);
    EXPECT_EQ(printer.Model().Journal().back(), "DNEVNI IZVESTAJ 1 0.00");
    EXPECT_EQ(Stored(), (std::vector<std::vector<std::string>>{
                            {"42", "220.23", "123.45", "6.78", "90.00", "0.01", "0.03", "0.09",
                             "0.00", "04.01.2026", "21:00:00"}}));
}

// The day is built on the simulated printer's own model: 100.00 in group 2, and two at 25.50 =
// 51.00 in group 8, 151.00 in all, paid with 102.00 + 20.00 + 30.00.
TEST_F(DailyReport, ThePrintersOwnDayTotals) {
    printer.AddArticle(1, {"Roba", 2, 10000});
    printer.AddArticle(2, {"Hrana", 8, 2550});
    ASSERT_TRUE(fp.TrsLine(1, 1));
    ASSERT_TRUE(fp.TrsLine(2, 2));
    ASSERT_TRUE(fp.TrsEnd(Money::FromPara(10200), Money::FromPara(2000), Money::FromPara(3000)));
    ASSERT_FALSE(printer.ReceiptOpen());
    printer.Model().Deposit(Money::FromPara(500));  // not a takings figure
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // Cash net of the 1.00 change; group 2 and group 8; the number after the Z report.
    EXPECT_EQ(stored[0][0], "1");
    EXPECT_EQ(stored[0][1], "151.00");
    // This is the 102.00 cash less 1.00 change. The second payment figure is stored as cek and the
    // third as kartica.
    EXPECT_EQ(stored[0][2], "101.00");
    EXPECT_EQ(stored[0][3], "30.00");
    EXPECT_EQ(stored[0][4], "20.00");
    EXPECT_EQ(stored[0][6], "100.00");
    EXPECT_EQ(stored[0][7], "51.00");
    // The day starts afresh.
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    // The second report's amounts are zero and its number is one higher.
    EXPECT_EQ(Stored().back()[1], "0.00");
    EXPECT_EQ(Stored().back()[0], "2");
}

// One refused command per case: failing is its code and failAt which of its requests is refused.
// sent is the device's command list afterwards, result is what Izvestaj returns, and stored is the
// number of report rows expected.
struct FaultCase {
    const char* name;
    int failing;  // the command refused
    int failAt;   // at its n-th request
    std::vector<int> sent;
    bool result;
    int stored;
};

class DailyReportFaults : public DailyReport, public ::testing::WithParamInterface<FaultCase> {};

// The commands go 0x02, 0x56, 0x58, 0x56. A refusal of any of the first three stops the rest and
// stores nothing. Only a refused second totals read still returns true and stores a row, with
// number 0 and t9 0.00.
TEST_P(DailyReportFaults, NothingStoredWithoutTheClockTheTotalsOrTheZReport) {
    const FaultCase& c = GetParam();
    int n = 0;
    // Copied so the handler holds the number by value, while n lives for the whole test.
    const int failAt = c.failAt;
    // Refused at its failAt-th request; a day's totals otherwise.
    sim.Device().On(c.failing, [&n, failAt](std::string_view) {
        // n counts only the failing command's requests. Before failAt is reached, that command
        // answers with counter 5 and 1.00 cash.
        return ++n == failAt ? vt::HcpAnswer{{}, 103} : Totals(5, 100, 0, 0);
    });
    EXPECT_EQ(fp.Izvestaj(nullptr, "D"), c.result);
    EXPECT_EQ(sim.Device().Commands(), c.sent);
    auto stored = Stored();
    ASSERT_EQ(int(stored.size()), c.stored);
    if (c.stored) {
        EXPECT_EQ(stored[0][0], "0");
        EXPECT_EQ(stored[0][8], "0.00");
    }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DailyReportFaults,
    ::testing::Values(FaultCase{"ClockUnreadable", 0x02, 1, {0x02}, false, 0},
                      FaultCase{"FirstTotalsRefused", 0x56, 1, {0x02, 0x56}, false, 0},
                      FaultCase{"ZReportRefused", 0x58, 1, {0x02, 0x56, 0x58}, false, 0},
                      FaultCase{"SecondTotalsRefused", 0x56, 2, {0x02, 0x56, 0x58, 0x56}, true, 1}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
