// The request-file driver's waits on its device program as every wait on a device goes: a
// quick answer shows nothing; a silent program shows, after a moment, the window naming the
// model as the settings list it, what is awaited and the longest it may take. At the start
// the sale window's own question to the program, with a sale left unsettled, is such a wait
// too, not a black screen.
#include <gtest/gtest.h>

#include <QTest>
#include <QTime>

#include <string>

#include "tests/support/fakeclock.h"
#include "tests/support/modalscript.h"
#include "tests/support/waitwatch.h"
#include "tests/vido/fiscal/link/link_fixture.h"
#include "tests/vido/fiscal/salenote.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/data/clock.h"
#include "vido/fiscal/link/linkdrivers.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/timeofday.h"

namespace {

using vido::DeviceWait;
using vt::WaitWatch;

const rt::Date kToday = rt::Date::FromYmd(2026, 3, 14);
// The driver's clock this many times as fast: its 30 s wait takes 1.5 s.
constexpr long long kFaster = 20;

class LinkWait : public vt::SaleTest, public vt::LinkFixture {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        LoadDemoTwice("40_setup.sql");  // the models the settings dialog lists
        SysApp->SetNoIVar("Path", work.path().toStdString());
        vido::RegisterLinkDrivers();
        vido::SetClock([] { return kToday; });
        vido::SetTimeOfDay([] { return QTime(12, 0, 0); });
        sim.Model().SetClock(kToday, "12:00:07");
        SysPos->SetNoIVar("Pos_Driver", "FpLink");
        SysPos->SetNoIVar("Pos_File", sim.Folder());
        SysPos->SetNoIVar("Pos_Ip", "");
        SysPos->SetNoIVar("Pos_Port", 0);
        SysPos->SetNoIVar("Pos_Speed", 0);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
    }
    void TearDown() override {
        vido::SetClock({});
        vido::SetTimeOfDay({});
        DeviceWait::SetDevice({}, {});
        SaleTest::TearDown();
    }
    std::string Shown() const {
        return "Fiskalni uredjaj|Ceka se: odgovor programa uredjaja|Uredjaj: Link (folder "
               "zahteva)|Folder: " +
               sim.Folder() + "|Ako uredjaj ne odgovara, ceka se najvise 30 s.";
    }
};

TEST_F(LinkWait, AQuickAnswerShowsNothingASilentProgramTheWindow) {
    vt::ExposedLink link;
    Start(link);
    DeviceWait::SetDevice(vido::FpModelName(link.ClassName()), "Folder: " + sim.Folder());
    {
        WaitWatch watch;
        EXPECT_FALSE(link.Vreme().first.IsEmpty());
        // Nothing shows for a wait under the moment (a busy machine may stretch one past it).
        if (watch.ElapsedMs() < DeviceWait::kShowAfterMs) {
            EXPECT_TRUE(watch.Shows().empty()) << watch.Shows().front().text;
        }
        RecordProperty("quick_answer_ms", int(watch.ElapsedMs()));
    }
    sim.On("FDT", vt::LinkFault::Silent());
    vt::FakeClock clock(kFaster);
    WaitWatch watch;
    EXPECT_TRUE(link.Vreme().first.IsEmpty());
    const qint64 took = watch.ElapsedMs();
    ASSERT_EQ(watch.Shows().size(), 1u);
    EXPECT_EQ(watch.Shows()[0].text, Shown());
    EXPECT_GE(watch.Shows()[0].atMs, DeviceWait::kShowAfterMs);
    EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
    EXPECT_LT(took, 30'000 / kFaster + 3000) << "one answer limit";
    EXPECT_EQ(Boxes(), "") << "the clock's caller tells the cashier";
}

// Killed with a sale noted and not stored: the sale window's opening asks the program for
// its receipt before it settles the sale. The program silent then, the window shows after a
// moment, the whole wait on the program's limit.
TEST_F(LinkWait, TheSaleWindowsQuestionAtTheStartIsAWaitWithItsWindow) {
    vt::NoteSale(SysPos->Get("Pos_Sifra").ToText() + "255000901");
    qint64 firstWindowMs = -1, tookMs = -1;
    std::string text;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        ran = true;
        // The check's question was answered; the sale window's own is not.
        sim.On("FTS", vt::LinkFault::Silent());
        vt::FakeClock clock(kFaster);
        vt::ModalScript questions;  // closes whatever the settling asks
        WaitWatch watch;
        Open(&driver);
        tookMs = watch.ElapsedMs();
        if (!watch.Shows().empty()) {
            firstWindowMs = watch.Shows()[0].atMs;
            text = watch.Shows()[0].text;
        }
        window.reset();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(text, Shown());
    EXPECT_GE(firstWindowMs, DeviceWait::kShowAfterMs);
    EXPECT_LT(firstWindowMs, 30'000 / kFaster) << "shown long before the wait ends";
    RecordProperty("window_ms", int(firstWindowMs));
    RecordProperty("total_ms", int(tookMs));
    Boxes();
}

}  // namespace
