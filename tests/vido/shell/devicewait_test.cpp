// The shared wait on a device on its own: what its window says as waits nest and go on, when
// a wait no one framed starts and ends, where its window stands beside another, where the
// keys typed meanwhile go, and the model name the settings dialog shows for a driver class.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "tests/support/waitwatch.h"
#include "tests/vido/shell/register_fixture.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/salekeys.h"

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

// Typed on a widget through the event queue: taken in by the next pulse, or the event loop.
void Type(QWidget* to, const std::string& text, bool enter = false) {
    auto post = [to](int key, const QString& ch) {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(to, new QKeyEvent(t, key, Qt::NoModifier, ch));
    };
    for (char c : text) post(Qt::Key_0 + (c - '0'), QString(c));
    if (enter) post(Qt::Key_Return, "\r");
}

// A window holding one sale at a time, as the sale window does.
class SaleWindow : public QWidget, public vido::SaleKeys {
public:
    SaleWindow() : field(new QLineEdit(this)) {}
    long long SaleOnScreen() const override { return sale; }
    bool SaleClosing() const override { return closing; }
    void KeysDropped(const std::string& typed) override { dropped.push_back(typed); }

    // Shown, active, the field holding the focus.
    bool Up() {
        show();
        if (!QTest::qWaitForWindowActive(this)) return false;
        field->setFocus();
        return QTest::qWaitFor([this] { return field->hasFocus(); }, 5000);
    }

    QLineEdit* field;
    long long sale = 1;
    bool closing = false;
    std::vector<std::string> dropped;
};

class DeviceWaitAlone : public ::testing::Test {
protected:
    void SetUp() override { DeviceWait::SetDevice("Galeb", "Port: COM3"); }
    void TearDown() override { DeviceWait::SetDevice({}, {}); }
};

TEST_F(DeviceWaitAlone, TheWindowSaysWhatTheInnermostWaitAwaitsAndHowLongItMayTake) {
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
            DeviceWait read;  // no limit of its own: as the wait around it
            look();
        }
        look();
        exchange.Then("stanje racuna", 4'500);
        look();
        {
            // Longer than the wait around it has left: it ends with that one.
            DeviceWait slow("odgovor programa uredjaja", 30'000);
            look();
        }
        exchange.EndNow();
        look();
    }
    look();
    EXPECT_EQ(said, (std::vector<std::string>{
                        "none",  // not before a transport waited a moment
                        head + "odgovor na stavku racuna" + device + "najvise 12 s.",
                        head + "stanje racuna" + device + "najvise 3 s.",
                        head + "stanje racuna" + device + "najvise 2 s.",
                        head + "stanje racuna" + device + "najvise 2 s.",
                        head + "odgovor na stavku racuna" + device + "najvise 12 s.",
                        head + "stanje racuna" + device + "najvise 5 s.",
                        head + "odgovor programa uredjaja" + device + "najvise 5 s.",
                        "none",
                        "none",
                    }));
}

