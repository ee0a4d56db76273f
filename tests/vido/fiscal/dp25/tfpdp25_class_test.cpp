// The DP 25 driver as a class: its defaults and limits, opening and closing its port, and
// the simulated printer's status conditions and the line faults as the driver sees them.
#include <gtest/gtest.h>

#include <string>

#include "platform/serial/serial.h"
#include "tests/support/dbtest.h"
#include "tests/vido/fiscal/dp25/dp25_fixture.h"
#include "vido/fiscal/dp25/dp25drivers.h"
#include "vido/shell/tfpdriver.h"

namespace {

using vt::Dp25;
constexpr int kPort = vt::kDp25Port;

// Dp25Class adds nothing to Dp25Test. The fixture points port kDp25Port at the simulator, sets the
// test's settings file and creates fp without opening it, so each test opens fp itself.
class Dp25Class : public vt::Dp25Test {};

TEST_F(Dp25Class, DefaultsCreateAndLimits) {
    // Create overwrites both of these settings: a MaxKusurCek of 500 comes back as 0 and a
    // MaxLength of 30 as 22. They are set to other values first so the change shows.
    SysApp->SetNoIVar("MaxKusurCek", 500);
    SysApp->SetNoIVar("MaxLength", 30);
    Dp25 plain;
    // Init with no arguments keeps the defaults: port 1, 19200 baud, no CpCyr, no lHs, nSEQ 31,
    // and no tax letters until Create fills aTar.
    plain.Init({});
    EXPECT_EQ(plain.nCom, 1);
    EXPECT_EQ(plain.nBaud, 19200);
    EXPECT_FALSE(plain.CpCyr);
    EXPECT_FALSE(plain.lHs);
    EXPECT_EQ(plain.nSEQ, 31);
    EXPECT_TRUE(plain.aTar.empty());
    plain.Create();
    EXPECT_EQ(plain.nCom, 1);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 0);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 22);
    std::string tax;
    for (const auto& letter : plain.aTar)
        tax += std::to_string(static_cast<unsigned char>(letter[0])) + " ";
    EXPECT_EQ(tax, "192 195 196 128 197 198 200 163 202 ");

    Dp25 given;
    given.Init({{}, {}, 3, 9600, true});
    // The port 3 given to Init is replaced by the one given to Create, while Init's baud and CpCyr
    // stay. Open succeeds only because the simulator sits on kPort.
    given.Create({{}, {}, kPort, {}, {}});
    EXPECT_EQ(given.nCom, kPort);
    EXPECT_EQ(given.nBaud, 9600);
    EXPECT_TRUE(given.CpCyr);
    ASSERT_TRUE(given.Open());  // the port Create gave
    ASSERT_TRUE(given.Close());

    // NewFpDriver finds the driver by its class name only after RegisterDp25Drivers has added it.
    vido::RegisterDp25Drivers();
    auto made = vido::NewFpDriver("TFpDp25");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), "TFpDp25");
}

TEST_F(Dp25Class, OpenAndCloseBoxes) {
    // Closing a port that was never opened fails with error 21 and one box. Boxes also clears the
    // recorder, so later checks see only new boxes.
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 21);
    EXPECT_EQ(vt::Boxes(messages), "Greska ! | COM port nije otvoren.");

    ASSERT_TRUE(fp.Open());
    // A second Open on the same driver fails with error 11 but leaves the first connection up.
    EXPECT_FALSE(fp.Open());
    EXPECT_EQ(fp.nError, 11);
    EXPECT_EQ(vt::Boxes(messages), "Greska ! | COM port je već otvoren.");
    EXPECT_TRUE(fp.lConnected);
    EXPECT_TRUE(fp.GetStatus());  // still usable

    Dp25 other;
    other.Init({{}, {}, kPort, {}, {}});
    other.Create();
    // A second driver cannot open the port that fp already holds.
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(vt::Boxes(messages), "Greska ! | COM port se nemože otvoriti.");

    // fp is closed first so the port is free, and the failure at 12345 baud comes from setting it
    // up (error 13), not from opening it.
    ASSERT_TRUE(fp.Close());
    Dp25 badSpeed;
    badSpeed.Init({{}, {}, kPort, 12345, {}});
    badSpeed.Create();
    EXPECT_FALSE(badSpeed.Open());
    EXPECT_EQ(badSpeed.nError, 13);
    EXPECT_FALSE(badSpeed.lConnected);
    EXPECT_EQ(vt::Boxes(messages), "Greska ! | COM port se nemože inicirati.");
    ASSERT_TRUE(fp.Open());  // closed again, so it opens afresh

    // Closing the port underneath the driver makes its own Close fail. lConnected is then cleared
    // by hand so TearDown does not call Close again.
    ASSERT_TRUE(platform::serial::COM_CLOSE(kPort));
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(vt::Boxes(messages), "Greska ! | COM port se nemože zatvoriti.");
    fp.lConnected = false;
}

