// The access file's reader and rewriter over texts, without a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vido/setup/pghba.h"

namespace {

using vido::HbaRow;
using vido::HbaRows;

// Flattens a row into comparable fields. The address joins the four octets with dots, so an
// all-empty row reads "...".
struct Shown {
    bool ticked;
    std::string address;  // "a.b.c.d" or "..." when empty
    std::string mask;
};

Shown Show(const HbaRow& r) {
    return {r.ticked, r.octets[0] + "." + r.octets[1] + "." + r.octets[2] + "." + r.octets[3],
            r.mask};
}

void Expect(const HbaRow& row, const Shown& want, const std::string& where) {
    const Shown got = Show(row);
    EXPECT_EQ(got.ticked, want.ticked) << where;
    EXPECT_EQ(got.address, want.address) << where;
    EXPECT_EQ(got.mask, want.mask) << where;
}

// How each of the three slots looks when the file sets nothing for it: unticked, empty address,
// and masks /32, /24 and /0.
const Shown kUntickedLocal{false, "...", "/32"};
const Shown kUntickedNet{false, "...", "/24"};
const Shown kUntickedAll{false, "...", "/0"};

// Each text is read into the three slots and every slot is checked. The later of two network lines
// wins, and a /28 mask ticks the row but leaves the mask empty. Tab-separated lines, lines without
// a four-part IPv4 address, and IPv6 lines are skipped. LF and CRLF line ends both work, and an
// empty file gives the defaults.
TEST(HbaReader, RowsFromTheFileLines) {
    struct Case {
        const char* name;
        std::string text;
        Shown local, net, all;
    };
    const std::vector<Case> cases = {
        {"loopback with the IPv6 loopback, any blanks",
         "host all all 127.0.0.1/32 md5\r\nhost   all  all      ::1/128     md5\r\n",
         {true, "127.0.0.1", "/32"},
         kUntickedNet,
         kUntickedAll},
        {"a site network",
         "host all all 192.168.0.0/16 md5\r\n",
         kUntickedLocal,
         {true, "192.168.0.0", "/16"},
         kUntickedAll},
        {"every network",
         "host all all 0.0.0.0/0 md5\r\n",
         kUntickedLocal,
         kUntickedNet,
         {true, "0.0.0.0", "/0"}},
        {"a commented line", "#host all all 10.0.0.0/8 md5\r\n", kUntickedLocal, kUntickedNet,
         kUntickedAll},
        {"the later of two network lines wins",
         "host all all 10.0.0.0/8 md5\r\nhost all all 192.168.1.0/24 md5\r\n",
         kUntickedLocal,
         {true, "192.168.1.0", "/24"},
         kUntickedAll},
        {"an unknown mask selects nothing",
         "host all all 192.168.1.16/28 md5\r\n",
         kUntickedLocal,
         {true, "192.168.1.16", ""},
         kUntickedAll},
        {"a host line after the IPv6 marker counts",
         "# IPv4 local connections:\r\n# IPv6 local connections:\r\nhost all all 10.1.0.0/16 "
         "md5\r\n",
         kUntickedLocal,
         {true, "10.1.0.0", "/16"},
         kUntickedAll},
        {"lines without a usable address are passed over",
         "host\tall\tall\t10.0.0.0/8\tmd5\r\n"  // tabs are dropped: one field
         "host all all\r\n"                     // too short
         "local all all trust\r\n"              // no address
         " # TYPE DATABASE USER ADDRESS METHOD\r\n"
         "host all all samehost md5\r\n"
         "host all all 10.0.0/8 md5\r\n"
         "host all all fe80::1/64 md5\r\n",
         kUntickedLocal, kUntickedNet, kUntickedAll},
        {"LF line ends, as the server writes them",
         "# TYPE DATABASE USER ADDRESS METHOD\nhost all all 127.0.0.1/32 md5\nhost all all "
         "0.0.0.0/0 md5\n",
         {true, "127.0.0.1", "/32"},
         kUntickedNet,
         {true, "0.0.0.0", "/0"}},
        {"an empty file", "", kUntickedLocal, kUntickedNet, kUntickedAll},
    };
    // Rows are indexed by the slot constants, and each failure message names the slot as the
    // dialog does.
    for (const Case& c : cases) {
        const HbaRows rows = vido::ReadHbaRows(c.text);
        Expect(rows[vido::kHbaLocal], c.local, std::string(c.name) + " / Lokalno");
        Expect(rows[vido::kHbaNetwork], c.net, std::string(c.name) + " / Lokalna mreza");
        Expect(rows[vido::kHbaAll], c.all, std::string(c.name) + " / Sve mreze");
    }
}

HbaRow Row(bool ticked, std::array<std::string, 4> octets, std::string mask) {
    HbaRow r;
    r.ticked = ticked;
    r.octets = std::move(octets);
    r.mask = std::move(mask);
    return r;
}

// Lines before the markers, with LF only, which the rewrite must keep as they are.
const std::string kPrefix =
    "# comment with LF only\n"
    "local   all   all   trust\n";

// What a shop's file may hold beside the dialog's rows: refused roles and networks, an
// ssl-only line, indented and trailing comments, tab-separated and stronger lines.
const std::string kMixed =
    "# TYPE  DATABASE  USER  ADDRESS  METHOD\n"
    "local   all       all            peer\n"
    "# IPv4 local connections:\n"
    "host    all       refused  127.0.0.1/32  reject\n"
    "host    all       all      127.0.0.1/32  scram-sha-256\n"
    "   # host all all 10.0.0.0/8 md5\n"
    "host    all       all      10.9.0.0/16   reject\n"
    "hostssl all       all      172.16.0.0/12 scram-sha-256\n"
    "host\tall\tall\t10.7.0.0/16\tmd5\n"
    "\n"
    "host    all       all      192.168.1.0/24 md5   # office\n"
    "host    all       all      192.168.7.0/24 scram-sha-256\r\n"
    "# IPv6 local connections:\n"
    "host    all       all      ::1/128       scram-sha-256\n"
    "host    replication all    127.0.0.1/32  scram-sha-256";

TEST(HbaRewriter, KeepsEveryLineItDoesNotManage) {
    const HbaRows asRead = vido::ReadHbaRows(kMixed);
    Expect(asRead[vido::kHbaLocal], {true, "127.0.0.1", "/32"}, "Lokalno");
    Expect(asRead[vido::kHbaNetwork], {true, "192.168.7.0", "/24"}, "Lokalna mreza");
    Expect(asRead[vido::kHbaAll], kUntickedAll, "Sve mreze");

    auto rowsWith = [&](int index, HbaRow r) {
        HbaRows rows = asRead;
        rows[index] = std::move(r);
        return rows;
    };
    // before ends where the 192.168.7 line starts and after starts at the IPv6 marker. The cases
    // splice the managed line between them.
    const std::string before =
        kMixed.substr(0, kMixed.find("host    all       all      192.168.7"));
    const std::string after = kMixed.substr(kMixed.find("# IPv6"));
    struct Case {
        const char* name;
        HbaRows rows;
        std::string method;  // the server's
        std::string text;
        std::array<bool, 3> changed;
    };
    const std::vector<Case> cases = {
        {"nothing changed: byte for byte", asRead, "md5", kMixed, {false, false, false}},
        {"a network moved: its line in place, never weaker than before",
         rowsWith(vido::kHbaNetwork, Row(true, {"192", "168", "8", "0"}, "/24")),
         "md5",
         before + "host    all    all    192.168.8.0/24    scram-sha-256\r\n" + after,
         {false, true, false}},
        {"a network unticked: its line gone",
         rowsWith(vido::kHbaNetwork, Row(false, {"192", "168", "7", "0"}, "/24")),
         "md5",
         before + after,
         {false, true, false}},
        {"every network added before the IPv6 marker with the server's method",
         rowsWith(vido::kHbaAll, Row(true, {"0", "0", "0", "0"}, "/0")),
         "scram-sha-256",
         kMixed.substr(0, kMixed.find("# IPv6")) +
             "host    all    all    0.0.0.0/0    scram-sha-256\r\n" + after,
         {false, false, true}},
    };
    // changed flags the slots whose lines were edited. Moving the network keeps scram-sha-256 from
    // the old line even though the server's method is md5. The new line uses the standard spacing
    // and CRLF, and an unticked row loses its line. A newly ticked row is inserted before the IPv6
    // marker with the server's method.
    for (const Case& c : cases) {
        const vido::HbaRewrite out = vido::RewriteHba(kMixed, c.rows, c.method);
        ASSERT_TRUE(out.ok) << c.name << ": " << out.problem;
        EXPECT_EQ(out.text, c.text) << c.name;
        EXPECT_EQ(out.changed, c.changed) << c.name;
    }
}

TEST(HbaRewriter, AnAddressAlsoInALineOfNoRowIsNotTouched) {
    const HbaRows asRead = vido::ReadHbaRows(kMixed);
    struct Case {
        const char* name;
        int index;
        HbaRow row;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"the loopback also refuses a role", vido::kHbaLocal,
         Row(false, {"127", "0", "0", "1"}, "/32"), "127.0.0.1/32"},
        {"a network refused elsewhere", vido::kHbaNetwork, Row(true, {"10", "9", "0", "0"}, "/16"),
         "10.9.0.0/16"},
    };
    for (const Case& c : cases) {
        HbaRows rows = asRead;
        rows[c.index] = c.row;
        // Called without a method, so the rewriter's default method is used.
        const vido::HbaRewrite out = vido::RewriteHba(kMixed, rows);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_EQ(out.problem,
                  "Adresa " + c.address +
                      " se nalazi i u redu koji ovaj prozor ne menja; fajl nije snimljen !")
            << c.name;
    }
}

