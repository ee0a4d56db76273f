// The login dialog's device operations on the framed-protocol driver, through the device
// start routine, against the simulated device behind a pseudo-terminal.
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "platform/serial/comports.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/support/registryfile.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/ticon.h"
#include "vido/fiscal/framed/frameddrivers.h"
#include "vido/setup/tlogin.h"

namespace {

// Points COM port 1 at the simulator's pseudo-terminal and registers the framed drivers. It then
// selects FpGaleb on that port at 19200 with the Latin code page. The login window is created,
// shown and made active so that clicks on its icon and popup menu reach it.
class FpOperacijeOnDevice : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Without a working pseudo-terminal there is nothing to assign to the port, so the test
        // stops here.
        ASSERT_TRUE(sim.IsValid());
        ASSERT_TRUE(platform::serial::SetComPortPath(1, sim.Path()));
        vido::RegisterFramedDrivers();
        SysPos->SetNoIVar("Pos_Driver", "FpGaleb");
        SysPos->SetNoIVar("Pos_Port", 1);
        SysPos->SetNoIVar("Pos_Speed", 19200);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        login.Create();
        login.show();
        QApplication::setActiveWindow(&login);
    }

    void Choose(const QString& entry) {
        // A click on the icon pops up the Opcije menu. The entry is then clicked at the centre of
        // its action rectangle; if no action has that text the test fails.
        QTest::mouseClick(login.IcoFp, Qt::LeftButton, {}, QPoint(12, 12));
        ASSERT_TRUE(login.Opcije->isVisible());
        for (QAction* a : login.Opcije->actions())
            if (a->text() == entry) {
                QTest::mouseClick(login.Opcije, Qt::LeftButton, {},
                                  login.Opcije->actionGeometry(a).center());
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }

    // The commands the device received, "cmd:data" each (a request frame is 01 LEN SEQ CMD
    // DATA 05 BCC(4) 03).
    std::string Commands() {
        // Byte 3 of each frame is the command, and the data runs from byte 4 up to the trailing
        // six bytes (05, four BCC, 03). For example, an 11-byte frame with command 60 and data "1"
        // gives "60:1".
        std::string out;
        for (const std::string& f : sim.Requests())
            out += (out.empty() ? "" : " ") + std::to_string(static_cast<unsigned char>(f[3])) +
                   ":" + f.substr(4, f.size() - 10);
        return out;
    }

    vt::RegistryFile registry;
    vt::PtyFramedDevice sim;
    vido::TLogIn login;
};

TEST_F(FpOperacijeOnDevice, NeOpensChecksTheClockAndSendsNoOperation) {
    vt::ModalScript script;
    script.Press("Ne");
    Choose("Letnje vreme +1h");
    // After the refusal, command 60 is never sent. The device was still opened, which command 62
    // being present shows.
    EXPECT_EQ(Commands().find("60:"), std::string::npos) << Commands();
    EXPECT_NE(Commands().find("62:"), std::string::npos) << "the clock is read at the start";
    EXPECT_EQ(Shown(), "");
}

TEST_F(FpOperacijeOnDevice, DaMovesTheDeviceClockAndSaysSo) {
    vt::ModalScript script;
    script.Press("Da");
    Choose("Letnje vreme +1h");
    // Command 60 with data "1" is the clock change the answer asked for.
    EXPECT_NE(Commands().find("60:1"), std::string::npos) << Commands();
    EXPECT_EQ(Shown(), "Paznja|Letnje vreme uspesno postavljeno !");
}

}  // namespace
