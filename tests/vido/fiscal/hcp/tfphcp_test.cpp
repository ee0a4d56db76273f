// The HCP driver classes against the simulated device behind a pseudo-terminal: members
// and construction, opening and closing the port, and whole exchanges with every answer
// the device can give.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/serial/serial.h"
#include "tests/support/fakeclock.h"
#include "tests/vido/fiscal/hcp/hcp_fixture.h"
#include "vido/fiscal/hcp/hcpdrivers.h"
#include "vido/fiscal/hcp/hcpsettings.h"

namespace {

using vt::Hcp;
// Port number shared with the fixture's driver fp; other drivers opened on it are refused while fp
// holds it, and badSpeed uses it to show a refused port is handed back.
constexpr int kPort = vt::kHcpPort;
// Box shown when the device sends its paper notice in the middle of a wait: 24 is the command in
// progress and (0) the code carried by the notice under the device error 51.
const std::string kPaperBox =
    "Greska [TFpHcp:24] | (51) Fiskalni printer\r\n"
    "(0) Komanda izvrsena, problem sa stampacam ili nema papira\r\n"
    "Zamenite papir, pritisnite OK na stampacu a zatim OK na programu";

// Gives these tests their own suite name; fp, sim, Boxes() and DriverSent() come from
// vt::HcpDriverTest.
class HcpTest : public vt::HcpDriverTest {};

// Checks the line settings every driver variant carries after Init or Create: the given port,
// speed and Cyrillic flag, plus fixed 8N1 framing, DTR on, no handshakes, not connected and no
// error.
template <class Driver>
void ExpectMembers(Driver& d, int port, int baud, bool cyr) {
    EXPECT_EQ(d.nCom, port);
    EXPECT_EQ(d.nBaud, baud);
    EXPECT_EQ(d.CpCyr, cyr);
    EXPECT_EQ(d.cParity, "N");
    EXPECT_EQ(d.nDataBits, 8);
    EXPECT_EQ(d.nStop, 1);
    EXPECT_FALSE(d.lHs);
    EXPECT_FALSE(d.lSs);
    EXPECT_TRUE(d.lDtr);
    EXPECT_FALSE(d.lRts);
    EXPECT_FALSE(d.lConnected);
    EXPECT_EQ(d.nError, 0);
    EXPECT_EQ(d.nErrSub, 0);
}

TEST_F(HcpTest, MembersAfterNewAndCreate) {
    Hcp plain;
    // Empty arguments give the defaults checked next: port 1, 115200 baud, Latin text.
    plain.Init({});
    ExpectMembers(plain, 1, 115200, false);
    EXPECT_TRUE(plain.aMap.empty());
    EXPECT_EQ(plain.nReadWait, vido::hcp::kDefaultReadWait);

    // Create overwrites MaxKusurCek (7 becomes 500) but leaves MaxLength as it was (44 stays 44).
    SysApp->SetNoIVar("MaxKusurCek", 7);
    SysApp->SetNoIVar("MaxLength", 44);
    // Create fills the 30-entry aMap without touching the line settings.
    plain.Create();
    ExpectMembers(plain, 1, 115200, false);
    EXPECT_EQ(plain.aMap.size(), 30u);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 500);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 44);

    vt::HcpSecunda secunda;
    secunda.Init({"file", "10.0.0.1", 3, 9600, true});
    secunda.Create();
    ExpectMembers(secunda, 3, 9600, true);
    EXPECT_EQ(secunda.ClassName(), "TFpHcpSecunda");

    vt::HcpP2DS p2ds;
    p2ds.Init({{}, {}, 3, 9600, true});
    // Create moves only the port to 2; the speed 9600 and the Cyrillic flag stay as Init set them.
    p2ds.Create({{}, {}, 2, {}, {}});  // only the port moves
    ExpectMembers(p2ds, 2, 9600, true);
    EXPECT_EQ(p2ds.ClassName(), "TFpHcpP2DS");

    // Zero, false and an empty text are values, not absent arguments.
    Hcp zero;
    // All five arguments are given, so port 0 and speed 0 replace the defaults 1 and 115200.
    zero.Init({"", "", 0, 0, false});
    ExpectMembers(zero, 0, 0, false);

    // Destroy empties aMap and resets the port to 0.
    p2ds.Destroy();
    EXPECT_TRUE(p2ds.aMap.empty());
    EXPECT_EQ(p2ds.nCom, 0);
}

