/*
 * Sets up PosNet driver tests that also need the database. After the base SetUp it maps the PosNet
 * COM port to the simulated device, fills SysPos and SysUsr, and then initialises, creates, clocks
 * and opens the driver fp, in that order. TearDown closes fp if it is still connected, stops the
 * simulation and checks that every scripted answer was used, all before the base TearDown. Sent
 * returns only the requests that are new since the last call, and Stored lists the report rows
 * joined to their documents.
 */
#pragma once
// A PosNet driver opened on the simulated whole device, over the test database the
// program's own connection reaches (firm "001", register "002"), with a fake clock for its
// waits and a script for its questions.

#include <string>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/modalscript.h"
#include "tests/support/posnetmodel.h"
#include "tests/support/ptyposnetdevice.h"
#include "tests/support/registryfile.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/posnet/posnet_fixture.h"
#include "vido/data/sysrecords.h"

class PosNetDbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noteLines = true;
        ASSERT_TRUE(sim.IsValid());
        settings = registry.Folder() + "/vido.ini";
        qputenv("VIDO_SETTINGS", settings.toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(vt::kPosNetPort, sim.Path()));
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysPos->SetNoIVar("Kli_Obveznik", true);
        SysUsr->SetNoIVar("Sifra", "000007");
        fp.Init({{}, {}, vt::kPosNetPort, {}, {}});
        fp.Create();
        // Every clock read moves fakeNow on by step, so the reads see 2, 4, 6 and so on.
        fp.SetClock([this] { return fakeNow += step; });
        ASSERT_TRUE(fp.Open());
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
        sim.Stop();  // the model answers no more
        // Checked before the settings variable and the database are torn down.
        EXPECT_EQ(script.Unanswered(), 0);
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // What the device parsed since the last call.
    std::vector<std::string> Sent() {
        auto all = sim.Requests();
        // Skips the requests already returned; with 5 requests and seen_ 3 it returns the 4th and
        // 5th and sets seen_ to 5.
        std::vector<std::string> out(all.begin() + long(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    std::vector<std::vector<std::string>> Stored() {
        // Joins each report row to its document by kid and dokid, ordered by dokid, with every
        // value read as text.
        return Rows(
            "select r.broj::text, r.iznos::text, r.t0::text, r.t1::text, r.t2::text, "
            "r.t3::text, r.t4::text, r.t9::text, r.gotovina::text, r.cek::text, "
            "r.kartica::text, to_char(r.datum, 'YYYY-MM-DD'), d.tip from " +
            Year() + ".vido_report r join " + Year() +
            ".vido_dok d on d.kid=r.kid and d.dokid=r.dokid order by r.dokid");
    }

    vt::RegistryFile registry;
    QString settings;
    vt::ModalScript script;
    vt::PtyPosNetDevice sim;
    // Built from sim.Device(), so sim must stay declared before model.
    vt::PosNetModel model{sim.Device()};
    vt::PosNet fp;
    double fakeNow = 0;
    double step = 2;

private:
    std::size_t seen_ = 0;
};
