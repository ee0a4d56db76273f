#pragma once
// The program's key codes. A character key's code is its Unicode code point (so Š is 352
// and č is 269, both characters). Enter 13, Esc 27, Tab 9, Backspace 8. Ctrl + letter is
// 1 to 26. Every other key is special: 65536 + the Windows virtual-key code, plus 131072
// for Shift, 262144 for Alt and 524288 for Ctrl (End 65571, F5 65652, Shift+F10 196729,
// Ctrl+PgDn 589858). Alt + letter or digit is 327680 + the capital letter's code (Alt+M
// 327757), which is the same rule with the letter's virtual-key code.
//
// Code points above 65535 overlap special codes, so a key event carries `isChar`; rules
// written as "code 31 to 255 is a character" test isChar instead.

#include <QString>
#include <Qt>

class QKeyEvent;
class QWidget;

namespace platform {

constexpr int K_SPECIAL = 65536;
constexpr int K_SHIFT = 131072;
constexpr int K_ALT = 262144;
constexpr int K_CTRL = 524288;

// Windows virtual-key codes used below.
namespace vk {
constexpr int BACK = 0x08, TAB = 0x09, RETURN = 0x0D, PAUSE = 0x13, ESCAPE = 0x1B, SPACE = 0x20,
              PRIOR = 0x21, NEXT = 0x22, END = 0x23, HOME = 0x24, LEFT = 0x25, UP = 0x26,
              RIGHT = 0x27, DOWN = 0x28, SNAPSHOT = 0x2C, INSERT = 0x2D, DELETE_ = 0x2E,
              APPS = 0x5D, F1 = 0x70, ADD = 0x6B, SUBTRACT = 0x6D;
}

constexpr int Special(int vkCode, int mods = 0) { return K_SPECIAL + vkCode + mods; }

constexpr int K_BS = 8;
constexpr int K_TAB = 9;
constexpr int K_ENTER = 13;
constexpr int K_ESC = 27;
constexpr int K_SPACE = 32;
constexpr int K_SH_TAB = Special(vk::TAB, K_SHIFT);           // 196617
constexpr int K_PGUP = Special(vk::PRIOR);                    // 65569
constexpr int K_PGDN = Special(vk::NEXT);                     // 65570
constexpr int K_END = Special(vk::END);                       // 65571
constexpr int K_HOME = Special(vk::HOME);                     // 65572
constexpr int K_LEFT = Special(vk::LEFT);                     // 65573
constexpr int K_UP = Special(vk::UP);                         // 65574
constexpr int K_RIGHT = Special(vk::RIGHT);                   // 65575
constexpr int K_DOWN = Special(vk::DOWN);                     // 65576
constexpr int K_INS = Special(vk::INSERT);                    // 65581
constexpr int K_DEL = Special(vk::DELETE_);                   // 65582
constexpr int K_SH_DEL = Special(vk::DELETE_, K_SHIFT);       // 196654
constexpr int K_CTRL_PGUP = Special(vk::PRIOR, K_CTRL);       // 589857
constexpr int K_CTRL_PGDN = Special(vk::NEXT, K_CTRL);        // 589858
constexpr int K_CTRL_HOME = Special(vk::HOME, K_CTRL);        // 589860
constexpr int K_CTRL_END = Special(vk::END, K_CTRL);          // 589859
constexpr int K_F(int n) { return Special(vk::F1 + n - 1); }  // F1 65648 ... F12 65659
constexpr int K_F1 = K_F(1), K_F2 = K_F(2), K_F3 = K_F(3), K_F4 = K_F(4), K_F5 = K_F(5),
              K_F6 = K_F(6), K_F7 = K_F(7), K_F8 = K_F(8), K_F9 = K_F(9), K_F10 = K_F(10),
              K_F11 = K_F(11), K_F12 = K_F(12);
constexpr int K_SH_F10 = Special(vk::F1 + 9, K_SHIFT);                              // 196729
constexpr int K_CTRL_LETTER(char c) { return (c >= 'a' ? c - 'a' : c - 'A') + 1; }  // Ctrl+A 1
constexpr int K_ALT_LETTER(char c) {
    return K_SPECIAL + K_ALT + (c >= 'a' ? c - 32 : c);
}  // Alt+M 327757

struct KeyCode {
    int code = 0;         // 0: no code (a lone modifier key)
    bool isChar = false;  // a character typed (code = its code point)
    bool operator==(const KeyCode&) const = default;
};

// The program's code for a Qt key event.
KeyCode KeyCodeOf(const QKeyEvent& e);
KeyCode KeyCodeOf(int qtKey, Qt::KeyboardModifiers mods, const QString& text);

// Back to Qt, for injecting keys. isChar defaults to "a code from 32 to 65535".
struct QtKey {
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
};
QtKey QtKeyOf(int code, bool isChar);
QtKey QtKeyOf(int code);
bool IsCharCode(int code);

// Press and release delivered at once (SendKey) or through the event queue (PostKey).
void SendKey(QWidget* target, int code, bool isChar);
void SendKey(QWidget* target, int code);
void PostKey(QWidget* target, int code);

}  // namespace platform
