/*
 * Formats values for display under a picture and filters typed keys by its functions. The
 * formatting functions first split the picture into the functions after "@" and the template after
 * the first blank. TransformNumber rounds, lays the digits into the template and falls back to
 * plain text when they do not fit; TransformText fills text templates.
 */
#include "platform/gui/picture.h"

#include <cmath>
#include <cstdio>

#include "runtime/number.h"
#include "runtime/text.h"

namespace platform {

namespace {

bool IsDigitPos(char c) { return c == '9' || c == '#'; }

struct Split {
    std::string functions;  // after "@", up to the blank
    std::string tmpl;
};

Split SplitPicture(const std::string& picture) {
    Split s;
    if (!picture.empty() && picture[0] == '@') {
        auto blank = picture.find(' ');
        // Example: "@!N 999" gives functions "!N" and template "999"; "@!" without a blank has no
        // template.
        s.functions = picture.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
        if (blank != std::string::npos) s.tmpl = picture.substr(blank + 1);
    } else {
        s.tmpl = picture;
    }
    return s;
}

bool HasFunction(const Split& s, char f) {
    for (char c : s.functions)
        if (c == f || (f >= 'A' && f <= 'Z' && c == f + 32)) return true;
    return false;
}

// Rounded |v| as integer digits and the fraction's digits.
void Digits(double v, int decimals, std::string& whole, std::string& frac) {
    // The sign is dropped here; callers test the rounded value, so a value that rounds to zero
    // gets no minus.
    double r = std::fabs(rt::Round(v, decimals));
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    std::string s = buf;
    auto dot = s.find('.');
    whole = dot == std::string::npos ? s : s.substr(0, dot);
    frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
}

std::string Unformatted(double v, int decimals) {
    std::string whole, frac;
    Digits(v, decimals, whole, frac);
    bool neg = rt::Round(v, decimals) < 0;
    return (neg ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
}

}  // namespace

int PictureDecimals(const std::string& picture) {
    std::string t = SplitPicture(picture).tmpl;
    auto dot = t.find('.');
    if (dot == std::string::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < t.size(); ++i)
        if (IsDigitPos(t[i])) ++n;
    return n;
}

std::string TransformNumber(double v, const std::string& picture) {
    const std::string t = SplitPicture(picture).tmpl;
    bool anyDigit = false;
    for (char c : t) anyDigit = anyDigit || IsDigitPos(c);
    // A template without 9 or # formats nothing, so the runtime's trimmed number text comes back.
    if (!anyDigit) return rt::NTRIM(rt::Number(v));  // no template: plain number
    const int decimals = PictureDecimals(picture);

    std::string whole, frac;
    Digits(v, decimals, whole, frac);
    const bool neg = rt::Round(v, decimals) < 0;

    auto dot = t.find('.');
    std::string intPic = t.substr(0, dot);
    std::string out = t;

    // Fraction: digit positions left to right.
    if (dot != std::string::npos) {
        std::size_t k = 0;
        for (std::size_t i = dot + 1; i < t.size(); ++i)
            if (IsDigitPos(t[i])) out[i] = k < frac.size() ? frac[k++] : '0';
    }

    // Whole part right to left. A zero whole part shows "0" only when the template has
    // integer positions.
    std::size_t left = whole.size();
    bool signDone = !neg;
    // Example: -1234.5 under "99,999.99" takes fraction 50, then from the right 4, 3, 2, the comma
    // and 1, and puts the minus in the last free position: "-1,234.50". 5 under "999" gives "  5".
    for (std::size_t i = intPic.size(); i-- > 0;) {
        char c = intPic[i];
        if (IsDigitPos(c)) {
            if (left > 0) out[i] = whole[--left];
            else if (!signDone) out[i] = '-', signDone = true;
            else out[i] = ' ';
        } else if (c == ',') {
            if (left > 0) out[i] = ',';
            else if (!signDone) out[i] = '-', signDone = true;
            else out[i] = ' ';
        } else if (left == 0) {
            out[i] = ' ';
        }
    }
    // Example: 12345 under "999" leaves digits over, and -123 under "999" leaves no position for
    // the minus; both return the unformatted text.
    if (left > 0 || !signDone) return Unformatted(v, decimals);
    return out;
}

std::string TransformText(const std::string& text, const std::string& picture) {
    Split s = SplitPicture(picture);
    std::string base = HasFunction(s, '!') ? rt::Upper(text) : text;
    if (s.tmpl.empty()) return base;
    std::u32string in = rt::Decode(base), out;
    std::size_t k = 0;
    for (char32_t c : rt::Decode(s.tmpl)) {
        switch (c) {
            case U'9':
            case U'#':
            case U'X':
            case U'A':
            case U'N':
            case U'L':
            // Each placeholder takes the next code point, or a blank once the text runs out; text
            // beyond the template is dropped: "ab" under "(99)-X" gives "(ab)- ".
            case U'Y': out += k < in.size() ? in[k++] : U' '; break;
            case U'!': out += k < in.size() ? rt::UpperChar(in[k++]) : U' '; break;
            default: out += c;
        }
    }
    return rt::Encode(out);
}

std::string Transform(const rt::Value& v, const std::string& picture) {
    switch (v.Kind()) {
        case 'N': {
            if (picture.empty()) return rt::NTRIM(v.Num());
            return TransformNumber(v.Double(), picture);
        }
        case 'C': return TransformText(v.Text(), picture);
        case 'L': return v.Bool() ? "T" : "F";
        case 'U': return {};
        default: return v.ToText();
    }
}

int PictureKey(int code, bool isChar, const std::string& picture) {
    // The letters below are then looked for anywhere in the picture, template included.
    if (picture.find('@') == std::string::npos) return code;
    const bool n = picture.find('N') != std::string::npos;
    const bool a = picture.find('A') != std::string::npos;
    const bool up = picture.find('!') != std::string::npos;
    const bool digit = isChar && code >= '0' && code <= '9';
    // Under N a non-digit character or the non-character code 31 is dropped; under A a digit is;
    // under ! a character becomes its capital.
    if (n && ((isChar && !digit) || (!isChar && code == 31))) return 0;
    if (a && digit) return 0;
    if (up && isChar) return int(rt::UpperChar(char32_t(code)));
    return code;
}

}  // namespace platform
