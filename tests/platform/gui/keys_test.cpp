// Qt key events to the program's key codes and back.
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/gui/keys.h"

using namespace platform;

namespace {

// One key seen both ways: the event Qt delivers (key, modifiers and text), and the program's code.
// isChar tells a typed character from a command key.
struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    QString text;
    int code;
    bool isChar;
};

// Ctrl letters carry their control character as text and give codes 1 to 26, and Enter on either
// key gives 13. AltGr arrives as Ctrl+Alt and still gives its character. Š and č give their
// Unicode values as characters.
const KeyCase kCases[] = {
    {"End", Qt::Key_End, Qt::NoModifier, "", 65571, false},
    {"F5", Qt::Key_F5, Qt::NoModifier, "", 65652, false},
    {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, "", 196729, false},
    {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, "", 589858, false},
    {"Alt+M", Qt::Key_M, Qt::AltModifier, "m", 327757, false},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, QString(QChar(1)), 1, false},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)), 26, false},
    {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", 13, false},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, false},
    {"Esc", Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), 27, false},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", 9, false},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", K_SH_TAB, false},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)), 8, false},
    {"Del", Qt::Key_Delete, Qt::NoModifier, "", K_DEL, false},
    {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier, "", K_SH_DEL, false},
    {"Up", Qt::Key_Up, Qt::NoModifier, "", K_UP, false},
    {"F12", Qt::Key_F12, Qt::NoModifier, "", K_F12, false},
    {"a", Qt::Key_A, Qt::NoModifier, "a", 'a', true},
    {"A", Qt::Key_A, Qt::ShiftModifier, "A", 'A', true},
    {"blank", Qt::Key_Space, Qt::NoModifier, " ", 32, true},
    {"plus on the keypad", Qt::Key_Plus, Qt::KeypadModifier, "+", '+', true},
    {"Š", 0x160, Qt::ShiftModifier, QString::fromUtf8("Š"), 352, true},
    {"č", 0x10C, Qt::NoModifier, QString::fromUtf8("č"), 269, true},
    {"AltGr character", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", '@', true},
};

}  // namespace

TEST(Keys, QtEventsGiveTheProgramsCodes) {
    for (const KeyCase& c : kCases) {
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods, c.text);
        KeyCode k = KeyCodeOf(e);
        EXPECT_EQ(k.code, c.code) << c.name;
        EXPECT_EQ(k.isChar, c.isChar) << c.name;
    }
}

// QtKeyOf does not need to rebuild the original event, only one that KeyCodeOf maps back to the
// same code and kind. Here KeyCodeOf takes the key, modifiers and text as separate arguments.
TEST(Keys, CodesGoBackToEquivalentEvents) {
    for (const KeyCase& c : kCases) {
        QtKey q = QtKeyOf(c.code, c.isChar);
        KeyCode back = KeyCodeOf(q.key, q.mods, q.text);
        EXPECT_EQ(back.code, c.code) << c.name;
        EXPECT_EQ(back.isChar, c.isChar) << c.name;
    }
}

// K_ALT_LETTER ignores the letter's case, and K_CTRL_LETTER gives the letter's place in the
// alphabet, so 'a' gives 1 and 'Z' gives 26.
TEST(Keys, ConstantsMatchTheTable) {
    EXPECT_EQ(K_END, 65571);
    EXPECT_EQ(K_F5, 65652);
    EXPECT_EQ(K_SH_F10, 196729);
    EXPECT_EQ(K_CTRL_PGDN, 589858);
    EXPECT_EQ(K_ALT_LETTER('M'), 327757);
    EXPECT_EQ(K_ALT_LETTER('m'), 327757);
    EXPECT_EQ(K_CTRL_LETTER('a'), 1);
    EXPECT_EQ(K_CTRL_LETTER('Z'), 26);
}

// Shift pressed on its own gives code 0, that is, no key for the program.
TEST(Keys, LoneModifiersHaveNoCode) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(KeyCodeOf(e).code, 0);
}

// SendKey delivers character codes as typed text and command codes as keys. After "Šč1", Backspace
// removes "1", Home moves to the start and Del removes "Š", which leaves "č".
TEST(Keys, SendKeyTypesCharactersIntoAField) {
    QLineEdit edit;
    for (int code : {int(U'Š'), int(U'č'), int('1')}) SendKey(&edit, code);
    EXPECT_EQ(edit.text(), QString::fromUtf8("Šč1"));
    SendKey(&edit, K_BS);
    SendKey(&edit, K_HOME);
    SendKey(&edit, K_DEL);
    EXPECT_EQ(edit.text(), QString::fromUtf8("č"));
}
