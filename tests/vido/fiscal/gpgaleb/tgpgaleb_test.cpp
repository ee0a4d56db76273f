// The GpGaleb drivers' classes, transport, status bits and error boxes against the
// simulated device behind a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/serial/comports.h"
#include "tests/vido/fiscal/gpgaleb/gpgaleb_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/gpgaleb/gpgalebdrivers.h"

namespace {

// Tests the GpGaleb driver family against the simulated device behind a pseudo-terminal, reaching
// internals through the fixture's exposed driver `fp`, the simulator `sim` and the recorded boxes.
// `Init` only stores settings and `Create` fills in defaults, the letter map, the tax table and
// the application limits, so each test calls them in that order before `Open`. Failures are read
// back through `nError`, `nErrSub`, the status bits and the text of the box shown. Faults
// (silence, bad checksum) are switched on the simulator per call and cleared before the next
// exchange.
constexpr int kPort = vt::kFramedPort;
namespace framed = vido::framed;

using Transport = vt::GpGalebTest<vt::GpGaleb>;
using Fp600Transport = vt::GpGalebTest<vt::Fp600>;

// Builds a raw status reply one byte per value, each int narrowed to a char, so 0x3A becomes the
// single byte 0x3A.
std::string Status(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += char(b);
    return s;
}

TEST(GpGalebClasses, DefaultsZerosSubclassesAndLimits) {
    // Create writes the limits into SysApp, so a global instance must exist first.
    if (!SysApp) SysApp = vido::TType::New();
    vt::GpGaleb plain;
    // An empty Init leaves the map empty until Create; after Create, any unset port or speed falls
    // back to COM 1 at 19200.
    plain.Init({});
    EXPECT_TRUE(plain.aMap.empty());
    plain.Create();
    EXPECT_EQ(plain.nCom, 1);
    EXPECT_EQ(plain.nBaud, 19200);
    EXPECT_FALSE(plain.CpCyr);
    EXPECT_FALSE(plain.lHs);
    EXPECT_EQ(plain.nSEQ, 31);
    EXPECT_EQ(plain.aMap.size(), 30u);
    EXPECT_EQ(plain.aTar.size(), 9u);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 0);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 30);

    vt::GpGaleb zeros;
    // Explicit zeros are not replaced by defaults, because Create is never called on this driver.
    zeros.Init({{}, {}, 0, 0, false});
    EXPECT_EQ(zeros.nCom, 0);
    EXPECT_EQ(zeros.nBaud, 0);

    // A second Create appends the letters again; the first match still decides.
    const std::string before = plain.FormatTxt("Ljubav čaša", framed::kCp852, framed::kCpFprCyr);
    // Create appends 30 letters on each call without clearing, so a second call gives 60, while
    // the tax table is rebuilt at 9.
    plain.Create();
    EXPECT_EQ(plain.aMap.size(), 60u);
    EXPECT_EQ(plain.aTar.size(), 9u);
    EXPECT_EQ(plain.FormatTxt("Ljubav čaša", framed::kCp852, framed::kCpFprCyr), before);

    vt::GpGaleb galeb;
    vt::GpGaleb550 g550;
    vt::GpGaleb350 g350;
    vt::Fp600 fp600;
    galeb.Init({{}, {}, 3, 9600, true});
    g550.Init({{}, {}, 3, 9600, true});
    g350.Init({{}, {}, 3, 9600, true});
    fp600.Init({{}, {}, 3, 9600, true});
    for (vido::TFpGaleb* d : std::initializer_list<vido::TFpGaleb*>{&galeb, &g550, &g350, &fp600})
        d->Create();
    // Each subclass keeps the port, speed and Cyrillic flag handed to Init, rather than overriding
    // them in Create.
    for (auto [com, baud, cyr] : {std::tuple{g550.nCom, g550.nBaud, g550.CpCyr},
                                  {g350.nCom, g350.nBaud, g350.CpCyr},
                                  {fp600.nCom, fp600.nBaud, fp600.CpCyr}}) {
        EXPECT_EQ(com, 3);
        EXPECT_EQ(baud, 9600);
        EXPECT_TRUE(cyr);
    }
    EXPECT_EQ(g350.FormatTxt("Ljubav", framed::kCp852, framed::kCpFprCyr),
              galeb.FormatTxt("Ljubav", framed::kCp852, framed::kCpFprCyr));

    // The limits stay after the driver is released.
    SysApp->SetNoIVar("MaxKusurCek", 500);
    fp600.Destroy();
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 500);
    // A later Create rewrites MaxKusurCek to 0 even though Destroy left the 500 in place.
    plain.Create();
    plain.Destroy();
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 0);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 30);
}

