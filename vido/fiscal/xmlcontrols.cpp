/*
 * Rewrites an XML text in one pass so that no control character is left, either raw or as a
 * numeric character reference; each one becomes the replacement-character reference kMark. All
 * other characters are copied as they are, so the text changes only where a mark is put.
 */
#include "vido/fiscal/xmlcontrols.h"

namespace vido {

namespace {

constexpr std::string_view kMark = "&#xFFFD;";

// Tab, line feed and carriage return are allowed in XML and stay; bytes of 32 and above are never
// touched.
bool Control(unsigned long c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The length of a character reference to a control character at text's start; 0 for
// anything else.
std::size_t ControlReference(std::string_view text) {
    if (text.substr(0, 2) != "&#") return 0;
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    unsigned long value = 0;
    std::size_t i = hex ? 3 : 2;
    const std::size_t first = i;
    // At most 8 digits are read, so the value fits an unsigned long; a longer run stops on a
    // digit, not ';', and the reference is copied unchanged.
    for (; i < text.size() && i < first + 8; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    // Example: for "&#x1F;" the value is 31 and i stops at 5 on ';', so 6 is returned; "&#65;" is
    // no control and "&#;" has no digits, so both give 0.
    if (i == first || i >= text.size() || text[i] != ';' || !Control(value)) return 0;
    return i + 1;
}

}  // namespace

std::string MarkControlCharacters(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size();) {
        const auto c = static_cast<unsigned char>(xml[i]);
        if (Control(c)) {
            out += kMark;
            ++i;
        } else if (const std::size_t n = c == '&' ? ControlReference(xml.substr(i)) : 0) {
            out += kMark;
            i += n;
        } else {
            out += xml[i++];
        }
    }
    return out;
}

}  // namespace vido
