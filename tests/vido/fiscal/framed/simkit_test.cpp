// The simulator kit seen from the driver: each fault of the plan as the framed driver meets
// it, the fast clock ending a long reply wait, and a model's differences given as a profile.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fakeclock.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "vido/fiscal/framed/framedprofile.h"

namespace {

using namespace std::chrono;

class KitTest : public vt::FramedDriverTest<vt::Galeb> {
protected:
    void SetUp() override {
        vt::FramedDriverTest<vt::Galeb>::SetUp();
        ASSERT_TRUE(fp.Open());
    }
};

struct FaultCase {
    const char* name;
    std::vector<vt::FaultStep> plan;
    int exchanges;  // messages sent under the plan; the last one is judged
    int error;      // nError of the last
    int errSub;
    bool carried;  // the device carried out the judged request
    int settleMs;  // for late bytes to reach the line before the next exchange
};

TEST_F(KitTest, EachFaultAsTheDriverMeetsIt) {
    using vt::Refusal;
    const FaultCase cases[] = {
        {"delay within the limit", {{.fault = {.delayMs = 200}}}, 1, 0, 0, true, 0},
        {"delay with wait bytes", {{.fault = {.delayMs = 200, .fillBytes = 3}}}, 1, 0, 0, true, 0},
        {"silence", {{.fault = {.silent = true}}}, 1, 31, 0, false, 0},
        {"refusal by NAK", {{.fault = {.refusal = Refusal::Nak}}}, 1, 32, 0, false, 0},
        {"resend request", {{.fault = {.refusal = Refusal::Resend}}}, 1, 32, 0, false, 0},
        {"refusal with a device error code",
         {{.fault = {.refusal = Refusal::Error, .errorCode = 21}}},
         1,
         51,
         21,
         false,
         0},
        {"device error reported", {{.fault = {.statusError = 11}}}, 1, 51, 11, true, 0},
        {"paper out", {{.fault = {.paperOut = true}}}, 1, 51, 30, true, 0},
        {"display missing", {{.fault = {.displayOff = true}}}, 1, 51, 13, true, 0},
        {"corrupted checksum", {{.fault = {.corruptChecksum = true}}}, 1, 41, 0, true, 0},
        {"carried out, reply dropped", {{.fault = {.dropReply = true}}}, 1, 31, 0, true, 0},
        {"reply in pieces with pauses",
         {{.fault = {.pieces = 4, .pieceGapMs = 60}}},
         1,
         0,
         0,
         true,
         0},
        {"surplus bytes after the reply",
         {{.fault = {.pieceGapMs = 100, .surplus = "\x06\x06xyz"}}},
         1,
         0,
         0,
         true,
         200},
        {"late reply after the driver gave up", {{.fault = {.delayMs = 900}}}, 1, 31, 0, true, 600},
        {"silent after two exchanges",
         {{.exchange = 3, .fault = {.silent = true}}},
         3,
         31,
         0,
         false,
         0},
        {"the command's second request refused",
         {{.command = 107, .after = 1, .times = 1, .fault = {.refusal = Refusal::Nak}}},
         2,
         32,
         0,
         false,
         0},
        {"another command's fault leaves it be",
         {{.command = 52, .fault = {.silent = true}}},
         2,
         0,
         0,
         true,
         0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetPlan(c.plan);
        const std::size_t before = sim.Requests().size();
        bool ok = true;
        for (int i = 0; i < c.exchanges; ++i) ok = fp.Message("107", "I");
        EXPECT_EQ(ok, c.error == 0);
        EXPECT_EQ(fp.nError, c.error);
        EXPECT_EQ(fp.nErrSub, c.errSub);
        EXPECT_EQ(sim.Requests().size() - before, std::size_t(c.exchanges - (c.carried ? 0 : 1)));
        // Whatever the fault left on the line, the next exchange gets its own reply: a late
        // reply or surplus bytes on the line by then are flushed before the request.
        sim.SetPlan({});
        std::this_thread::sleep_for(milliseconds(c.settleMs));
        EXPECT_TRUE(fp.Message("107", "I"));
        EXPECT_EQ(fp.cRet, "P,10000,1");
        Boxes();
    }
}

// The first faults of this protocol, as tests written before the plan give them.
TEST_F(KitTest, FramedFaultsAreAPlanOfTheirOwn) {
    sim.SetFaults({.nak = true, .dropCommand = 52, .onlyCommand = 107, .times = 1, .after = 1});
    EXPECT_TRUE(fp.Message("107", "I"));
    EXPECT_FALSE(fp.Message("107", "I"));
    EXPECT_EQ(fp.nError, 32);
    EXPECT_TRUE(fp.Message("107", "I"));
    EXPECT_FALSE(fp.Message("52", "S65000"));
    EXPECT_EQ(fp.nError, 31);
    Boxes();
}

TEST_F(KitTest, FastClockEndsAHundredSecondWaitInMilliseconds) {
    vt::FakeClock clock(1000);
    fp.SetReplyTime(10000);  // 100 s
    sim.SetFaults({.silent = true});
    const auto start = steady_clock::now();
    EXPECT_FALSE(fp.Message("107", "I"));
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 2000);
    EXPECT_EQ(fp.nError, 31);
    EXPECT_EQ(Boxes(), "Greska [Fp550:107] | (31) Uredjaj se ne odaziva");
}

// A model of the family with its own differences.
class Model : public vido::TFpGaleb {
public:
    using TFpGaleb::lHs;
    using TFpGaleb::Message;
    using TFpGaleb::nErrSub;
    using TFpGaleb::TFpGaleb;
    using TFpGaleb::UpkeepOptions;
};

TEST_F(KitTest, ProfileGivesTheModelsDifferences) {
    static const vido::framed::StatusTable status = {{3, 0, true, "Nema papira u stampacu"}};
    vido::framed::Profile p = vido::framed::GalebProfile();
    p.label = "Fp600";
    p.status = &status;
    p.limits = {{"MaxKusurCek", rt::Value(0)}};
    p.handshake = false;
    p.testPlu = 1;
    fp.Close();
    Model m(p);
    m.Init({{}, {}, vt::kFramedPort, {}, {}});
    m.Create();
    m.SetReplyTime(50);
    EXPECT_FALSE(m.lHs);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 0);
    EXPECT_EQ(m.UpkeepOptions().reserved, std::vector<long long>{1});
    ASSERT_TRUE(m.Open());
    // Its own table: byte 1 bit 1 is no error of this model; no paper is, in its own words.
    sim.SetFaults({.statusError = 11});
    EXPECT_TRUE(m.Message("107", "I"));
    sim.SetFaults({.statusError = 30});
    EXPECT_FALSE(m.Message("107", "I"));
    EXPECT_EQ(Boxes(),
              "Greska [Fp600:107] | (51) Fiskalni printer:\r\n(30) Nema papira u stampacu");
    sim.SetFaults({});
    EXPECT_TRUE(m.ArtikalTest());
    EXPECT_NE(Sent().find("107:P"), std::string::npos);
    EXPECT_EQ(sim.Device().Articles().count(1), 1u);
    m.Close();
}

}  // namespace
