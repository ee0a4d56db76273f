// What becomes of a key typed during a wait once no wait runs, and how the cashier is told
// of keys dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "vido/shell/keptkeys.h"

namespace {

using vido::KeptKeyFacts;
using vido::KeptKeyFate;

// Facts left unset are false, so the first case is a dialog's key with nothing changed since it
// was typed.
TEST(KeptKeys, AKeyReachesItsWindowAndSaleOrNothing) {
    struct Case {
        const char* name;
        KeptKeyFacts facts;
        KeptKeyFate fate;
    };
    // A gone window or a changed modal drops the key. A sale key is delivered only when the sale
    // it was typed for is on screen. While a closing runs the key is held, unless its window went.
    const Case cases[] = {
        {"a dialog's key, the dialog still up", {}, KeptKeyFate::Deliver},
        {"its window went", {.windowGone = true}, KeptKeyFate::Drop},
        {"another modal window is up", {.modalChanged = true}, KeptKeyFate::Drop},
        {"the sale it was typed in is on screen",
         {.forSale = true, .typedFor = 4, .onScreen = 4},
         KeptKeyFate::Deliver},
        {"typed during the closing, the next sale on screen",
         {.forSale = true, .typedFor = 5, .onScreen = 5},
         KeptKeyFate::Deliver},
        {"typed during a closing that stopped",
         {.forSale = true, .typedFor = 5, .onScreen = 4},
         KeptKeyFate::Drop},
        {"typed for a sale that was closed since",
         {.forSale = true, .typedFor = 4, .onScreen = 5},
         KeptKeyFate::Drop},
        {"the closing still runs",
         {.forSale = true, .typedFor = 5, .onScreen = 4, .closing = true},
         KeptKeyFate::Hold},
        {"the closing runs, the window went",
         {.windowGone = true, .forSale = true, .typedFor = 5, .onScreen = 4, .closing = true},
         KeptKeyFate::Drop},
    };
    for (const Case& c : cases) EXPECT_EQ(vido::FateOf(c.facts), c.fate) << c.name;
}

TEST(KeptKeys, TheStatusLineSaysWhatWasTypedAsTyped) {
    using platform::KeyCode;
    // Each character becomes a KeyCode with true as its second field; the named keys below use
    // false.
    auto chars = [](const std::u32string& s) {
        std::vector<KeyCode> keys;
        for (char32_t c : s) keys.push_back({int(c), true});
        return keys;
    };
    auto join = [](std::vector<std::vector<KeyCode>> parts) {
        std::vector<KeyCode> keys;
        for (auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
        return keys;
    };
    const KeyCode enter{platform::K_ENTER, false}, end{platform::K_END, false};
    struct Case {
        std::vector<KeyCode> keys;
        std::size_t max;
        std::string text;
    };
    // Named keys are spelled out with their modifiers, and a zero key adds nothing. Past max
    // characters the text is cut and "..." added: at 12 it keeps the first nine, "čokolada ", then
    // the dots. "šš Enter" is exactly 8 characters, so it stays whole.
    const Case cases[] = {
        {join({chars(U"124"), {enter, end}, chars(U"1000"), {enter}}), 40,
         "124 Enter End 1000 Enter"},
        {{{platform::K_ESC, false},
          {platform::K_F5, false},
          {platform::K_SH_DEL, false},
          {platform::K_CTRL_LETTER('s'), false},
          {platform::K_ALT_LETTER('m'), false},
          {platform::K_CTRL_PGDN, false},
          {0, false}},
         80,
         "Esc F5 Shift+Del Ctrl+S Alt+M Ctrl+PgDn"},
        // Counted in characters, not bytes.
        {chars(U"čokolada đak 0.5l"), 12, "čokolada ..."},
        {join({chars(U"šš"), {enter}}), 8, "šš Enter"},
        {{}, 40, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vido::TypedText(c.keys, c.max), c.text);
    // The dropped-keys line puts the typed text after its fixed prefix.
    EXPECT_EQ(vido::DroppedKeysLine("1000 Enter"),
              "Tasteri kucani tokom cekanja su odbaceni: 1000 Enter");
}

}  // namespace
