/*
 * Translates Qt key events into the program's integer key codes and back, and injects keys into
 * widgets. KeyCodeOf tries, in order: a lone modifier (no code), a typed character (its code
 * point), Enter, Esc, Tab and Backspace, Ctrl or Alt with a letter or digit, and last a
 * virtual-key code plus modifier bits. QtKeyOf reverses these rules so SendKey and PostKey can
 * build press and release events.
 */
#include "platform/gui/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

struct Pair {
    int qt;
    int vk;
};

// Keys without a character, Qt key <-> virtual-key code.
const Pair kSpecial[] = {
    {Qt::Key_Backspace, vk::BACK}, {Qt::Key_Tab, vk::TAB},       {Qt::Key_Backtab, vk::TAB},
    {Qt::Key_Return, vk::RETURN},  {Qt::Key_Enter, vk::RETURN},  {Qt::Key_Pause, vk::PAUSE},
    {Qt::Key_Escape, vk::ESCAPE},  {Qt::Key_PageUp, vk::PRIOR},  {Qt::Key_PageDown, vk::NEXT},
    {Qt::Key_End, vk::END},        {Qt::Key_Home, vk::HOME},     {Qt::Key_Left, vk::LEFT},
    {Qt::Key_Up, vk::UP},          {Qt::Key_Right, vk::RIGHT},   {Qt::Key_Down, vk::DOWN},
    {Qt::Key_Print, vk::SNAPSHOT}, {Qt::Key_Insert, vk::INSERT}, {Qt::Key_Delete, vk::DELETE_},
    {Qt::Key_Menu, vk::APPS},      {Qt::Key_Space, vk::SPACE},
};

int VkOf(int qtKey) {
    // F1 to F24 run consecutively in both code sets, so Qt::Key_F10 gives vk::F1 + 9, which is
    // 0x79.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::F1 + (qtKey - Qt::Key_F1);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes as 'A'..'Z'
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    if (qtKey == Qt::Key_Plus) return vk::ADD;
    if (qtKey == Qt::Key_Minus) return vk::SUBTRACT;
    for (const Pair& p : kSpecial)
        if (p.qt == qtKey) return p.vk;
    return 0;
}

int QtOfVk(int v) {
    if (v >= vk::F1 && v < vk::F1 + 24) return Qt::Key_F1 + (v - vk::F1);
    if ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9')) return v;
    if (v == vk::ADD) return Qt::Key_Plus;
    if (v == vk::SUBTRACT) return Qt::Key_Minus;
    // Backtab and Enter share codes with Tab and Return, and the first match wins, so vk::TAB
    // comes back as Key_Tab and vk::RETURN as Key_Return.
    for (const Pair& p : kSpecial)
        if (p.vk == v) return p.qt;
    return 0;
}

bool IsModifierKey(int k) {
    return k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta ||
           k == Qt::Key_AltGr || k == Qt::Key_CapsLock || k == Qt::Key_NumLock ||
           k == Qt::Key_ScrollLock;
}

char32_t SingleCodePoint(const QString& text) {
    auto cps = text.toUcs4();
    return cps.size() == 1 ? cps[0] : 0;
}

}  // namespace

// Surrogate halves are excluded, and codes of 65536 and above count as special, so code points
// beyond 65535 need an explicit isChar.
bool IsCharCode(int code) { return code >= 32 && code < 65536 && (code < 0xD800 || code > 0xDFFF); }

