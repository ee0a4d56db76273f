/*
 * Exercises the registry store, which keeps keys and typed values in one INI-style file. The tests
 * cover key creation and lookup with names compared without regard to case, values that survive a
 * reload, info and enumeration under buffer limits, deletion, and read-only roots. They also cover
 * whole-file replacement, damaged files that are set aside and reported, and writes from several
 * processes. The RegistryStore fixture owns a vt::RegistryFile; its Write and Reload let a test
 * put raw text in place and make the store read it again. The RegistryChild tests run only when a
 * cross-process test starts this binary again with the file path in the environment. The VarBin
 * tests check that Var2Bin output comes back through Bin2Var and that malformed bytes give nil.
 */
#include "platform/registry/registry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QDir>

#include <gtest/gtest.h>

#include "platform/registry/varbin.h"
#include "tests/support/registryfile.h"

namespace reg = platform::registry;
using namespace std::string_literals;

namespace {

class RegistryStore : public ::testing::Test {
protected:
    // A test stops here, before touching the store, if registry_ reports it is not valid.
    void SetUp() override { ASSERT_TRUE(registry_.IsValid()); }

    // Opens the key with full access, creating it and any missing keys above it. The caller closes
    // the handle.
    reg::HKey Create(reg::HKey root, const std::string& path) {
        reg::HKey k = 0;
        EXPECT_EQ(reg::RegCreateKeyEx(root, path, reg::KEY_ALL_ACCESS, &k), reg::kSuccess) << path;
        return k;
    }
    // Creates the key, writes one value, closes the key again, and returns the result of the
    // write.
    long Set(reg::HKey root, const std::string& path, const std::string& name, std::uint32_t type,
             const std::string& data) {
        reg::HKey k = Create(root, path);
        long rc = reg::RegSetValueEx(k, name, type, data);
        reg::RegCloseKey(k);
        return rc;
    }
    // Returns the result code, type and bytes as a tuple, unpacked below with structured bindings
    // or std::get.
    static auto Get(reg::HKey root, const std::string& path, const std::string& name) {
        return vt::ReadRegistryValue(root, path, name);
    }

    vt::RegistryFile registry_;
};

// Opening before creation gives kFileNotFound. Creating a deep path reports created, and creating
// an existing key spelled in another case reports not created.
TEST_F(RegistryStore, KeysExistOnlyOnceCreatedWithEveryKeyAbove) {
    reg::HKey k = 0;
    EXPECT_EQ(reg::RegOpenKeyEx(reg::kCurrentUser, "Software\\QVZ", reg::KEY_READ, &k),
              reg::kFileNotFound);
    bool created = false;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::kCurrentUser, "Software\\QVZ\\Server", reg::KEY_ALL_ACCESS,
                                  &k, &created),
              reg::kSuccess);
    EXPECT_TRUE(created);
    reg::RegCloseKey(k);
    ASSERT_EQ(
        reg::RegCreateKeyEx(reg::kCurrentUser, "software\\qvz", reg::KEY_ALL_ACCESS, &k, &created),
        reg::kSuccess);
    EXPECT_FALSE(created);
    reg::RegCloseKey(k);
    // Names compare without regard to case; the root itself always opens.
    for (const char* path : {"Software\\QVZ", "SOFTWARE\\qvz\\SERVER", "", "\\Software\\"}) {
        EXPECT_EQ(reg::RegOpenKeyEx(reg::kCurrentUser, path, reg::KEY_READ, &k), reg::kSuccess)
            << path;
        reg::RegCloseKey(k);
    }
    // The roots are separate trees, so a key created under kCurrentUser is not found under
    // kLocalMachine. A handle that was never issued is refused by open and close alike.
    EXPECT_EQ(reg::RegOpenKeyEx(reg::kLocalMachine, "Software", reg::KEY_READ, &k),
              reg::kFileNotFound);
    EXPECT_EQ(reg::RegOpenKeyEx(0x12345, "", reg::KEY_READ, &k), reg::kInvalidHandle);
    EXPECT_EQ(reg::RegCloseKey(0x12345), reg::kInvalidHandle);
}