TEST_F(HcpTest, ReadWaitComesFromTheSettings) {
    // ini is the whole settings file; wait is the nReadWait Init must derive from it, falling back
    // to 500 for text, a negative value or a missing key.
    struct Case {
        const char* ini;
        int wait;
    } cases[] = {
        {"[fiscal]\nhcp_read_wait_ms=40\n", 40},
        {"[fiscal]\nhcp_read_wait_ms=abc\n", 500},
        {"[fiscal]\nhcp_read_wait_ms=-3\n", 500},
        {"", 500},
    };
    std::string file = registry.Folder().toStdString() + "/vido.ini";
    // VIDO_SETTINGS is saved and pointed at the test file so Init reads it; the old value is put
    // back, or the variable removed, at the end.
    const char* before = std::getenv("VIDO_SETTINGS");
    std::string saved = before ? before : "";
    setenv("VIDO_SETTINGS", file.c_str(), 1);
    for (const auto& c : cases) {
        // The file is rewritten before each Init because nReadWait is taken from it at Init.
        std::ofstream(file) << c.ini;
        Hcp d;
        d.Init({});
        EXPECT_EQ(d.nReadWait, c.wait) << c.ini;
    }
    if (before) setenv("VIDO_SETTINGS", saved.c_str(), 1);
    else unsetenv("VIDO_SETTINGS");
}

TEST_F(HcpTest, OpenAndCloseErrors) {
    // Closing before any Open fails with 21; the box shows no command after "TFpHcp:".
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 21);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:] | (21) COM port nije otvoren");

    ASSERT_TRUE(fp.Open());
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "");

    // A second Open fails with 11 but leaves the port open, and the next exchange still gets its
    // reply 11 22.
    EXPECT_FALSE(fp.Open());
    EXPECT_EQ(fp.nError, 11);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:] | (11) COM port je već otvoren");
    EXPECT_TRUE(fp.Message("24"));  // still usable
    EXPECT_EQ(vt::Hex(fp.cBuffer), "11 22");

    Hcp other;  // kept out while this one holds the port
    other.Init({{}, {}, kPort, {}, {}});
    // A second driver on the same port cannot open it while fp holds it: error 12.
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.nError, 12);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:] | (12) COM port se ne moze otvoriti");

    ASSERT_TRUE(fp.Close());
    EXPECT_FALSE(fp.lConnected);
    ASSERT_TRUE(fp.Open());
    // The port vanished from under the driver: closing fails and the driver still holds it.
    ASSERT_TRUE(platform::serial::COM_CLOSE(kPort));
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 22);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:] | (22) COM port se ne moze zatvoriti");
    // Cleared by hand because Close left it true while the port is already gone.
    fp.lConnected = false;
}

TEST_F(HcpTest, LineSetUpRefusedClosesThePortAgain) {
    Hcp badSpeed;
    // 12345 baud is refused when the line is set up after the port opened.
    badSpeed.Init({{}, {}, kPort, 12345, {}});
    badSpeed.Create();
    EXPECT_FALSE(badSpeed.Open());
    EXPECT_EQ(badSpeed.nError, 13);
    EXPECT_FALSE(badSpeed.lConnected);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:] | (13) COM port se ne moze inicirati");
    // fp can open the same port, so the refused Open closed it again.
    ASSERT_TRUE(fp.Open());  // the refused port was given back
}

