// The serial driver against the simulated device behind a pseudo-terminal: opening and
// closing the port, whole exchanges, and what each failure leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/serial/comports.h"
#include "platform/serial/serial.h"
#include "tests/support/fakeclock.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/fiscal/framed/frameddrivers.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/fiscal/framed/tfpgaleb.h"

using namespace std::chrono;

namespace {

using Galeb = vt::Galeb;
constexpr int kPort = vt::kFramedPort;

class GalebTest : public vt::FramedDriverTest<Galeb> {
protected:
    // Title and text of the one box shown since the last Clear.
    std::string Box() {
        if (messages.Messages().size() != 1)
            return "boxes: " + std::to_string(messages.Messages().size());
        auto m = messages.Messages()[0];
        messages.Clear();
        return m.title + " | " + m.text;
    }
};

TEST_F(GalebTest, ConstructionDefaultsAndLimits) {
    Galeb plain;
    plain.Init({});
    plain.Create();
    EXPECT_EQ(plain.nCom, 1);
    EXPECT_EQ(plain.nBaud, 19200);
    EXPECT_FALSE(plain.CpCyr);
    EXPECT_EQ(plain.nSEQ, 31);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 500);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 30);

    Galeb cyr;
    cyr.Init({{}, {}, 3, 9600, true});
    cyr.Create({{}, {}, 4, {}, {}});
    EXPECT_EQ(cyr.nCom, 4);
    EXPECT_EQ(cyr.nBaud, 9600);
    EXPECT_TRUE(cyr.CpCyr);
    EXPECT_EQ(cyr.ClassName(), "TFpGaleb");
}

TEST_F(GalebTest, OpenAndCloseErrors) {
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 21);
    EXPECT_EQ(Box(), "Greska [Fp550:] | (21) COM port nije otvoren");

    ASSERT_TRUE(fp.Open());
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(fp.nError, 0);
    EXPECT_TRUE(messages.Messages().empty());

    EXPECT_FALSE(fp.Open());
    EXPECT_EQ(fp.nError, 11);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Box(), "Greska [Fp550:] | (11) COM port je vec otvoren");

    // Another driver on the same port is kept out while this one holds it.
    Galeb other;
    other.Init({{}, {}, kPort, {}, {}});
    other.Create();
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.nError, 12);
    EXPECT_EQ(Box(), "Greska [Fp550:] | (12) COM port se ne moze otvoriti");

    ASSERT_TRUE(fp.Close());
    EXPECT_FALSE(fp.lConnected);
    ASSERT_TRUE(fp.Open());  // may be opened again
    // The port vanished from under the driver: closing fails and the driver still holds it.
    ASSERT_TRUE(platform::serial::COM_CLOSE(kPort));
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 22);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Box(), "Greska [Fp550:] | (22) COM port se ne moze zatvoriti");
    fp.lConnected = false;
}

TEST_F(GalebTest, PortThatCannotBeOpenedOrSetUp) {
    Galeb missing;
    ASSERT_TRUE(
        platform::serial::SetComPortPath(kPort + 1, registry.Folder().toStdString() + "/none"));
    missing.Init({{}, {}, kPort + 1, {}, {}});
    missing.Create();
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.nError, 12);
    EXPECT_FALSE(missing.lConnected);
    EXPECT_EQ(Box(), "Greska [Fp550:] | (12) COM port se ne moze otvoriti");

    Galeb badSpeed;
    badSpeed.Init({{}, {}, kPort, 12345, {}});
    badSpeed.Create();
    EXPECT_FALSE(badSpeed.Open());
    EXPECT_EQ(badSpeed.nError, 13);
    EXPECT_FALSE(badSpeed.lConnected);
    EXPECT_EQ(Box(), "Greska [Fp550:] | (13) COM port se ne moze inicirati");
    // The refused port was closed again.
    ASSERT_TRUE(fp.Open());
}

