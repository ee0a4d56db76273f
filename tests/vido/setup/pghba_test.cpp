// The access file's reader and rewriter over texts, without a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vido/setup/pghba.h"

namespace {

using vido::HbaRow;
using vido::HbaRows;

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

const Shown kUntickedLocal{false, "...", "/32"};
const Shown kUntickedNet{false, "...", "/24"};
const Shown kUntickedAll{false, "...", "/0"};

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

const std::string kPrefix =
    "# comment with LF only\n"
    "local   all   all   trust\n";

TEST(HbaRewriter, ReplacesOnlyTheIpv4Block) {
    const std::string suffix =
        "# IPv6 local connections:\n"
        "host    all    all    ::1/128    md5\n"
        "host all all 10.2.0.0/16 md5\r\n";
    const std::string file = kPrefix +
                             "# IPv4 local connections:\n"
                             "host all all 127.0.0.1/32 trust\n"
                             "\n# old comment\r\n" +
                             suffix;
    struct Case {
        const char* name;
        HbaRows rows;
        std::string block;
    };
    HbaRows localAndAll = vido::DefaultHbaRows();
    localAndAll[vido::kHbaLocal] = Row(true, {"127", "0", "0", "1"}, "/32");
    localAndAll[vido::kHbaAll] = Row(true, {"0", "0", "0", "0"}, "/0");
    localAndAll[vido::kHbaNetwork] = Row(false, {"", "x", "", ""}, "");  // unticked: not read
    HbaRows all3 = localAndAll;
    all3[vido::kHbaNetwork] = Row(true, {"192", "168", "1", "0"}, "/24");
    const std::vector<Case> cases = {
        {"nothing ticked: the marker alone", vido::DefaultHbaRows(),
         "# IPv4 local connections:\r\n"},
        {"local and every network, in row order", localAndAll,
         "# IPv4 local connections:\r\n"
         "host    all    all    127.0.0.1/32    md5\r\n"
         "host    all    all    0.0.0.0/0    md5\r\n"},
        {"three rows", all3,
         "# IPv4 local connections:\r\n"
         "host    all    all    127.0.0.1/32    md5\r\n"
         "host    all    all    192.168.1.0/24    md5\r\n"
         "host    all    all    0.0.0.0/0    md5\r\n"},
    };
    for (const Case& c : cases) {
        const vido::HbaRewrite out = vido::RewriteHba(file, c.rows);
        ASSERT_TRUE(out.ok) << c.name << ": " << out.problem;
        EXPECT_EQ(out.text, kPrefix + c.block + suffix) << c.name;
    }
}

TEST(HbaRewriter, ALineAfterTheIpv6MarkerIsReadAndKept) {
    const std::string file = kPrefix +
                             "# IPv4 local connections:\r\n"
                             "# IPv6 local connections:\r\n"
                             "host all all 192.168.5.0/24 md5\r\n";
    const vido::HbaRewrite out = vido::RewriteHba(file, vido::ReadHbaRows(file));
    ASSERT_TRUE(out.ok) << out.problem;
    EXPECT_EQ(out.text, kPrefix +
                            "# IPv4 local connections:\r\n"
                            "host    all    all    192.168.5.0/24    md5\r\n"
                            "# IPv6 local connections:\r\n"
                            "host all all 192.168.5.0/24 md5\r\n");
}

TEST(HbaRewriter, RefusesWhatTheServerCouldNotRead) {
    const std::string good =
        "# IPv4 local connections:\r\nhost all all 127.0.0.1/32 md5\r\n# IPv6 local "
        "connections:\r\n";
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
