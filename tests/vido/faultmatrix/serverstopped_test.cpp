// The database server stopped right after the device closed the receipt and started again
// ten seconds later: End again, without a new start of the program, stores the sale once
// with the receipt printed once, and the next sale goes through. The server is a cluster of
// the suite's own: the shared one serves tests running meanwhile.

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relata/lossreset.h"
#include "relata/pgquery.h"
#include "tests/support/privatecluster.h"
#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

const std::string kServerGone =
    "Server baze podataka nije dostupan.\r\nProverite server i mrezu, pa pokusajte ponovo.";

class ServerStoppedAfterTheClose : public FaultMatrix {
public:
    // The suite's cluster with the program's template database; the libpq environment
    // points at it while the suite runs, so each test's database is made there.
    static void SetUpTestSuite() {
        cluster = new vt::PrivateCluster();
        if (cluster->Ready() && cluster->LoadSchema(vt::TemplateDb())) cluster->UseAsTestCluster();
    }
    static void TearDownTestSuite() {
        delete cluster;
        cluster = nullptr;
    }

protected:
    void SetUp() override {
        if (!cluster->Ready()) GTEST_SKIP() << cluster->Why();
        ASSERT_EQ(cluster->Why(), "");
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program's connection: it opens again by itself, with its session.
        relata::SetResetOnLoss(*oPg, true);
        ASSERT_TRUE(relata::PGSESSION(
            nullptr, "set search_path to public, root, funkcije, " + Year() + ";"));
        ASSERT_TRUE(relata::PGSESSION(nullptr, "set datestyle to sql, dmy;"));
    }
    void TearDown() override {
        if (oPg) relata::SetResetOnLoss(*oPg, false);
        FaultMatrix::TearDown();
    }

    // The test's own look at the database lost its session with the server.
    void LookAgain() {
        PQreset(Conn());
        PQclear(PQexec(Conn(), "set search_path to public, root, funkcije;"));
        PQclear(PQexec(Conn(), "set datestyle to sql, dmy;"));
    }

    std::vector<std::vector<std::string>> Stored(const std::string& dokId) {
        return Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                    ".vido_dok where dokid='" + dokId + "'");
    }

    std::string Shown() {
        std::string out;
        for (const auto& m : boxes.Messages()) out += m.text + "\n";
        boxes.Clear();
        return out;
    }

    static vt::PrivateCluster* cluster;
    bool stopAfterTheClose = false;
};

vt::PrivateCluster* ServerStoppedAfterTheClose::cluster = nullptr;

TEST_P(ServerStoppedAfterTheClose, EndAgainStoresOnceAndTheNextSaleGoesThrough) {
    const std::string cls = GetParam();
    rig = vt::Rigs().at(cls)();
    ASSERT_TRUE(rig->Start()) << "the simulator of " << cls << " did not start";
    rig->Settings();
    driver = std::make_unique<Watched>(rig->NewDriver(), [this](const rt::Value&) {
        if (!stopAfterTheClose) return;
        stopAfterTheClose = false;
        EXPECT_TRUE(cluster->Stop()) << cluster->Why();
    });
    driver->Init(rig->Args());
    driver->Create();
    ASSERT_TRUE(driver->Open());
    auto& w = Open();
    const std::string dokId = w.DokId;
    RingUp(w, 70);
    Mark();
    boxes.Clear();

    stopAfterTheClose = true;
    End(w);
    ASSERT_FALSE(stopAfterTheClose) << "the device never closed the receipt";
    ASSERT_EQ(w.DokId, dokId) << "the sale stays on screen";
    EXPECT_EQ(Closed(), 1u);
    // The cashier reads that the server cannot be reached, not the client library's words.
    std::string shown = Shown();
    EXPECT_NE(shown.find(kServerGone), std::string::npos) << shown;
    EXPECT_NE(shown.find(vido::kStoreFailed), std::string::npos) << shown;
    EXPECT_EQ(shown.find("socket"), std::string::npos) << shown;

    End(w);  // too early: the server is still down
    EXPECT_EQ(w.DokId, dokId);
    shown = Shown();
    EXPECT_NE(shown.find(kServerGone), std::string::npos) << shown;
    QTest::qWait(10000);  // the window goes on running meanwhile
    ASSERT_TRUE(cluster->Start()) << cluster->Why();
    Shown();

    End(w);
    EXPECT_NE(w.DokId, dokId) << "stored at the first End after the server came back";
    EXPECT_EQ(Shown(), "");
    LookAgain();
    EXPECT_EQ(Stored(dokId), (std::vector<std::vector<std::string>>{{"193.50", "true", "500.00"}}));
    EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_stav where dokid='" + dokId + "'"),
              "3");
    EXPECT_EQ(Closed(), 1u) << "printed once";
    EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");

    // The next sale: a line typed into the window is stored, and the sale closes stored.
    const std::string next = w.DokId;
    Mark();
    Article("710001", "Hleb 71", 1, "55");
    QTest::keyClicks(w.edtPretraga, "710001");
    QTest::keyClick(w.edtPretraga, Qt::Key_Return);
    EXPECT_EQ(Scalar("select count(*) from " + Year() + ".vido_stav where dokid='" + next + "'"),
              "1")
        << "the typed line is stored";
    End(w);
    EXPECT_NE(w.DokId, next);
    EXPECT_EQ(Stored(next), (std::vector<std::vector<std::string>>{{"55.00", "true", "500.00"}}));
    EXPECT_EQ(Closed(), 1u);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    EXPECT_FALSE(rig->Device().ReceiptOpen());
}

INSTANTIATE_TEST_SUITE_P(Drivers, ServerStoppedAfterTheClose,
                         testing::Values("TGpGaleb", "TFp600", "TFpComTrade"), ClassOf);

}  // namespace
