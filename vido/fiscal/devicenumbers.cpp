/*
 * Reads numbers from device-written text so that bad figures are refused rather than converted.
 * PlainNumber trims blanks and accepts only an optional minus, 1 to 20 integer digits and
 * optionally a point with 1 to 20 more digits, then parses with from_chars. WholeAsWritten
 * requires PlainNumber to pass, then judges the whole value on the text itself rather than on a
 * double; ListedPlu and ListedTaxGroup are it with fixed upper bounds. WholeWithin and
 * AmountWithin bound values already held as doubles, refusing nan and infinity.
 */
#include "vido/fiscal/devicenumbers.h"

#include <charconv>
#include <cmath>

namespace vido {

std::optional<double> PlainNumber(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    auto digits = [text](std::size_t i) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i;
    };
    const std::size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t i = digits(from);
    // i == from means no digit after the optional sign, so "" and "-" fail.
    if (i == from || i - from > 20) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        const std::size_t after = digits(i + 1);
        // after - i includes the point, so at most 20 fraction digits; "5." fails for having none.
        if (after == i + 1 || after - i > 21) return std::nullopt;
        i = after;
    }
    // Any leftover, as in "1e3" or "12abc", refuses the text.
    if (i != text.size()) return std::nullopt;
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<long long> WholeWithin(double v, long long lo, long long hi) {
    // Compared as doubles first: only a value known to fit is converted.
    if (!std::isfinite(v) || v != std::trunc(v)) return std::nullopt;
    // Only after the whole-number test: 2.0 within [0, 5] gives 2, while 2.5 gives none.
    if (v < double(lo) || v > double(hi)) return std::nullopt;
    return static_cast<long long>(v);
}

std::optional<long long> WholeAsWritten(std::string_view text, long long lo, long long hi) {
    if (!PlainNumber(text)) return std::nullopt;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (space(text.front())) text.remove_prefix(1);
    while (space(text.back())) text.remove_suffix(1);
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    // "5.000" passes, "5.010" is refused.
    if (point != std::string_view::npos &&
        text.find_first_not_of('0', point + 1) != std::string_view::npos)
        return std::nullopt;
    // "007.0" leaves "7"; a lone "0" is kept so the parse has a digit.
    std::string_view digits = text.substr(0, point);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // Eighteen digits always fit; more are past every range the devices use.
    if (digits.size() > 18) return std::nullopt;
    long long v = 0;
    // At most 18 digits, so the value fits long long.
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (negative) v = -v;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<long long> ListedPlu(std::string_view text) {
    return WholeAsWritten(text, 0, kMaxDevicePlu);
}

std::optional<long long> ListedTaxGroup(std::string_view text) {
    return WholeAsWritten(text, 0, kMaxDeviceTaxGroup);
}

bool ReadableName(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    // Only bytes below 0x20 and 0x7F are refused, so UTF-8 names pass unless they hold the U+FFFD
    // sequence.
    return name.find(kUndecoded) == std::string_view::npos;
}

std::optional<double> AmountWithin(double v, double lo, double hi) {
    if (!std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace vido
