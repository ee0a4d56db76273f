// The device operations of the sale window on the framed-protocol driver talking to the
// simulated device over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "tests/support/modalscript.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "vido/sale/tmain.h"

namespace {

// Each test opens the sale window on the fixture's driver fp and then runs one operation against
// the simulated device.
class DoorsOnDevice : public FramedDbTest<vt::Galeb> {
protected:
    void TearDown() override {
        // The window holds &fp, so it is destroyed before the base fixture's TearDown runs.
        window.reset();
        FramedDbTest<vt::Galeb>::TearDown();
    }
    vido::TMain& Open() {
        window = std::make_unique<vido::TMain>();
        window->Fp = &fp;
        window->Create();
        window->show();
        // Sent() is read and discarded and boxes cleared after the pump, so each test's checks
        // concern only the operation that follows.
        vt::Pump(5);
        Sent();
        boxes.Clear();
        return *window;
    }
    std::unique_ptr<vido::TMain> window;
};

TEST_F(DoorsOnDevice, SummerTimeSetOnTheDevice) {
    vido::TMain& w = Open();
    // The script answers the operation's question with "Da"; without it the operation would wait
    // on the dialog.
    vt::ModalScript script;
    script.Press("Da");
    w.Operacije("VRE_LETNJE");
    EXPECT_EQ(Only(Sent(), "60"), "60:1");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    EXPECT_EQ(boxes.Messages()[0].text, "Letnje vreme uspesno postavljeno !");
}

TEST_F(DoorsOnDevice, DailyReportStored) {
    vido::TMain& w = Open();
    // The device clock set here is what the stored report's date must show: 2026-12-12.
    sim.Device().SetClock(rt::Date::FromYmd(2026, 12, 12), "21:30:05");
    vt::ModalScript script;
    script.Press("Da");
    w.Operacije("IZV_DNEVNI");
    EXPECT_EQ(Only(Sent(), "69"), "69:0A");
    const auto rows =
        Rows("select r.dokid, to_char(r.datum, 'YYYY-MM-DD'), d.tip from " + Year() +
             ".vido_report r join " + Year() + ".vido_dok d on d.kid=r.kid and d.dokid=r.dokid");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"002250000001", "2026-12-12", "D"}));
}

}  // namespace
