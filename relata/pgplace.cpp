/*
 * Fills numbered placeholders in a text in place. Each converts the value array into replacement
 * texts. Fill walks the text once from left to right, finds each occurrence of the word and asks
 * Match which value number follows it. TOPGSET uses a fixed digit width, the digit count of the
 * number of values. TOPGVAR and TOPGTRA use width 0, where Match tries the longest number that
 * names a value.
 */
#include "relata/pgplace.h"

#include <string_view>
#include <vector>

#include "relata/globals.h"
#include "relata/pgdata.h"
#include "relata/trelata.h"
#include "runtime/number.h"
#include "runtime/text.h"

namespace relata {

namespace {

std::size_t Digits(std::size_t n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Which placeholder (1-based value number) starts right after the word at pos, and how
// many digits it takes; 0 when none. width 0: the plain number, longest match first.
std::size_t Match(const std::string& text, std::size_t pos, std::size_t n, std::size_t width,
                  std::size_t& length) {
    // run counts the digits after the word; digits beyond the chosen number stay in the text.
    std::size_t run = 0;
    while (pos + run < text.size() && IsDigit(text[pos + run])) ++run;
    if (width > 0) {
        // Fixed width: with 12 values "Var05" is value 5, while "Var5" has too few digits and
        // stays.
        if (run < width) return 0;
        std::size_t number = std::stoul(text.substr(pos, width));
        length = width;
        return number >= 1 && number <= n ? number : 0;
    }
    // In plain mode a leading zero never names a value, so "Var01" stays unchanged.
    if (run == 0 || text[pos] == '0') return 0;
    // Longest first, limited to n's digit count: with 12 values "Var123" tries 12, which matches,
    // and "3" remains after the value.
    for (std::size_t len = std::min(run, Digits(n)); len >= 1; --len) {
        std::size_t number = std::stoul(text.substr(pos, len));
        if (number >= 1 && number <= n) {
            length = len;
            return number;
        }
    }
    return 0;
}

void Fill(std::string& text, std::string_view word, const std::vector<std::string>& filled,
          std::size_t width) {
    // No values: the text is left as it is.
    if (filled.empty()) return;
    std::string out;
    std::size_t from = 0;
    // The next search starts at from, past the placeholder or the unmatched word, so an inserted
    // value is never scanned.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
        std::size_t length = 0;
        std::size_t number = Match(text, at + word.size(), filled.size(), width, length);
        if (number == 0) {
            // Unmatched: the word itself is copied and scanning resumes after it, so "Variable" is
            // kept whole.
            out.append(text, from, at + word.size() - from);
            from = at + word.size();
            continue;
        }
        out.append(text, from, at - from);
        out += filled[number - 1];
        from = at + word.size() + length;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

template <class F>
std::vector<std::string> Each(const rt::Value& values, F convert) {
    std::vector<std::string> out;
    if (values.IsArray() && values.Arr())
        for (const rt::Value& v : *values.Arr()) out.push_back(convert(v));
    return out;
}

std::string SetLiteral(const rt::Value& v, const TRelata* conn) {
    switch (v.Kind()) {
        case 'C': return TextLiteral(rt::AllTrim(v.Text()), conn);
        case 'N': return NumberLiteral(v.Num());
        // An empty date becomes lower-case null.
        case 'D': return v.AsDate().IsEmpty() ? "null" : "'" + v.AsDate().ToIso() + "'";
        case 'L': return v.Bool() ? "true" : "false";
        // Other kinds give an empty text, so their placeholder disappears.
        default: return {};
    }
}

}  // namespace

void TOPGSET(std::string& text, const rt::Value& values) { TOPGSET(text, values, oPg.get()); }

void TOPGSET(std::string& text, const rt::Value& values, const TRelata* conn) {
    std::vector<std::string> filled =
        Each(values, [conn](const rt::Value& v) { return SetLiteral(v, conn); });
    Fill(text, "Var", filled, Digits(filled.size()));
}

void TOPGVAR(std::string& text, const rt::Value& values) {
    // Nothing is quoted here: each value becomes its trimmed plain text.
    Fill(text, "Var", Each(values, [](const rt::Value& v) { return rt::AllTrim(v.ToText()); }), 0);
}

void TOPGTRA(std::string& text, const rt::Value& values) {
    Fill(text, "Trans",
         Each(values, [](const rt::Value& v) { return v.IsText() ? v.Text() : v.ToText(); }), 0);
}

}  // namespace relata
