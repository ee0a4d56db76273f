// The one wait on a fiscal device, on the real transports (a serial line on a
// pseudo-terminal, the network on 127.0.0.1) and the real sale window: a quick exchange
// shows nothing; a silent device shows, after a moment, a window naming the model as the
// settings list it, what is awaited and the longest it may take, and the wait ends within
// that. Keys typed meanwhile do nothing then and reach the sale window afterwards in order;
// a question the driver asks first drops them, and the sale window says so. The start on a
// healthy device shows no window.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/comports.h"
#include "relata/tpgtable.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/support/registryfile.h"
#include "tests/support/screenshot.h"
#include "tests/support/tcpframeddevice.h"
#include "tests/support/waitwatch.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/talert.h"
#include "vido/fiscal/framed/frameddrivers.h"
#include "vido/fiscal/framed/tfpgen200n.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/kasainit.h"

namespace {

using vido::DeviceWait;
using vt::WaitWatch;

class DeviceWaitRoad : public vt::SaleTest {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(serial.IsValid());
        ASSERT_TRUE(network.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        LoadDemoTwice("40_setup.sql");  // the models the settings dialog lists
        ASSERT_TRUE(platform::serial::SetComPortPath(vt::kFramedPort, serial.Path()));
    }
    void TearDown() override {
        DeviceWait::SetDevice({}, {});
        qunsetenv("VIDO_SETTINGS");
        SaleTest::TearDown();
    }

    // A framed driver opened on the serial or the network simulator, one exchange waited for
    // at most replyMs.
    std::unique_ptr<vido::TFpGaleb> Driver(bool overNetwork, long replyMs) {
        std::unique_ptr<vido::TFpGaleb> d;
        if (overNetwork) {
            d = std::make_unique<vido::TFpGen200n>();
            d->Init({{}, vt::TcpFramedDevice::kHost, network.Port(), {}, {}});
        } else {
            d = std::make_unique<vido::TFpGaleb>();
            d->Init({{}, {}, vt::kFramedPort, {}, {}});
        }
        d->Create();
        d->SetReplyTime(replyMs / 10);
        EXPECT_TRUE(d->Open());
        return d;
    }

    vt::RegistryFile registry;
    vt::PtyFramedDevice serial;
    vt::TcpFramedDevice network;
};

TEST_F(DeviceWaitRoad, AQuickExchangeShowsNothingASilentDeviceAWindowWithinItsLimit) {
    constexpr long kReplyMs = 1000;
    struct Case {
        const char* name;
        bool overNetwork;
        bool silent;
        std::string place;
        std::string window;  // as it was shown; "" none
    };
    const std::string port = std::to_string(network.Port());
    const std::vector<Case> cases = {
        {"serial, answers", false, false, "Port: COM7", ""},
        {"serial, silent", false, true, "Port: COM7",
         "Fiskalni uredjaj|Ceka se: odgovor uredjaja|Uredjaj: Galeb|Port: COM7|Ako uredjaj ne "
         "odgovara, ceka se najvise 1 s."},
        {"network, answers", true, false, "Adresa: 127.0.0.1:" + port, ""},
        {"network, silent", true, true, "Adresa: 127.0.0.1:" + port,
         "Fiskalni uredjaj|Ceka se: odgovor uredjaja|Uredjaj: Gen200 mreža|Adresa: 127.0.0.1:" +
             port + "|Ako uredjaj ne odgovara, ceka se najvise 1 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::FramedFaults faults;
        faults.silent = c.silent;
        if (c.overNetwork) network.SetFaults(faults);
        else serial.SetFaults(faults);
        auto driver = Driver(c.overNetwork, kReplyMs);
        DeviceWait::SetDevice(vido::FpModelName(driver->ClassName()), c.place);
        boxes.Clear();
        WaitWatch watch;
        const auto [date, time] = driver->Vreme();
        const qint64 took = watch.ElapsedMs();
        EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
        driver->Close();
        if (!c.silent) {
            // Nothing shows for a wait under the moment (a busy machine may stretch one past it).
            if (took < DeviceWait::kShowAfterMs) {
                EXPECT_TRUE(watch.Shows().empty()) << watch.Shows().front().text;
            }
            EXPECT_FALSE(date.IsEmpty());
            EXPECT_EQ(boxes.Messages().size(), 0u);
            continue;
        }
        EXPECT_TRUE(date.IsEmpty());
        ASSERT_EQ(watch.Shows().size(), 1u);
        EXPECT_EQ(watch.Shows()[0].text, c.window);
        EXPECT_GE(watch.Shows()[0].atMs, DeviceWait::kShowAfterMs) << "not before the moment";
        // One exchange limit and what the driver spends around it, however busy the machine.
        EXPECT_LT(took, kReplyMs + 3000);
        EXPECT_EQ(boxes.Messages().size(), 1u) << "one box: the driver's own";
        RecordProperty(std::string(c.overNetwork ? "network" : "serial") + "_window_ms",
                       int(watch.Shows()[0].atMs));
        RecordProperty(std::string(c.overNetwork ? "network" : "serial") + "_total_ms", int(took));
    }
}

// The cashier types "123" and Enter while the device is silent: two keys to the search
// field, one through the window system, Enter to the field again. What the sale window's
// field and lines show meanwhile.
struct TypedDuringTheWait {
    std::string field = "-";
    int rows = -1;
};

TypedDuringTheWait TypeDuringTheWait(vido::TMain& w, vido::TFpGaleb& driver) {
    TypedDuringTheWait during;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (during.field != "-" || !WaitWatch::Window()) return;
        QTest::keyClicks(w.edtPretraga, "12");
        QTest::keyClick(w.windowHandle(), '3');
        QTest::keyClick(w.edtPretraga, Qt::Key_Return);
        during.field = w.edtPretraga->text().toStdString();
        during.rows = w.Ds->RowCount();
    });
    typist.start(10);
    driver.Vreme();
    typist.stop();
    return during;
}

