// The network driver against the simulated device on 127.0.0.1: one connection per message,
// the probe, refused, reset, ended and silent connections, the error boxes with their
// socket texts, the display in the Latin table, and the receipt and the daily report over
// TCP with the database.
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "runtime/text.h"
#include "tests/support/tcpframeddevice.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "vido/fiscal/framed/frameddrivers.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/fiscal/framed/tfpgen200n.h"

using namespace std::chrono;

namespace {

using rt::Money;
namespace fr = vido::framed;

// Makes the protected host, port, socket, network error, ErrDisplay, Pack and Send of TFpGen200n
// reachable from the tests.
class Net : public vt::Exposed<vido::TFpGen200n> {
public:
    using TFpGen200n::cHost;
    using TFpGen200n::ErrDisplay;
    using TFpGen200n::nErrNet;
    using TFpGen200n::nPort;
    using TFpGen200n::nSocket;
    using TFpGen200n::Pack;
    using TFpGen200n::Send;
};

// Polls every 5 ms and gives up after 3 seconds, returning false. The simulator's connection
// counts can change after the driver's call has already returned.
bool WaitUntil(const std::function<bool()>& done) {
    auto start = steady_clock::now();
    while (!done()) {
        if (steady_clock::now() - start > seconds(3)) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// The settings file of the test's own, and the boxes shown.
class NetBase {
protected:
    NetBase() { qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8()); }
    ~NetBase() { qunsetenv("VIDO_SETTINGS"); }

    // Title and text of the boxes shown since the last call, joined by " || ".
    std::string Boxes() {
        // Clears the recorder, so each call sees only the boxes shown since the one before.
        // Returns empty when there were none.
        std::string out;
        for (const auto& m : messages.Messages())
            out += (out.empty() ? "" : " || ") + m.title + " | " + m.text;
        messages.Clear();
        return out;
    }
    // The requests' data since the last call ("62:"), joined by " ".
    std::string Sent() {
        // seen_ counts the requests already returned, so each call gives only the new ones. For
        // example, after the display pair has been returned, the next call holds only the 107
        // request.
        auto all = sim.Requests();
        std::string out;
        for (std::size_t i = seen_; i < all.size(); ++i)
            out += (out.empty() ? "" : " ") + vt::RequestData(all[i]);
        seen_ = all.size();
        return out;
    }

    vt::RegistryFile registry;
    vt::MessageRecorder messages;
    vt::TcpFramedDevice sim;
    Net fp;

private:
    std::size_t seen_ = 0;
};

class Gen200nTest : public ::testing::Test, public NetBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        // Create reads and writes SysApp, such as MaxKusurCek, so it must exist before
        // fp.Create().
        if (!SysApp) SysApp = vido::TType::New();
        fp.Init({{}, vt::TcpFramedDevice::kHost, sim.Port(), {}, {}});
        fp.Create();
        fp.SetReplyTime(50);  // half a second
    }
};

TEST(Gen200nPlu, LeadingNumberOfTheCode) {
    struct Case {
        const char* code;
        long long plu;
    };
    // CodePlu skips leading spaces and takes the leading digits. With no digit the result is 0.
    // "12345678901234567890" yields 123456789012345678: only its first 18 digits are kept.
    for (const Case& c :
         {Case{"000123", 123}, Case{"  42ab", 42}, Case{"65000", 65000}, Case{"A123", 0},
          Case{"", 0}, Case{"0000", 0}, Case{"12345678901234567890", 123456789012345678}})
        EXPECT_EQ(fr::CodePlu(c.code), c.plu) << c.code;
}

TEST_F(Gen200nTest, ConstructionDefaultsAndRegistration) {
    Net plain;
    plain.Init({});
    plain.Create();
    EXPECT_EQ(plain.cHost, vido::TFpGen200n::kDefaultHost);
    // Create with no port gives 20, and nSEQ starts at 31.
    EXPECT_EQ(plain.nPort, 20);
    EXPECT_FALSE(plain.CpCyr);
    EXPECT_FALSE(plain.lConnected);
    EXPECT_EQ(plain.nSocket, 0);
    EXPECT_EQ(plain.nSEQ, 31);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 500);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 30);

    QSettings(registry.Folder() + "/vido.ini", QSettings::IniFormat)
        .setValue(vido::TFpGen200n::kHostKey, "10.1.1.9");
    Net set;
    // With "file" given to Init, the host comes from the ini file. Create's port of 9100 replaces
    // the default.
    set.Init({"file", {}, {}, 9600, true});
    set.Create({{}, {}, 9100, {}, {}});
    EXPECT_EQ(set.cHost, "10.1.1.9");
    EXPECT_EQ(set.nPort, 9100);
    EXPECT_TRUE(set.CpCyr);
    // A later Create replaces only the host and the Cyrillic flag it is given. Destroy then clears
    // the host and the port.
    set.Create({{}, "192.168.5.5", {}, {}, false});
    EXPECT_EQ(set.cHost, "192.168.5.5");
    EXPECT_FALSE(set.CpCyr);
    set.Destroy();
    EXPECT_EQ(set.cHost, "");
    EXPECT_EQ(set.nPort, 0);

    vido::RegisterFramedDrivers();
    auto driver = vido::NewFpDriver("TFPGEN200N");
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ClassName(), "TFpGen200n");
    EXPECT_TRUE(dynamic_cast<vido::TFpGen200n*>(driver.get()));
}