TEST_F(GalebTest, ExchangesCarryTheWorkedFramesAndLightTheLamps) {
    std::string lamps;
    fp.SetTx = [&](bool on) { lamps += on ? "T" : "t"; };
    fp.SetRx = [&](bool on) { lamps += on ? "R" : "r"; };
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("74", "X"));
    ASSERT_TRUE(fp.Message("62"));
    auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "\x01\x25\x20\x4A\x58\x05\x30\x30\x3E\x3C\x03");
    EXPECT_EQ(requests[1], "\x01\x24\x21\x3E\x05\x30\x30\x38\x38\x03");
    EXPECT_EQ(lamps, "TtRrTtRr");
    EXPECT_EQ(fp.cReg, "\x80\x80\x80\x80\x80\xBA");
    EXPECT_EQ(fp.nError, 0);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(GalebTest, VremeReadsTheDeviceClock) {
    sim.Device().SetClock(rt::Date::FromYmd(2024, 3, 5), "14:07:55");
    ASSERT_TRUE(fp.Open());
    auto [date, time] = fp.Vreme(rt::Date::Today(), rt::TimeText());
    EXPECT_EQ(date, rt::Date::FromYmd(2024, 3, 5));
    EXPECT_EQ(time.substr(0, 5), "14:07");

    sim.SetFaults({.silent = true});
    auto [none, dashes] = fp.Vreme(rt::Date::Today(), rt::TimeText());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(dashes, "__:__:__");
    EXPECT_EQ(Box(), "Greska [Fp550:62] | (31) Uredjaj se ne odaziva");
}

TEST_F(GalebTest, DelayedReplyWithWaitBytesWithinTheLimit) {
    ASSERT_TRUE(fp.Open());
    sim.SetFaults({.delayMs = 300, .synBytes = 3});
    ASSERT_TRUE(fp.Message("107", "I"));
    EXPECT_EQ(fp.cRet, "P,10000,1");
    EXPECT_EQ(fp.cBuffer.find('\x16'), std::string::npos);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(GalebTest, SilentDeviceTimesOutAndUsesUpItsNumber) {
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("107", "I"));
    ASSERT_FALSE(fp.cRet.empty());
    sim.SetFaults({.silent = true});
    auto start = steady_clock::now();
    EXPECT_FALSE(fp.Message("74", "X"));
    auto waited = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_GE(waited, 500);
    EXPECT_LT(waited, 3000);
    EXPECT_EQ(fp.nError, 31);
    EXPECT_EQ(fp.nErrSub, 0);
    EXPECT_TRUE(fp.cBuffer.empty());
    EXPECT_TRUE(fp.cRet.empty());  // never the reply of the exchange before
    EXPECT_TRUE(fp.cReg.empty());
    EXPECT_EQ(Box(), "Greska [Fp550:74] | (31) Uredjaj se ne odaziva");

    sim.SetFaults({});
    ASSERT_TRUE(fp.Message("74", "X"));
    auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);   // the silent device heard nothing
    EXPECT_EQ(requests[1][2], 0x22);  // the failed exchange had 0x21
}

// A silent device holds each request for the whole limit, but the receipt-state query right
// after a request it left unanswered only for seconds: the closing that asks it is over after
// one limit. An answered exchange gives the state query its whole limit again.
TEST_F(GalebTest, AStateQueryAfterASilenceWaitsSecondsOnly) {
    vt::FakeClock clock(100);
    fp.SetReplyTime(Galeb::kReplyTime);
    ASSERT_TRUE(fp.Open());
    const long long limit = Galeb::kReplyTime * 10, settle = Galeb::kSettleTime * 10;
    auto wait = [&](const char* command, const char* data) {
        const long long start = clock.NowMs();
        fp.Message(command, data);
        return clock.NowMs() - start;
    };
    struct Step {
        const char* command;
        const char* data;
        bool silent;
        long long least, below;  // the wait, on the device's clock
    };
    const Step steps[] = {
        {"76", "T", true, limit, limit * 3 / 2},   // after an answered exchange: whole
        {"76", "T", true, settle, limit / 2},      // right after a silence: seconds
        {"52", "S2", true, limit, limit * 3 / 2},  // any other request: whole
        {"74", "X", false, 0, limit / 2},          // the device back
        {"76", "T", true, limit, limit * 3 / 2},   // whole again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.command) + (step.silent ? " silent" : ""));
        sim.SetFaults({.silent = step.silent});
        const long long waited = wait(step.command, step.data);
        EXPECT_GE(waited, step.least);
        EXPECT_LT(waited, step.below);
    }
}

// A reply that comes after its own wait ended never answers the request that follows: the
// close the device refuses is seen refused.
TEST_F(GalebTest, ALateReplyNeverAnswersTheNextRequest) {
    ASSERT_TRUE(fp.Open());
    sim.SetFaults({.delayMs = 800, .onlyCommand = 74, .times = 1});
    EXPECT_FALSE(fp.Message("74", "X"));
    EXPECT_EQ(fp.nError, 31);
    std::this_thread::sleep_for(milliseconds(100));  // the late reply is on its way
    EXPECT_FALSE(fp.Message("56"));  // no receipt open: the device refuses the close
    EXPECT_EQ(fp.nError, 51);
    EXPECT_EQ(fp.nErrSub, 21);
    messages.Clear();
    EXPECT_TRUE(fp.Message("74", "X"));
}