TEST_F(DeviceWaitRoad, KeysTypedDuringAWaitDoNothingThenReachTheSaleWindowInOrder) {
    auto driver = Driver(false, 1000);
    auto& w = Open(driver.get());
    ASSERT_EQ(w.Ds->RowCount(), 0);
    serial.SetFaults({.silent = true});
    const TypedDuringTheWait during = TypeDuringTheWait(w, *driver);
    serial.SetFaults({});
    EXPECT_EQ(during.field, "") << "the keys did nothing while the device was waited for";
    EXPECT_EQ(during.rows, 0);
    // Afterwards, in order: "123" and Enter found the article.
    EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
    EXPECT_EQ(w.edtPretraga->text().toStdString(), "");
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].substr(0, 7), "000001 ") << stored[0];
    EXPECT_EQ(w.LblStatus->text().toStdString(), "");
}

// A question of the driver's own comes after them: the keys typed before it answer nothing
// and reach nothing after it; the sale window says they were dropped.
TEST_F(DeviceWaitRoad, KeysTypedBeforeTheDriversQuestionAreDroppedAndTold) {
    auto driver = Driver(false, 1000);
    auto& w = Open(driver.get());
    serial.SetFaults({.silent = true});
    const TypedDuringTheWait during = TypeDuringTheWait(w, *driver);
    serial.SetFaults({});
    EXPECT_EQ(during.field, "");
    EXPECT_TRUE(DeviceWait::KeysKept());
    bool keptUnderTheQuestion = true;
    std::string told;
    QTimer::singleShot(0, [&] {  // the first turn of the question's own event loop
        QWidget* question = QApplication::activeModalWidget();
        ASSERT_NE(question, nullptr);
        keptUnderTheQuestion = DeviceWait::KeysKept();
        told = w.LblStatus->text().toStdString();
        for (auto* b : question->findChildren<QPushButton*>())
            if (b->text().remove('&') == "Da") return b->click();
    });
    EXPECT_EQ(vido::ALERTBOX(&w, "Paznja", "Uredjaj ne odgovara.;Sacekati jos ?", {"Ne", "Da"}), 2)
        << "Enter did not answer the question";
    EXPECT_FALSE(keptUnderTheQuestion);
    EXPECT_EQ(told, "Tasteri kucani tokom cekanja su odbaceni: 123 Enter");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.edtPretraga->text().toStdString(), "");
    EXPECT_TRUE(Stored().empty());
    vt::SaveScreenshot(&w, "keys_dropped_status_line");
}

// The start on a healthy device shows no window and the sale window comes as quickly as the
// device answers.
TEST_F(DeviceWaitRoad, TheStartOnAHealthyDeviceShowsNoWindow) {
    vido::RegisterFramedDrivers();
    SysPos->SetNoIVar("Pos_Driver", "FpGaleb");
    SysPos->SetNoIVar("Pos_File", "");
    SysPos->SetNoIVar("Pos_Ip", "");
    SysPos->SetNoIVar("Pos_Port", vt::kFramedPort);
    SysPos->SetNoIVar("Pos_Speed", 19200);
    std::vector<qint64> times;
    WaitWatch watch;
    for (int run = 0; run < 9; ++run) {
        const std::size_t shown = watch.Shows().size();
        QElapsedTimer clock;
        clock.start();
        bool ran = false;
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            ran = true;
            // Nothing shows for a check under the moment (a busy machine may stretch one past
            // it).
            if (clock.elapsed() < DeviceWait::kShowAfterMs) {
                EXPECT_EQ(watch.Shows().size(), shown) << watch.Shows().back().text;
            }
            window = std::make_unique<vido::TMain>();
            window->Fp = &driver;
            window->Create();
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            times.push_back(clock.elapsed());
            window.reset();
        });
        ASSERT_TRUE(ran) << boxes.Take();
    }
    std::sort(times.begin(), times.end());
    RecordProperty("login_to_sale_window_median_ms", int(times[times.size() / 2]));
    RecordProperty("device_window_up_ms", int(watch.UpMs()));
}

}  // namespace