KeyCode KeyCodeOf(int key, Qt::KeyboardModifiers mods, const QString& text) {
    if (IsModifierKey(key)) return {};
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;

    // A printable character: no Ctrl or Alt, or both together (AltGr on Windows).
    char32_t cp = SingleCodePoint(text);
    // Shift does not matter here: Shift+a arrives with text "A" and gives code 65, while Ctrl+a
    // fails ctrl == alt and reaches the letter rule below.
    if (cp >= 32 && cp != 127 && (ctrl == alt)) return {int(cp), true};

    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift+Enter still gives 13, but Escape and Backspace with Shift fall through to
            // special codes, e.g. Shift+Esc is 65536 + 27 + 131072.
            if (!ctrl && !alt) return {K_ENTER, false};
            break;
        case Qt::Key_Escape:
            if (!ctrl && !alt && !shift) return {K_ESC, false};
            break;
        case Qt::Key_Tab:
            if (!ctrl && !alt) return {shift ? K_SH_TAB : K_TAB, false};
            break;
        case Qt::Key_Backtab:
            if (!ctrl && !alt) return {K_SH_TAB, false};
            break;
        case Qt::Key_Backspace:
            if (!ctrl && !alt && !shift) return {K_BS, false};
            break;
        default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt letter keys equal 'A' to 'Z', so Ctrl+A gives 1 and Ctrl+Z 26; Alt+M gives 65536 +
        // 262144 + 77 = 327757.
        if (ctrl && !alt) return {key - Qt::Key_A + 1, false};
        if (alt && !ctrl) return {K_SPECIAL + K_ALT + key, false};
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && alt && !ctrl)
        return {K_SPECIAL + K_ALT + key, false};

    int v = VkOf(key);
    if (v == 0) {
        // A character key under Ctrl/Alt that has no virtual-key code of its own.
        if (cp >= 32 && cp != 127) return {int(cp), true};
        return {};
    }
    // Example: Shift+F10 is 65536 + 0x79 + 131072 = 196729; Ctrl+Space, not a character here, is
    // 65536 + 32 + 524288.
    int code = K_SPECIAL + v;
    if (shift) code += K_SHIFT;
    if (alt) code += K_ALT;
    if (ctrl) code += K_CTRL;
    return {code, false};
}

KeyCode KeyCodeOf(const QKeyEvent& e) { return KeyCodeOf(e.key(), e.modifiers(), e.text()); }

QtKey QtKeyOf(int code, bool isChar) {
    QtKey k;
    if (isChar) {
        char32_t cp = char32_t(code);
        k.text = QString::fromUcs4(&cp, 1);
        QString upper = k.text.toUpper();
        if (code >= 'a' && code <= 'z') {
            k.key = Qt::Key_A + (code - 'a');
        } else if (code >= 'A' && code <= 'Z') {
            k.key = code;
            k.mods = Qt::ShiftModifier;
        } else {
            auto u = upper.toUcs4();
            k.key = u.size() == 1 ? int(u[0]) : code;
            // Other characters use their capital's code point as the key, with Shift only for a
            // capital that has a distinct lower case: Š (352) gets Shift, č (269) gets key 268
            // without it.
            if (upper == k.text && k.text.toLower() != k.text) k.mods = Qt::ShiftModifier;
        }
        return k;
    }
    switch (code) {
        case K_ENTER: return {Qt::Key_Return, Qt::NoModifier, "\r"};
        case K_ESC: return {Qt::Key_Escape, Qt::NoModifier, QString(QChar(27))};
        case K_TAB: return {Qt::Key_Tab, Qt::NoModifier, "\t"};
        case K_BS: return {Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8))};
        case K_SH_TAB: return {Qt::Key_Backtab, Qt::ShiftModifier, {}};
        default: break;
    }
    if (code >= 1 && code <= 26)
        return {Qt::Key_A + code - 1, Qt::ControlModifier, QString(QChar(code))};
    if (code >= K_SPECIAL) {
        // The low 16 bits hold the virtual-key code and the rest are modifier bits: 589858 splits
        // into 0x22 and 524288, which is Ctrl+PageDown.
        int v = code & 0xFFFF;
        int rest = code - v - K_SPECIAL;
        if (rest & K_SHIFT) k.mods |= Qt::ShiftModifier;
        if (rest & K_ALT) k.mods |= Qt::AltModifier;
        if (rest & K_CTRL) k.mods |= Qt::ControlModifier;
        k.key = QtOfVk(v);
        if (k.key == Qt::Key_Space && !(k.mods & (Qt::ControlModifier | Qt::AltModifier)))
            k.text = " ";
        return k;
    }
    return k;
}

QtKey QtKeyOf(int code) { return QtKeyOf(code, IsCharCode(code)); }

void SendKey(QWidget* target, int code, bool isChar) {
    if (!target) return;
    QtKey k = QtKeyOf(code, isChar);
    // A handler of the press may delete the target; the QPointer then reads null, so no release
    // goes to a destroyed widget.
    QPointer<QWidget> t(target);
    QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
    QApplication::sendEvent(target, &press);
    if (!t) return;
    QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, k.text);
    QApplication::sendEvent(target, &release);
}

void SendKey(QWidget* target, int code) { SendKey(target, code, IsCharCode(code)); }

void PostKey(QWidget* target, int code) {
    if (!target) return;
    QtKey k = QtKeyOf(code);
    // postEvent takes ownership of the heap-allocated events and delivers them later from the
    // event loop, press before release.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k.key, k.mods, k.text));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k.key, k.mods, k.text));
}

}  // namespace platform