TEST_F(Gen200nTest, OpenIsAProbeAndCloseHasNothingToClose) {
    // Close with nothing open still succeeds and makes no connection.
    EXPECT_TRUE(fp.Close());
    EXPECT_EQ(sim.Accepted(), 0);
    // Open connects once and ends the connection without a request, so lConnected stays false
    // afterwards.
    ASSERT_TRUE(fp.Open());
    EXPECT_FALSE(fp.lConnected);
    EXPECT_TRUE(WaitUntil([&] { return sim.Accepted() == 1 && sim.Ended() == 1; }));
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Boxes(), "");

    vt::RefusingPort refusing;
    Net off;
    off.Init({{}, vt::TcpFramedDevice::kHost, refusing.Port(), {}, {}});
    off.Create();
    EXPECT_FALSE(off.Open());
    EXPECT_EQ(off.nError, 14);
    EXPECT_FALSE(off.lConnected);
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (14) NET port se ne moze inicirati");
    // Close after the failed Open returns true and shows no box.
    EXPECT_TRUE(off.Close());
    EXPECT_EQ(Boxes(), "");
}

TEST_F(Gen200nTest, EveryMessageHasItsOwnConnection) {
    sim.Device().SetClock(rt::Date::FromYmd(2026, 12, 12), "23:01:30");
    std::string lamps;
    fp.SetTx = [&](bool on) { lamps += on ? "T" : "t"; };
    fp.SetRx = [&](bool on) { lamps += on ? "R" : "r"; };
    auto [date, time] = fp.Vreme();
    EXPECT_EQ(date, rt::Date::FromYmd(2026, 12, 12));
    EXPECT_EQ(time.substr(0, 5), "23:01");
    EXPECT_TRUE(fp.Message("74", "X"));
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(lamps, "TtRrTtRr");
    // Vreme and Message each accept and end their own connection.
    EXPECT_EQ(sim.Accepted(), 2);
    EXPECT_TRUE(WaitUntil([&] { return sim.Ended() == 2; }));
    auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // nSEQ is 31 (0x1F) after Create, so the first request carries 0x20 and the next 0x21.
    EXPECT_EQ(requests[0], fr::PackRequest(0x20, 62, ""));
    EXPECT_EQ(requests[1], fr::PackRequest(0x21, 74, "X"));
    EXPECT_EQ(Boxes(), "");
}

TEST_F(Gen200nTest, RefusedConnectionSendsNothingAndKeepsTheNumber) {
    ASSERT_TRUE(fp.Message("74", "X"));
    const std::string status = fp.cReg;
    vt::RefusingPort refusing;
    fp.Create({{}, {}, refusing.Port(), {}, {}});
    auto [date, time] = fp.Vreme();
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_EQ(time, "__:__:__");
    EXPECT_EQ(fp.nError, 14);
    // The refused connection sends nothing. nSEQ stays at the 0x20 of the earlier Message, so the
    // next request still gets 0x21.
    EXPECT_EQ(fp.nSEQ, 0x20);
    EXPECT_EQ(fp.cReg, status);  // as the exchange before left it
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (14) NET port se ne moze inicirati");

    fp.Create({{}, {}, sim.Port(), {}, {}});
    ASSERT_TRUE(fp.Message("62"));
    EXPECT_EQ(sim.Requests().back()[2], 0x21);
}