// Each type keeps its exact bytes, embedded NULs included. The cases also cover the empty value
// name, empty data, and a name made of characters that have meaning in INI files.
TEST_F(RegistryStore, ValuesKeepTypeAndBytesAndTheirNamesCase) {
    const std::string binary("\x00\x01\xFF\r\n\0x"s);
    const struct {
        std::string name;
        std::uint32_t type;
        std::string data;
    } cases[] = {
        {"", reg::REG_SZ, "default\0"s},
        {"Path", reg::REG_SZ, "C:\\Program Files\\PostgreSQL\0"s},
        {"Empty", reg::REG_SZ, "\0"s},
        {"Expand", reg::REG_EXPAND_SZ, "%HOME%\\x\0"s},
        {"Bin", reg::REG_BINARY, binary},
        {"Dword", reg::REG_DWORD, "\xFF\xFF\xFF\xFF"s},
        {"Multi", reg::REG_MULTI_SZ, "a\0b\0\0"s},
        {"Qword", reg::REG_QWORD, "\1\0\0\0\0\0\0\0"s},
        {"None", reg::REG_NONE, ""},
        {"Čudno ime / sa \\ i = [x]", reg::REG_SZ, "š\0"s},
    };
    for (const auto& c : cases)
        ASSERT_EQ(Set(reg::kCurrentUser, "Software\\Test", c.name, c.type, c.data), reg::kSuccess);
    registry_.Reload();  // forget the cached tree: read the file again
    for (const auto& c : cases) {
        auto [rc, type, data] = Get(reg::kCurrentUser, "Software\\Test", c.name);
        EXPECT_EQ(rc, reg::kSuccess) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    // Another case of the name overwrites the value and keeps the name as first written.
    ASSERT_EQ(Set(reg::kCurrentUser, "Software\\Test", "PATH", reg::REG_SZ, "D:\0"s),
              reg::kSuccess);
    // A lookup in a third case, "path", finds the value written as "PATH".
    EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "Software\\Test", "path")), "D:\0"s);
    reg::HKey k = Create(reg::kCurrentUser, "Software\\Test");
    std::string name;
    std::uint32_t type;
    std::string data;
    // Values enumerate in the order first written, so index 1 is Path. It still carries the case
    // it was first written with.
    ASSERT_EQ(reg::RegEnumValue(k, 1, 100, &name, &type, &data, 100), reg::kSuccess);
    EXPECT_EQ(name, "Path");
    EXPECT_EQ(std::get<0>(Get(reg::kCurrentUser, "Software\\Test", "Missing")), reg::kFileNotFound);
    reg::RegCloseKey(k);
}

