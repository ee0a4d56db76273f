/*
 * Sets up the non-fiscal printer tests. SetUp points VIDO_SETTINGS at the registry's folder before
 * the base SetUp, then sets the program folder, empties LPT2 and maps it to a file, opens a fresh
 * serial sink on COM3, and stores three articles and two lines of document kDok. It selects
 * NfEpson on COM through the NFP_ settings, and each test may switch to another driver with Use.
 * Golden gives the expected printout for a given time, and TimeIn reads that time back out of
 * printed bytes, so the comparison does not depend on the clock.
 */
#pragma once
// A stored two-line document on the test database the program's own connection reaches,
// a serial printer on a pseudo-terminal as COM3, a temporary file as LPT2, the program's
// folder and settings file in a temporary folder of the test's own.

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "platform/parallel/lptports.h"
#include "platform/serial/comports.h"
#include "runtime/codepage.h"
#include "runtime/date.h"
#include "tests/support/ptyprintersink.h"
#include "tests/support/registryfile.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "vido/data/sysrecords.h"

class NonFiscalTest : public FiscalDbTest {
protected:
    static constexpr int kCom = 3;
    static constexpr int kLpt = 2;
    // The document id, printed as "003-255-000101" in the printout's header.
    static constexpr const char* kDok = "003255000101";

    void SetUp() override {
        // Set first, so every later use of settings in the test, the base SetUp included, goes to
        // the test's own file.
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        FiscalDbTest::SetUp();
        // The base test skips or fails when it has no database, and nothing below can run without
        // one.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        // The program folder is the temporary folder, which is where ReportFile looks.
        SysApp->SetNoIVar("Path", folder.path().toStdString());
        lptFile = folder.path() + "/lpt2";
        // Creates the empty file before LPT2 is mapped to it.
        ClearOutputs();
        ASSERT_TRUE(platform::parallel::SetLptPortPath(kLpt, lptFile.toStdString()));
        NewSink();
        Exec(
            "insert into artikli (sifra, orgsifra, naziv, tarifa, cena) values "
            "('000001', '000001', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd', 1, 150), "
            "('000002', '000002', 'Šljiva = domaća', 1, 1234.50), "
            "('000003', '000003', 'KAFA' || chr(27) || 'i' || chr(29) || 'V0 X', 1, 10)");
        // 2 x 150 = 300 and 0.5 x 1234.50 = 617.25, which add up to Golden's SVEGA of 917.25.
        StoreLine(kDok, "000001", "2", "150", "300");
        StoreLine(kDok, "000002", "0.5", "1234.50", "617.25");
        Use("NfEpson", "COM");
    }
    void TearDown() override {
        FiscalDbTest::TearDown();
        qunsetenv("VIDO_SETTINGS");
    }

    void StoreLine(const std::string& dokId, const std::string& sifra, const std::string& kol,
                   const std::string& cena, const std::string& iznos) {
        // Year() is the schema prefix; kol, cena and iznos go in unquoted, so they must be numeric
        // text.
        Exec("insert into " + Year() +
             ".vido_stav (kid, dokid, sifra, kol, cena, iznos) values ('001', '" + dokId + "', '" +
             sifra + "', " + kol + ", " + cena + ", " + iznos + ")");
    }
    void Use(const std::string& driver, const std::string& kind, int port = kCom,
             int speed = 9600) {
        SysPos->SetNoIVar("NFP_Driver", driver);
        SysPos->SetNoIVar("NFP_Type", kind);
        SysPos->SetNoIVar("NFP_Port", port);
        SysPos->SetNoIVar("NFP_Speed", speed);
    }
    // A fresh serial printer on COM3.
    void NewSink() {
        sink = std::make_unique<vt::PtyPrinterSink>();
        ASSERT_TRUE(sink->IsValid());
        ASSERT_TRUE(platform::serial::SetComPortPath(kCom, sink->Path()));
    }
    // The LPT2 device empty, no report file.
    void ClearOutputs() {
        QFile f(lptFile);
        // Truncate creates or empties the file; the report file is removed so a test sees only its
        // own.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QFile::remove(ReportFile());
    }
    QString ReportFile() const { return folder.path() + "/report.txt"; }
    static std::string Read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
    }

    // The document's printout in UTF-8 as printed at `time`.
    static std::string Golden(const std::string& time) {
        // The caller supplies the time because it comes from the printout; the date is today's.
        return "      P R E D R A C U N       \r\n"
               "        003-255-000101        \r\n"
               "------------------------------\r\n"
               "Datum: " +
               rt::Date::Today().ToString() + "             Vreme: " + time +
               "               "
               "------------------------------\r\n"
               " 1 ABCDEFGHIJKLMNOPQRSTUVWXYZ0\r\n"
               "    2.000x   150.00=    300.00\r\n"
               "\r\n"
               " 2 Šljiva = domaća            \r\n"
               "    0.500x 1,234.50=    617.25\r\n"
               "\r\n"
               "------------------------------\r\n"
               "SVEGA:                  917.25\r\n"
               "\r\n"
               "   * nefiskalni dokument *    \r\n";
    }
    // The time the printout in these bytes carries.
    static std::string TimeIn(const std::string& bytes) {
        const std::size_t at = bytes.find("Vreme: ");
        return at == std::string::npos ? std::string("??:??:??") : bytes.substr(at + 7, 8);
    }

    vt::RegistryFile registry;
    QTemporaryDir folder;
    QString lptFile;
    // NewSink replaces the sink with a new one each time it is called.
    std::unique_ptr<vt::PtyPrinterSink> sink;
};
