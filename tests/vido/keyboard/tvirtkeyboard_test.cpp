// The on-screen keyboard opened by a test, as an opener would: real mouse clicks on its
// keys post key events to a real target; its lamps, focus rules and the drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/keyboard/tvirtbutton.h"
#include "vido/keyboard/tvirtkeyboard.h"

namespace {

using vido::TVirtKeyBoard;

// Counts the key presses a widget receives, as the program's key codes.
class KeyLog : public QObject {
public:
    // Every key press the line edit receives, in arrival order; the tests clear it before each
    // press they check.
    std::vector<platform::KeyCode> keys;

protected:
    // Returning false lets the event through, so the line edit still types the character and the
    // tests can check both this log and the field's text.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            keys.push_back(platform::KeyCodeOf(*static_cast<QKeyEvent*>(e)));
        return false;
    }
};

// Each test starts with two line edits in a shown host window, a shown keyboard whose bObj is
// target, and focus on target.
class VirtKeyBoard : public ::testing::Test {
protected:
    void SetUp() override {
        target = new QLineEdit(&host.window);
        target->setGeometry(10, 10, 200, 24);
        // A second field, so tests can move focus away from target and see where keys land.
        other = new QLineEdit(&host.window);
        other->setGeometry(10, 50, 200, 24);
        host.Show();
        // Only presses that reach target are logged; presses delivered to other are not counted.
        target->installEventFilter(&log);
        kb.Create();
        kb.bObj = target;
        kb.show();
        platform::SetAppFocus(target);
        // Focus arrives through the event loop, so SetUp polls until target really has it;
        // otherwise the first press could be checked against stale focus.
        ASSERT_TRUE(QTest::qWaitFor([this] { return target->hasFocus(); }));
    }

    // A real click on the key, then the posted events are delivered.
    void Press(const char* member) {
        // An unknown member name fails here; being fatal inside a helper, it leaves only Press,
        // and the calling test goes on.
        vido::TVirtButton* key = kb.Key(member);
        ASSERT_TRUE(key) << member;
        QTest::mouseClick(key, Qt::LeftButton);
        vt::Pump(5);
    }
    // Compares pixels: the label's pixmap against the resource icon at 16 px, both turned into
    // QImage.
    bool LampShows(QLabel* lamp, int icon) const {
        return lamp->pixmap().toImage() == platform::ResIconPixmap(icon, 16).toImage();
    }

    // Declared first, so it is destroyed last; target and other are children of host.window and
    // are freed with it.
    vt::FocusHost host;
    QLineEdit* target = nullptr;
    QLineEdit* other = nullptr;
    KeyLog log;
    TVirtKeyBoard kb;
};