TEST_F(Dp25Class, SimulatedConditionsAndLineFaults) {
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.GetStatus());
    EXPECT_EQ(fp.cReg, "\x80\x80\x80\x80\x86\x9A");
    EXPECT_EQ(fp.cRet, "P");
    struct Case {
        int condition;
        const char* text;
    };
    const Case conditions[] = {
        {30, "Nema papira"},
        {13, "Displej nije povezan"},
        {50, "Greska pri upisu podataka u FM"},
        {51, "PIB nije zadat"},
        {52, "IBFM nije zadat"},
        {54, "FM popunjena"},
        {60, "FM u rezimu READONLY"},
        {61, "FM nije formatirana"},
        {63, "Stampac nieje u fisklanom modu"},
        {64, "Poreske stope nisu zadate"},
    };
    // Each condition is switched on alone and must fail GetStatus with nErrSub equal to its number
    // and one box quoting it. It is switched off before the next one so conditions do not pile up.
    for (const Case& c : conditions) {
        SCOPED_TRACE(c.condition);
        sim.Device().SetCondition(c.condition, true);
        EXPECT_FALSE(fp.GetStatus());
        EXPECT_EQ(fp.nErrSub, c.condition);
        EXPECT_EQ(vt::Boxes(messages), "Greska ! | Fiskalni printer:\r\n(" +
                                           std::to_string(c.condition) + ") " + c.text);
        sim.Device().SetCondition(c.condition, false);
    }
    EXPECT_TRUE(fp.GetStatus());

    struct Fault {
        vt::FramedFaults faults;
        int error;
    };
    // A NAK, a bad checksum and a dropped reply each fail with their own error. A delayed reply
    // with synBytes, or one sent in four pieces, is still read and leaves nError at 0.
    const Fault faults[] = {
        {{.nak = true}, 32},
        {{.corruptChecksum = true}, 41},
        {{.delayMs = 30, .synBytes = 3}, 0},
        {{.pieces = 4, .pieceGapMs = 5}, 0},
        {{.dropReply = true}, 31},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.error);
        sim.SetFaults(f.faults);
        EXPECT_EQ(fp.GetStatus(), f.error == 0);
        EXPECT_EQ(fp.nError, f.error);
        messages.Clear();
    }
    // With the faults removed the same driver answers again, so no fault leaves it stuck.
    sim.SetFaults({});
    EXPECT_TRUE(fp.GetStatus());
}

class Dp25Moduli : public vt::DbTest {};

// Loading the demo setup twice must still leave exactly one FP row of class FpDp25.
TEST_F(Dp25Moduli, SettingsRowOfTheModel) {
    LoadDemoTwice("40_setup.sql");
    auto rows = Rows(
        "select sifra, klasa, \"CommType\", \"CommSpeed\"::int, \"CommPort\"::int from moduli "
        "where tip = 'FP' and klasa = 'FpDp25'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"008", "FpDp25", "COM", "19200", "1"}));
}

}  // namespace
