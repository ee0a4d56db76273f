#pragma once
// A framed driver opened on the simulated device, over the test database the program's
// own connection reaches (firm "001", register "002"), with a cashier logged in and the
// settings file of the test's own.

#include <QWidget>

#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/vido/fiscal/articlescreen.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/paymentdialog.h"

namespace vt {}  // namespace vt

template <class Driver>
class FramedDbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noteLines = true;
        ASSERT_TRUE(sim.IsValid());
        settings = registry.Folder() + "/vido.ini";
        qputenv("VIDO_SETTINGS", settings.toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(vt::kFramedPort, sim.Path()));
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", " ČEDOMIR ");
        SysUsr->SetNoIVar("Prezime", "jovanović");
        vido::SetPaymentDialog(vido::TNaplata::Run);
        fp.Init({{}, {}, vt::kFramedPort, {}, {}});
        fp.Create();
        fp.SetReplyTime(50);
        ASSERT_TRUE(fp.Open());
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // The requests' data since the last call ("52:S12").
    std::vector<std::string> Sent() {
        auto all = sim.Requests();
        std::vector<std::string> out;
        for (std::size_t i = seen_; i < all.size(); ++i) out.push_back(vt::RequestData(all[i]));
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

    vt::RegistryFile registry;
    QString settings;
    vt::PtyFramedDevice sim;
    Driver fp;

private:
    std::size_t seen_ = 0;
};