TEST(GpGalebClasses, RegisteredByClassName) {
    vido::RegisterGpGalebDrivers();
    for (const char* name : {"TGpGaleb", "TGpGaleb550", "TGpGaleb350", "TFp600"}) {
        // The factory resolves each registered class name and returns a driver whose ClassName
        // matches it exactly.
        auto driver = vido::NewFpDriver(name);
        ASSERT_TRUE(driver) << name;
        EXPECT_EQ(driver->ClassName(), name);
    }
}

TEST_F(Transport, OpenCloseAndTheirBoxes) {
    // Closing a port never opened fails with error 21.
    EXPECT_FALSE(fp.Close());
    EXPECT_EQ(Box(), "Greska [Fp600:] | (21) COM port nije otvoren");
    ASSERT_TRUE(fp.Open());
    // A second Open fails with error 11 but leaves the connection up, which the next Message
    // proves.
    EXPECT_FALSE(fp.Open());
    EXPECT_EQ(fp.nError, 11);
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Box(), "Greska [Fp600:] | (11) COM port je vec otvoren");
    EXPECT_TRUE(fp.Message("74", "X"));  // still usable
    EXPECT_EQ(Box(), "boxes: 0");

    vt::GpGaleb missing;
    // Points the next port number at a path that does not exist, so Open fails with error 12.
    ASSERT_TRUE(
        platform::serial::SetComPortPath(kPort + 1, registry.Folder().toStdString() + "/none"));
    missing.Init({{}, {}, kPort + 1, {}, {}});
    missing.Create();
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(Box(), "Greska [Fp600:] | (12) COM port se ne moze otvoriti");

    // fp must release the port first so badSpeed reaches the speed setup; speed 12345 is refused
    // with 13.
    ASSERT_TRUE(fp.Close());
    vt::GpGaleb badSpeed;
    badSpeed.Init({{}, {}, kPort, 12345, {}});
    badSpeed.Create();
    EXPECT_FALSE(badSpeed.Open());
    EXPECT_EQ(badSpeed.nError, 13);
    EXPECT_FALSE(badSpeed.lConnected);
    EXPECT_EQ(Box(), "Greska [Fp600:] | (13) COM port se ne moze inicirati");
    // This Open only succeeds if badSpeed closed the port it had opened.
    ASSERT_TRUE(fp.Open());  // the refused port was closed again
}

TEST_F(Transport, FirstFramesAndSequenceNumbers) {
    ASSERT_TRUE(fp.Open());
    ASSERT_TRUE(fp.GetStatus());
    ASSERT_TRUE(fp.Message("106"));
    auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "\x01\x25\x20\x4A\x58\x05\x30\x30\x3E\x3C\x03");

    vt::GpGaleb fresh;
    fresh.Init({{}, {}, kPort, {}, {}});
    fresh.Create();
    fresh.SetReplyTime(50);
    // fresh must open the same port, so fp gives it up first.
    ASSERT_TRUE(fp.Close());
    ASSERT_TRUE(fresh.Open());
    ASSERT_TRUE(fresh.Message("106"));
    // Requests index 2 because fp already sent two frames; the fresh driver's first sequence byte
    // is 0x20, one above nSEQ's starting 31.
    EXPECT_EQ(sim.Requests()[2], "\x01\x24\x20\x6A\x05\x30\x30\x3B\x33\x03");
    // Message n carries 0x1F + n, so the 96th carries 0x7F; a timeout does not advance nSEQ.
    for (int n = 2; n <= 95; ++n) fresh.Message("74", "X");
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fresh.Message("74", "X"));  // the 96th times out with 0x7F
    EXPECT_EQ(fresh.nSEQ, 0x7F);
    messages.Clear();
    sim.SetFaults({});
    ASSERT_TRUE(fresh.Message("74", "X"));
    // After 0x7F the number wraps back to 0x20 rather than reaching 0x80.
    EXPECT_EQ(sim.Requests().back()[2], 0x20);  // the 97th
    ASSERT_TRUE(fresh.Close());
}

