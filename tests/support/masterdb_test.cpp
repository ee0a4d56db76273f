// The master-server fixture: every layout reached through the program's own master
// connection with the password, refused without it, isolated copies, a lost link.
#include "tests/support/masterdb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "runtime/text.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/masterlink.h"
#include "vido/shell/remoteconnect.h"

namespace {

// Each test needs the test cluster; the recorder catches any message box the program shows, so a
// test can require that none appeared.
class MasterFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Without PGHOST and without a demand for the database, the test is skipped rather than
        // failed.
        if (!std::getenv("PGHOST") && !std::getenv("VIDO_REQUIRE_DB"))
            GTEST_SKIP() << "no test cluster";
        // SysPos has to exist before PointSysPos writes into it.
        vido::APPSYS();
    }
    vt::MessageRecorder boxes;
};

// A statement that shows what each layout holds.
std::string Probe(const std::string& layout) {
    // Each probe reads a seed row that only its layout's template holds.
    if (layout == "0.000") return "select trim(kli_sifra) || '/' || trim(obj_sifra) from postavka";
    if (layout == "1.500")
        return "select tip_a from magacini where partner = '00123' and sifra = '01'";
    return "select rac_broj from dokument where kid = '123' and dokid = '001235004512'";
}

std::string Expected(const std::string& layout) {
    if (layout == "0.000") return "999/001";
    if (layout == "1.500") return "L";
    return "UG-4512/26";
}

TEST_P(MasterFixture, ReachedOverTcpWithThePasswordOnly) {
    const std::string layout = GetParam();
    vt::MasterDb master(layout);
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    // The program's connection string must start with the loopback host, so the login goes over
    // TCP and needs the password.
    EXPECT_EQ(vido::MasterConnInfo().find("host='127.0.0.1'"), 0u);

    auto conn = vido::REMOTECONNECT();
    ASSERT_TRUE(conn);
    // The /32 address shows the client came in over IPv4 loopback and not through a Unix socket.
    EXPECT_EQ(relata::PGGET(conn, "select inet_client_addr()::text").Text(), "127.0.0.1/32");
    EXPECT_EQ(relata::PGGET(conn, "select current_user").Text(), master.Role());
    EXPECT_EQ(rt::AllTrim(relata::PGGET(conn, Probe(layout)).Text()), Expected(layout));
    EXPECT_EQ(relata::PGGET(conn, "show server_encoding").Text(), "WIN1250");
    // One backend while connected and none after the disconnect; a backend ends a moment late,
    // hence the settling wait.
    EXPECT_EQ(master.SessionsSettled(1), 1);
    vido::REMOTEDISCONNECT(conn);
    EXPECT_EQ(master.SessionsSettled(0), 0);

    // Refused with another password and with none.
    for (const char* pass : {"a b'c", ""}) {
        SysPos->SetNoIVar("Master_Pass", pass);
        EXPECT_EQ(vido::REMOTECONNECT(), nullptr) << pass;
    }
    // The refusals must stay silent, with no message box recorded.
    EXPECT_TRUE(boxes.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, MasterFixture, ::testing::Values("0.000", "1.500", "2.000"));

TEST_F(MasterFixture, CopiesAreIsolated) {
    vt::MasterDb a("2.000"), b("2.000");
    ASSERT_EQ(a.Error(), "");
    ASSERT_EQ(b.Error(), "");
    // Two copies of one layout get separate roles and databases, so the changes made in a show
    // nowhere in b.
    EXPECT_NE(a.Role(), b.Role());
    EXPECT_EQ(a.Exec("delete from vpromet; insert into partneri (sifra, naziv) values "
                     "('00077', 'Novi')"),
              "");
    EXPECT_EQ(a.Scalar("select count(*) from vpromet"), "0");
    EXPECT_NE(b.Scalar("select count(*) from vpromet"), "0");
    EXPECT_EQ(b.Scalar("select count(*) from partneri where sifra = '00077'"), "0");
    EXPECT_EQ(a.Scalar("select naziv from partneri where sifra = '00077'").substr(0, 4), "Novi");
    // A failing statement comes back with the "ERROR: " prefix at position 0.
    EXPECT_EQ(a.Exec("select from nothing_here").rfind("ERROR: ", 0), 0u);
}

TEST_F(MasterFixture, EndingTheBackendLosesTheLink) {
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    auto conn = vido::REMOTECONNECT();
    ASSERT_TRUE(conn);
    EXPECT_EQ(master.SessionsSettled(1), 1);
    EXPECT_TRUE(master.EndBackendOf(*conn));
    EXPECT_EQ(master.SessionsSettled(0), 0);
    // The connection finds out on its next statement.
    EXPECT_FALSE(relata::PGEXEC(conn, "select 1", false));
    vido::REMOTEDISCONNECT(conn);
    // After the disconnect, the connection has no backend in this database left to end.
    EXPECT_FALSE(master.EndBackendOf(*conn));

    auto again = vido::REMOTECONNECT();
    ASSERT_TRUE(again);
    // A fresh connection makes exactly one backend for EndSessions to end.
    EXPECT_EQ(master.EndSessions(), 1);
    vido::REMOTEDISCONNECT(again);
}

}  // namespace
