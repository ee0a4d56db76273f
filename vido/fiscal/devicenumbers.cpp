#include "vido/fiscal/devicenumbers.h"

#include <cmath>

namespace vido {

std::optional<long long> WholeWithin(double v, long long lo, long long hi) {
    // Compared as doubles first: only a value known to fit is converted.
    if (!std::isfinite(v)) return std::nullopt;
    const double whole = std::trunc(v);
    if (whole < double(lo) || whole > double(hi)) return std::nullopt;
    return static_cast<long long>(whole);
}

std::optional<double> AmountWithin(double v, double lo, double hi) {
    if (!std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace vido
