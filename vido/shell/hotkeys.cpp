/*
 * Builds the sale window's key table once, on first use, and searches it in row order. FindHotKey
 * returns the first row whose code equals the key and whose code kind, as IsCharCode sees it,
 * agrees with isChar, so a typed character and a special key never share a row. IsSearchChar
 * decides which other characters go to the search field.
 */
#include "vido/shell/hotkeys.h"

#include <QApplication>

#include <string_view>

#include "platform/gui/keys.h"
#include "vido/shell/calculator.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/tsalewindow.h"

namespace vido {

namespace {

using namespace platform;

void Racun(TSaleWindow& w, const char* mode) { w.Racun(mode); }

// Row position is the testing order in FindHotKey. Several keys share an action: K_END and K_F5
// both call Racun with "G".
std::vector<HotKey> MakeTable() {
    using W = TSaleWindow;
    return {
        {K_UP, true, [](W& w) { SendKey(w.Brw(), K_UP, false); }, true},
        {K_DOWN, true, [](W& w) { SendKey(w.Brw(), K_DOWN, false); }, true},
        {K_ESC, true, [](W&) {}, true},
        {K_END, false, [](W& w) { Racun(w, "G"); }, false},
        {K_DEL, true, [](W& w) { w.Storno(); }, true},
        {K_SH_DEL, true, [](W& w) { w.StornoSve(); }, true},
        {'+', true, [](W& w) { w.IncrPlus(); }, true},
        {'-', true, [](W& w) { w.IncrMinus(); }, true},
        {K_F5, false, [](W& w) { Racun(w, "G"); }, false},
        {K_F6, false, [](W& w) { Racun(w, "C"); }, false},
        {K_F7, false, [](W& w) { Racun(w, "K"); }, false},
        {K_F8, false, [](W& w) { Racun(w, "V"); }, false},
        {K_F9, false, [](W& w) { Racun(w, "U"); }, false},
        {K_F10, false, [](W& w) { w.KolEdit(); }, false},
        {K_F12, false, [](W& w) { OpenCalculator(w.Widget(), QApplication::focusWidget()); },
         false},
        {K_CTRL_LETTER('A'), true, [](W& w) { w.Stanje(); }, false},
        {K_CTRL_LETTER('S'), true, [](W& w) { Racun(w, "S"); }, false},
        {K_CTRL_LETTER('B'), true, [](W& w) { w.Blagajna(); }, false},
        {K_CTRL_LETTER('R'), true, [](W& w) { w.Racuni(); }, false},
        {K_CTRL_LETTER('P'), true, [](W& w) { w.Operacije("IZV_PRESEK"); }, false},
        {K_CTRL_LETTER('D'), true, [](W& w) { w.Operacije("IZV_DNEVNI"); }, false},
        {K_CTRL_LETTER('T'), true, [](W& w) { w.Operacije("IZV_PERIOD"); }, false},
        {K_TAB, true, [](W& w) { w.Operacije("IZV_IZVESTAJI"); }, false},  // also Ctrl+I
        {K_CTRL_LETTER('F'), true,
         [](W& w) {
             // Fioka runs only when the window has a driver attached; without one the key does
             // nothing beyond its clear.
             if (w.Fp) w.Fp->Fioka();
         },
         false},
        {K_CTRL_LETTER('E'), true, [](W& w) { Racun(w, "E"); }, false},
        {K_CTRL_LETTER('N'), true, [](W& w) { Racun(w, "N"); }, false},
        {K_CTRL_LETTER('O'), true, [](W& w) { w.Popust(); }, false},
        {K_ALT_LETTER('O'), false, [](W& w) { w.SetFrameState(3); }, false},
        {K_ALT_LETTER('N'), false, [](W& w) { w.SetFrameState(1); }, false},
        {K_ALT_LETTER('M'), false, [](W& w) { w.SetFrameState(2); }, false},
    };
}

}  // namespace

const std::vector<HotKey>& HotKeyTable() {
    // A function-local static: built on the first call, and the same table is returned on every
    // later call.
    static const std::vector<HotKey> table = MakeTable();
    return table;
}

const HotKey* FindHotKey(int code, bool isChar) {
    for (const HotKey& k : HotKeyTable())
        if (k.code == code && IsCharCode(k.code) == isChar) return &k;
    // Null sends the key on to the character rule.
    return nullptr;
}

bool IsSearchChar(int code) {
    static const std::u32string_view kSet =
        U" @*.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZŠĐŽČĆabcdefghijklmnopqrstuvwxyzšđžčć";
    // A code of zero or below never matches. Any other code is looked up as one UTF-32 code point,
    // so the letters with diacritics match by their Unicode values.
    return code > 0 && kSet.find(char32_t(code)) != std::u32string_view::npos;
}

}  // namespace vido