TEST_F(Gen200nTest, PeerThatFailsWhileTheReplyIsAwaited) {
    struct Case {
        vt::TcpFaults tcp;
        vt::FramedFaults link;
        int error;
        const char* box;
    } cases[] = {
        {{.resetMidReply = true},
         {},
         61,
         "Greska [TFpGen200n:62] | (61) Mrezna greska:\r\n(10054) Konekcija resetovana od noda"},
        // An orderly end without the end byte is waited out.
        {{.closeMidReply = true}, {}, 31, "Greska [TFpGen200n:62] | (31) Uredjaj se ne odaziva"},
        {{}, {.silent = true}, 31, "Greska [TFpGen200n:62] | (31) Uredjaj se ne odaziva"},
    };
    for (const Case& c : cases) {
        // Each round first fills cRet with a good exchange, so the failure has to be seen emptying
        // it.
        ASSERT_TRUE(fp.Message("107", "I"));
        ASSERT_FALSE(fp.cRet.empty());
        sim.SetTcpFaults(c.tcp);
        sim.SetFaults(c.link);
        int accepted = sim.Accepted();
        auto start = steady_clock::now();
        EXPECT_FALSE(fp.Message("62"));
        auto waited = duration_cast<milliseconds>(steady_clock::now() - start).count();
        EXPECT_EQ(fp.nError, c.error) << c.box;
        EXPECT_EQ(Boxes(), c.box);
        EXPECT_TRUE(fp.cRet.empty());  // never the reply of the exchange before
        EXPECT_TRUE(fp.cReg.empty());
        EXPECT_FALSE(fp.lConnected);
        // One new connection for the failed message, whatever the fault.
        EXPECT_EQ(sim.Accepted(), accepted + 1);
        if (c.error == 31) {
            // With SetReplyTime(50), a timed-out 31 waits at least 500 ms. A reset fails at once.
            EXPECT_GE(waited, 500);
        }
        EXPECT_LT(waited, 3000);
        sim.SetTcpFaults({});
        sim.SetFaults({});
    }
    // A late reply went with its connection; the next exchange gets its own.
    ASSERT_TRUE(fp.Message("107", "I"));
    EXPECT_EQ(fp.cRet, "P,10000,1");
}

TEST_F(Gen200nTest, FailedSendAwaitsNoReplyAndClosesAllTheSame) {
    sim.SetTcpFaults({.resetOnAccept = true});
    ASSERT_TRUE(fp.iOpen());
    ASSERT_TRUE(WaitUntil([&] { return sim.Accepted() == 1; }));
    // Gives the simulator's reset time to reach the socket before Send writes to it.
    std::this_thread::sleep_for(milliseconds(100));  // the reset arrives
    fp.Send(fp.Pack("62", ""));
    EXPECT_EQ(fp.nError, 61);
    EXPECT_EQ(fp.nErrNet, 10054);
    // iClose still succeeds after the failed send and clears lConnected.
    EXPECT_TRUE(fp.iClose());
    EXPECT_FALSE(fp.lConnected);

    // Through a whole message: the send or the first read meets the reset.
    EXPECT_FALSE(fp.Message("62"));
    EXPECT_EQ(fp.nError, 61);
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(
        Boxes(),
        "Greska [TFpGen200n:62] | (61) Mrezna greska:\r\n(10054) Konekcija resetovana od noda");
}

TEST_F(Gen200nTest, FailedCloseBlocksEveryLaterMessage) {
    ASSERT_TRUE(fp.iOpen());
    EXPECT_FALSE(fp.iOpen());
    EXPECT_EQ(fp.nError, 11);
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (11) NET port je vec otvoren");
    ASSERT_TRUE(WaitUntil([&] { return sim.Accepted() == 1; }));
    ::close(int(fp.nSocket));  // the socket vanished from under the driver
    EXPECT_FALSE(fp.iClose());
    EXPECT_EQ(fp.nError, 22);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (22) NET port se ne moze zatvoriti");

    // With lConnected still set, Message fails at its own open with 11 and sends nothing.
    EXPECT_FALSE(fp.Message("62"));
    EXPECT_EQ(fp.nError, 11);
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (11) NET port je vec otvoren");
    EXPECT_EQ(Sent(), "");
    fp.lConnected = false;
    // Clearing lConnected by hand makes iClose report 21 instead.
    EXPECT_FALSE(fp.iClose());
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (21) NET port nije otvoren");
}

TEST_F(Gen200nTest, SocketThatCannotBeCreated) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup(0) finds the lowest free descriptor, which is then closed. A soft limit equal to it
    // means no new descriptor can be created.
    int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit none = saved;
    none.rlim_cur = rlim_t(lowest);  // no descriptor left
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    bool opened = fp.iOpen();
    // The limit is restored right after iOpen, before any expectation can end the test early.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(opened);
    EXPECT_EQ(fp.nError, 12);
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:] | (12) NET port se ne moze konfigurisati");
}