// A holds three subkeys and two values. The longest subkey name, gamma12, has 7 characters, the
// longest value name 11, and the largest data 9 bytes; the info counts no terminating NUL.
TEST_F(RegistryStore, InfoAndEnumerationWithBufferLimits) {
    Set(reg::kCurrentUser, "A\\beta", "x", reg::REG_SZ, "12345\0"s);
    Set(reg::kCurrentUser, "A\\Alpha", "", reg::REG_SZ, "1\0"s);
    Set(reg::kCurrentUser, "A\\gamma12", "", reg::REG_SZ, "1\0"s);
    Set(reg::kCurrentUser, "A", "LongestName", reg::REG_BINARY, "123456789");
    Set(reg::kCurrentUser, "A", "b", reg::REG_DWORD, "\5\0\0\0"s);
    reg::HKey k = 0;
    ASSERT_EQ(reg::RegOpenKeyEx(reg::kCurrentUser, "A", reg::KEY_READ, &k), reg::kSuccess);
    reg::KeyInfo info;
    ASSERT_EQ(reg::RegQueryInfoKey(k, &info), reg::kSuccess);
    EXPECT_EQ(info.subKeys, 3u);
    EXPECT_EQ(info.maxSubKeyLen, 7u);
    EXPECT_EQ(info.values, 2u);
    EXPECT_EQ(info.maxValueNameLen, 11u);
    EXPECT_EQ(info.maxValueLen, 9u);
    EXPECT_GT(info.lastWriteTime, 116444736000000000ull);  // after 1970

    std::string name;
    std::uint64_t written = 0;
    std::vector<std::string> names;
    // Enumeration stops at kNoMoreItems. A limit of 8 fits every name here. Names come back sorted
    // without regard to case, each keeping its own case: beta was created before Alpha.
    for (std::uint32_t i = 0;; ++i) {
        long rc = reg::RegEnumKeyEx(k, i, 8, &name, &written);
        if (rc == reg::kNoMoreItems) break;
        ASSERT_EQ(rc, reg::kSuccess);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma12"}));
    EXPECT_EQ(reg::RegEnumKeyEx(k, 2, 7, &name, &written), reg::kMoreData);  // 7 + NUL > 7

    std::uint32_t type;
    std::string data;
    // Index 0 is LongestName. Its 11 characters need a name limit of 12, because the limit counts
    // a NUL. The data limit counts bytes exactly, so 9 bytes need 9. RegQueryValueEx applies the
    // same data limit and matches the name in any case.
    EXPECT_EQ(reg::RegEnumValue(k, 0, 11, &name, &type, &data, 100), reg::kMoreData);
    EXPECT_EQ(reg::RegEnumValue(k, 0, 12, &name, &type, &data, 8), reg::kMoreData);
    EXPECT_EQ(reg::RegEnumValue(k, 0, 12, &name, &type, &data, 9), reg::kSuccess);
    EXPECT_EQ(reg::RegQueryValueEx(k, "longestname", &type, &data, 8), reg::kMoreData);
    // There are only two values, so index 2 is past the end.
    EXPECT_EQ(reg::RegEnumValue(k, 2, 12, &name, &type, &data, 9), reg::kNoMoreItems);
    // A handle opened for reading cannot write.
    EXPECT_EQ(reg::RegSetValueEx(k, "z", reg::REG_SZ, "z"), reg::kAccessDenied);
    reg::RegCloseKey(k);
}

// A key that still has a subkey cannot be deleted, while a deeper path goes in one call with case
// ignored, and an empty name is refused. Deleting a value ignores case, and a second delete
// reports not found.
TEST_F(RegistryStore, DeletingValuesAndKeys) {
    Set(reg::kCurrentUser, "A\\B\\C", "v", reg::REG_SZ, "1\0"s);
    reg::HKey a = Create(reg::kCurrentUser, "A");
    EXPECT_EQ(reg::RegDeleteKey(a, "B"), reg::kAccessDenied);  // still has a subkey
    EXPECT_EQ(reg::RegDeleteKey(a, "b\\c"), reg::kSuccess);
    EXPECT_EQ(reg::RegDeleteKey(a, "B\\C"), reg::kFileNotFound);
    EXPECT_EQ(reg::RegDeleteKey(a, ""), reg::kInvalidParameter);
    reg::HKey b = Create(reg::kCurrentUser, "A\\B");
    EXPECT_EQ(reg::RegSetValueEx(b, "x", reg::REG_SZ, "1\0"s), reg::kSuccess);
    EXPECT_EQ(reg::RegDeleteValue(b, "X"), reg::kSuccess);
    EXPECT_EQ(reg::RegDeleteValue(b, "X"), reg::kFileNotFound);
    EXPECT_EQ(reg::RegDeleteKey(a, "B"), reg::kSuccess);
    // The handle of a deleted key answers that its key is gone.
    EXPECT_EQ(reg::RegSetValueEx(b, "x", reg::REG_SZ, "1\0"s), reg::kKeyDeleted);
    reg::RegCloseKey(b);
    reg::RegCloseKey(a);
}

TEST_F(RegistryStore, ReadOnlyRootRefusesEveryWriteButReads) {
    // The readonly setting lists roots whose keys can be read and opened with some access masks
    // but not others, and never created or deleted. A key section holds its path and a counted
    // list of values, each with a name, type and data in hexadecimal.
    registry_.Write(
        "[General]\n"
        "readonly=HKEY_LOCAL_MACHINE, HKEY_USERS\n"
        "[k1]\n"
        "path=@ByteArray(HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\QVZ\\\\Server)\n"
        "values\\size=1\n"
        "values\\1\\name=@ByteArray(Path)\n"
        "values\\1\\type=1\n"
        "values\\1\\data=433a5c504700\n");
    registry_.Reload();
    auto [rc, type, data] = Get(reg::kLocalMachine, "SOFTWARE\\QVZ\\Server", "path");
    EXPECT_EQ(rc, reg::kSuccess);
    EXPECT_EQ(data, "C:\\PG\0"s);
    reg::HKey k = 0;
    EXPECT_EQ(reg::RegOpenKeyEx(reg::kLocalMachine, "SOFTWARE\\QVZ", 1, &k), reg::kSuccess);
    reg::RegCloseKey(k);
    EXPECT_EQ(reg::RegOpenKeyEx(reg::kLocalMachine, "SOFTWARE\\QVZ", 131079, &k),
              reg::kAccessDenied);
    EXPECT_EQ(reg::RegOpenKeyEx(reg::kLocalMachine, "SOFTWARE", 4, &k), reg::kAccessDenied);
    EXPECT_EQ(reg::RegCreateKeyEx(reg::kLocalMachine, "SOFTWARE\\QVZ", reg::KEY_ALL_ACCESS, &k),
              reg::kAccessDenied);
    EXPECT_EQ(reg::RegCreateKeyEx(reg::kLocalMachine, "SOFTWARE\\New", reg::KEY_ALL_ACCESS, &k),
              reg::kAccessDenied);
    EXPECT_EQ(reg::RegDeleteKey(reg::kLocalMachine, "SOFTWARE\\QVZ\\Server"), reg::kAccessDenied);
    // The mark survives writes under another root.
    EXPECT_EQ(Set(reg::kCurrentUser, "X", "v", reg::REG_SZ, "1\0"s), reg::kSuccess);
    registry_.Reload();
    EXPECT_EQ(reg::RegCreateKeyEx(reg::kLocalMachine, "SOFTWARE\\New", reg::KEY_ALL_ACCESS, &k),
              reg::kAccessDenied);
    // kUsers is in the readonly list too, so it refuses creation even though it holds no keys.
    EXPECT_EQ(reg::RegCreateKeyEx(reg::kUsers, "X", reg::KEY_ALL_ACCESS, &k), reg::kAccessDenied);
}

// The inode number must differ after the second write.
TEST_F(RegistryStore, WritesReplaceTheFileWhole) {
    Set(reg::kCurrentUser, "A", "v", reg::REG_SZ, "1\0"s);
    auto inode = std::filesystem::status(registry_.Path()).type();
    EXPECT_EQ(inode, std::filesystem::file_type::regular);
    struct stat before {};
    ::stat(registry_.Path().c_str(), &before);
    Set(reg::kCurrentUser, "A", "w", reg::REG_SZ, "2\0"s);
    struct stat after {};
    ::stat(registry_.Path().c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    // Nothing but the file and its lock file is left in its folder.
    EXPECT_EQ(QDir(registry_.Folder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"registry.ini", "registry.ini.lock"}));
    // A second writer's change made while this process holds the old tree is read back
    // before the next change, so neither is lost.
    registry_.Write("[k1]\npath=@ByteArray(HKEY_USERS\\\\Other)\n");
    EXPECT_EQ(Set(reg::kCurrentUser, "A", "x", reg::REG_SZ, "3\0"s), reg::kSuccess);
    reg::HKey k = 0;
    EXPECT_EQ(reg::RegOpenKeyEx(reg::kUsers, "Other", reg::KEY_READ, &k), reg::kSuccess);
    reg::RegCloseKey(k);
    // The other writer's text held only Other. Its file is what the store read back, so v and w
    // are gone and x was added on top.
    EXPECT_EQ(std::get<0>(Get(reg::kCurrentUser, "A", "v")), reg::kFileNotFound);
    EXPECT_EQ(std::get<0>(Get(reg::kCurrentUser, "A", "x")), reg::kSuccess);
}

// The files kept aside in the registry file's folder, oldest first.
QStringList DamagedCopies(const vt::RegistryFile& registry) {
    // The caller's kept.back() is therefore the newest copy.
    return QDir(registry.Folder())
        .entryList({"registry.ini.damaged-*"}, QDir::Files, QDir::Time | QDir::Reversed);
}

// Reads a whole file as bytes. A file that cannot be opened gives an empty string.
std::string TextOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both tails follow a good key: one breaks a section header, and one names a root the store does
// not know.
TEST_F(RegistryStore, FileWithErrorsIsReadButNeverRewritten) {
    const std::string good =
        "[k1]\n"
        "path=@ByteArray(HKEY_CURRENT_USER\\\\A)\n"
        "values\\size=1\n"
        "values\\1\\name=@ByteArray(v)\n"
        "values\\1\\type=1\n"
        "values\\1\\data=3100\n";
    const std::string bad[] = {
        "[k2\npath=@ByteArray(HKEY_CURRENT_USER\\\\B)\n",   // broken section header
        "[k2]\npath=@ByteArray(HKEY_LOCAL_MACHIN\\\\B)\n",  // no known root
    };
    for (const std::string& tail : bad) {
        SCOPED_TRACE(tail);
        const std::string text = good + tail;
        // Counting the copies before each case lets both cases share one folder.
        const qsizetype keptBefore = DamagedCopies(registry_).size();
        registry_.Write(text);
        registry_.Reload();
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "v")), "1\0"s);
        // The damaged file went aside untouched, under a name of its own, and the store goes
        // on in a new file with what it read.
        const QStringList kept = DamagedCopies(registry_);
        ASSERT_EQ(kept.size(), keptBefore + 1);
        const std::string aside = (registry_.Folder() + "/" + kept.back()).toStdString();
        EXPECT_EQ(TextOf(aside), text);
        reg::HKey k = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kCurrentUser, "C", reg::KEY_ALL_ACCESS, &k),
                  reg::kSuccess);
        reg::RegCloseKey(k);
        ASSERT_EQ(reg::RegOpenKeyEx(reg::kCurrentUser, "A", reg::KEY_ALL_ACCESS, &k),
                  reg::kSuccess);
        EXPECT_EQ(reg::RegSetValueEx(k, "w", reg::REG_SZ, "2\0"s), reg::kSuccess);
        reg::RegCloseKey(k);
        registry_.Reload();
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "v")), "1\0"s);
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "w")), "2\0"s);
        EXPECT_EQ(reg::RegOpenKeyEx(reg::kCurrentUser, "C", reg::KEY_READ, &k), reg::kSuccess);
        reg::RegCloseKey(k);
        // Writes never touch the copy.
        EXPECT_EQ(TextOf(aside), text);
        EXPECT_EQ(DamagedCopies(registry_).size(), keptBefore + 1);
    }
}