// A wait shows its own limit, or what is left of the wait around it as it begins when that
// is less: a short exchange in a long check, a long exchange in a short check, an exchange
// begun late in a check.
TEST_F(DeviceWaitAlone, AWaitInsideAnotherShowsNoMoreThanThatOneHasLeft) {
    auto shown = [] {
        const std::string text = WaitWatch::Text();
        const std::size_t at = text.find("najvise ");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
    };
    for (const auto& [check, exchange] : {std::pair{30'000, 5'000}, {5'000, 30'000}}) {
        DeviceWait around("provera veze sa uredjajem", check);
        DeviceWait inside("odgovor programa uredjaja", exchange);
        PulseUntilShown();
        EXPECT_EQ(shown(), 5) << check << " " << exchange;
    }
    {
        QElapsedTimer clock;
        clock.start();
        DeviceWait check("provera veze sa uredjajem", 4'000);
        DeviceWait::Pause(1'100);
        DeviceWait exchange("odgovor programa uredjaja", 10'000);
        const qint64 waited = clock.elapsed();
        PulseUntilShown();
        // 4 s less what the check had waited when the exchange began.
        EXPECT_LE(shown(), 3);
        EXPECT_GE(shown(), (4'000 - waited + 999) / 1000);
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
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
    vido::DeviceWait::KeysToOwner(progress);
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

// Keys typed once a wait is over, before those kept during it were given out, go after them.
TEST_F(DeviceWaitAlone, AKeyTypedAfterAWaitNeverOvertakesThoseKeptDuringIt) {
    SaleWindow sale;
    ASSERT_TRUE(sale.Up());
    {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        Type(sale.field, "12");
        DeviceWait::Paint();  // taken in, not yet given out
        EXPECT_TRUE(DeviceWait::KeysKept());
        EXPECT_EQ(sale.field->text().toStdString(), "");
    }
    Type(sale.field, "3");  // as a scanner goes on typing
    EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sale.field->text().toStdString(), "123");
    EXPECT_TRUE(sale.dropped.empty());
}

// Hands a key typed on one widget to another, which takes the focus, as the sale window's
// main loop hands a character typed outside its search field to that field.
class HandOn : public QObject {
public:
    HandOn(QWidget* from, QWidget* to) : from_(from), to_(to) { qApp->installEventFilter(this); }
    ~HandOn() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != from_ || e->type() != QEvent::KeyPress || to_->hasFocus()) return false;
        const platform::KeyCode k = platform::KeyCodeOf(*static_cast<QKeyEvent*>(e));
        to_->setFocus();
        platform::SendKey(to_, k.code, k.isChar);
        return true;
    }

private:
    QWidget* from_;
    QWidget* to_;
};

// A kept key the program hands on to another widget as it acts on it arrives there in its
// turn, not after the keys kept behind it.
TEST_F(DeviceWaitAlone, AKeptKeyHandedOnKeepsItsTurn) {
    SaleWindow sale;
    ASSERT_TRUE(sale.Up());
    auto* other = new QLineEdit(&sale);
    other->show();
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([other] { return other->hasFocus(); }, 5000));
    {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        Type(other, "125");
        DeviceWait::Pause(20);
        EXPECT_TRUE(DeviceWait::KeysKept());
    }
    HandOn hand(other, sale.field);
    EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sale.field->text().toStdString(), "125");
    EXPECT_EQ(other->text().toStdString(), "");
}

// A window manager may give the wait's window the keys, as it stays up a moment after the
// wait: they go to the window it came up over.
TEST_F(DeviceWaitAlone, KeysGivenToTheWaitsWindowGoToTheWindowUnderIt) {
    SaleWindow sale;
    ASSERT_TRUE(sale.Up());
    {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        PulseUntilShown();
    }
    QWidget* up = WaitWatch::Window();
    ASSERT_NE(up, nullptr) << "seen a moment, not flashed";
    QTest::keyClicks(up, "12");
    EXPECT_EQ(sale.field->text().toStdString(), "12");
    EXPECT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
}

// A box or question that comes up after keys were typed takes none of them, nor does the
// window under it once it goes: they are dropped and the sale window says which. Keys typed
// in the box are its own.
TEST_F(DeviceWaitAlone, KeysTypedBeforeABoxCameUpAreDroppedAndTold) {
    SaleWindow sale;
    ASSERT_TRUE(sale.Up());
    {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        Type(sale.field, "1000", true);
        DeviceWait::Pause(20);
        EXPECT_TRUE(DeviceWait::KeysKept());
    }
    QDialog box(&sale);
    auto* answer = new QLineEdit(&box);
    bool keptUnderTheBox = true;
    QTimer::singleShot(0, &box, [&] {
        keptUnderTheBox = DeviceWait::KeysKept();
        answer->setFocus();
        Type(answer, "7");
        QTimer::singleShot(0, &box, [&] { box.accept(); });  // after the key
    });
    box.exec();
    EXPECT_FALSE(keptUnderTheBox);
    EXPECT_EQ(answer->text().toStdString(), "7");
    EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sale.field->text().toStdString(), "");
    EXPECT_EQ(sale.dropped, (std::vector<std::string>{"1000 Enter"}));
}

// Keys typed in a window that went before they were given out (a tool window over the sale
// window, closed meanwhile) reach no other window.
TEST_F(DeviceWaitAlone, KeysTypedInAWindowThatWentReachNoOtherWindow) {
    SaleWindow sale;
    ASSERT_TRUE(sale.Up());
    QWidget tool(&sale, Qt::Tool);
    auto* field = new QLineEdit(&tool);
    tool.show();
    QApplication::setActiveWindow(&tool);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));
    {
        DeviceWait wait("odgovor uredjaja", 5'000);
        Type(field, "55", true);
        DeviceWait::Paint();
        EXPECT_TRUE(DeviceWait::KeysKept());
        tool.hide();  // the wait's work closes it
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text().toStdString(), "");
    EXPECT_EQ(sale.field->text().toStdString(), "");
    EXPECT_EQ(sale.dropped, (std::vector<std::string>{"55 Enter"}));
}

// Keys typed while a sale is being closed are for the next sale: they wait for the closing
// and reach the next sale, or, when the closing stopped with the same sale on screen, nothing.
TEST_F(DeviceWaitAlone, KeysTypedDuringAClosingGoToTheNextSaleOrNowhere) {
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "stopped");
        SaleWindow sale;
        ASSERT_TRUE(sale.Up());
        sale.closing = true;
        {
            DeviceWait wait("odgovor na stavku racuna", 5'000);
            Type(sale.field, "124", true);
            PulseUntilShown();
        }
        // Settled since the wait ended (its window goes there): the closing still runs.
        ASSERT_TRUE(QTest::qWaitFor([] { return !WaitWatch::Window(); }, 5000));
        EXPECT_TRUE(DeviceWait::KeysKept());
        EXPECT_EQ(sale.field->text().toStdString(), "");
        if (stored) ++sale.sale;
        sale.closing = false;
        EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(sale.field->text().toStdString(), stored ? "124" : "");
        EXPECT_EQ(sale.dropped,
                  stored ? std::vector<std::string>{} : std::vector<std::string>{"124 Enter"});
    }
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