TEST_F(Transport, StatusTable) {
    ASSERT_TRUE(fp.Open());
    struct Case {
        std::string status;
        int error, code;
        bool paper;
    };
    const Case cases[] = {
        {Status({0, 0, 0, 0, 0, 0}), 51, 61, false},
        {Status({0x08, 0, 0x01, 0, 0, 0x3A}), 51, 13, true},
        {Status({0, 0, 0x01, 0, 0, 0x3A}), 51, 30, true},
        {Status({0, 0, 0x04, 0, 0, 0x3A}), 51, 32, true},
        {Status({0, 0x20, 0, 0xFF, 0, 0x3A}), 0, 0, false},  // byte 3 and byte 1 bit 5 untested
        {Status({0, 0, 0, 0, 0, 0x32}), 51, 63, false},
        {Status({0, 0, 0, 0, 0x10, 0x3A}), 51, 54, false},
    };
    // Rows are taken as given: each status sets nError 51 with a subcode, or 0 when no tested bit
    // is set.
    for (const Case& c : cases) {
        sim.Device().SetStatus(c.status);
        // Message reports success exactly when nError ends up 0.
        EXPECT_EQ(fp.Message("74", "X"), c.error == 0);
        EXPECT_EQ(fp.nError, c.error) << c.code;
        EXPECT_EQ(fp.nErrSub, c.code);
        EXPECT_EQ(fp.ProvPapir(), c.paper) << c.code;
        // Clears the boxes each failing row shows so they do not spill into the next row.
        messages.Clear();
    }
    // A damaged reply leaves every bit clear; a silent device leaves the reply before.
    sim.Device().SetStatus(Status({0x08, 0, 0x01, 0, 0, 0x3A}));
    // One good exchange sets bit 3 of byte 0 and bit 0 of byte 2 before the faults start.
    fp.Message("74", "X");
    sim.SetFaults({.corruptChecksum = true});
    EXPECT_FALSE(fp.Message("74", "X"));
    // A bad checksum gives error 41 and clears all 48 status bits.
    EXPECT_EQ(fp.nError, 41);
    for (int byte = 0; byte < 6; ++byte)
        for (int bit = 0; bit < 8; ++bit) EXPECT_FALSE(fp.Status(byte, bit));
    sim.SetFaults({});
    fp.Message("74", "X");
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.Message("74", "X"));
    EXPECT_EQ(fp.nError, 31);
    EXPECT_TRUE(fp.Status(0, 3));
    EXPECT_TRUE(fp.Status(2, 0));
    messages.Clear();
}

TEST_F(Transport, ErrorBoxes) {
    ASSERT_TRUE(fp.Open());
    sim.Device().SetStatus(Status({0, 0, 0x01, 0, 0, 0x3A}));
    EXPECT_FALSE(fp.Message("52", "S5"));
    // With nError 51 the box adds the subcode's text on a second line after "Fiskalni printer:";
    // the title carries the command.
    EXPECT_EQ(Box(), "Greska [Fp600:52] | (51) Fiskalni printer:\r\n(30) Nema papira");
    sim.Device().SetStatus("");
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.Message("107", "I"));
    EXPECT_EQ(Box(), "Greska [Fp600:107] | (31) Uredjaj se ne odaziva");
    // With nError 0 ErrDisplay shows nothing.
    fp.nError = 0;
    fp.ErrDisplay("74");
    EXPECT_EQ(Box(), "boxes: 0");
    // ErrMsg looks up nErrSub alone, whatever nError holds.
    fp.nErrSub = 34;
    EXPECT_EQ(fp.ErrMsg(), "Otvoren nefiskalni isecak");
    struct Code {
        int code;
        const char* text;
    };
    for (auto [code, text] : {Code{10, "Sintaksana greska"},
                              {25, "Poklopac stampaca otvoren"},
                              {31, "Preostalo je malo papira"},
                              {33, "Otvoren fiskalni isecak"},
                              {53, "Preostalo je manje od 50 upisa u FM"},
                              {65, "Serijski broj i broj fiskalne memorije nisu programirani"}}) {
        fp.nErrSub = code;
        EXPECT_EQ(fp.ErrMsg(), text);
    }
}

