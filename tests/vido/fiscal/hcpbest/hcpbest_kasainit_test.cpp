// The program's device start with "FpHcpBest" on the simulated service: the clock comes
// from the service and the sale window opens; with the service gone the driver still
// opens, the clock query shows its error box and the date check ends the start.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hcpbestservice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/data/clock.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/sale/tmain.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/timeofday.h"

namespace {

const rt::Date kToday = rt::Date::FromYmd(2026, 3, 14);

class HcpBestStart : public vt::SaleTest {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (dir.path() + "/vido.ini").toUtf8());
        vido::InstallSaleWindow();
        vido::RegisterHcpBestDrivers();
        vido::SetClock([] { return kToday; });
        vido::SetTimeOfDay([] { return QTime(12, 0, 0); });
        SysPos->SetNoIVar("Pos_Driver", "FpHcpBest");
        SysPos->SetNoIVar("Pos_File", "");
        SysPos->SetNoIVar("Pos_Ip", vt::HcpBestService::kHost);
        SysPos->SetNoIVar("Pos_Port", sim.Port());
        SysPos->SetNoIVar("Pos_Speed", 0);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
    }
    void TearDown() override {
        vido::SetSaleWindowFactory(nullptr);
        vido::SetClock({});
        vido::SetTimeOfDay({});
        qunsetenv("VIDO_SETTINGS");
        SaleTest::TearDown();
    }

    QTemporaryDir dir;
    vt::HcpBestService sim;
    vt::MessageRecorder boxes;
};

TEST_F(HcpBestStart, ClockFromTheServiceThenTheSaleWindow) {
    sim.SetClock("2026-03-14 12:00:07");
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<vido::TMain*>(vido::SaleWindowApp());
        ASSERT_TRUE(w);
        opened = true;
        QTest::qWait(50);
        vt::SaveScreenshot(w, "hcpbest_sale_window");
        w->close();
    });
    vido::KASAINIT([](vido::TFpDriver& driver) { vido::KASADISP(driver); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"STANJE_KASE", "STANJE_RACUNA"}));
    EXPECT_EQ(boxes.Take(), "");
}

TEST_F(HcpBestStart, StoppedServiceShowsTheBoxAndReturnsToTheLogin) {
    sim.Refuse(true);
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver&) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(boxes.Take(),
              "Greska | Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija odbijena\r\n"
              "Fpp:[0]  || Paznja ! | Sistemski datum Vaseg fiskalnog uredjaja i racunara se ne "
              "uklapaju !\r\n\r\nDatum u Vasem FP-u " +
                  rt::Date().ToString() +
                  " \r\nDatum u Vasem PC-u "
                  "14.03.2026 12:00:00\r\n\r\nProgram obustavlja dalji rad dok se ne u usaglase "
                  "vremena.");
}

}  // namespace