// Files a rewrite would change: entries beyond the value count, bytes that are not UTF-8,
// settings the store does not know. Each is read as far as it goes, kept aside untouched
// and reported once; the values read go on in a new file that takes changes again. What
// the store writes itself, odd bytes included, is never taken for one.
TEST_F(RegistryStore, DamagedFileIsNeverRewrittenAndReportedOnce) {
    struct Report {
        std::string file, fault, keptAs;
        std::vector<std::string> leftOut;
    };
    std::vector<Report> reports;
    // SetDamageReport returns the reporter it replaces, which is put back at the end for other
    // tests.
    reg::DamageReport previous =
        reg::SetDamageReport([&](const std::string& file, const std::string& fault,
                                 const std::string& keptAs, const std::vector<std::string>& left) {
            reports.push_back({file, fault, keptAs, left});
        });
    const std::string head =
        "[k1]\n"
        "path=@ByteArray(HKEY_CURRENT_USER\\\\A)\n";
    const std::string v1 =
        "values\\1\\name=@ByteArray(v)\n"
        "values\\1\\type=1\n"
        "values\\1\\data=3100\n";
    const std::string v2 =
        "values\\2\\name=@ByteArray(w)\n"
        "values\\2\\type=1\n"
        "values\\2\\data=3200\n";
    struct Case {
        const char* what;
        std::string text;
        bool secondRead;  // "w" is read too
    };
    // head, v1 and v2 build key A with values v and w, and each case breaks one thing. A count
    // above or below the entries is reported, yet both values are still read.
    const Case cases[] = {
        {"count below the entries", head + "values\\size=1\n" + v1 + v2, true},
        {"count above the entries", head + "values\\size=3\n" + v1 + v2, true},
        {"no count", head + v1, false},
        {"name not UTF-8",
         head + "values\\size=2\n" + v1 +
             "values\\2\\name=@ByteArray(caf\xe9)\nvalues\\2\\type=1\n"
             "values\\2\\data=3200\n",
         false},
        {"plain name not UTF-8",
         head + "values\\size=2\n" + v1 + "values\\2\\name=caf\xe9\nvalues\\2\\data=3200\n", false},
        {"path not UTF-8",
         "[k1]\npath=@ByteArray(HKEY_CURRENT_USER\\\\A\\\\\xe8)\n[k2]\n" + head.substr(5) +
             "values\\size=1\n" + v1,
         false},
        {"data not hexadecimal",
         head + "values\\size=2\n" + v1 + "values\\2\\name=@ByteArray(w)\nvalues\\2\\data=3g00\n",
         false},
        {"type no number",
         head + "values\\size=2\n" + v1 + "values\\2\\name=@ByteArray(w)\nvalues\\2\\type=sz\n",
         false},
        {"name twice",
         head + "values\\size=2\n" + v1 + "values\\2\\name=@ByteArray(V)\nvalues\\2\\data=3200\n",
         false},
        {"unknown setting in a key", head + "note=x\nvalues\\size=1\n" + v1, false},
        {"unknown setting in a value", head + "values\\size=1\n" + v1 + "values\\1\\x=1\n", false},
        {"unknown top setting", "[General]\nreadonly=\nowner=me\n" + head + "values\\size=1\n" + v1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        registry_.Write(c.text);
        registry_.Reload();
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "v")), "1\0"s);
        if (c.secondRead) {
            EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "w")), "2\0"s);
        }
        // Exactly one report per damaged file. It names the file, gives a fault text, and gives
        // the path of the copy, which starts with the file's path and ".damaged-".
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].file, registry_.Path());
        EXPECT_FALSE(reports[0].fault.empty());
        EXPECT_EQ(reports[0].keptAs.rfind(registry_.Path() + ".damaged-", 0), 0u)
            << reports[0].keptAs;
        EXPECT_EQ(TextOf(reports[0].keptAs), c.text);
        reg::HKey k = 0;
        ASSERT_EQ(reg::RegOpenKeyEx(reg::kCurrentUser, "A", reg::KEY_ALL_ACCESS, &k),
                  reg::kSuccess);
        EXPECT_EQ(reg::RegSetValueEx(k, "x", reg::REG_SZ, "3\0"s), reg::kSuccess);
        reg::RegCloseKey(k);
        registry_.Reload();  // the new file is read whole: nothing more is reported
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "v")), "1\0"s);
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "x")), "3\0"s);
        if (c.secondRead) {
            EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "w")), "2\0"s);
        }
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(TextOf(reports[0].keptAs), c.text);
    }

    // A file the store wrote itself, names with any bytes included, is read whole.
    reports.clear();
    // Empty text starts a store with no keys. The names include bytes that are not valid UTF-8,
    // valid multi-byte UTF-8, characters with meaning in INI files, an empty name and control
    // bytes, and the key path itself is not UTF-8.
    registry_.Write("");
    registry_.Reload();
    const std::string names[] = {"caf\xe9", "\xc4\x8d\xc4\x87", "a=b;c", "", "\x01\x7f"};
    for (const std::string& name : names)
        ASSERT_EQ(Set(reg::kCurrentUser, "A\\\xe8", name, reg::REG_BINARY, name + "\xff"),
                  reg::kSuccess);
    // Reload then write again: the file the store wrote must be read whole and written over
    // without any report.
    registry_.Reload();
    EXPECT_EQ(Set(reg::kCurrentUser, "A\\\xe8", "more", reg::REG_SZ, "\0"s), reg::kSuccess);
    for (const std::string& name : names)
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A\\\xe8", name)), name + "\xff");
    EXPECT_TRUE(reports.empty());
    reg::SetDamageReport(previous);
}

