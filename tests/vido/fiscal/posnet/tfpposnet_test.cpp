// The PosNet driver against the simulated device behind a pseudo-terminal: members and
// construction, opening and closing the port, and whole exchanges with every reply and
// fault the device can give, the cashier's wait question included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/serial/serial.h"
#include "tests/vido/fiscal/posnet/posnet_fixture.h"
#include "vido/fiscal/posnet/posnetdrivers.h"
#include "vido/fiscal/posnet/posnetsettings.h"

namespace {

using vt::PosNet;
using vt::PosNetAnswer;
using vt::PosNetFaults;
using Kind = vido::posnet::Reply::Kind;
// Port number the fixture's driver `fp` uses, since a second driver opened on it is refused while
// `fp` holds it.
constexpr int kPort = vt::kPosNetPort;
// Exact text of the cashier's wait question, newline between its two sentences included; tests
// compare shown boxes against it.
const char* kQuestion = "Uradjaj se nije odazvao zadnjih 30 sekundi !\nSacekati jos 30 sekundi ?";

// The simulated device answers three commands here: "$c" with four fields, "#t" with the code in
// `ack`, and "#z" always with code 0.
class PosNetDriver : public vt::PosNetTest {
protected:
    void SetUp() override {
        PosNetTest::SetUp();
        // The fields carry the marks ^, ^, * and @; read back through the driver they join as
        // "9|3|Ime|1250".
        sim.Device().On("$c", [](const vido::posnet::Params&) {
            return PosNetAnswer::Data({{"9", "^"}, {"3", "^"}, {"Ime", "*"}, {"1250", "@"}});
        });
        // The handler captures `this` and reads `ack` when it replies, so a test sets `ack` just
        // before the exchange.
        sim.Device().On("#t",
                        [this](const vido::posnet::Params&) { return PosNetAnswer::Ack(ack); });
        sim.Device().On("#z", [](const vido::posnet::Params&) { return PosNetAnswer::Ack(0); });
    }
    // Code "#t" acknowledges with. In the Replies table 0 and -4 come back accepted, while 7 and
    // 300 come back refused.
    int ack = 0;
};

// Only port, baud and CpCyr vary between callers. The other members must keep these line settings:
// no parity, 8 data bits, 1 stop bit, lSs on with the other line flags off, not connected, no
// error.
void ExpectMembers(PosNet& d, int port, int baud, bool cyr) {
    EXPECT_EQ(d.nCom, port);
    EXPECT_EQ(d.nBaud, baud);
    EXPECT_EQ(d.CpCyr, cyr);
    EXPECT_EQ(d.cParity, "N");
    EXPECT_EQ(d.nDataBits, 8);
    EXPECT_EQ(d.nStop, 1);
    EXPECT_FALSE(d.lHs);
    EXPECT_TRUE(d.lSs);
    EXPECT_FALSE(d.lDtr);
    EXPECT_FALSE(d.lRts);
    EXPECT_FALSE(d.lConnected);
    EXPECT_EQ(d.nError, 0);
}

// Init with empty arguments gives port 1 at 19200. Create then fills aMap with 30 entries and
// leaves the two system values as they were set.
TEST_F(PosNetDriver, MembersAfterNewAndCreate) {
    PosNet plain;
    plain.Init({});
    ExpectMembers(plain, 1, 19200, false);
    EXPECT_TRUE(plain.aMap.empty());
    EXPECT_EQ(plain.nReportWait, vido::posnet::kDefaultReportWait);

    // Set before Create, so the checks after it show that Create keeps 7 and 44 rather than
    // putting its own values in.
    SysApp->SetNoIVar("MaxKusurCek", 7);
    SysApp->SetNoIVar("MaxLength", 44);
    plain.Create();
    ExpectMembers(plain, 1, 19200, false);
    EXPECT_EQ(plain.aMap.size(), 30u);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 7);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 44);

    PosNet given;
    // Given port 3, 9600 and cyr on; the Create without arguments that follows keeps all three.
    given.Init({"file", "10.0.0.1", 3, 9600, true});
    given.Create();
    ExpectMembers(given, 3, 9600, true);
    // Empty fields in the argument list leave the earlier values in place.
    given.Create({{}, {}, 2, {}, {}});  // only the port moves
    ExpectMembers(given, 2, 9600, true);
    EXPECT_EQ(given.ClassName(), "TFpPosNet");

    // Destroy empties aMap and zeroes port and baud.
    given.Destroy();
    EXPECT_TRUE(given.aMap.empty());
    EXPECT_EQ(given.nCom, 0);
    EXPECT_EQ(given.nBaud, 0);

    vido::RegisterPosNetDrivers();
    // Registration has to come first. The lookup finds the class from a name padded with blanks
    // and in lower case.
    auto created = vido::NewFpDriver(" tfpposnet ", {{}, {}, 4, {}, true});
    ASSERT_TRUE(created);
    EXPECT_EQ(created->ClassName(), "TFpPosNet");
}

