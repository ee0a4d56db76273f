#include "runtime/collate.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <vector>

namespace rt {

namespace {

// The Serbian Latin collator, opened once; null when ICU has no data for it (then texts
// order by their bytes). Reading through a shared collator is safe from any thread.
const UCollator* Collator() {
    static const UCollator* const collator = [] {
        UErrorCode err = U_ZERO_ERROR;
        UCollator* c = ucol_open("sr_Latn", &err);
        if (U_FAILURE(err)) {
            if (c) ucol_close(c);
            return static_cast<UCollator*>(nullptr);
        }
        return c;
    }();
    return collator;
}

std::vector<UChar> ToUtf16(std::string_view utf8) {
    std::vector<UChar> out(utf8.size() + 1);
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    // Invalid bytes become U+FFFD instead of failing the whole text.
    u_strFromUTF8WithSub(out.data(), int32_t(out.size()), &len, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) len = 0;
    out.resize(std::size_t(len));
    return out;
}

}  // namespace

std::string CollationKey(std::string_view utf8) {
    const UCollator* c = Collator();
    if (!c) return std::string(utf8);
    const std::vector<UChar> text = ToUtf16(utf8);
    std::string key(text.size() * 4 + 16, '\0');
    auto* buf = reinterpret_cast<uint8_t*>(key.data());
    int32_t n = ucol_getSortKey(c, text.data(), int32_t(text.size()), buf, int32_t(key.size()));
    if (n > int32_t(key.size())) {
        key.resize(std::size_t(n));
        buf = reinterpret_cast<uint8_t*>(key.data());
        n = ucol_getSortKey(c, text.data(), int32_t(text.size()), buf, n);
    }
    key.resize(n > 0 ? std::size_t(n - 1) : 0);  // without the closing zero byte
    return key;
}

bool CollateLess(std::string_view a, std::string_view b) {
    const UCollator* c = Collator();
    if (!c) return a < b;
    UErrorCode err = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &err);
    if (U_FAILURE(err)) return a < b;
    return r == UCOL_LESS;
}

}  // namespace rt