// A name that is not UTF-8 would be read changed and saved under another name: its entry
// stays in the copy kept aside only, and the report names it.
TEST_F(RegistryStore, ANameThatIsNotUtf8IsLeftOutOfTheNewFileAndNamed) {
    std::vector<std::string> leftOut;
    reg::DamageReport previous =
        reg::SetDamageReport([&](const std::string&, const std::string&, const std::string&,
                                 const std::vector<std::string>& left) { leftOut = left; });
    const std::string head = "[k1]\npath=@ByteArray(HKEY_CURRENT_USER\\\\A)\nvalues\\size=2\n";
    const std::string v1 =
        "values\\1\\name=@ByteArray(v)\nvalues\\1\\type=1\nvalues\\1\\data=3100\n";
    struct Case {
        const char* what;
        std::string text;
        const char* left;  // as the report names it: as read, the bytes not UTF-8 changed
    } cases[] = {
        {"value name",
         head + v1 +
             "values\\2\\name=@ByteArray(caf\xe9)\nvalues\\2\\type=1\nvalues\\2\\data=3200\n",
         "HKEY_CURRENT_USER\\A\\caf?"},
        {"plain value name", head + v1 + "values\\2\\name=caf\xe9\nvalues\\2\\data=3200\n",
         "HKEY_CURRENT_USER\\A\\caf"},
        {"key path",
         "[k1]\npath=@ByteArray(HKEY_CURRENT_USER\\\\A\\\\caf\xe9)\nvalues\\size=1\n"
         "values\\1\\name=@ByteArray(w)\nvalues\\1\\type=1\nvalues\\1\\data=3200\n[k2]\n" +
             head.substr(5) + v1,
         "HKEY_CURRENT_USER\\A\\caf?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leftOut.clear();
        registry_.Write(c.text);
        registry_.Reload();
        EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "A", "v")), "1\0"s);
        // Exactly one entry is left out. It is named by root, key path and value name.
        EXPECT_EQ(leftOut, std::vector<std::string>{c.left});
        // The new file holds no entry under a changed name.
        const std::string live = TextOf(registry_.Path());
        // Neither the changed name nor the left-out entry's data text may appear in the new file.
        EXPECT_EQ(live.find("caf"), std::string::npos) << live;
        EXPECT_EQ(live.find("3200"), std::string::npos) << live;
    }
    reg::SetDamageReport(previous);
}