// Checks the bytes on the wire: each frame ends with a two-byte sum of the length, command and
// data bytes, e.g. 01 + 24 = 00 25.
TEST_F(HcpTest, RequestFramesAreByteExact) {
    ASSERT_TRUE(fp.Open());
    sim.Device().On(0x0B, [](std::string_view) { return vt::HcpAnswer{"\x01"}; });
    ASSERT_TRUE(fp.Message("24"));
    // With "L" the frame starts 03 and carries its length in two bytes, 09 00 (command plus 8 data
    // bytes); the sum 09 + 0B + 4×01 + 4×02 = 0x20 gives 00 20.
    ASSERT_TRUE(fp.Message("0B", {std::string(4, '\x01'), std::string(4, '\x02')}, "L"));
    EXPECT_EQ(DriverSent(), "02 01 24 00 25 / 06 / 03 09 00 0B 01 01 01 01 02 02 02 02 00 20 / 06");
    EXPECT_EQ(fp.cBuffer, "\x01");  // the reply without its command byte
    // In the device log ">" marks bytes from the driver: the last is its 06 for the reply.
    EXPECT_EQ(sim.LogLines().back(), "> 06");
}

TEST_F(HcpTest, FrameTooLongForItsLengthIsNotSent) {
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("24"));
    // Drains what the first exchange wrote so the later check sees only the refused frame.
    DriverSent();
    // 255 data bytes plus the command byte make 256, more than a one-byte length holds: nothing is
    // written and the earlier reply 11 22 is cleared.
    EXPECT_FALSE(fp.Message("21", {std::string(255, 'a')}));
    EXPECT_EQ(fp.nError, 32);
    EXPECT_EQ(fp.cBuffer, "");
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:21] | (32) Poslata poruka ka FP-u nije ispravna");
    EXPECT_EQ(DriverSent(), "");
}

// One exchange under a set of device faults and everything it must leave: the error pair, cBuffer,
// the boxes shown and the frames the driver wrote.
struct ExchangeCase {
    const char* name;
    vt::HcpFaults faults;
    std::string cmd;
    int error;
    int sub;
    std::string buffer;  // cBuffer after the exchange, hex
    std::string boxes;
    std::string sent;  // what the driver wrote
};

class HcpExchange : public vt::HcpDriverTest, public ::testing::WithParamInterface<ExchangeCase> {};

// Request frame for command 24 with no data: length 01 and sum 00 25.
const std::string kReq24 = "02 01 24 00 25";

TEST_P(HcpExchange, EndsAsTheDeviceAnswers) {
    const ExchangeCase& c = GetParam();
    // Command 38 is answered with the error code 18 (0x12), for the ErrorReply case.
    sim.Device().On(0x38, [](std::string_view) { return vt::HcpAnswer{{}, 18}; });
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("24"));  // a reply the failures must not leave behind
    DriverSent();
    sim.SetFaults(c.faults);
    // Message returns true exactly when the case expects no error.
    EXPECT_EQ(fp.Message(c.cmd), c.error == 0);
    EXPECT_EQ(fp.nError, c.error);
    EXPECT_EQ(fp.nErrSub, c.sub);
    EXPECT_EQ(vt::Hex(fp.cBuffer), c.buffer);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(DriverSent(), c.sent);

    // The driver stays usable.
    sim.SetFaults({});
    EXPECT_TRUE(fp.Message("24"));
    EXPECT_EQ(vt::Hex(fp.cBuffer), "11 22");
}