// A device whose article list never ends is read no further than the count it reported.
TEST_F(GalebTest, AnEndlessArticleListIsCutAtTheReportedCount) {
    ASSERT_TRUE(fp.Open());
    sim.Device().AddArticle(1, "\xC0", rt::Money::FromPara(100), "Prvi");
    sim.Device().SetEndlessArticles(true);
    fp.PluDelAll();
    EXPECT_EQ(messages.Messages().back().title, "Upozorenje");  // nothing deleted
    EXPECT_EQ(sim.Device().Articles().size(), 2u);
    auto requests = sim.Requests();
    long reads = 0;
    for (const auto& r : requests) reads += vt::RequestData(r).rfind("107:N", 0) == 0;
    EXPECT_EQ(reads, 2);  // two articles reported: the third record ends the list
}

TEST_F(GalebTest, CorruptedReplyReports41AndEmptiesTheFields) {
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("107", "I"));
    ASSERT_FALSE(fp.cRet.empty());
    sim.SetFaults({.corruptChecksum = true});
    EXPECT_FALSE(fp.Message("107", "I"));
    EXPECT_EQ(fp.nError, 41);
    EXPECT_FALSE(fp.cBuffer.empty());
    EXPECT_TRUE(fp.cRet.empty());
    EXPECT_TRUE(fp.cReg.empty());
    EXPECT_EQ(Box(), "Greska [Fp550:107] | (41) Ceksum primljene poruke nije ispravan");
}

TEST_F(GalebTest, RefusedRequestReports32) {
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("74", "X"));
    sim.SetFaults({.nak = true});
    EXPECT_FALSE(fp.Message("74", "X"));
    EXPECT_EQ(fp.nError, 32);
    EXPECT_TRUE(fp.cReg.empty());
    EXPECT_EQ(Box(), "Greska [Fp550:74] | (32) Poslata poruka ka FP-u nije ispravna");
}

TEST_F(GalebTest, DeviceErrorKeepsTheReplyFields) {
    sim.Device().SetPaperOut(true);
    ASSERT_TRUE(fp.Open());
    EXPECT_FALSE(fp.Message("74", "X"));
    EXPECT_EQ(fp.nError, 51);
    EXPECT_EQ(fp.nErrSub, 30);
    EXPECT_EQ(fp.cReg.size(), 6u);
    EXPECT_EQ(Box(), "Greska [Fp550:74] | (51) Fiskalni printer:\r\n(30) Nema papira");

    sim.Device().SetPaperOut(false);
    EXPECT_FALSE(fp.Message("99"));  // a command the device does not know
    EXPECT_EQ(fp.nErrSub, 11);
    EXPECT_EQ(Box(), "Greska [Fp550:99] | (51) Fiskalni printer:\r\n(11) Neispravna komanda");
}

TEST_F(GalebTest, LateReplyIsNotTakenForTheNextOne) {
    ASSERT_TRUE(fp.Open());
    sim.SetFaults({.delayMs = 800});
    EXPECT_FALSE(fp.Message("62"));
    EXPECT_EQ(fp.nError, 31);
    messages.Clear();
    std::this_thread::sleep_for(milliseconds(500));  // the clock reply arrives meanwhile
    sim.SetFaults({});
    ASSERT_TRUE(fp.Message("107", "I"));
    EXPECT_EQ(fp.cRet, "P,10000,1");
}

TEST_F(GalebTest, DeviceTextThroughTheDriver) {
    std::string name = fp.FormatTxt("Čokolada", vido::framed::kCp852, vido::framed::kCpFprLat, "*");
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("107",
                           "P\xC0"
                           "12,149.90," +
                               name));
    ASSERT_TRUE(fp.Message("107", "R12"));
    rt::Array rec = fp.Extract("LNCNNC");
    ASSERT_EQ(rec.size(), 6u);
    EXPECT_TRUE(rec[0].Bool());
    EXPECT_EQ(rec[1].Int(), 12);
    EXPECT_EQ(fp.FormatTxt(rec[5].Text(), vido::framed::kCpFpr, vido::framed::kCp852, "*"),
              "Čokolada");
}

}  // namespace

TEST(FramedDrivers, RegisteredByClassName) {
    vido::RegisterFramedDrivers();
    auto driver = vido::NewFpDriver(" tfpgaleb ");
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ClassName(), "TFpGaleb");
    EXPECT_TRUE(dynamic_cast<vido::TFpGaleb*>(driver.get()));
}