// The other half of PersistsAcrossProcesses: runs only in the child that test starts.
TEST(RegistryChild, WritesValue) {
    const char* file = std::getenv("VIDO_REGISTRY_CHILD_FILE");
    if (!file) GTEST_SKIP() << "runs only as the child of PersistsAcrossProcesses";
    // The child points the store at the parent's file, given in the environment, before any
    // access.
    reg::SetRegistryFile(file);
    reg::HKey k = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::kCurrentUser, "Software\\Child", reg::KEY_ALL_ACCESS, &k),
              reg::kSuccess);
    ASSERT_EQ(reg::RegSetValueEx(k, "FromChild", reg::REG_DWORD, "\x2A\0\0\0"s), reg::kSuccess);
    reg::RegCloseKey(k);
}

TEST_F(RegistryStore, PersistsAcrossProcesses) {
    Set(reg::kCurrentUser, "Software\\Parent", "v", reg::REG_SZ, "p\0"s);
    // The child runs this same binary again through /proc/self/exe, filtered to the child test.
    // Exit status 127 marks a failed exec.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("VIDO_REGISTRY_CHILD_FILE", registry_.Path().c_str(), 1);
        ::execl("/proc/self/exe", "test_registry", "--gtest_filter=RegistryChild.WritesValue",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The name is looked up in lower case, so it matches the child's FromChild. The parent's
    // earlier value must still be there after the child's write.
    auto [rc, type, data] = Get(reg::kCurrentUser, "Software\\Child", "fromchild");
    EXPECT_EQ(rc, reg::kSuccess);
    EXPECT_EQ(type, reg::REG_DWORD);
    EXPECT_EQ(data, "\x2A\0\0\0"s);
    EXPECT_EQ(std::get<2>(Get(reg::kCurrentUser, "Software\\Parent", "v")), "p\0"s);
}

// Half of TwoProcessesWritingAtOnceLoseNothing: 150 values, each in a call of its own.
TEST(RegistryChild, WritesManyValues) {
    const char* file = std::getenv("VIDO_REGISTRY_CHILD_FILE");
    const char* prefix = std::getenv("VIDO_REGISTRY_CHILD_PREFIX");
    if (!file || !prefix) GTEST_SKIP() << "runs only as a child of TwoProcessesWritingAtOnce";
    // The prefix keeps the two children's value names apart, so each of them must end up with 150
    // names of its own.
    reg::SetRegistryFile(file);
    for (int i = 0; i < 150; ++i) {
        reg::HKey k = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kCurrentUser, "Software\\Race", reg::KEY_ALL_ACCESS, &k),
                  reg::kSuccess);
        ASSERT_EQ(reg::RegSetValueEx(k, prefix + std::to_string(i), reg::REG_SZ, "x\0"s),
                  reg::kSuccess);
        reg::RegCloseKey(k);
    }
}

