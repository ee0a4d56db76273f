// A whole sale on the HCP printers as the program runs it: the start-up builds the driver
// from the settings row and opens it on the simulated printer behind a pseudo-terminal, the
// sale window rings up the lines and ends the receipt with a cash payment; the document is
// stored with the device's amount as fiscalised, the printer's journal holds the receipt.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "platform/serial/comports.h"
#include "relata/tpgtable.h"
#include "tests/support/hcpprinter.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/support/registryfile.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/hcp/hcpdrivers.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/paymentdialog.h"

namespace {

constexpr int kPort = 11;

struct Model {
    const char* driver;              // Pos_Driver
    std::vector<std::string> lines;  // the journal's sale lines
};

class HcpSale : public FiscalDbTest, public ::testing::WithParamInterface<Model> {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(kPort, sim.Path()));
        vido::RegisterHcpDrivers();
        vido::SetPaymentDialog(vido::TNaplata::Run);
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysPos->SetNoIVar("Pos_Driver", GetParam().driver);
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Ip", rt::Value());
        SysPos->SetNoIVar("Pos_Port", kPort);
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrovic");
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
    }
    void TearDown() override {
        sim.Stop();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // Ends the receipt paying 500.00 in cash.
    void End(vido::TMain& w) {
        vt::ModalScript script;
        script.Do(
            [](QWidget* d) {
                auto* pay = qobject_cast<vido::TNaplata*>(d);
                ASSERT_TRUE(pay);
                pay->EdtGot->setFocus();
                pay->EdtGot->selectAll();
                for (char c : std::string("500")) platform::SendKey(pay->EdtGot, c, true);
                platform::SendKey(QApplication::focusWidget(), platform::K_END);
            },
            true);
        w.Racun("G");
        EXPECT_TRUE(script.Done());
    }

    vt::RegistryFile registry;
    vt::PtyHcpDevice sim;
    vt::HcpPrinter printer{sim.Device()};
};

TEST_P(HcpSale, ThroughTheStartUpAndTheSaleWindow) {
    Article("000001", "Kafa", 1, "45.25");
    Article("000002", "Sok", 2, "7");
    std::string dokId;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& fp) {
        ran = true;
        vido::TMain w;
        w.Fp = &fp;
        w.Create();
        w.show();
        vt::Pump(5);
        dokId = w.DokId;
        Line(dokId, "000001", "2", "45.25");
        Line(dokId, "000002", "12.345", "7");
        w.Ds->ReFresh();
        vt::SaveScreenshot(&w, QString("hcp_sale_") + GetParam().driver);
        End(w);
        EXPECT_NE(w.DokId, dokId) << "the sale was closed";
    });
    ASSERT_TRUE(ran) << boxes.Take();
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                   ".vido_dok where dokid='" + dokId + "'"),
              (std::vector<std::vector<std::string>>{{"176.92", "true", "500.00"}}));
    auto j = printer.Model().Journal();
    std::vector<std::string> sold;
    for (const auto& l : j)
        if (l.find(" x ") != std::string::npos) sold.push_back(l);
    EXPECT_EQ(sold, GetParam().lines);
    std::string journal;
    for (const auto& l : j) journal += l + "\n";
    EXPECT_NE(journal.find("GOTOVINA 500.00\nUKUPNO 176.92\nPOVRACAJ 323.08\nKRAJ FISKALNOG "
                           "ISECKA"),
              std::string::npos)
        << journal;
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_EQ(Mirror().size(), 2u);
    EXPECT_EQ(boxes.Take(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Models, HcpSale,
    ::testing::Values(Model{"FpHcp",
                            {"Kafa 2.000 x 45.25 = 90.50 2", "Sok 12.345 x 7.00 = 86.42 3"}},
                      Model{"FpHcpSecunda",
                            {"Kafa 2.000 x 45.25 = 90.50 2", "Sok 12.000 x 7.00 = 84.00 3",
                             "Sok 0.345 x 7.00 = 2.42 3"}}),
    [](const auto& p) { return std::string(p.param.driver); });

}  // namespace
