#pragma once
// A key store of our own in place of the Windows registry: a tree of keys under the six
// root keys, typed values held as raw bytes, value and key names compared without regard
// to case (case kept), and the Windows result codes. The whole tree lives in one INI file
// per machine; every change rewrites a temporary file and renames it over the old one,
// holding a lock file beside it from the reading on, so processes never lose each
// other's writes.
// A root listed under "readonly" in the file refuses every write, as a root the user has
// no rights to. A file that cannot be read whole (a syntax error, a key of no known root,
// an entry or setting the store does not know, bytes that are not UTF-8, a value list
// whose count disagrees with its entries, bad hex data, a value name twice) is read as far
// as it goes and never rewritten: it is kept beside under a time-stamped ".damaged-" name,
// and what could be read is written to a new file in its place, so the values go on being
// used and changes are saved again. Where no such name can be made, the file stays where it
// is and every write fails with kWriteFault, so what could not be read is not lost. Each
// such file is reported once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

using HKey = std::uint32_t;

// Predefined root handles.
constexpr HKey kClassesRoot = 0x80000000u;
constexpr HKey kCurrentUser = 0x80000001u;
constexpr HKey kLocalMachine = 0x80000002u;
constexpr HKey kUsers = 0x80000003u;
constexpr HKey kCurrentConfig = 0x80000005u;
constexpr HKey kDynData = 0x80000006u;

// Result codes (Windows numbering).
enum : long {
    kSuccess = 0,
    kFileNotFound = 2,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kWriteFault = 29,
    kInvalidParameter = 87,
    kMoreData = 234,
    kNoMoreItems = 259,
    kKeyDeleted = 1018,
};

// Value types.
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// Access bits: the single rights, then the usual combinations of them.
enum : std::uint32_t {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

struct KeyInfo {
    std::string className;
    std::uint32_t subKeys = 0;
    std::uint32_t maxSubKeyLen = 0;  // bytes, without the terminating NUL
    std::uint32_t maxClassLen = 0;
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLen = 0;  // bytes, without the terminating NUL
    std::uint32_t maxValueLen = 0;      // bytes of the largest value's data
    std::uint32_t securityDescriptor = 0;
    std::uint64_t lastWriteTime = 0;  // Windows file time (100 ns since 1601-01-01 UTC)
};

// The INI file: SetRegistryFile wins, else the environment variable VIDO_REGISTRY_FILE,
// else vido/registry.ini under the user's configuration folder. An empty path restores
// that default.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();

// Where a file that cannot be read whole is reported, with the first fault found, the
// name it is now kept under ("" when it stays in place) and the entries left out because
// their names are not UTF-8 (read changed, they would be saved under another name): each
// "<key path>\<value name>" or "<key path>" as read; once per version of the file. By
// default a line on standard error. It runs while the store is locked, so it must not call
// back into the registry. Returns the previous one.
using DamageReport =
    std::function<void(const std::string& file, const std::string& fault, const std::string& keptAs,
                       const std::vector<std::string>& leftOut)>;
DamageReport SetDamageReport(DamageReport report);

// Name of a root handle ("HKEY_CURRENT_USER"), empty for anything else.
std::string RootName(HKey root);

// Sub-paths are names separated by "\"; empty parts are skipped, an empty sub-path is the
// root itself. Handles stay valid until RegCloseKey.
long RegOpenKeyEx(HKey root, std::string_view subPath, std::uint32_t access, HKey* key);
// Opens the key, creating it and any missing key above it. created (may be null) tells
// whether the key was new.
long RegCreateKeyEx(HKey root, std::string_view subPath, std::uint32_t access, HKey* key,
                    bool* created = nullptr);
long RegQueryInfoKey(HKey key, KeyInfo* info);
// name must fit capacity bytes with its terminating NUL, else kMoreData.
long RegEnumKeyEx(HKey key, std::uint32_t index, std::uint32_t capacity, std::string* name,
                  std::uint64_t* lastWriteTime);
long RegEnumValue(HKey key, std::uint32_t index, std::uint32_t nameCapacity, std::string* name,
                  std::uint32_t* type, std::string* data, std::uint32_t dataCapacity);
// The empty name is the key's default value.
long RegQueryValueEx(HKey key, std::string_view name, std::uint32_t* type, std::string* data,
                     std::uint32_t capacity);
long RegSetValueEx(HKey key, std::string_view name, std::uint32_t type, std::string_view data);
long RegDeleteValue(HKey key, std::string_view name);
// Deletes a subkey that has no subkeys of its own.
long RegDeleteKey(HKey key, std::string_view subKey);
long RegCloseKey(HKey key);

}  // namespace platform::registry
