/*
 * Holds the keyboard's key table, built once on first use, and the mapping of its codes to the
 * program's. Each row gives a key its member name, its UTF-8 cap, its lower-left corner and width,
 * its kind and, for Post keys, the code it sends. VirtKeyCode passes codes outside 128..255
 * through unchanged. It decodes a single code-page-852 byte to a code point only when the decode
 * yields exactly one character.
 */
#include "vido/keyboard/virtkeys.h"

#include <string>

#include "platform/gui/keys.h"
#include "runtime/codepage.h"
#include "runtime/text.h"

namespace vido {

namespace {

using platform::K_F;
// Short aliases keep each row on one line.
constexpr auto P = VirtKey::Post, T = VirtKey::Toggle, I = VirtKey::Idle;

// Rows from the top: function keys, digits, the three letter rows, the bottom row, then
// the navigation block. Keys of one row touch; the main block ends at x = 580.
std::vector<VirtKey> MakeTable() {
    // Toggle and Idle rows leave code at its default 0. Rows step down from y = 232 to 180, then
    // by 44 to 136, 92, 48 and 4, which leaves 4 pixels between 40-high keys. In the digit row,
    // keys touch: KeyTilda spans 4..44, so Key1 starts at 44, and KeyBS ends at 524 + 56 = 580.
    // The navigation block starts at x = 592. The letter keys post lowercase codes.
    return {
        {"KeyESC", "ESC", 4, 232, 40, P, platform::K_ESC},
        {"KeyF1", "F1", 68, 232, 40, P, K_F(1)},
        {"KeyF2", "F2", 108, 232, 40, P, K_F(2)},
        {"KeyF3", "F3", 148, 232, 40, P, K_F(3)},
        {"KeyF4", "F4", 188, 232, 40, P, K_F(4)},
        {"KeyF5", "F5", 244, 232, 40, P, K_F(5)},
        {"KeyF6", "F6", 284, 232, 40, P, K_F(6)},
        {"KeyF7", "F7", 324, 232, 40, P, K_F(7)},
        {"KeyF8", "F8", 364, 232, 40, P, K_F(8)},
        {"KeyF9", "F9", 420, 232, 40, P, K_F(9)},
        {"KeyF10", "F10", 460, 232, 40, P, K_F(10)},
        {"KeyF11", "F11", 500, 232, 40, P, K_F(11)},
        {"KeyF12", "F12", 540, 232, 40, P, K_F(12)},

        {"KeyTilda", "`", 4, 180, 40, P, '`'},
        {"Key1", "1", 44, 180, 40, P, '1'},
        {"Key2", "2", 84, 180, 40, P, '2'},
        {"Key3", "3", 124, 180, 40, P, '3'},
        {"Key4", "4", 164, 180, 40, P, '4'},
        {"Key5", "5", 204, 180, 40, P, '5'},
        {"Key6", "6", 244, 180, 40, P, '6'},
        {"Key7", "7", 284, 180, 40, P, '7'},
        {"Key8", "8", 324, 180, 40, P, '8'},
        {"Key9", "9", 364, 180, 40, P, '9'},
        {"Key0", "0", 404, 180, 40, P, '0'},
        {"KeyMinus", "'", 444, 180, 40, P, '\''},
        {"KeyEqual", "+", 484, 180, 40, P, '+'},
        {"KeyBS", "Back", 524, 180, 56, P, platform::K_BS},

        {"KeyTab", "TAB", 4, 136, 56, P, platform::K_TAB},
        {"KeyQ", "Q", 60, 136, 40, P, 'q'},
        {"KeyW", "W", 100, 136, 40, P, 'w'},
        {"KeyE", "E", 140, 136, 40, P, 'e'},
        {"KeyR", "R", 180, 136, 40, P, 'r'},
        {"KeyT", "T", 220, 136, 40, P, 't'},
        {"KeyZ", "Z", 260, 136, 40, P, 'z'},
        {"KeyU", "U", 300, 136, 40, P, 'u'},
        {"KeyI", "I", 340, 136, 40, P, 'i'},
        {"KeyO", "O", 380, 136, 40, P, 'o'},
        {"KeyP", "P", 420, 136, 40, P, 'p'},
        {"KeyUglOtv", "Š", 460, 136, 40, P, 231},
        {"KeyUglZatv", "Đ", 500, 136, 40, P, 208},
        {"KeyBackSlash", "Ž", 540, 136, 40, P, 167},

        {"KeyCaps", "CAPS", 4, 92, 76, T},
        {"KeyA", "A", 80, 92, 40, P, 'a'},
        {"KeyS", "S", 120, 92, 40, P, 's'},
        {"KeyD", "D", 160, 92, 40, P, 'd'},
        {"KeyF", "F", 200, 92, 40, P, 'f'},
        {"KeyG", "G", 240, 92, 40, P, 'g'},
        {"KeyH", "H", 280, 92, 40, P, 'h'},
        {"KeyJ", "J", 320, 92, 40, P, 'j'},
        {"KeyK", "K", 360, 92, 40, P, 'k'},
        {"KeyL", "L", 400, 92, 40, P, 'l'},
        {"KeySemiColumn", "Č", 440, 92, 40, P, 159},
        {"KeyQuote", "Ć", 480, 92, 40, P, 134},
        {"KeyEnter", "ENTER", 520, 92, 60, P, platform::K_ENTER},

        {"KeyLSh", "SHIFT", 4, 48, 92, T},
        {"KeyY", "Y", 96, 48, 40, P, 'y'},
        {"KeyX", "X", 136, 48, 40, P, 'x'},
        {"KeyC", "C", 176, 48, 40, P, 'c'},
        {"KeyV", "V", 216, 48, 40, P, 'v'},
        {"KeyB", "B", 256, 48, 40, P, 'b'},
        {"KeyN", "N", 296, 48, 40, P, 'n'},
        {"KeyM", "M", 336, 48, 40, P, 'm'},
        {"KeyComa", ",", 376, 48, 40, P, ','},
        {"KeyDot", ".", 416, 48, 40, P, '.'},
        {"KeySlash", "-", 456, 48, 40, P, '-'},
        {"KeyRSh", "SHIFT", 496, 48, 84, I},

        {"KeyLCtrl", "Ctrl", 4, 4, 72, T},
        {"KeyLAlt", "Alt", 80, 4, 72, T},
        {"KeySpace", "SPACE", 156, 4, 272, P, platform::K_SPACE},
        {"KeyRAlt", "Alt", 432, 4, 72, I},
        {"KeyRCtrl", "Ctr", 508, 4, 72, I},

        {"KeyIns", "Ins", 592, 180, 40, P, platform::K_INS},
        {"KeyHome", "Home", 632, 180, 40, P, platform::K_HOME},
        {"KeyPgUp", "PgUp", 672, 180, 40, P, platform::K_PGUP},
        {"KeyDel", "Del", 592, 136, 40, P, platform::K_DEL},
        {"KeyEnd", "End", 632, 136, 40, P, platform::K_END},
        {"KeyPgDn", "PgDn", 672, 136, 40, P, platform::K_PGDN},
        {"KeyLeft", "Left", 592, 4, 40, P, platform::K_LEFT},
        {"KeyUp", "Up", 632, 48, 40, P, platform::K_UP},
        {"KeyDown", "Down", 632, 4, 40, P, platform::K_DOWN},
        {"KeyRight", "Right", 672, 4, 40, P, platform::K_RIGHT},
    };
}

}  // namespace

// A function-local static is built on the first call. Every later call returns the same vector, so
// pointers into it stay valid.
const std::vector<VirtKey>& VirtKeyTable() {
    static const std::vector<VirtKey> table = MakeTable();
    return table;
}

int VirtKeyCode(int code) {
    // ASCII, control codes and codes above 255 are already the program's codes.
    if (code < 128 || code > 255) return code;
    // One byte is turned to UTF-8 by code page 852, then to UTF-32. The original code is kept
    // unless that gives exactly one character.
    const std::u32string text = rt::Decode(rt::Cp852ToUtf8(std::string(1, char(code))));
    return text.size() == 1 ? int(text[0]) : code;
}

}  // namespace vido
