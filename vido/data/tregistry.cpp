/*
 * Wraps the platform registry calls for one key, named by a root handle (nHKey_) and a sub-path
 * (cKey_). Each operation opens the key, makes its call and closes the key again through
 * OpenOrCreate or WithKey. Every successful open refreshes the cached key information (counts,
 * maximum lengths, class, last write time), which sizes buffers and bounds the enumeration loops.
 * Navigation rebuilds the path from KeyName and runs Init again; lStatus_ tells whether the last
 * Init or Create reached the key. Values are converted by type in Convert, following the
 * binary-read and string-save settings.
 */
#include "vido/data/tregistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/varbin.h"
#include "runtime/text.h"

namespace vido {
namespace reg = platform::registry;

namespace {

// Writing opens with query rights too.
constexpr std::uint32_t kWrite = reg::KEY_WRITE | reg::KEY_QUERY_VALUE;

// A variable whose value names itself would expand for ever.
constexpr int kMaxExpansions = 100;

struct RootEntry {
    const char* name;
    std::uint32_t handle;
};
// In the order the roots are looked for in a path.
constexpr RootEntry kRootTable[] = {
    {"HKEY_LOCAL_MACHINE", reg::kLocalMachine},
    {"HKEY_CLASSES_ROOT", reg::kClassesRoot},
    {"HKEY_USERS", reg::kUsers},
    {"HKEY_CURRENT_USER", reg::kCurrentUser},
    {"HKEY_CURRENT_CONFIG", reg::kCurrentConfig},
    {"HKEY_DYN_DATA", reg::kDynData},
};

// Four bytes as a signed 32-bit little-endian integer; missing bytes read as zero.
long long Int32Le(std::string_view data) {
    // Bytes 01 00 00 80 give 0x80000001, which is -2147483647; a single byte 05 gives 5.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
        v |= std::uint32_t(std::uint8_t(data[i])) << (8 * i);
    return std::int32_t(v);
}

std::string StripTrailingNuls(std::string s) {
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// Each round replaces the first %NAME% pair; an unset or empty name ("%%") becomes nothing.
// Expanded text is scanned again in the next round, and a lone "%" stops the loop.
std::string Expand(std::string text) {
    for (int n = 0; n < kMaxExpansions; ++n) {
        std::size_t first = text.find('%');
        if (first == std::string::npos) break;
        std::size_t second = text.find('%', first + 1);
        if (second == std::string::npos) break;
        std::string name = text.substr(first + 1, second - first - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        text = text.substr(0, first) + (value ? value : "") + text.substr(second + 1);
    }
    return text;
}

std::string SortKey(const rt::Value& v) { return rt::Upper(v.Text()); }

// The entries as an array, in a stable order of sortKey's text.
template <class SortKeyOf>
rt::Value SortedArray(std::vector<rt::Value> entries, SortKeyOf sortKey) {
    // Entries whose upper-cased keys are equal keep their enumeration order; the key is recomputed
    // on each comparison.
    std::stable_sort(entries.begin(), entries.end(), [&](const rt::Value& a, const rt::Value& b) {
        return sortKey(a) < sortKey(b);
    });
    rt::Value out = rt::Value::NewArray();
    for (auto& e : entries) out.Push(std::move(e));
    return out;
}

// A Windows file time both as its eight raw bytes and as a number.
void PutFileTime(std::uint64_t time, std::string& bytes, double& number) {
    // 0x0000000100000002 gives bytes 02 00 00 00 01 00 00 00 and the number 4294967298; above 2^53
    // the number loses precision.
    bytes.clear();
    for (int i = 0; i < 8; ++i) bytes.push_back(char((time >> (8 * i)) & 0xFF));
    number = double(time & 0xFFFFFFFFu) + double(time >> 32) * 4294967296.0;
}

}  // namespace

// Returns the rt::Len of the text before the count-th occurrence, plus 1; -1 for a negative count,
// and 0 for an empty search, for count 0, or when there are too few occurrences.
// ATNUM("aa","aaa",2) finds the overlapping match at byte 1 and returns 2.
long ATNUM(std::string_view search, std::string_view text, long count) {
    if (count < 0) return -1;
    if (search.empty()) return 0;
    std::size_t start = 0;
    long found = 0;
    for (;;) {
        std::size_t pos = text.find(search, start);
        if (pos == std::string_view::npos) return 0;
        if (++found == count) return long(rt::Len(text.substr(0, pos))) + 1;
        // One character on, so overlapping occurrences count.
        start = pos + 1;
        while (start < text.size() && (std::uint8_t(text[start]) & 0xC0) == 0x80) ++start;
    }
}

std::shared_ptr<TRegistry> TRegistry::New(std::string_view path, bool create, bool keepTypes) {
    auto r = std::make_shared<TRegistry>();
    r->Init(path, create, keepTypes);
    return r;
}

void TRegistry::ResetKeyInfo() {
    cClass_.clear();
    cLastWriteTime_.clear();
    nClass_ = nSubKeys_ = nMaxSubKeyLen_ = nMaxClassLen_ = nValues_ = 0;
    nMaxValueNameLen_ = nMaxValueLen_ = nSecurityDescriptor_ = 0;
    nLastWriteTime_ = 0;
}

// An empty path returns with lStatus_ false while nHKey_ and cKey_ keep their old values.
// dllLoaded_ is set again so that the object works after Destroy.
TRegistry& TRegistry::Init(std::string_view path, bool create, bool keepTypes) {
    lStatus_ = false;
    ResetKeyInfo();
    if (!dllLoaded_) dllLoaded_ = true;
    if (!keepTypes) {
        cReadBinaryTypeAs_ = "A";
        cSaveStringTypeAs_ = "C";
    }
    if (path.empty()) return *this;
    // KeyName's output starts with a backslash, so MoveUp and EnterSubKey can feed it straight
    // back here.
    if (path.front() == '\\') path.remove_prefix(1);
    nHKey_ = 0;
    // The first root in table order whose name appears anywhere in the path wins, and the case
    // must match exactly.
    for (const auto& r : kRootTable)
        if (path.find(r.name) != std::string_view::npos) {
            nHKey_ = r.handle;
            break;
        }
    // With no root found, cKey_ keeps its old value, and later opens return kInvalidHandle.
    if (nHKey_ == 0) return *this;
    std::size_t slash = path.find('\\');
    // A bare root such as "HKEY_USERS" gives an empty sub-path, which means the root itself.
    cKey_ = slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
    OpenOrCreate(reg::KEY_QUERY_VALUE, create);
    return *this;
}

// Tries creation only when the key was not reached and a root is known.
TRegistry& TRegistry::Create() {
    if (lStatus_ || nHKey_ == 0) return *this;
    OpenOrCreate(reg::KEY_CREATE_SUB_KEY, true);
    return *this;
}

// Creation is tried only after the open fails. RegCreateKeyEx closes its own handle, so the final
// close then has nothing to do.
void TRegistry::OpenOrCreate(std::uint32_t access, bool create) {
    if (RegOpenKeyEx(cKey_, access) == reg::kSuccess) lStatus_ = true;
    else if (create && RegCreateKeyEx(cKey_) == reg::kSuccess) lStatus_ = true;
    RegCloseKey();
}

// ok comes from the call's own result; the close that follows may overwrite nCallSuccess_.
bool TRegistry::WithKey(std::uint32_t access, const std::function<long()>& call) {
    bool ok = false;
    if (RegOpenKeyEx(cKey_, access) == reg::kSuccess) {
        nCallSuccess_ = call();
        ok = nCallSuccess_ == reg::kSuccess;
    }
    RegCloseKey();
    return ok;
}

// Opens fail with kInvalidHandle until Init runs again.
void TRegistry::Destroy() { dllLoaded_ = false; }

long TRegistry::RegOpenKeyEx(std::string_view subPath, std::uint32_t access) {
    if (nHKey_ == 0) return reg::kInvalidHandle;
    if (!dllLoaded_) return nCallSuccess_ = reg::kInvalidHandle;
    reg::HKey key = 0;
    nCallSuccess_ = reg::RegOpenKeyEx(nHKey_, subPath, access, &key);
    if (nCallSuccess_ == reg::kSuccess) {
        nKeyHandle_ = key;
        RegQueryInfoKey();
    }
    return nCallSuccess_;
}

// Returns the info query's status, kept across the close.
long TRegistry::RegCreateKeyEx(std::string_view subPath) {
    if (!dllLoaded_) return nCallSuccess_ = reg::kInvalidHandle;
    reg::HKey key = 0;
    nCallSuccess_ = reg::RegCreateKeyEx(nHKey_, subPath, reg::KEY_ALL_ACCESS, &key);
    if (nCallSuccess_ == reg::kSuccess) {
        nKeyHandle_ = key;
        RegQueryInfoKey();
        long rc = nCallSuccess_;
        RegCloseKey();
        nCallSuccess_ = rc;
    }
    return nCallSuccess_;
}

// On failure the cached fields keep their previous values.
long TRegistry::RegQueryInfoKey() {
    reg::KeyInfo info;
    nCallSuccess_ = reg::RegQueryInfoKey(nKeyHandle_, &info);
    if (nCallSuccess_ == reg::kSuccess) {
        cClass_ = info.className;
        nClass_ = std::uint32_t(info.className.size());
        nSubKeys_ = info.subKeys;
        nMaxSubKeyLen_ = info.maxSubKeyLen;
        nMaxClassLen_ = info.maxClassLen;
        nValues_ = info.values;
        nMaxValueNameLen_ = info.maxValueNameLen;
        nMaxValueLen_ = info.maxValueLen;
        nSecurityDescriptor_ = info.securityDescriptor;
        PutFileTime(info.lastWriteTime, cLastWriteTime_, nLastWriteTime_);
    }
    return nCallSuccess_;
}

// With no handle open this returns the last status; the handle is cleared only when the close
// succeeds.
long TRegistry::RegCloseKey() {
    if (nKeyHandle_ == 0) return nCallSuccess_;
    nCallSuccess_ = reg::RegCloseKey(nKeyHandle_);
    if (nCallSuccess_ == reg::kSuccess) nKeyHandle_ = 0;
    return nCallSuccess_;
}

// The buffer allows one extra unit for the terminator. Each success overwrites the cached
// last-write time with the subkey's time.
std::string TRegistry::RegEnumKeyEx(std::uint32_t index) {
    std::string name;
    std::uint64_t written = 0;
    nCallSuccess_ = reg::RegEnumKeyEx(nKeyHandle_, index, nMaxSubKeyLen_ + 1, &name, &written);
    if (nCallSuccess_ != reg::kSuccess) return "";
    PutFileTime(written, cLastWriteTime_, nLastWriteTime_);
    return name;
}

// On failure an empty array is returned, which ValueList drops.
rt::Value TRegistry::RegEnumValue(std::uint32_t index, bool withData) {
    xValue_ = rt::Value();
    std::string name, data;
    std::uint32_t type = 0;
    nCallSuccess_ = reg::RegEnumValue(nKeyHandle_, index, nMaxValueNameLen_ + 1, &name, &type,
                                      &data, nMaxValueLen_ + 1);
    if (nCallSuccess_ != reg::kSuccess) return rt::Value::NewArray();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!withData) return rt::Value::List({name});
    xValue_ = Convert(type, data);
    return rt::Value::List({name, xValue_});
}

// REG_MULTI_SZ "a\0b\0\0" loses its trailing NULs and becomes "a\r\nb". An unknown binary setting
// or an unknown type gives NIL.
rt::Value TRegistry::Convert(std::uint32_t type, const std::string& data) const {
    switch (type) {
        case reg::REG_SZ: return rt::Value(StripTrailingNuls(data));
        case reg::REG_EXPAND_SZ: return rt::Value(Expand(StripTrailingNuls(data)));
        case reg::REG_BINARY:
            if (cReadBinaryTypeAs_ == "A") return platform::Bin2Var(data);
            if (cReadBinaryTypeAs_ == "C") return rt::Value(data);
            if (cReadBinaryTypeAs_ == "N") return rt::Value(Int32Le(data));
            return {};
        case reg::REG_DWORD: return rt::Value(Int32Le(data));
        case reg::REG_MULTI_SZ: {
            std::string text;
            for (char c : StripTrailingNuls(data)) {
                if (c == '\0') text += "\r\n";
                else text.push_back(c);
            }
            return rt::Value(std::move(text));
        }
        default: return {};
    }
}

// The buffer size comes from the info that the open inside WithKey refreshes; on failure the
// result is NIL.
rt::Value TRegistry::GetValue(std::string_view name) {
    xValue_ = rt::Value();
    WithKey(reg::KEY_READ, [&] {
        std::uint32_t type = 0;
        std::string data;
        long rc = reg::RegQueryValueEx(nKeyHandle_, name, &type, &data, nMaxValueLen_);
        if (rc == reg::kSuccess) xValue_ = Convert(type, data);
        return rc;
    });
    return xValue_;
}

// -1 and 4294967295 both store bytes FF FF FF FF, and 2.5 stores 3. Kinds not listed here are
// written as an empty REG_NONE value.
bool TRegistry::SetValue(std::string_view name, const rt::Value& value) {
    std::uint32_t type = reg::REG_NONE;
    std::string data;
    switch (value.Kind()) {
        case 'C':
            // Any setting that begins with "C" stores REG_SZ with a closing NUL; "B" stores the
            // raw bytes.
            if (cSaveStringTypeAs_.starts_with("C")) {
                type = reg::REG_SZ;
                data = value.Text();
                data.push_back('\0');
            } else if (cSaveStringTypeAs_ == "B") {
                type = reg::REG_BINARY;
                data = value.Text();
            } else {
                // An empty REG_NONE reported as success would lose the text silently.
                return false;
            }
            break;
        case 'N': {
            double v = std::round(value.Double());  // half away from zero
            // Signed and unsigned 32-bit values keep their bits; anything else does not fit.
            if (!std::isfinite(v) || v < -2147483648.0 || v > 4294967295.0) return false;
            auto bits = std::uint32_t(std::int64_t(v));
            type = reg::REG_DWORD;
            for (int i = 0; i < 4; ++i) data.push_back(char((bits >> (8 * i)) & 0xFF));
            break;
        }
        case 'A':
            type = reg::REG_BINARY;
            data = platform::Var2Bin(value);
            break;
        default: break;
    }
    return WithKey(kWrite, [&] { return reg::RegSetValueEx(nKeyHandle_, name, type, data); });
}

bool TRegistry::DelValue(std::string_view name) {
    return WithKey(kWrite, [&] { return reg::RegDeleteValue(nKeyHandle_, name); });
}

bool TRegistry::DelKey(std::string_view name) {
    return WithKey(reg::KEY_ALL_ACCESS, [&] { return reg::RegDeleteKey(nKeyHandle_, name); });
}

// The loop bound is the subkey count read at open; names that fail to enumerate come back empty
// and are skipped.
rt::Value TRegistry::KeyList() {
    std::vector<rt::Value> names;
    WithKey(reg::KEY_READ, [&] {
        for (std::uint32_t i = 0; i < nSubKeys_; ++i) {
            std::string name = RegEnumKeyEx(i);
            if (!name.empty()) names.emplace_back(std::move(name));
        }
        return long(reg::kSuccess);
    });
    return SortedArray(std::move(names), SortKey);
}

// Sorted by the upper-cased value name, the first element of each entry.
rt::Value TRegistry::ValueList(bool withData) {
    std::vector<rt::Value> entries;
    WithKey(reg::KEY_READ, [&] {
        for (std::uint32_t i = 0; i < nValues_; ++i) {
            rt::Value e = RegEnumValue(i, withData);
            if (e.Size() > 0) entries.push_back(std::move(e));
        }
        return long(reg::kSuccess);
    });
    return SortedArray(std::move(entries), [](const rt::Value& e) { return SortKey(e[1]); });
}

std::string TRegistry::KeyName() const {
    std::string name = "\\" + reg::RootName(nHKey_);
    if (!cKey_.empty()) name += "\\" + cKey_;
    return name;
}

// "\R\A\B" moves to "\R\A"; at a bare root the only backslash is at 0, so the call returns false.
// Type settings are kept.
bool TRegistry::MoveUp() {
    std::string name = KeyName();
    std::size_t pos = name.rfind('\\');
    if (pos == 0 || pos == std::string::npos) return false;
    Init(name.substr(0, pos), false, true);
    return lStatus_;
}

bool TRegistry::MoveDown(std::string_view name) { return EnterSubKey(name, false, false); }

bool TRegistry::NewKey(std::string_view name, bool stay) { return EnterSubKey(name, true, stay); }

// On failure, or when stay is set, the object returns to the previous key, and lStatus_ then
// reflects that key.
bool TRegistry::EnterSubKey(std::string_view name, bool create, bool stay) {
    if (name.empty()) return false;
    std::string kept = KeyName();
    Init(kept + "\\" + std::string(name), create, true);
    bool ok = lStatus_;
    if (!ok || stay) Init(kept, false, true);
    return ok;
}

rt::Value TRegistry::Standard() { return GetValue(""); }

// NIL only reads. Any other value is written to the default value, and the method returns what the
// key then holds.
rt::Value TRegistry::Standard(const rt::Value& value) {
    if (!value.IsNil()) SetValue("", value);
    return GetValue("");
}

// A non-text setting leaves the current setting as it is.
const std::string& TRegistry::ReadBinType(const rt::Value& setting) {
    if (setting.IsText()) cReadBinaryTypeAs_ = setting.Text();
    return cReadBinaryTypeAs_;
}

const std::string& TRegistry::SaveStringType(const rt::Value& setting) {
    if (setting.IsText()) cSaveStringTypeAs_ = setting.Text();
    return cSaveStringTypeAs_;
}

}  // namespace vido
