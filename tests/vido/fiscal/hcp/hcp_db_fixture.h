#pragma once
// An HCP driver opened on the simulated printer behind a pseudo-terminal, over the test
// database the program's own connection reaches (firm "001", register "002"), with a
// cashier logged in, the payment dialog installed and the settings file of the test's own.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/hcp/hcp_fixture.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/paymentdialog.h"

template <class Driver>
class HcpDbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noteLines = true;
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(vt::kHcpPort, sim.Path()));
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", " Petar ");
        SysUsr->SetNoIVar("Prezime", "Petrović ");
        vido::SetPaymentDialog(vido::TNaplata::Run);
        fp.Init({{}, {}, vt::kHcpPort, {}, {}});
        fp.Create();
        fp.SetReadWait(vt::kTestReadWait);
        ASSERT_TRUE(fp.Open());
        owner.resize(400, 300);
        owner.show();
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
        sim.Stop();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // The parameters of the command's requests since the test began, as hex.
    std::vector<std::string> Sent(int command) const {
        std::vector<std::string> out;
        for (const auto& p : printer.Params(command)) out.push_back(vt::Hex(p));
        return out;
    }

    vt::RegistryFile registry;
    vt::PtyHcpDevice sim;
    vt::HcpPrinter printer{sim.Device()};
    Driver fp;
    QWidget owner;
};
