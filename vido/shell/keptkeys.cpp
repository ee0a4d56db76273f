/*
 * Turns the keys kept during a device wait into a status line for the cashier and decides what
 * becomes of them. FateOf checks its facts in a fixed order: a vanished window or a changed modal
 * drops the key before its sale is looked at. TypedText joins characters into runs and names every
 * other key through KeyName. KeyName strips the modifier bits from a platform code and names what
 * is left with VkName.
 */
#include "vido/shell/keptkeys.h"

#include "runtime/text.h"

namespace vido {

namespace {

// A key that is no character, by the name on its cap.
std::string VkName(int vk) {
    namespace k = platform::vk;
    switch (vk) {
        case k::RETURN: return "Enter";
        case k::ESCAPE: return "Esc";
        case k::TAB: return "Tab";
        case k::BACK: return "Backspace";
        case k::SPACE: return "Space";
        case k::END: return "End";
        case k::HOME: return "Home";
        case k::PRIOR: return "PgUp";
        case k::NEXT: return "PgDn";
        case k::LEFT: return "Left";
        case k::UP: return "Up";
        case k::RIGHT: return "Right";
        case k::DOWN: return "Down";
        case k::INSERT: return "Ins";
        case k::DELETE_: return "Del";
        case k::ADD: return "+";
        case k::SUBTRACT: return "-";
        default: break;
    }
    // Twenty-four function keys follow F1 in order, so F1 + 4 gives "F5".
    if (vk >= k::F1 && vk < k::F1 + 24) return "F" + std::to_string(vk - k::F1 + 1);
    // Digits and capital letters are their own virtual-key codes, so they are shown as that
    // character.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
    return "?";
}

std::string KeyName(int code) {
    using namespace platform;
    switch (code) {
        case K_ENTER: return "Enter";
        case K_ESC: return "Esc";
        case K_TAB: return "Tab";
        case K_BS: return "Backspace";
        default: break;
    }
    // Checked after the named cases, so any of those that falls in 1..26 keeps its own name; code
    // 3 gives "Ctrl+C".
    if (code >= 1 && code <= 26) return "Ctrl+" + std::string(1, char('A' + code - 1));
    if (code < K_SPECIAL) return "?";
    int rest = code - K_SPECIAL;
    std::string mods;
    // Each modifier bit found is removed before the rest is read as a virtual key, and the names
    // always come in the order Ctrl, Alt, Shift.
    for (const auto& [bit, name] :
         {std::pair{K_CTRL, "Ctrl+"}, {K_ALT, "Alt+"}, {K_SHIFT, "Shift+"}})
        if (rest & bit) {
            rest -= bit;
            mods += name;
        }
    return mods + VkName(rest);
}

}  // namespace

KeptKeyFate FateOf(const KeptKeyFacts& f) {
    // Window and modal changes win over everything else, so a key for a closed window is dropped
    // even when its sale is still on screen.
    if (f.windowGone || f.modalChanged) return KeptKeyFate::Drop;
    if (!f.forSale) return KeptKeyFate::Deliver;
    // During a closing the next sale is not yet known, so the key waits rather than being judged
    // against the sale still shown.
    if (f.closing) return KeptKeyFate::Hold;
    return f.typedFor == f.onScreen ? KeptKeyFate::Deliver : KeptKeyFate::Drop;
}

std::string TypedText(const std::vector<platform::KeyCode>& keys, std::size_t maxChars) {
    std::string text, run;
    auto add = [&text](const std::string& token) {
        if (token.empty()) return;
        if (!text.empty()) text += ' ';
        text += token;
    };
    for (const platform::KeyCode& k : keys) {
        // A zero code carries nothing and adds no token.
        if (k.code == 0) continue;
        if (k.isChar) {
            run += rt::Encode(char32_t(k.code));
            continue;
        }
        // A named key ends the current run of characters: "124" then Enter gives "124 Enter".
        add(run);
        run.clear();
        add(KeyName(k.code));
    }
    add(run);
    // With maxChars 10, a 15-character text becomes its first 7 characters plus "...". With
    // maxChars of 3 or less, only "..." is left.
    if (rt::Len(text) <= maxChars) return text;
    return rt::Left(text, long(maxChars > 3 ? maxChars - 3 : 0)) + "...";
}

std::string DroppedKeysLine(const std::string& typed) {
    return "Tasteri kucani tokom cekanja su odbaceni: " + typed;
}

}  // namespace vido