TEST_F(Gen200nTest, ErrorBoxTexts) {
    struct Case {
        int error, errSub, errNet;
        const char* command;
        const char* box;
    } cases[] = {
        {13, 0, 0, "", "Greska [TFpGen200n:] | (13) NET port se ne moze otvoriti"},
        {32, 0, 0, "74", "Greska [TFpGen200n:74] | (32) Poslata poruka ka FP-u nije ispravna"},
        {43, 0, 0, "74", "Greska [TFpGen200n:74] | (43) Poruka ostecena, Ceksum nije ispravan."},
        {51, 30, 0, "52", "Greska [TFpGen200n:52] | (51) Fiskalni printer:\r\n(30) Nema papira"},
        {61, 0, 10061, "48",
         "Greska [TFpGen200n:48] | (61) Mrezna greska:\r\n(10061) Konekcija odbijena"},
        {61, 0, 11001, "48", "Greska [TFpGen200n:48] | (61) Mrezna greska:\r\n(11001) "},
        {61, 0, 12345, "48",
         "Greska [TFpGen200n:48] | (61) Mrezna greska:\r\n(12345) Nepoznata greska"},
        {99, 0, 0, "48", "Greska [TFpGen200n:48] | (99) Nepoznata greska"},
        {0, 0, 0, "48", ""},
        {-1, 0, 0, "48", ""},
    };
    for (const Case& c : cases) {
        fp.nError = c.error;
        fp.nErrSub = c.errSub;
        fp.nErrNet = c.errNet;
        fp.ErrDisplay(c.command);
        EXPECT_EQ(Boxes(), c.box);
    }
}

TEST_F(Gen200nTest, DeviceErrorOutlivesTheClose) {
    sim.Device().SetPaperOut(true);
    // ProvPapir returns true for device error 51 with sub-code 30, and the box names command 74.
    EXPECT_TRUE(fp.ProvPapir());
    EXPECT_EQ(fp.nError, 51);
    EXPECT_EQ(fp.nErrSub, 30);
    EXPECT_EQ(Boxes(), "Greska [TFpGen200n:74] | (51) Fiskalni printer:\r\n(30) Nema papira");
    sim.Device().SetPaperOut(false);
    EXPECT_FALSE(fp.ProvPapir());
    EXPECT_EQ(fp.nError, 0);
    // A device that stopped answering is no device without paper.
    sim.SetFaults({.silent = true});
    // A silent device gives 31 and ProvPapir returns false.
    EXPECT_FALSE(fp.ProvPapir());
    EXPECT_EQ(fp.nError, 31);
}

TEST_F(Gen200nTest, DisplayInTheLatinTableWhateverTheCyrillicFlag) {
    const std::string line1 = "Čaša mleka";
    const std::string line2 = "Đak Žika";
    auto latin = [&](const std::string& line) {
        return fr::FitBytes(fp.FormatTxt(line, fr::kCp852, fr::kCpFprLat), 20);
    };
    for (bool cyr : {false, true}) {
        // The loop checks the display under both values of the Cyrillic flag.
        fp.Create({{}, {}, {}, {}, cyr});
        ASSERT_TRUE(fp.Poruka(line1, line2));
        auto shown = sim.Device().Display();
        EXPECT_EQ(shown[0], latin(line1)) << cyr;
        EXPECT_EQ(shown[1], latin(line2)) << cyr;
        // Each line is converted with the Latin table, cut or padded to 20 bytes, and sent as 47
        // and 35.
        EXPECT_NE(shown[0], fr::FitBytes(fp.FormatTxt(line1, fr::kCp852, fr::kCpFprCyr), 20));
        EXPECT_EQ(Sent(), "47:" + latin(line1) + " 35:" + latin(line2));
    }
    // The articles' names still follow the flag.
    ASSERT_TRUE(fp.PluAdd(5, "Čaša", "kom", 2, Money::FromPara(10000)));
    EXPECT_EQ(rt::AllTrim(sim.Device().Articles().at(5).name),
              fp.FormatTxt("Čaša", fr::kCp852, fr::kCpFprCyr, "*"));
    EXPECT_EQ(Sent().substr(0, 4), "107:");
    ASSERT_TRUE(fp.Poruka());
    // Poruka with no lines sends 33 and then 63.
    EXPECT_EQ(Sent(), "33: 63:");
    EXPECT_EQ(Boxes(), "");
}

}  // namespace