// nReportWait is read on Init from the ini that VIDO_SETTINGS names; a non-number, zero or a
// missing file all give 300.
TEST_F(PosNetDriver, ReportWaitComesFromTheSettings) {
    struct Case {
        const char* ini;
        int wait;
    } cases[] = {
        {"[fiscal]\nposnet_report_wait_s=40\n", 40},
        {"[fiscal]\nposnet_report_wait_s=abc\n", 300},
        {"[fiscal]\nposnet_report_wait_s=0\n", 300},
        {"", 300},
    };
    // The ini is written into the fixture's registry folder.
    std::string file = registry.Folder().toStdString() + "/vido.ini";
    // Saved so the variable is restored at the end; otherwise later tests would read this ini.
    const char* before = std::getenv("VIDO_SETTINGS");
    std::string saved = before ? before : "";
    setenv("VIDO_SETTINGS", file.c_str(), 1);
    for (const auto& c : cases) {
        // The temporary stream is flushed and closed at the end of the statement, before Init
        // reads the file.
        std::ofstream(file) << c.ini;
        PosNet d;
        d.Init({});
        EXPECT_EQ(d.nReportWait, c.wait) << c.ini;
    }
    // Written after the loop's Inits, so a result of 2 shows StatusWait reads the file as it
    // stands when called.
    std::ofstream(file) << "[fiscal]\nposnet_status_wait_s=2\n";
    EXPECT_EQ(vido::posnet::StatusWait(), 2);
    // Puts the environment back as it was: restored if it was set, removed if not.
    if (before) setenv("VIDO_SETTINGS", saved.c_str(), 1);
    else unsetenv("VIDO_SETTINGS");
}

// Each failure gives its own code and box: Close before Open gives 21, a second Open 11, another
// driver's Open 12, and a Close after the port vanished 22.
TEST_F(PosNetDriver, OpenAndCloseErrors) {
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 21);
    EXPECT_EQ(Boxes(), "Greska ! | COM port nije otvoren.");

    ASSERT_TRUE(fp.Open());
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "");
    // The modem lines stay as opening the port left them.
    EXPECT_EQ(platform::serial::COM_LINECALLS(kPort), 0);

    EXPECT_FALSE(fp.Open());
    EXPECT_EQ(fp.nError, 11);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska ! | COM port je već otvoren.");
    // A refused second Open leaves the first connection working.
    EXPECT_TRUE(fp.Exchange("#t").Accepted());  // still usable

    PosNet other;  // kept out while this one holds the port
    other.Init({{}, {}, kPort, {}, {}});
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.nError, 12);
    EXPECT_EQ(Boxes(), "Greska ! | COM port se nemože otvoriti.");

    // Close followed by a fresh Open shows the port was really given back.
    ASSERT_TRUE(fp.Close());
    EXPECT_FALSE(fp.lConnected);
    ASSERT_TRUE(fp.Open());
    // The port vanished from under the driver: closing fails and the driver still holds it.
    ASSERT_TRUE(platform::serial::COM_CLOSE(kPort));
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(fp.nError, 22);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska ! | COM port se nemože zatvoriti.");
    // Close failed and left the flag set, so it is cleared by hand.
    fp.lConnected = false;
}

// Baud 12345 fails at line setup with code 13 and leaves the driver unconnected. Since `fp` can
// open the port afterwards, the failed Open must have closed it again.
TEST_F(PosNetDriver, RefusedLineSetUpClosesThePortAgain) {
    PosNet badSpeed;
    badSpeed.Init({{}, {}, kPort, 12345, {}});
    badSpeed.Create();
    EXPECT_FALSE(badSpeed.Open());
    EXPECT_EQ(badSpeed.nError, 13);
    EXPECT_FALSE(badSpeed.lConnected);
    EXPECT_EQ(Boxes(), "Greska ! | COM port se nemože inicirati.");
    ASSERT_TRUE(fp.Open());  // the port was given back
}

// Destroy clears lConnected but leaves the port itself open: COM_FLUSH on it still succeeds and
// another driver cannot open it.
TEST_F(PosNetDriver, DestroyLeavesThePortOpen) {
    ASSERT_TRUE(fp.Open());
    fp.Destroy();
    EXPECT_FALSE(fp.lConnected);
    EXPECT_TRUE(platform::serial::COM_FLUSH(kPort));
    PosNet other;
    other.Init({{}, {}, kPort, {}, {}});
    EXPECT_FALSE(other.Open());
    // Takes the refused Open's box so it does not carry over.
    Boxes();
}

