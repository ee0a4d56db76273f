// The shared wait on a device on its own: what its window says as waits nest and go on, when
// a wait no one framed starts and ends, where its window stands beside another, and the model
// name the settings dialog shows for a driver class.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/waitwatch.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/shell/devicewait.h"

namespace {

using vido::DeviceWait;
using vt::WaitWatch;

// Pulses as a transport does until the window is up (or long past its moment).
void PulseUntilShown() {
    QElapsedTimer clock;
    clock.start();
    while (!WaitWatch::Window() && clock.elapsed() < 20 * DeviceWait::kShowAfterMs)
        DeviceWait::Pause(10);
}

class DeviceWaitAlone : public ::testing::Test {
protected:
    void SetUp() override { DeviceWait::SetDevice("Galeb", "Port: COM3"); }
    void TearDown() override { DeviceWait::SetDevice({}, {}); }
};

TEST_F(DeviceWaitAlone, TheWindowSaysWhatTheInnermostWaitAwaitsAndTheOutermostLimit) {
    const std::string head = "Fiskalni uredjaj|Ceka se: ";
    const std::string device = "|Uredjaj: Galeb|Port: COM3|Ako uredjaj ne odgovara, ceka se ";
    std::vector<std::string> said;
    auto look = [&] { said.push_back(WaitWatch::Text()); };
    {
        DeviceWait exchange("odgovor na stavku racuna", 12'000);
        look();
        PulseUntilShown();
        look();
        {
            DeviceWait query("stanje racuna", 3'000);
            look();
            DeviceWait transport({}, 2'000);  // says nothing of its own
            look();
        }
        look();
        exchange.Then("stanje racuna", 4'500);
        look();
        exchange.EndNow();
        look();
    }
    look();
    EXPECT_EQ(said, (std::vector<std::string>{
                        "none",  // not before a transport waited a moment
                        head + "odgovor na stavku racuna" + device + "najvise 12 s.",
                        head + "stanje racuna" + device + "najvise 12 s.",
                        head + "stanje racuna" + device + "najvise 12 s.",
                        head + "odgovor na stavku racuna" + device + "najvise 12 s.",
                        head + "stanje racuna" + device + "najvise 5 s.",
                        "none",
                        "none",
                    }));
}

// A run of quick exchanges shows nothing, however long the work they make up; the waits of one
// piece of work, each just past the moment, show one window; a window stays until the program
// is back in its event loop and it has been seen, never a flash.
TEST_F(DeviceWaitAlone, AWindowIsForAWaitAndIsSeenNotFlashed) {
    {
        WaitWatch watch;
        DeviceWait check("provera veze sa uredjajem", 30'000);
        qint64 longest = 0;
        for (int exchange = 0; exchange < 5; ++exchange) {
            const qint64 from = watch.ElapsedMs();
            DeviceWait wait({}, 1'000);
            DeviceWait::Pause(DeviceWait::kShowAfterMs / 3);
            longest = std::max(longest, watch.ElapsedMs() - from);
        }
        // (A busy machine may stretch one exchange past the moment.)
        if (longest < DeviceWait::kShowAfterMs) {
            EXPECT_TRUE(watch.Shows().empty()) << watch.Shows().front().text;
        }
    }
    {
        WaitWatch watch;
        for (int exchange = 0; exchange < 3; ++exchange) {
            DeviceWait wait("odgovor na stavku racuna", 5'000);
            DeviceWait::Pause(DeviceWait::kShowAfterMs + 50);
        }
        EXPECT_NE(WaitWatch::Window(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
        EXPECT_EQ(watch.Shows().size(), 1u);
    }
    {
        WaitWatch watch;
        {
            DeviceWait wait("odgovor na stavku racuna", 5'000);
            PulseUntilShown();
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
        ASSERT_EQ(watch.Shows().size(), 1u);
        EXPECT_GE(watch.Shows()[0].goneMs - watch.Shows()[0].atMs, DeviceWait::kShownAtLeastMs);
    }
}

// A wait no one framed (a transport blocked on its own): from the first pulse after the
// device was last heard. Its window stays while the device answers piece by piece and goes
// once the program is back in an event loop of its own.
TEST_F(DeviceWaitAlone, AWaitNoOneFramedRunsFromTheSilenceToTheEventLoop) {
    WaitWatch watch;
    DeviceWait::Pause(50);
    DeviceWait::Heard();
    const qint64 heard = watch.ElapsedMs();
    PulseUntilShown();
    ASSERT_EQ(watch.Shows().size(), 1u);
    EXPECT_GE(watch.Shows()[0].atMs - heard, DeviceWait::kShowAfterMs) << "from the answer on";
    EXPECT_EQ(watch.Shows()[0].text,
              "Fiskalni uredjaj|Ceka se: odgovor uredjaja|Uredjaj: "
              "Galeb|Port: COM3");
    DeviceWait::Heard();
    DeviceWait::Pause(20);
    EXPECT_NE(WaitWatch::Window(), nullptr) << "no flicker between two answers";
    EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
    EXPECT_EQ(watch.Shows().size(), 1u);
}

// Beside a receipt's progress window it stands clear of it, not over its bars.
TEST_F(DeviceWaitAlone, ItStandsClearOfTheWindowItIsToldOf) {
    QWidget progress(nullptr, Qt::Dialog);
    progress.resize(222, 194);
    progress.move(300, 200);
    progress.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    DeviceWait::KeepClearOf(&progress);
    {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        PulseUntilShown();
        QWidget* w = WaitWatch::Window();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->frameGeometry().intersects(progress.frameGeometry()))
            << w->frameGeometry().y() << " " << progress.frameGeometry().bottom();
    }
    DeviceWait::KeepClearOf(nullptr);
}

// Keys typed on a window that goes before they are given out (a receipt's progress window),
// while no window has the focus yet, reach the field of the window it was over.
TEST_F(DeviceWaitAlone, KeysTypedOnAWindowThatWentReachTheWindowItWasOver) {
    QWidget sale;
    auto* field = new QLineEdit(&sale);
    sale.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sale));
    field->setFocus();
    auto* progress = new QWidget(&sale, Qt::Dialog);
    progress->setFocusPolicy(Qt::StrongFocus);
    progress->show();
    progress->activateWindow();
    progress->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == progress; }, 5000));
    {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        // Typed now, taken in by the wait's next pulse.
        for (char c : std::string("12"))
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(
                    progress, new QKeyEvent(t, Qt::Key_1 + (c - '1'), Qt::NoModifier, QString(c)));
        DeviceWait::Pause(20);
        EXPECT_TRUE(DeviceWait::KeysKept());
        delete progress;
        QApplication::setActiveWindow(nullptr);  // the window system has given no focus yet
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
    EXPECT_EQ(field->text().toStdString(), "12");
}

class ModelName : public vt::RegisterTest {};

TEST_F(ModelName, AsTheSettingsDialogListsItNeverTheClass) {
    Exec(
        "insert into public.moduli (sifra, tip, naziv, klasa) values "
        "('801', 'FP', 'Galeb', 'FpGaleb'), ('802', 'FP', 'Galeb (drugi)', 'FpGaleb'), "
        "('803', 'NF', 'Epson', 'FpEpson'), ('804', 'FP', 'Link (folder zahteva)', ' FpLink ') on "
        "conflict do nothing");
    struct Case {
        const char* driverClass;
        const char* model;
    } cases[] = {
        {"TFpGaleb", "Galeb"},  // the first the list shows
        {"FpGaleb", "Galeb"},  {" TFpLink ", "Link (folder zahteva)"},
        {"TFpEpson", ""},  // a printer, no fiscal model
        {"TFpNema", ""},       {"", ""},
        {"x' or '1'='1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vido::FpModelName(c.driverClass), c.model) << c.driverClass;
}

}  // namespace
