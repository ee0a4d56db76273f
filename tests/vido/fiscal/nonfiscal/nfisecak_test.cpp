// The printout from a stored document to each printer function's device: the serial
// printer on a pseudo-terminal, the parallel port as a file, through the program's own
// database connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/serial/serial.h"
#include "tests/vido/fiscal/nonfiscal/nonfiscal_fixture.h"
#include "vido/fiscal/nonfiscal/nfisecak.h"
#include "vido/fiscal/nonfiscal/nfprintout.h"
#include "vido/shell/nfslip.h"

namespace {

const std::string kCrLf = "\r\n";

std::string Times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The golden printout in the framings of the line printers ("=" + trimmed line + CR LF,
// or trimmed line + LF), with each "=" of the text as `equals`; lines 4 to 6 are one line
// there.
std::string Framed(const std::string& time, const std::string& start, const std::string& end,
                   const std::string& equals) {
    const std::string pieces[] = {
        "P R E D R A C U N",
        "003-255-000101",
        std::string(30, '-'),
        "Datum: " + rt::Date::Today().ToString() + "             Vreme: " + time +
            "               " + std::string(30, '-'),
        "1 ABCDEFGHIJKLMNOPQRSTUVWXYZ0",
        "2.000x   150.00" + equals + "    300.00",
        "",
        "2 Šljiva " + equals + " domaća",
        "0.500x 1,234.50" + equals + "    617.25",
        "",
        std::string(30, '-'),
        "SVEGA:                  917.25",
        "",
        "* nefiskalni dokument *",
    };
    std::string out;
    for (const auto& p : pieces) out += start + p + end;
    return out;
}

class NfisecakTest : public NonFiscalTest {
protected:
    // Bytes of the document on NfEpson.
    static std::size_t EpsonSize() {
        return rt::Utf8ToCp852(Golden("00:00:00") + Times(kCrLf, 5)).size();
    }
};

// Each function's bytes on the device its kind and port choose, and nothing elsewhere.
TEST_F(NfisecakTest, EachFunctionSendsItsBytesToItsDevice) {
    enum Device { kSerial, kParallel, kNone };
    struct Case {
        const char* driver;
        const char* kind;
        Device device;
        std::function<std::string(const std::string& time)> bytes;
    } cases[] = {
        {"NfEpson", "COM", kSerial, [](auto& t) { return Golden(t) + Times(kCrLf, 5); }},
        {"NfEpson", "LPT", kParallel, [](auto& t) { return Golden(t) + Times(kCrLf, 5); }},
        {" nfepson ", " com ", kSerial, [](auto& t) { return Golden(t) + Times(kCrLf, 5); }},
        {"NFTMU200", "COM", kSerial,
         [](auto& t) { return Golden(t) + Times(kCrLf, 10) + "\x1D\x56\x30"; }},
        {"NfTmu200", "LPT", kParallel,
         [](auto& t) { return Golden(t) + Times(kCrLf, 10) + "\x1D\x56\x30"; }},
        {"NfLp50", "COM", kSerial,
         [](auto& t) { return Framed(t, "=", kCrLf, "#") + Times("=" + kCrLf, 6); }},
        {"NfEp50", "COM", kSerial,
         [](auto& t) { return Framed(t, "", "\n", "=") + "\x1B\x69\x1B\x1E"; }},
        // kinds contained in "COM" or "LPT" choose that path; others none
        {"NfEpson", "CO", kSerial, [](auto& t) { return Golden(t) + Times(kCrLf, 5); }},
        {"NfEpson", "LPT1", kNone, nullptr},
        {"NfEpson", "", kNone, nullptr},
        {"NfTmu200", "USB", kNone, nullptr},
        {"NfLp50", "LPT", kNone, nullptr},
        {"NfEp50", "LPT", kNone, nullptr},
        {"NfEp50", "", kNone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + "/" + c.kind);
        NewSink();
        ClearOutputs();
        Use(c.driver, c.kind, c.device == kParallel ? kLpt : kCom);
        vido::NFISECAK(nullptr, kDok);

        std::string sent, expected;
        if (c.device == kSerial) {
            sent = sink->WaitFor(rt::Utf8ToCp852(c.bytes("00:00:00")).size());
            expected = rt::Utf8ToCp852(c.bytes(TimeIn(sent)));
            EXPECT_EQ(sink->Settle(100), expected);
        } else {
            EXPECT_EQ(sink->Settle(), "") << "nothing on the serial port";
        }
        if (c.device == kParallel) {
            sent = Read(lptFile);
            expected = rt::Utf8ToCp852(c.bytes(TimeIn(sent)));
            EXPECT_EQ(Read(ReportFile()), expected) << "the file stays in the program's folder";
        } else {
            EXPECT_EQ(Read(lptFile), "") << "nothing on the parallel port";
            EXPECT_FALSE(QFile::exists(ReportFile()));
        }
        if (c.device != kNone) {
            EXPECT_EQ(sent, expected);
        }
        EXPECT_TRUE(boxes.Messages().empty());
    }
}

TEST_F(NfisecakTest, ReportFileIsWrittenAnew) {
    Use("NfEpson", "LPT", kLpt);
    {
        QFile f(ReportFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(std::string(5000, 'x').c_str());
    }
    vido::NFISECAK(nullptr, kDok);
    const std::string printed = Read(lptFile);
    EXPECT_EQ(printed, rt::Utf8ToCp852(Golden(TimeIn(printed)) + Times(kCrLf, 5)));
    EXPECT_EQ(Read(ReportFile()), printed);
}

// Without a slip printer nothing at all happens: no statement, no device, no message.
TEST_F(NfisecakTest, NoPrinterRunsNothing) {
    std::vector<std::string> statements;
    oPg->SetObserver([&](const std::string& sql) { statements.push_back(sql); });
    for (const char* driver : {"NfNoPrinter", "  NfNoPrinter ", "NfNoPrinterX"}) {
        SCOPED_TRACE(driver);
        Use(driver, "COM");
        vido::NFISECAK(nullptr, kDok);
        vido::InstallNfisecak();
        vido::PrintNfSlip(nullptr, kDok);
        vido::SetNfSlipPrinter(nullptr);
    }
    oPg->SetObserver(nullptr);
    EXPECT_TRUE(statements.empty()) << statements[0];
    EXPECT_EQ(sink->Settle(), "");
    EXPECT_FALSE(QFile::exists(ReportFile()));
}

// A name that is none of the six prints nothing, reads nothing and says so once.
TEST_F(NfisecakTest, UnknownPrinterNameIsReportedOnce) {
    std::vector<std::string> statements;
    oPg->SetObserver([&](const std::string& sql) { statements.push_back(sql); });
    for (const char* driver : {"", "NfFoo", "NfEpson()", "NFISECAK", "Nf\nFoo"}) {
        SCOPED_TRACE(driver);
        Use(driver, "COM");
        testing::internal::CaptureStderr();
        vido::NFISECAK(nullptr, kDok);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("\"" + vido::NfBlankControls(driver) + "\""), std::string::npos) << err;
    }
    oPg->SetObserver(nullptr);
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(sink->Settle(), "");
}

// The sale window's hook reaches the printout once the program installed it.
TEST_F(NfisecakTest, SaleWindowHookPrintsThroughTheInstalledPrinter) {
    vido::PrintNfSlip(nullptr, kDok);
    EXPECT_EQ(sink->Settle(), "") << "nothing installed yet";
    vido::InstallNfisecak();
    vido::PrintNfSlip(nullptr, kDok);
    vido::SetNfSlipPrinter(nullptr);
    const std::string sent = sink->WaitFor(EpsonSize());
    EXPECT_EQ(sent, rt::Utf8ToCp852(Golden(TimeIn(sent)) + Times(kCrLf, 5)));
}

TEST_F(NfisecakTest, DocumentWithoutLines) {
    vido::NFISECAK(nullptr, "003255000999");
    sink->WaitFor(280);
    const std::string sent = sink->Settle(200);
    EXPECT_EQ(sent,
              "      P R E D R A C U N       \r\n"
              "        003-255-000999        \r\n"
              "------------------------------\r\n"
              "Datum: " +
                  rt::Date::Today().ToString() + "             Vreme: " + TimeIn(sent) +
                  "               "
                  "------------------------------\r\n"
                  "------------------------------\r\n"
                  "SVEGA:                    0.00\r\n"
                  "\r\n"
                  "   * nefiskalni dokument *    \r\n" +
                  Times(kCrLf, 5));
}

// Lines of another firm or document stay out; an article missing from the list prints
// with an empty name; control characters in a name reach no printer.
TEST_F(NfisecakTest, LinesAreTheDocumentsOwn) {
    const std::string dok = "003255000102";
    StoreLine(dok, "000003", "1", "10", "10");
    StoreLine(dok, "999999", "3", "1", "3");
    Exec("insert into " + Year() +
         ".vido_stav (kid, dokid, sifra, kol, cena, iznos) values ('002', '" + dok +
         "', '000001', 1, 1, 1)");
    Use("NfTmu200", "COM");
    vido::NFISECAK(nullptr, dok);
    const std::string sent = sink->Settle();
    EXPECT_NE(sent.find(" 1 KAFA i V0 X" + std::string(16, ' ') + "\r\n"), std::string::npos)
        << sent;
    EXPECT_NE(sent.find("\r\n 2 \r\n    3.000x     1.00=      3.00\r\n"), std::string::npos);
    EXPECT_NE(sent.find("SVEGA:                   13.00\r\n"), std::string::npos);
    const std::string body = sent.substr(0, sent.size() - 3);
    EXPECT_EQ(body.find_first_of(std::string("\x1B\x1D\x00", 3)), std::string::npos)
        << "only the function's own cut command";
    EXPECT_EQ(sent.substr(sent.size() - 3), "\x1D\x56\x30");
}

// A port that does not open prints nothing and leaves the port as it was: refused by the
// line, or held by a fiscal driver of this program.
TEST_F(NfisecakTest, PortThatDoesNotOpenIsLeftAlone) {
    ASSERT_TRUE(sink->RefuseOpen(true));
    vido::NFISECAK(nullptr, kDok);
    EXPECT_EQ(sink->Settle(), "");
    ASSERT_TRUE(sink->RefuseOpen(false));

    ASSERT_TRUE(platform::serial::COM_OPEN(kCom));
    vido::NFISECAK(nullptr, kDok);
    EXPECT_EQ(platform::serial::COM_SEND(kCom, "still mine"), 10);
    EXPECT_EQ(sink->WaitFor(10), "still mine") << "the holder's port stays open and set up";
    EXPECT_TRUE(platform::serial::COM_CLOSE(kCom));

    vido::NFISECAK(nullptr, kDok);
    EXPECT_EQ(sink->WaitFor(10 + EpsonSize()).size(), 10 + EpsonSize())
        << "the next printout goes out";
}

// The printer drops the line in the middle of a long printout: the call returns, the port
// is closed again and the next printout goes out.
TEST_F(NfisecakTest, LineDroppedMidwayReturnsAndFreesThePort) {
    const std::string dok = "003255000200";
    Exec("insert into " + Year() +
         ".vido_stav (kid, dokid, sifra, kol, cena, iznos) select '001', '" + dok +
         "', '000001', 1, 1, 1 from generate_series(1, 1500)");
    sink->DropAfter(20000);
    vido::NFISECAK(nullptr, dok);
    const std::size_t got = sink->Settle().size();
    EXPECT_GE(got, 20000u);
    EXPECT_LT(got, 1500u * 96u);
    NewSink();
    vido::NFISECAK(nullptr, kDok);
    const std::string sent = sink->WaitFor(EpsonSize());
    EXPECT_EQ(sent, rt::Utf8ToCp852(Golden(TimeIn(sent)) + Times(kCrLf, 5)));
}

// A document whose lines cannot be read prints nothing: the connection shows why.
TEST_F(NfisecakTest, FailedQueryPrintsNothing) {
    Exec("alter table " + Year() + ".vido_stav rename to vido_stav_old");
    vido::NFISECAK(nullptr, kDok);
    EXPECT_EQ(sink->Settle(), "");
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

}  // namespace