// A network line after the IPv6 marker is read as the network slot, and writing the same rows back
// returns the file unchanged.
TEST(HbaRewriter, ALineAfterTheIpv6MarkerIsReadAndKept) {
    const std::string file = kPrefix +
                             "# IPv4 local connections:\r\n"
                             "# IPv6 local connections:\r\n"
                             "host all all 192.168.5.0/24 md5\r\n";
    const vido::HbaRewrite out = vido::RewriteHba(file, vido::ReadHbaRows(file));
    ASSERT_TRUE(out.ok) << out.problem;
    EXPECT_EQ(out.text, file);
}

TEST(HbaRewriter, StrongerMethods) {
    struct Case {
        const char *a, *b, *stronger;
    };
    // The order these pairs show: scram-sha-256 over md5, md5 over trust, password over trust,
    // whichever argument comes first.
    for (const Case& c : std::vector<Case>{{"md5", "scram-sha-256", "scram-sha-256"},
                                           {"scram-sha-256", "md5", "scram-sha-256"},
                                           {"trust", "md5", "md5"},
                                           {"password", "trust", "password"}})
        EXPECT_EQ(vido::StrongerHbaMethod(c.a, c.b), c.stronger) << c.a << " " << c.b;
}

// Nothing is written when the file lacks either marker or has them reversed. A row is also refused
// for an empty octet, an octet above 255 or no mask. Index 0, 1 and 2 are named in the message as
// Lokalno, Lokalna mreža and Sve mreže.
TEST(HbaRewriter, RefusesWhatTheServerCouldNotRead) {
    const std::string good =
        "# IPv4 local connections:\r\nhost all all 127.0.0.1/32 md5\r\n# IPv6 local "
        "connections:\r\n";
    // A valid set of rows: the defaults with only the loopback ticked, so the marker cases fail on
    // the file alone.
    HbaRows ok = vido::DefaultHbaRows();
    ok[vido::kHbaLocal] = Row(true, {"127", "0", "0", "1"}, "/32");
    auto with = [&](HbaRow r, int index) {
        HbaRows rows = vido::DefaultHbaRows();
        rows[index] = std::move(r);
        return rows;
    };
    struct Case {
        const char* name;
        std::string text;
        HbaRows rows;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"empty file", "", ok,
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
        {"no IPv6 marker", "# IPv4 local connections:\r\n", ok,
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
        {"no IPv4 marker", "# IPv6 local connections:\r\n", ok,
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
        {"markers reversed", "# IPv6 local connections:\r\n# IPv4 local connections:\r\n", ok,
         "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !"},
        {"an empty octet", good, with(Row(true, {"192", "168", "", "0"}, "/24"), 1),
         "Adresa u redu \"Lokalna mreža\" nije ispravna !"},
        {"an octet above 255", good, with(Row(true, {"0", "0", "0", "256"}, "/0"), 2),
         "Adresa u redu \"Sve mreže\" nije ispravna !"},
        {"no mask", good, with(Row(true, {"127", "0", "0", "1"}, ""), 0),
         "Maska u redu \"Lokalno\" nije odabrana !"},
    };
    for (const Case& c : cases) {
        const vido::HbaRewrite out = vido::RewriteHba(c.text, c.rows);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_EQ(out.problem, c.problem) << c.name;
    }
}

}  // namespace
