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

}  // namespace

void AppendCollationKey(std::string_view utf8, std::string& out) {
    const UCollator* c = Collator();
    if (!c) {
        out.append(utf8);
        return;
    }
    // One conversion buffer per thread: keys of many texts are made in a row.
    thread_local std::vector<UChar> text;
    text.resize(utf8.size() + 1);
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    // Invalid bytes become U+FFFD instead of failing the whole text.
    u_strFromUTF8WithSub(text.data(), int32_t(text.size()), &len, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) len = 0;
    const std::size_t at = out.size();
    std::size_t room = std::size_t(len) * 4 + 16;
    out.resize(at + room);
    int32_t n = ucol_getSortKey(c, text.data(), len, reinterpret_cast<uint8_t*>(out.data() + at),
                                int32_t(room));
    if (n > int32_t(room)) {
        room = std::size_t(n);
        out.resize(at + room);
        n = ucol_getSortKey(c, text.data(), len, reinterpret_cast<uint8_t*>(out.data() + at), n);
    }
    out.resize(at + (n > 0 ? std::size_t(n - 1) : 0));  // without the closing zero byte
}

std::string CollationKey(std::string_view utf8) {
    std::string key;
    AppendCollationKey(utf8, key);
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