// Both children start before either is waited for, so their 150 writes each overlap. All 300 names
// must be present afterwards.
TEST_F(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
    pid_t pids[2];
    for (int p = 0; p < 2; ++p) {
        pids[p] = ::fork();
        ASSERT_GE(pids[p], 0);
        if (pids[p] == 0) {
            ::setenv("VIDO_REGISTRY_CHILD_FILE", registry_.Path().c_str(), 1);
            ::setenv("VIDO_REGISTRY_CHILD_PREFIX", p == 0 ? "a" : "b", 1);
            ::execl("/proc/self/exe", "test_registry",
                    "--gtest_filter=RegistryChild.WritesManyValues", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);  // every write answered success
    }
    // The store is read again from the file so that the parent sees what the children left.
    registry_.Reload();
    int missing = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 150; ++i)
            if (std::get<0>(Get(reg::kCurrentUser, "Software\\Race", prefix + std::to_string(i))) !=
                reg::kSuccess)
                ++missing;
    EXPECT_EQ(missing, 0);
}

// Elements are indexed from 1, back[1] to back[9]: text with a NUL, a number with 2 decimals, an
// integer, a date, an empty date, both booleans, a nested list holding nil, and an empty array.
TEST(VarBin, RoundTripsArraysOfEveryPlainKind) {
    rt::Value inner = rt::Value::List({"x", rt::Value()});
    rt::Value v = rt::Value::List({"text\0with nul"s, rt::Value::Num(12.5, 2), -3,
                                   rt::Date::FromYmd(2026, 12, 31), rt::Date(), true, false, inner,
                                   rt::Value::NewArray()});
    std::string bin = platform::Var2Bin(v);
    rt::Value back = platform::Bin2Var(bin);
    ASSERT_TRUE(back.IsArray());
    ASSERT_EQ(back.Size(), 9u);
    EXPECT_EQ(back[1].Text(), "text\0with nul"s);
    // The number keeps its 2 decimals, so it prints as 12.50 and not 12.5.
    EXPECT_EQ(back[2].ToText(), "12.50");
    EXPECT_EQ(back[3].Double(), -3);
    EXPECT_EQ(back[4].AsDate(), rt::Date::FromYmd(2026, 12, 31));
    EXPECT_TRUE(back[5].IsDate() && back[5].AsDate().IsEmpty());
    EXPECT_TRUE(back[6].Bool());
    EXPECT_FALSE(back[7].Bool());
    EXPECT_EQ(back[8][1].Text(), "x");
    EXPECT_TRUE(back[8][2].IsNil());
    EXPECT_EQ(back[9].Size(), 0u);
}