// Each case sets `ack` and the device faults, sends one command, then checks the reply's kind and
// fields, nError, the boxes shown, and that only that command reached the device.
TEST_F(PosNetDriver, Replies) {
    ASSERT_TRUE(fp.Open());
    // A refusal box: title Paznja, then command, code and description joined by CR LF.
    const std::string refused7 =
        "Paznja | Komanda    :#t\r\nKod greske :7\r\nOpis greske:Operacija nije dozvoljena u "
        "nefiskalnom modu";
    struct Case {
        const char* name;
        const char* command;
        int ack;
        PosNetFaults faults;
        Kind kind;
        const char* fields;  // "9|3|Ime|1250" for a field list
        // nError after the exchange. It is 41 on a checksum fault even though the reply's kind and
        // fields still come through.
        int error;
        std::string boxes;
    } cases[] = {
        {"data reply", "$c", 0, {}, Kind::Fields, "9|3|Ime|1250", 0, ""},
        {"accepted", "#t", 0, {}, Kind::Accepted, "", 0, ""},
        {"refused", "#t", 7, {}, Kind::Refused, "", 0, refused7},
        {"unknown code",
         "#t",
         300,
         {},
         Kind::Refused,
         "",
         0,
         "Paznja | Komanda    :#t\r\nKod greske :300\r\nOpis greske:Nepoznata greska"},
        {"negative code", "#t", -4, {}, Kind::Accepted, "", 0, ""},
        {"one field",
         "#t",
         0,
         {.ackOneField = true},
         Kind::Refused,
         "",
         0,
         "Paznja | Komanda    :#t\r\nKod greske :?\r\nOpis greske:Nepoznata greska"},
        {"split end mark", "$c", 0, {.splitMs = 150}, Kind::Fields, "9|3|Ime|1250", 0, ""},
        {"surplus", "$c", 0, {.surplus = "\x1bP*x"}, Kind::Fields, "9|3|Ime|1250", 0, ""},
        {"split with surplus",
         "$c",
         0,
         {.splitMs = 50, .surplus = "zz"},
         Kind::Fields,
         "9|3|Ime|1250",
         0,
         ""},
        {"lower-case digits",
         "$c",
         0,
         {.lowerCase = true},
         Kind::Fields,
         "9|3|Ime|1250",
         41,
         "Greska ! | Čeksum primljene poruke nije ispravan."},
        {"wrong digits",
         "#t",
         0,
         {.badChecksum = true},
         Kind::Accepted,
         "",
         41,
         "Greska ! | Čeksum primljene poruke nije ispravan."},
        {"unknown command",
         "$x",
         0,
         {},
         Kind::Refused,
         "",
         0,
         "Paznja | Komanda    :$x\r\nKod greske :255\r\nOpis greske:Komanda neprepoznata ili "
         "trenutno van funkcije"},
    };
    // Notable rows: code 300 has no description, -4 counts as accepted, an acknowledgement with
    // one field is refused with code "?", and "$x" is refused with 255.
    for (const Case& c : cases) {
        ack = c.ack;
        sim.SetFaults(c.faults);
        auto reply = fp.Exchange(c.command);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        std::string fields;
        for (const auto& f : reply.fields)
            fields += (fields.empty() ? "" : "|") + (f.IsNumber() ? f.ToText() : f.Text());
        EXPECT_EQ(fields, c.fields) << c.name;
        EXPECT_EQ(fp.nError, c.error) << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
        // Runs before Sent() so the device's record of what arrived is complete.
        Settle();
        // One command per case: no fault, a checksum fault included, makes the driver send again.
        EXPECT_EQ(Sent(), std::vector<std::string>{c.command}) << c.name;
    }
    // Faults are cleared. Bytes left behind an end mark by the surplus cases must not be taken as
    // this "$c" reply.
    sim.SetFaults({});
    // What came behind an end mark answers no later command.
    EXPECT_EQ(fp.Exchange("$c").fields.size(), 4u);
    EXPECT_EQ(Boxes(), "");
}

