/*
 * Runs the calculator's arithmetic. Key sorts each key into entry editing, an operator, equals,
 * the decimals toggle or finish. Operator and Equals fold the entry into the total through Apply,
 * using the operator left pending from before, so 2 + 3 * 4 gives 20, not 14. Tape lines are
 * cleared at the start of every key, so TapeLines holds only the lines of the last key.
 */
#include "vido/keyboard/calcengine.h"

#include <cstdlib>

#include "platform/gui/keys.h"
#include "runtime/number.h"
#include "vido/keyboard/calcpicture.h"

namespace vido {

namespace {

bool IsChar(int code, bool isChar, char c) { return isChar && code == c; }

}  // namespace

const std::string& CalcEngine::Picture() const { return CalcPicture(decimals_); }

double CalcEngine::ReadEntry(const std::string& entry) {
    // Leading blanks come from CalcResultText's right alignment, which Equals leaves in the entry.
    std::size_t i = entry.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    std::string number;
    if (entry[i] == '-') number += entry[i++];
    bool point = false;
    for (; i < entry.size(); ++i) {
        const char c = entry[i];
        // A second point ends the number: "1.2.3" reads as 1.2.
        if (c == '.' && !point) point = true;
        else if (c < '0' || c > '9') break;
        number += c;
    }
    return std::strtod(number.c_str(), nullptr);
}

CalcEngine::Outcome CalcEngine::Key(int code, bool isChar) {
    tape_.clear();
    if (IsChar(code, isChar, 'D') || IsChar(code, isChar, 'd')) {
        // Cycles through 0 to 4, wrapping from 4 back to 0; the total itself is left as it is.
        decimals_ = decimals_ + 1 > 4 ? 0 : decimals_ + 1;
        Show("decimala-" + rt::NTRIM(rt::Number(decimals_)));
        return Outcome::Acted;
    }
    // F12 leaves the entry and the display as they are; the window reads EntryValue.
    if (!isChar && code == platform::K_F12) return Outcome::Finish;
    if (isChar && code >= '0' && code <= '9') {
        entry_ += char(code);
    } else if (IsChar(code, isChar, ',') || IsChar(code, isChar, '.')) {
        // Comma and point both give the one decimal point; a second one is ignored, but the entry
        // is still shown again.
        if (entry_.find('.') == std::string::npos) entry_ += '.';
    } else if (!isChar && code == platform::K_BS) {
        if (!entry_.empty()) entry_.pop_back();
    } else if ((!isChar && code == platform::K_DEL) || IsChar(code, isChar, 'C') ||
               IsChar(code, isChar, 'c')) {
        entry_.clear();
    } else if (isChar && (code == '*' || code == '/' || code == '+' || code == '-')) {
        Operator(char(code));
        return Outcome::Acted;
    } else if (!isChar && code == platform::K_ENTER) {
        Equals();
        return Outcome::Acted;
    } else {
        return Outcome::None;
    }
    Show(entry_);
    return Outcome::Acted;
}

void CalcEngine::Apply() {
    const double v = EntryValue();
    switch (pending_) {
        case '+': total_ += v; break;
        case '-': total_ -= v; break;
        case '*': total_ *= v; break;
        // Dividing by zero, or dividing zero, gives 0 rather than infinity or NaN.
        case '/': total_ = total_ == 0 || v == 0 ? 0 : total_ / v; break;
        // With no operator pending ('Z' at the start and after Equals), the entry replaces the
        // total.
        default: total_ = v;
    }
}

void CalcEngine::Operator(char op) {
    Apply();
    pending_ = op;
    // The entry is cleared only after it is written, so the tape line is the entry's value
    // formatted with the operator after it.
    tape_.push_back(CalcFormat(EntryValue(), decimals_) + op);
    entry_.clear();
    Show(entry_);
}

void CalcEngine::Equals() {
    tape_.push_back(CalcFormat(EntryValue(), decimals_) + " ");
    Apply();
    // Back to no pending operator: the next operator starts from the result, which stays in the
    // entry.
    pending_ = 'Z';
    Show(CalcFormat(total_, decimals_));
    tape_.push_back(CalcFormat(total_, decimals_) + "=");
    tape_.push_back(" ");
    // The result becomes the entry, so a typed digit is appended to it, and an operator or F12
    // uses it.
    entry_ = CalcResultText(total_, decimals_);
}

}  // namespace vido