// By the cases, a refused request is sent again up to three times in all, with error 32 after the
// third refusal, and a reply with a bad sum gets 0F up to twice, with error 43 on the third; a
// status code ends the exchange with 51 and the code as nErrSub.
INSTANTIATE_TEST_SUITE_P(
    Cases, HcpExchange,
    ::testing::Values(
        ExchangeCase{"Answer", {}, "24", 0, 0, "11 22", "", kReq24 + " / 06"},
        ExchangeCase{"AckAndAnswerInOneRead",
                     {.ackWithReply = true},
                     "24",
                     0,
                     0,
                     "11 22",
                     "",
                     kReq24 + " / 06"},
        ExchangeCase{"AnswerInPieces",
                     {.replyPieces = 3, .pieceMs = 50},
                     "24",
                     0,
                     0,
                     "11 22",
                     "",
                     kReq24 + " / 06"},
        ExchangeCase{"SurplusBytesDropped",
                     {.surplus = "\x02\x55"},
                     "24",
                     0,
                     0,
                     "11 22",
                     "",
                     kReq24 + " / 06"},
        ExchangeCase{
            "LateWithinTheWait", {.lateMs = 200}, "24", 0, 0, "11 22", "", kReq24 + " / 06"},
        ExchangeCase{"TwoRefusals",
                     {.refuse = 2},
                     "24",
                     0,
                     0,
                     "11 22",
                     "",
                     kReq24 + " / " + kReq24 + " / " + kReq24 + " / 06"},
        ExchangeCase{"ThreeRefusals",
                     {.refuse = 3},
                     "24",
                     32,
                     0,
                     "",
                     "Greska [TFpHcp:24] | (32) Poslata poruka ka FP-u nije ispravna",
                     kReq24 + " / " + kReq24 + " / " + kReq24},
        // The notice comes after 12 empty reads and the reply 12 later: 24 in all, more
        // than one wait allows, so the count starts again after the box.
        ExchangeCase{"PaperNotice",
                     {.paperNotice = true, .lateMs = 250},
                     "24",
                     0,
                     0,
                     "11 22",
                     kPaperBox,
                     kReq24 + " / 06"},
        ExchangeCase{"StatusCode",
                     {.statusCode = 218},
                     "24",
                     51,
                     218,
                     "",
                     "Greska [TFpHcp:24] | (51) Fiskalni printer:\r\n(218) Stampac nema papira",
                     kReq24},
        ExchangeCase{"StatusCodeInTheNextRead",
                     {.statusCode = 218, .splitStatus = true, .lateMs = 100},
                     "24",
                     51,
                     218,
                     "",
                     "Greska [TFpHcp:24] | (51) Fiskalni printer:\r\n(218) Stampac nema papira",
                     kReq24},
        ExchangeCase{"UnknownStatusCode",
                     {.statusCode = 5},
                     "24",
                     51,
                     5,
                     "",
                     "Greska [TFpHcp:24] | (51) Fiskalni printer:\r\n(5) 5 - Nepoznata greska",
                     kReq24},
        ExchangeCase{"ErrorReply",
                     {},
                     "38",
                     51,
                     18,
                     "",
                     "Greska [TFpHcp:38] | (51) Fiskalni printer:\r\n(18) Nepostojeci artikal",
                     "02 01 38 00 39 / 06"},
        ExchangeCase{"UnknownCommand",
                     {},
                     "99",
                     51,
                     102,
                     "",
                     "Greska [TFpHcp:99] | (51) Fiskalni printer:\r\n(102) Nepostojeca komanda",
                     "02 01 99 00 9A / 06"},
        ExchangeCase{"TwoBadChecks",
                     {.corruptReply = 2},
                     "24",
                     0,
                     0,
                     "11 22",
                     "",
                     kReq24 + " / 0F / 0F / 06"},
        ExchangeCase{"ThreeBadChecks",
                     {.corruptReply = 3},
                     "24",
                     43,
                     0,
                     "",
                     "Greska [TFpHcp:24] | (43) Poruka ostecena, Ceksum nije ispravan.",
                     kReq24 + " / 0F / 0F"},
        ExchangeCase{"Damaged",
                     {.damaged = true},
                     "24",
                     42,
                     0,
                     "",
                     "Greska [TFpHcp:24] | (42) Poruka je ostecena.",
                     kReq24},
        // A switched-off device hears nothing, so its log holds nothing either.
        ExchangeCase{"Silent",
                     {.silent = true},
                     "24",
                     31,
                     0,
                     "",
                     "Greska [TFpHcp:24] | (31) Uredjaj se ne odaziva",
                     ""},
        ExchangeCase{"AcceptedNeverAnswered",
                     {.acceptOnly = true},
                     "24",
                     31,
                     0,
                     "",
                     "Greska [TFpHcp:24] | (31) Uredjaj se ne odaziva",
                     kReq24}),
    [](const auto& p) { return std::string(p.param.name); });