// TFp600 and TGpGaleb show the very same boxes.
TEST_F(Fp600Transport, SameBoxesAsTheGpGaleb) {
    ASSERT_TRUE(fp.Open());
    sim.Device().SetStatus(Status({0, 0, 0x01, 0, 0, 0x3A}));
    EXPECT_FALSE(fp.Message("52", "S5"));
    EXPECT_EQ(Box(), "Greska [Fp600:52] | (51) Fiskalni printer:\r\n(30) Nema papira");
    sim.Device().SetStatus("");
    sim.SetFaults({.silent = true});
    EXPECT_FALSE(fp.Message("107", "I"));
    EXPECT_EQ(Box(), "Greska [Fp600:107] | (31) Uredjaj se ne odaziva");
    // Open while already open repeats the error 11 box here too.
    EXPECT_FALSE(fp.Open());
    EXPECT_EQ(Box(), "Greska [Fp600:] | (11) COM port je vec otvoren");
}

TEST_F(Transport, DeviceTextAndReplyFields) {
    const std::string cyr = fp.FormatTxt("Ljubav", framed::kCp852, framed::kCpFprCyr);
    // The two letters "Lj" become a single device letter, so six characters give five bytes.
    EXPECT_EQ(cyr, "\x8A\xF3\xE1\xE0\xE2");
    EXPECT_EQ(fp.FormatTxt("Ljubav", framed::kCp852, framed::kCpFprLat), "Ljubav");
    // Back to code page 852 the merged letter expands as "LJ" by default and as "Lj" under option
    // "F".
    EXPECT_EQ(fp.FormatTxt(cyr, framed::kCpFpr, framed::kCp852, "*"), "LJubav");
    EXPECT_EQ(fp.FormatTxt(cyr, framed::kCpFpr, framed::kCp852, "F"), "Ljubav");
    EXPECT_EQ(fp.FormatTxt("čaša", framed::kCp852, framed::kCpFprLat),
              "\xFD"
              "a\xFE"
              "a");
    // "F" lowercases all but the first letter; "A" uppercases everything, including converted
    // letters.
    EXPECT_EQ(fp.FormatTxt("MARKO", framed::kCp852, framed::kCpFprLat, "F"), "Marko");
    EXPECT_EQ(fp.FormatTxt("čaša", framed::kCp852, framed::kCpFprLat, "A"),
              "\xDD"
              "A\xDE"
              "A");
    EXPECT_EQ(fp.FormatTxt("ŠIŠA", framed::kCp852, framed::kCpFprLat, "F"),
              "\xDE"
              "i\xFE"
              "a");
    // Control bytes 0x03 and 0x05 are each replaced by a space.
    EXPECT_EQ(fp.FormatTxt("a\x03"
                           "b\x05",
                           framed::kCp852, framed::kCpFprLat),
              "a b ");
    // Converting into the same code page yields an empty string.
    EXPECT_EQ(fp.FormatTxt("x", framed::kCp852, framed::kCp852), "");

    struct Case {
        std::string data, types, sep, repaired;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"P12,ABC", "LNC", ",", "P,12,ABC", {"true", "12", "ABC"}},
        {"1,2,3", "NN", ",", "1,2,3", {"1", "2"}},
        {"5,Kafa, mala", "NC", ",", "5,Kafa, mala", {"5", "Kafa, mala"}},
        {"10-12-26 14:05:33", "DT", " ", "10-12-26 14:05:33", {"10.12.2026", "14:05:33"}},
    };
    for (const Case& c : cases) {
        fp.cRet = c.data;
        rt::Array got = fp.Extract(c.types, c.sep);
        EXPECT_EQ(fp.cRet, c.repaired);
        ASSERT_EQ(got.size(), c.values.size()) << c.data;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const rt::Value& v = got[i];
            // Renders each value by its kind so one string list can describe logical, date, text
            // and numeric results.
            std::string text = v.IsLogical() ? (v.Bool() ? "true" : "false")
                               : v.IsDate()  ? v.AsDate().ToString()
                               : v.IsText()  ? v.Text()
                                             : std::to_string(v.Int());
            EXPECT_EQ(text, c.values[i]) << c.data << " " << i;
        }
    }
}

}  // namespace
