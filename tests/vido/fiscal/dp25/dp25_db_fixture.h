#pragma once
// The DP 25 driver opened on the simulated printer over the test database the program's own
// connection reaches (firm "001", register "002"), with a cashier logged in and the
// settings file of the test's own.

#include <QWidget>

#include <string>
#include <vector>

#include "tests/vido/fiscal/dp25/dp25_fixture.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/paymentdialog.h"

class Dp25DbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(vt::kDp25Port, sim.Path()));
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("Sifra", "000007");
        vido::SetPaymentDialog(vido::TNaplata::Run);
        fp.Init({{}, {}, vt::kDp25Port, {}, {}});
        fp.Create();
        fp.SetReplyTime(50);
        ASSERT_TRUE(fp.Open());
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // The requests' "command:data" since the last call.
    std::vector<std::string> Sent() {
        auto all = sim.Device().Requests();
        std::vector<std::string> out(all.begin() + long(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    // Those of one command, joined by " ".
    static std::string Only(const std::vector<std::string>& sent, const std::string& command) {
        std::string out;
        for (const std::string& r : sent)
            if (r.rfind(command + ":", 0) == 0) out += (out.empty() ? "" : " ") + r;
        return out;
    }
    // The commands alone, joined by " ".
    static std::string Commands(const std::vector<std::string>& sent) {
        std::string out;
        for (const std::string& r : sent)
            out += (out.empty() ? "" : " ") + r.substr(0, r.find(':'));
        return out;
    }

    vt::RegistryFile registry;
    vt::PtyDp25Device sim;
    vt::Dp25 fp;

private:
    std::size_t seen_ = 0;
};