// Log entries 1 and 2 are the device's acceptance and its error reply: length 02, 7F, code 12
// (18), and the sum 02 + 7F + 12 = 00 93.
TEST_F(HcpTest, ErrorReplyIsTheWorkedFrame) {
    sim.Device().On(0x38, [](std::string_view) { return vt::HcpAnswer{{}, 18}; });
    ASSERT_TRUE(fp.Open());
    EXPECT_FALSE(fp.Message("38"));
    auto log = sim.LogLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "< 06");
    EXPECT_EQ(log[2], "< 02 02 7F 12 00 93");
}

TEST_F(HcpTest, LampsLightAroundWritesAndTheWholeWait) {
    std::string lamps;
    // Each lamp change is recorded: T/t for transmit on/off, R/r for receive.
    fp.SetTx = [&](bool on) { lamps += on ? "T" : "t"; };
    fp.SetRx = [&](bool on) { lamps += on ? "R" : "r"; };
    ASSERT_TRUE(fp.Open());
    struct Case {
        vt::HcpFaults faults;
        const char* lamps;
    } cases[] = {
        {{}, "TtRTtr"},
        {{.refuse = 1}, "TtRTtTtr"},
        {{.corruptReply = 1}, "TtRTtTtr"},
        {{.silent = true}, "TtRr"},
    };
    for (const auto& c : cases) {
        sim.SetFaults(c.faults);
        lamps.clear();
        fp.Message("24");
        EXPECT_EQ(lamps, c.lamps);
    }
}

TEST_F(HcpTest, LateReplyIsNotTakenForTheNextOne) {
    ASSERT_TRUE(fp.Open());
    // The reply comes 700 ms after the request, after the driver has given up with 31.
    sim.SetFaults({.lateMs = 700});
    EXPECT_FALSE(fp.Message("24"));
    EXPECT_EQ(fp.nError, 31);
    // The stale reply lands in the port before the next request, which must still get its own
    // answer 33.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // it arrives meanwhile
    sim.SetFaults({});
    sim.Device().On(0x25, [](std::string_view) { return vt::HcpAnswer{"\x33"}; });
    ASSERT_TRUE(fp.Message("25"));
    EXPECT_EQ(vt::Hex(fp.cBuffer), "33");
}

// A reply the device sends after its exchange gave up, while the next request awaits its
// acceptance: none of its bytes (a 0F among them) is taken for that request's 06 or 0F, so the
// next request goes once and gets its own reply.
TEST_F(HcpTest, ALateReplyAheadOfTheNextAcceptanceIsPassedOver) {
    ASSERT_TRUE(fp.Open());
    // The reply of 24 carries 0F so that its late arrival could pass for a refusal of the next
    // request.
    sim.Device().On(0x24, [](std::string_view) { return vt::HcpAnswer{"\x0F\x11"}; });
    int heard = 0;
    sim.Device().On(0x25, [&heard](std::string_view) {
        ++heard;
        return vt::HcpAnswer{"\x33"};
    });
    // Only command 24 is delayed; 25 is answered at once.
    sim.SetFaults({.lateMs = 600, .lateOf = 0x24});
    EXPECT_FALSE(fp.Message("24"));
    EXPECT_EQ(fp.nError, 31);
    // Sent at once: the device still holds back the first reply.
    ASSERT_TRUE(fp.Message("25"));
    EXPECT_EQ(vt::Hex(fp.cBuffer), "33");
    EXPECT_EQ(heard, 1) << "the request went once";
}

// The machine stalls for a whole limit while the device holds back its acceptance: the wait
// is over at its limit on the clock, as its window says, however few of its reads came back
// empty; the answer that comes later is too late.
TEST_F(HcpTest, AWaitEndsAtItsLimitHoweverFewReadsCameBackEmpty) {
    vt::FakeClock clock(1);  // the steady clock, jumped when the device takes the request
    fp.SetReadWait(250);     // a limit of 5 s; the answer comes after 1.5 s
    std::atomic<bool> stalled = false;
    sim.Device().On(0x24, [&](std::string_view) {
        // Only the first request jumps the clock, by 20 × 250 ms = 5000 ms, the whole limit, so
        // the wait is over although hardly any read came back empty.
        if (!stalled.exchange(true)) clock.Advance(20 * 250);
        return vt::HcpAnswer{"\x11\x22"};
    });
    // The acceptance rides with the reply, so nothing at all reaches the driver within the limit.
    sim.SetFaults({.ackWithReply = true, .lateMs = 1500});
    ASSERT_TRUE(fp.Open());
    EXPECT_FALSE(fp.Message("24"));
    EXPECT_EQ(fp.nError, 31);
    EXPECT_TRUE(stalled);
    EXPECT_EQ(Boxes(), "Greska [TFpHcp:24] | (31) Uredjaj se ne odaziva");
}