// With a silent device and "Ne", the reply is a field list with no fields, nError is 31, and one
// question with buttons Da and Ne has been shown.
TEST_F(PosNetDriver, EmptyReplyAfterTheCashierGivesUp) {
    ASSERT_TRUE(fp.Open());
    sim.SetFaults({.silent = true});
    // Queued before Exchange, because the question is modal and comes up inside it.
    script.Press("Ne");
    auto reply = fp.Exchange("$c");
    EXPECT_TRUE(reply.IsFields());
    EXPECT_TRUE(reply.fields.empty());
    EXPECT_EQ(fp.nError, 31);
    EXPECT_EQ(Boxes(), "Greska ! | Uređaj se ne odaziva.");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Paznja");
    EXPECT_EQ(script.Shown()[0].text, kQuestion);
    EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Da", "Ne"}));
}

TEST_F(PosNetDriver, TextsArriveWithBlanksInPlaceOfControlBytes) {
    ASSERT_TRUE(fp.Open());
    sim.Device().On("*l", [](const vido::posnet::Params&) { return PosNetAnswer::Ack(0); });
    // The literal is split after \x1f so the hex escape does not swallow the 3. Newline, tab, \x1f
    // and \x1b each become a blank, while the backslash is kept.
    EXPECT_TRUE(fp.Exchange("*l", {{"Hleb\n1\t2\x1f"
                                    "3\x1b\\",
                                    "*"},
                                   {"250", "@"},
                                   {"1500", "@"},
                                   {"2", "^"},
                                   {"0", "^"}})
                    .Accepted());
    // The command and then each value with its mark, separated by "|".
    EXPECT_EQ(Sent(), std::vector<std::string>{"*l|Hleb 1 2 3 \\*|250@|1500@|2^|0^"});
    // A value too wide for the device is not sent at all.
    EXPECT_EQ(fp.Exchange("*l", {{"Hleb", "*"}, {"100000000", "@"}}).kind, Kind::Refused);
    // The refusal names the value and has code "?", since the device gave none.
    EXPECT_EQ(Boxes(),
              "Paznja | Komanda    :*l\r\nKod greske :?\r\nOpis greske:Vrednost van opsega "
              "uredjaja: 100000000");
    Settle();
    // Nothing went out for the too-wide value.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PosNetDriver, LampsAreOffBeforeAnyBox) {
    ASSERT_TRUE(fp.Open());
    std::string lamps;
    // Each lamp change is appended in order, with boxes marked in the same string.
    fp.SetTx = [&](bool on) { lamps += on ? "T1 " : "T0 "; };
    fp.SetRx = [&](bool on) { lamps += on ? "R1 " : "R0 "; };
    messages.onShow = [&](const vt::ShownMessage&) { lamps += "box "; };
    ack = 7;
    EXPECT_FALSE(fp.Exchange("#t").Accepted());
    sim.SetFaults({.badChecksum = true});
    fp.Exchange("#t");
    // Send lamp on and off, receive lamp on and off, then the box. With the bad checksum two boxes
    // follow the lamps.
    EXPECT_EQ(lamps, "T1 T0 R1 R0 box T1 T0 R1 R0 box box ");
    // `lamps` is a local captured by reference, so the hook is removed before the test ends.
    messages.onShow = nullptr;
}

TEST_F(PosNetDriver, TheCashierWaitsOnAndTheReplyComes) {
    ASSERT_TRUE(fp.Open());
    // Fake seconds each look at the clock moves on.
    step = 10;
    sim.SetFaults({.hold = true});
    // Do runs while the question is open, so the reply is released during it; "Da" then waits on
    // and reads it.
    script.Do([this](QWidget*) { sim.Link().Release(); }).Press("Da");
    auto reply = fp.Exchange("$c");
    // The reply released during the question is the one returned: four fields, no error and no
    // box.
    EXPECT_EQ(reply.fields.size(), 4u);
    EXPECT_EQ(fp.nError, 0);
    EXPECT_EQ(Boxes(), "");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, kQuestion);
}