// The default keyboard stays hidden after Create, is a top-level frameless tool window, and its
// drawing area is inset 3 px on each side: 724 − 6 = 718 wide, 286 − 6 = 280 high.
TEST(VirtKeyBoardWindow, DefaultsHiddenAtItsPlace) {
    TVirtKeyBoard kb;
    kb.Create();
    EXPECT_TRUE(kb.isHidden());
    EXPECT_EQ(kb.size(), QSize(724, 286));
    // CurrentPos counts y from the desktop's bottom edge, as the last check of the drag test
    // shows: a top-down y of desktop height − 264 − 286.
    EXPECT_EQ(platform::CurrentPos(&kb), QPoint(275, 264));
    EXPECT_EQ(kb.parentWidget(), nullptr);  // on the desktop
    EXPECT_TRUE(kb.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(kb.windowFlags() & Qt::Tool);
    EXPECT_EQ(kb.DrawingArea()->palette().color(QPalette::Window), platform::ColorOf(2));
    EXPECT_EQ(kb.DrawingArea()->geometry(), QRect(3, 3, 718, 280));

    // The fifth argument true makes Create show the window at the given place and size.
    TVirtKeyBoard shown(nullptr, QPoint(10, 20), QSize(730, 290), {}, true);
    shown.Create();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(platform::CurrentPos(&shown), QPoint(10, 20));
    EXPECT_EQ(shown.size(), QSize(730, 290));
}

// The keys are checked in pairs for overlap, 81 × 80 / 2 = 3240 pairs.
TEST(VirtKeyBoardWindow, EightyOneKeysInPlaceWithoutOverlap) {
    TVirtKeyBoard kb;
    kb.Create();
    ASSERT_EQ(kb.Keys().size(), 81u);
    const QRect area = kb.DrawingArea()->rect();
    std::set<std::string> names;
    for (std::size_t i = 0; i < kb.Keys().size(); ++i) {
        vido::TVirtButton* a = kb.Keys()[i];
        names.insert(a->objectName().toStdString());
        EXPECT_EQ(a->parentWidget(), kb.DrawingArea());
        EXPECT_EQ(a->height(), 40) << a->objectName().toStdString();
        EXPECT_TRUE(area.contains(a->geometry())) << a->objectName().toStdString();
        EXPECT_EQ(a->focusPolicy(), Qt::NoFocus) << a->objectName().toStdString();
        EXPECT_EQ(a->font().pointSizeF(), 8);
        EXPECT_TRUE(a->font().bold());
        EXPECT_EQ(a->palette().color(QPalette::Button), platform::ColorOf(-40));
        for (std::size_t j = i + 1; j < kb.Keys().size(); ++j)
            EXPECT_FALSE(a->geometry().intersects(kb.Keys()[j]->geometry()))
                << a->objectName().toStdString() << " " << kb.Keys()[j]->objectName().toStdString();
    }
    // A set of 81 names means no two keys share an object name, which Key() depends on.
    EXPECT_EQ(names.size(), 81u);

    struct Row {
        const char* member;
        const char* cap;
        QPoint pos;
        int width;
    };
    // A sample of keys with caption, bottom-up position in the drawing area and width; every key
    // is 40 high.
    const Row rows[] = {
        {"KeyESC", "ESC", {4, 232}, 40},     {"KeyF12", "F12", {540, 232}, 40},
        {"KeyTilda", "`", {4, 180}, 40},     {"KeyBS", "Back", {524, 180}, 56},
        {"KeyTab", "TAB", {4, 136}, 56},     {"KeyUglOtv", "Š", {460, 136}, 40},
        {"KeyUglZatv", "Đ", {500, 136}, 40}, {"KeyBackSlash", "Ž", {540, 136}, 40},
        {"KeyCaps", "CAPS", {4, 92}, 76},    {"KeySemiColumn", "Č", {440, 92}, 40},
        {"KeyQuote", "Ć", {480, 92}, 40},    {"KeyEnter", "ENTER", {520, 92}, 60},
        {"KeyLSh", "SHIFT", {4, 48}, 92},    {"KeySlash", "-", {456, 48}, 40},
        {"KeyRSh", "SHIFT", {496, 48}, 84},  {"KeySpace", "SPACE", {156, 4}, 272},
        {"KeyRCtrl", "Ctr", {508, 4}, 72},   {"KeyPgUp", "PgUp", {672, 180}, 40},
        {"KeyUp", "Up", {632, 48}, 40},      {"KeyRight", "Right", {672, 4}, 40},
    };
    const int h = kb.DrawingArea()->height();
    for (const Row& r : rows) {
        vido::TVirtButton* key = kb.Key(r.member);
        ASSERT_TRUE(key) << r.member;
        EXPECT_EQ(key->text().toStdString(), r.cap) << r.member;
        // ToQtRect turns the bottom-up position into Qt's top-down rectangle using the area's
        // height. The widths give the row ends checked next: 524 + 56, 540 + 40, 520 + 60, 496 +
        // 84 and 508 + 72 all reach 580.
        EXPECT_EQ(key->geometry(), platform::ToQtRect(r.pos, {r.width, 40}, h)) << r.member;
    }
    // Every row of the main block ends at x = 580.
    for (const char* last : {"KeyBS", "KeyBackSlash", "KeyEnter", "KeyRSh", "KeyRCtrl"})
        EXPECT_EQ(kb.Key(last)->geometry().right() + 1, 580) << last;
    // The four left-hand lamps sit at (4, 20) in their parent; the Caps lamp's parent is the Caps
    // key itself, and the right-hand modifiers have no lamp at all.
    for (QLabel* lamp : {kb.IcoCaps, kb.IcoLSh, kb.IcoLCtrl, kb.IcoLAlt}) {
        ASSERT_TRUE(lamp);
        EXPECT_EQ(lamp->geometry(), QRect(4, 20, 16, 16));
    }
    EXPECT_EQ(kb.IcoCaps->parentWidget(), kb.Key("KeyCaps"));
    EXPECT_EQ(kb.IcoRSh, nullptr);
    EXPECT_EQ(kb.IcoRAlt, nullptr);
    EXPECT_EQ(kb.IcoRCtrl, nullptr);
}

// Character keys post their character with isChar set; the others post a key code with isChar
// clear.
TEST_F(VirtKeyBoard, EachKeyPostsOneKeyToTheTarget) {
    struct Row {
        const char* member;
        int code;
        bool isChar;
    };
    const Row rows[] = {
        {"KeyQ", 'q', true},
        {"KeyZ", 'z', true},
        {"KeyY", 'y', true},
        {"KeyUglOtv", 0x161, true},
        {"KeyUglZatv", 0x111, true},
        {"KeyBackSlash", 0x17E, true},
        {"KeySemiColumn", 0x10D, true},
        {"KeyQuote", 0x107, true},
        {"Key1", '1', true},
        {"Key0", '0', true},
        {"KeyComa", ',', true},
        {"KeyDot", '.', true},
        {"KeySlash", '-', true},
        {"KeySpace", ' ', true},
        {"KeyTilda", '`', true},
        {"KeyMinus", '\'', true},
        {"KeyEqual", '+', true},
        {"KeyESC", 27, false},
        {"KeyBS", 8, false},
        {"KeyTab", 9, false},
        {"KeyEnter", 13, false},
        {"KeyF1", 65648, false},
        {"KeyF8", 65655, false},
        {"KeyF9", 65656, false},
        {"KeyF12", 65659, false},
        {"KeyIns", 65581, false},
        {"KeyDel", 65582, false},
        {"KeyHome", 65572, false},
        {"KeyEnd", 65571, false},
        {"KeyPgUp", 65569, false},
        {"KeyPgDn", 65570, false},
        {"KeyLeft", 65573, false},
        {"KeyUp", 65574, false},
        {"KeyRight", 65575, false},
        {"KeyDown", 65576, false},
    };
    for (const Row& r : rows) {
        // Cleared per row, so the size check sees only this key's press.
        log.keys.clear();
        Press(r.member);
        ASSERT_EQ(log.keys.size(), 1u) << r.member;
        EXPECT_EQ(log.keys[0], (platform::KeyCode{r.code, r.isChar})) << r.member;
        // Every key other than Tab must leave focus on target.
        if (r.code == platform::K_TAB) platform::SetAppFocus(target);  // Tab moved it on
        else EXPECT_TRUE(target->hasFocus()) << r.member;
    }
}

// With Caps and left Shift both switched on, letters still come out lowercase and the digit stays
// a digit, so the lamps do not change what is posted.
TEST_F(VirtKeyBoard, TypingIntoALineEditWhateverTheLamps) {
    target->clear();
    Press("KeyQ");
    EXPECT_EQ(target->text().toStdString(), "q");
    Press("KeyCaps");
    Press("KeyLSh");
    for (const char* member : {"KeyUglOtv", "KeyUglZatv", "KeyBackSlash", "KeySemiColumn",
                               "KeyQuote", "KeyW", "KeySpace", "Key5"})
        Press(member);
    EXPECT_EQ(target->text().toStdString(), "qšđžčćw 5");
    Press("KeyBS");
    EXPECT_EQ(target->text().toStdString(), "qšđžčćw ");
}

// The key goes to target even though other had focus: focus moves back to target first, other
// stays empty, and exactly one press is logged.
TEST_F(VirtKeyBoard, TheFocusComesBackToTheTargetFirst) {
    platform::SetAppFocus(other);
    ASSERT_TRUE(QTest::qWaitFor([this] { return other->hasFocus(); }));
    target->clear();
    Press("KeyA");
    EXPECT_TRUE(target->hasFocus());
    EXPECT_EQ(target->text().toStdString(), "a");
    EXPECT_EQ(other->text().toStdString(), "");
    ASSERT_EQ(log.keys.size(), 1u);
}

// A pointer to member lets one loop take each modifier's key together with its own lamp; the key's
// "cargo" property holds its on or off state.
TEST_F(VirtKeyBoard, ModifiersToggleTheirLampsAndPostNothing) {
    struct Row {
        const char* member;
        QLabel* TVirtKeyBoard::*lamp;
    };
    const Row rows[] = {{"KeyCaps", &TVirtKeyBoard::IcoCaps},
                        {"KeyLSh", &TVirtKeyBoard::IcoLSh},
                        {"KeyLCtrl", &TVirtKeyBoard::IcoLCtrl},
                        {"KeyLAlt", &TVirtKeyBoard::IcoLAlt}};
    for (const Row& r : rows) {
        QLabel* lamp = kb.*r.lamp;
        QWidget* key = kb.Key(r.member);
        EXPECT_FALSE(key->property("cargo").toBool()) << r.member;
        EXPECT_TRUE(LampShows(lamp, 134)) << r.member << ": red at first";
        Press(r.member);
        EXPECT_TRUE(key->property("cargo").toBool()) << r.member;
        EXPECT_TRUE(LampShows(lamp, 133)) << r.member << ": green";
        Press(r.member);
        EXPECT_FALSE(key->property("cargo").toBool()) << r.member;
        EXPECT_TRUE(LampShows(lamp, 134)) << r.member << ": red again";
    }
    // The right-hand modifiers do nothing.
    for (const char* member : {"KeyRSh", "KeyRAlt", "KeyRCtrl"}) Press(member);
    // Nothing was logged, so neither the left modifiers toggled above nor the right ones posted a
    // key.
    EXPECT_TRUE(log.keys.empty());
    EXPECT_TRUE(target->hasFocus());
}

// With bObj null a press reaches no widget; with it back, Tab moves between fields only, since
// every key has Qt::NoFocus.
TEST_F(VirtKeyBoard, NoTargetNoKeyAndTabNeverReachesAKey) {
    kb.bObj = nullptr;
    Press("KeyQ");
    EXPECT_TRUE(log.keys.empty());
    EXPECT_TRUE(target->text().isEmpty());

    kb.bObj = target;
    // Tab from the target goes to the next field, never onto a key.
    for (int i = 0; i < 4; ++i) {
        // Sent to whatever has focus now, so each Tab starts where the previous one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(qobject_cast<vido::TVirtButton*>(QApplication::focusWidget()));
    }
    QTest::keyClick(&kb, Qt::Key_Tab);
    for (vido::TVirtButton* key : kb.Keys()) EXPECT_FALSE(key->hasFocus());
}

// A mouse event on the drawing area at a point given bottom-up, as the area reports it.
void Mouse(QWidget* area, QEvent::Type type, QPoint bottomUp, Qt::MouseButtons held) {
    // The point is flipped from bottom-up to the widget's top-down coordinates with the area's
    // height.
    const QPointF local(platform::ToQtPoint(bottomUp, area->height()));
    // A move reports no button of its own; presses and releases report the left button, and held
    // gives the buttons down during the event.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, area->mapToGlobal(local), button, held, Qt::NoModifier);
    // sendEvent delivers at once, so the window position can be checked right after.
    QApplication::sendEvent(area, &e);
}

// A press on the background stores the grab point in RefPos; while it is set, each move shifts the
// window by the mouse's offset from that point, and the release ends the drag.
TEST_F(VirtKeyBoard, DraggingTheBackgroundMovesTheWindow) {
    QWidget* area = kb.DrawingArea();
    const QPoint start = platform::CurrentPos(&kb);
    struct Step {
        const char* name;
        QEvent::Type type;
        QPoint at;     // in the drawing area, y upwards
        QPoint moved;  // from the start
    };
    // Worked trace: the press is at (10, 10); the move to (25, 4) gives (15, −6). Back at (10, 10)
    // of the moved area, the grab point is under the mouse, so nothing moves. (−40, 400) adds
    // (−50, 390), for (−35, 384) in all.
    const Step steps[] = {
        {"motion before any press", QEvent::MouseMove, {30, 30}, {0, 0}},
        {"press", QEvent::MouseButtonPress, {10, 10}, {0, 0}},
        {"motion at the grab point", QEvent::MouseMove, {10, 10}, {0, 0}},
        {"15 right, 6 down", QEvent::MouseMove, {25, 4}, {15, -6}},
        {"the grab point is under the mouse again", QEvent::MouseMove, {10, 10}, {15, -6}},
        {"outside the window", QEvent::MouseMove, {-40, 400}, {-35, 384}},
        {"release", QEvent::MouseButtonRelease, {10, 10}, {-35, 384}},
        {"motion after release", QEvent::MouseMove, {60, 60}, {-35, 384}},
    };
    for (const Step& s : steps) {
        // The left button counts as held for the press and for moves during a drag, and as not
        // held for the release and for moves outside a drag.
        Mouse(area, s.type, s.at,
              s.type == QEvent::MouseButtonPress || (s.type == QEvent::MouseMove && kb.RefPos)
                  ? Qt::LeftButton
                  : Qt::NoButton);
        EXPECT_EQ(platform::CurrentPos(&kb), start + s.moved) << s.name;
        // The area holds the mouse grab exactly while a drag is on.
        EXPECT_EQ(QWidget::mouseGrabber(), kb.RefPos ? area : nullptr) << s.name;
    }
    // Top-down check of the same result: x 275 − 35 = 240, and the top edge moves up by the 384
    // that the bottom-up y grew.
    EXPECT_EQ(kb.pos(), QPoint(275 - 35, platform::DesktopSize().height() - 264 - 286 - 384));
}

// The Caps and left Alt lamps are switched on before the shot; the test checks only that a
// non-empty path comes back.
TEST_F(VirtKeyBoard, Screenshot) {
    Press("KeyCaps");
    Press("KeyLAlt");
    EXPECT_FALSE(vt::SaveScreenshot(&kb, "virtual_keyboard").isEmpty());
}

}  // namespace
