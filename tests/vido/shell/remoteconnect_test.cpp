// The second connection, to the master database: prepared session, table list, quoting of
// the stored values, silent refusal.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/masterdb.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/masterlink.h"
#include "vido/shell/remoteconnect.h"
#include "vido/shell/settings.h"

namespace {

// Points the program's settings at a temporary ini and puts the master's connection values into
// SysPos; TearDown restores VIDO_SETTINGS, or unsets it when it was not set before.
class RemoteConnect : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips only when both variables are missing; with VIDO_REQUIRE_DB set and no cluster, the
        // assertion on master.Error() fails instead.
        if (!std::getenv("PGHOST") && !std::getenv("VIDO_REQUIRE_DB"))
            GTEST_SKIP() << "no test cluster";
        ASSERT_EQ(master.Error(), "");
        // Empty here stands for "was not set", and TearDown unsets the variable in that case.
        old = std::getenv("VIDO_SETTINGS") ? std::getenv("VIDO_SETTINGS") : "";
        ::setenv("VIDO_SETTINGS", dir.filePath("vido.ini").toUtf8().constData(), 1);
        // The port goes into the temporary ini before APPSYS, so the program reads this master's
        // port.
        vido::Settings().SetValue(vido::Settings::kMasterPort, master.Port());
        vido::APPSYS();
        // Godina names the year schema, posl plus the year, used by the probe table and the
        // search_path check.
        year = SysApp->Get("Godina").Text();
        // As the settings row holds them: char columns padded with blanks.
        SysPos->SetNoIVar("Master_Host", master.Host() + "   ");
        SysPos->SetNoIVar("Master_Db", master.Db() + " ");
        SysPos->SetNoIVar("Master_User", master.Role() + " ");
        SysPos->SetNoIVar("Master_Pass", master.Password() + "  ");
        // A table in the year schema, so the table list can be checked to include it.
        ASSERT_EQ(master.Scalar("create table posl" + year + ".probe (oid oid)"), "");
    }
    void TearDown() override {
        if (old.empty()) ::unsetenv("VIDO_SETTINGS");
        else ::setenv("VIDO_SETTINGS", old.c_str(), 1);
    }
    // Backends end a moment after the client has gone.
    int SessionsSettled(int expected) {
        for (int i = 0; i < 50 && master.Sessions() != expected; ++i) QTest::qWait(20);
        return master.Sessions();
    }

    vt::MasterDb master;
    QTemporaryDir dir;
    std::string old, year;
    vt::MessageRecorder boxes;
};

TEST_F(RemoteConnect, PreparedLikeTheProgramsOwnConnection) {
    auto conn = vido::REMOTECONNECT();
    ASSERT_TRUE(conn);
    EXPECT_TRUE(conn->Connected());
    // The blanks added in SetUp must be gone from the database and user the connection reports.
    EXPECT_EQ(conn->Db(), master.Db());
    EXPECT_EQ(conn->User(), master.Role());
    EXPECT_EQ(relata::PGGET(conn, "show search_path").Text(),
              "public, root, funkcije, posl" + year);
    EXPECT_EQ(relata::PGGET(conn, "show datestyle").Text(), "SQL, DMY");
    EXPECT_GT(conn->Types.Size(), 0u);
    std::string tables;
    // Tables is indexed from 1, with the schema in column 1 and the name in column 2; each entry
    // ends in a blank so find matches whole names only.
    for (std::size_t i = 1; i <= conn->Tables.Size(); ++i)
        tables += conn->Tables[i][1].Text() + "." + conn->Tables[i][2].Text() + " ";
    for (const std::string& t :
         std::vector<std::string>{"public.postavka ", "root.qbrwcolor ", "posl" + year + ".probe "})
        EXPECT_NE(tables.find(t), std::string::npos) << t << " in " << tables;
    // Only the connection under test is open at the master.
    EXPECT_EQ(SessionsSettled(1), 1);
    EXPECT_TRUE(boxes.Messages().empty());

    // Disconnecting also empties the table list; a null connection is accepted and does nothing
    // visible.
    vido::REMOTEDISCONNECT(conn);
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(conn->Tables.Size(), 0u);
    EXPECT_EQ(SessionsSettled(0), 0);
    vido::REMOTEDISCONNECT(nullptr);
}

TEST_F(RemoteConnect, RefusedSilently) {
    // A wrong password and then port 1 must each give nullptr without showing any box.
    SysPos->SetNoIVar("Master_Pass", "kriva");
    EXPECT_EQ(vido::REMOTECONNECT(), nullptr);
    vido::Settings().SetValue(vido::Settings::kMasterPort, 1);
    SysPos->SetNoIVar("Master_Pass", master.Password());
    EXPECT_EQ(vido::REMOTECONNECT(), nullptr);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(RemoteConnect, ConnectionTextQuotesEveryValue) {
    EXPECT_EQ(vido::ConnParam("password", "a b'c\\d"), "password='a b\\'c\\\\d'");
    // A database name holding "dbname=postgres" must stay one quoted value and not add a second
    // dbname.
    SysPos->SetNoIVar("Master_Db", "x dbname=postgres");
    EXPECT_EQ(vido::MasterConnInfo(), "host='" + master.Host() + "' port='" +
                                          std::to_string(master.Port()) +
                                          "' dbname='x dbname=postgres' user='" + master.Role() +
                                          "' password='a b\\'c\\\\d'" + vido::MasterConnOptions());
    EXPECT_NE(vido::MasterConnOptions().find(" sslmode='prefer'"), std::string::npos);
    // The default port when the program's settings name none.
    vido::Settings s;
    // With the port cleared in the ini, MasterPort falls back to 5432.
    s.SetValue(vido::Settings::kMasterPort, QVariant());
    EXPECT_EQ(vido::Settings().MasterPort(), 5432);
}

}  // namespace