// One limit for the whole wait: "Da" waits the question's 30 seconds more, once, and then
// the wait ends as "Ne" ends it; a report is asked about once its own long wait is over.
TEST_F(PosNetDriver, TheQuestionWaitsOnOnceThenTheWaitEnds) {
    struct Case {
        const char* command;
        double step;   // fake seconds a look at the clock moves on
        double limit;  // before the question
    } cases[] = {{"$c", 2, 30}, {"#z", 30, 300}};
    ASSERT_TRUE(fp.Open());
    sim.SetFaults({.silent = true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        step = c.step;
        fakeNow = 0;
        // Counted before, so each case sees exactly one new question.
        const std::size_t shown = script.Shown().size();
        script.Press("Da");
        EXPECT_TRUE(fp.Exchange(c.command).fields.empty());
        EXPECT_EQ(fp.nError, 31);
        EXPECT_GE(fakeNow, c.limit + 30);
        // Three steps of slack cover the looks at the clock around the question.
        EXPECT_LE(fakeNow, c.limit + 30 + 3 * c.step) << "asked again, or waited on";
        ASSERT_EQ(script.Shown().size(), shown + 1);
        EXPECT_EQ(script.Shown().back().text, kQuestion);
        // A second question would show up here.
        EXPECT_EQ(script.Unanswered(), 0) << "a second question";
        EXPECT_EQ(Boxes(), "Greska ! | Uređaj se ne odaziva.");
    }
}

TEST_F(PosNetDriver, ALateReplyDoesNotAnswerTheNextCommand) {
    ASSERT_TRUE(fp.Open());
    // 10 fake seconds per clock look, so "Ne" comes soon after 30.
    step = 10;
    sim.SetFaults({.hold = true});
    script.Press("Ne");
    auto reply = fp.Exchange("$c");
    EXPECT_TRUE(reply.fields.empty());
    EXPECT_EQ(fp.nError, 31);
    EXPECT_EQ(Boxes(), "Greska ! | Uređaj se ne odaziva.");
    // The device answers after all, before the next command goes out.
    sim.SetFaults({});
    // The held reply was still pending when the cashier gave up, so this tests a genuinely late
    // reply.
    ASSERT_TRUE(sim.Link().Holding());
    sim.Link().Release();
    Settle();
    // The late "$c" reply is passed over, and "#t" gets its own acceptance.
    EXPECT_TRUE(fp.Exchange("#t").Accepted());
    EXPECT_EQ(fp.nError, 0);
    EXPECT_EQ(Boxes(), "");
    // Both commands went out once each.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$c", "#t"}));
}

TEST_F(PosNetDriver, AnAcknowledgementOfAnotherCommandIsPassedOver) {
    // The drawer's acknowledgement comes only in front of the next command's reply, after the
    // cashier gave up on it: it answers the drawer, not the command just sent.
    sim.Device().On("*w", [](const vido::posnet::Params&) { return PosNetAnswer::Ack(0); });
    // A data reply of three fields for the "*i" case.
    sim.Device().On("*i", [](const vido::posnet::Params&) {
        return PosNetAnswer::Data({{"1", "^"}, {"0", "^"}, {"4500", "@"}});
    });
    struct Case {
        const char* name;
        const char* next;
        Kind kind;
        std::size_t fields;
        std::string boxes;
    } cases[] = {
        {"a data reply follows", "*i", Kind::Fields, 3, ""},
        {"a refusal follows", "#t", Kind::Refused, 0,
         "Paznja | Komanda    :#t\r\nKod greske :7\r\nOpis greske:Operacija nije dozvoljena "
         "u nefiskalnom modu"},
        {"an acceptance follows", "#z", Kind::Accepted, 0, ""},
    };
    ASSERT_TRUE(fp.Open());
    step = 10;
    // `ack` of 7 makes "#t" a refusal in the second case.
    ack = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the late acknowledgement of "*w" is used up by the next
        // command.
        sim.SetFaults({.lateReplyOf = "*w"});
        script.Press("Ne");
        EXPECT_TRUE(fp.Exchange("*w").fields.empty());
        EXPECT_EQ(fp.nError, 31);
        // Takes the no-response box so only the next command's boxes are compared.
        Boxes();
        const auto reply = fp.Exchange(c.next);
        // The kind and fields are those of the next command, not the stray acknowledgement.
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.fields.size(), c.fields);
        EXPECT_EQ(fp.nError, 0);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"*w", c.next}));
    }
}

TEST_F(PosNetDriver, ReportsWaitLongWithoutTheQuestion) {
    ASSERT_TRUE(fp.Open());
    // Minutes on the fake clock, well within the bound.
    step = 10;
    // 1200 ms real delay at 10 fake seconds per look passes 60 fake seconds, still below the
    // report's 300.
    sim.SetFaults({.delayMs = 1200});
    EXPECT_TRUE(fp.Exchange("#z").Accepted());
    EXPECT_GT(fakeNow, 60);
    // No question during a report's long wait below its limit.
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(Boxes(), "");

    // A silent device: past the bound the question comes, and "Ne" ends the wait.
    step = 30;
    fakeNow = 0;
    sim.SetFaults({.silent = true});
    script.Press("Ne");
    EXPECT_TRUE(fp.Exchange("#z").fields.empty());
    EXPECT_EQ(fp.nError, 31);
    // The question only came once 300 fake seconds had passed.
    EXPECT_GE(fakeNow, 300);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, kQuestion);
    EXPECT_EQ(Boxes(), "Greska ! | Uređaj se ne odaziva.");
}

}  // namespace