TEST_F(HcpTest, RepliesReadThroughTheDriversCodecs) {
    sim.Device().On(0x02, [](std::string_view) {
        // 86,400,000 (one day in ms) in 8 bytes and 1050 in 4 bytes make the 12-byte reply.
        return vt::HcpAnswer{vido::hcp::NumToByte(8, 86400000) + vido::hcp::NumToByte(4, 1050)};
    });
    fp.SetToday([] { return rt::Date::FromYmd(2024, 7, 1); });
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.Message("02"));
    // The third field asks 2 bytes past the 12-byte reply and reads as 0.
    rt::Array v = fp.Extract({{8, "D", 0}, {4, "N", 2}, {2, "N", 0}});
    ASSERT_EQ(v.size(), 3u);
    // One day past the start of 2000; the time of day reads 02:00:00, as it does for eight zero
    // bytes.
    EXPECT_EQ(v[0][1].AsDate(), rt::Date::FromYmd(2000, 1, 2));
    EXPECT_EQ(v[0][2].Text(), "02:00:00");
    // 1050 with 2 decimals reads as 10.5.
    EXPECT_DOUBLE_EQ(v[1].Num().value(), 10.5);
    EXPECT_EQ(v[2].Int(), 0);
    EXPECT_EQ(fp.ByteToDat(std::string(8, '\0')).second, "02:00:00");
    // Each of the four letters becomes one byte in the device's Latin code page.
    EXPECT_EQ(fp.FormatTxt("Čaša", "CP_852", "CP_FPR_LAT"), "\x81\x61\x7D\x61");
    // The start byte 02 is not in the sum: only 01 + 24 = 25.
    EXPECT_EQ(vt::Hex(fp.CalcBCC("\x02\x01\x24")), "00 25");
}

TEST_F(HcpTest, ErrDisplayShowsNothingWithoutAnError) {
    fp.nError = 0;
    // With nError 0 no box is shown, even with a command named.
    fp.ErrDisplay("24");
    EXPECT_EQ(Boxes(), "");
    fp.nError = 51;
    fp.nErrSub = 219;
    // ErrMsg looks up the text of the sub-code alone; the box adds the device error 51 over it.
    EXPECT_EQ(fp.ErrMsg(), "Podignuta glava stampaca");
    fp.ErrDisplay();
    EXPECT_EQ(Boxes(),
              "Greska [TFpHcp:] | (51) Fiskalni printer:\r\n(219) Podignuta glava stampaca");
}

}  // namespace

// Driver names are matched with surrounding spaces trimmed and in any letter case; every
// registered variant is a TFpHcp.
TEST(HcpDrivers, RegisteredByClassName) {
    vido::RegisterHcpDrivers();
    struct Case {
        const char* name;
        const char* className;
    } cases[] = {
        {" tfphcp ", "TFpHcp"}, {"TFpHcpP2DS", "TFpHcpP2DS"}, {"TFPHCPSECUNDA", "TFpHcpSecunda"}};
    for (const auto& c : cases) {
        // The arguments are those Init takes: the port 3, 9600 baud and Cyrillic text, with the
        // first two left empty.
        auto driver = vido::NewFpDriver(c.name, {{}, {}, 3, 9600, true});
        ASSERT_TRUE(driver) << c.name;
        EXPECT_EQ(driver->ClassName(), c.className);
        EXPECT_TRUE(dynamic_cast<vido::TFpHcp*>(driver.get()));
    }
}