// Every proper prefix of a valid encoding must give nil, as must the hand-built inputs below that
// each begin with "VB1:".
TEST(VarBin, MalformedBytesGiveNil) {
    std::string good = platform::Var2Bin(rt::Value::List({"abc", 1, rt::Value::List({true})}));
    // Every truncation, a wrong header, trailing bytes, a lying count or length.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_TRUE(platform::Bin2Var(good.substr(0, n)).IsNil()) << n;
    EXPECT_TRUE(platform::Bin2Var("XX" + good.substr(2)).IsNil());
    EXPECT_TRUE(platform::Bin2Var(good + "U").IsNil());
    EXPECT_TRUE(platform::Bin2Var("VB1:A\xFF\xFF\xFF\xFF"s).IsNil());
    EXPECT_TRUE(platform::Bin2Var("VB1:C\xFF\xFF\xFF\x7F"
                                  "abc"s)
                    .IsNil());
    EXPECT_TRUE(platform::Bin2Var("VB1:D2026133 "s).IsNil());
    EXPECT_TRUE(platform::Bin2Var("VB1:Q"s).IsNil());
    // Nesting deeper than any real value must not exhaust the stack.
    std::string deep = "VB1:";
    // 100000 levels of nesting with one final element; decoding must give nil without recursing
    // that deep.
    for (int i = 0; i < 100000; ++i) deep += "A\x01\0\0\0"s;
    deep += "U";
    EXPECT_TRUE(platform::Bin2Var(deep).IsNil());
}

}  // namespace
