/*
 * Tests TRegistry, an object that points at one registry key through a path that starts with a
 * root name. The fixture works on the store held by vt::RegistryFile and checks that the store is
 * valid before each test. Its helpers read values, write values and test for keys through the
 * platform registry calls directly, without TRegistry, so each test can compare what TRegistry
 * writes with what the store really holds. The tests cover path parsing, key creation, how values
 * map to stored types in both directions, the type settings, sorted listings, moving between keys,
 * read-only roots, the one-call entry functions and ATNUM.
 */
#include "vido/data/tregistry.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/support/registryfile.h"
#include "vido/data/regentry.h"

namespace reg = platform::registry;
using namespace std::string_literals;
using vido::TRegistry;

namespace {

class Registry : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a store
    // that did not open.
    void SetUp() override { ASSERT_TRUE(registry_.IsValid()); }

    // Raw value as the store holds it: {type, bytes}, type -1 when missing.
    std::pair<long, std::string> Raw(reg::HKey root, const std::string& path,
                                     const std::string& name) {
        auto [rc, type, data] = vt::ReadRegistryValue(root, path, name);
        // Any failure code becomes -1, which cannot collide with a real type because stored types
        // are unsigned; tests use this to tell a missing value from an empty REG_NONE one.
        return {rc == reg::kSuccess ? long(type) : -1, data};
    }
    // Creates the key path under the current-user root if needed. An ASSERT here returns only from
    // this helper, and gtest still records the test as failed.
    void PutRaw(const std::string& path, const std::string& name, std::uint32_t type,
                const std::string& data) {
        reg::HKey k = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kCurrentUser, path, reg::KEY_ALL_ACCESS, &k),
                  reg::kSuccess);
        ASSERT_EQ(reg::RegSetValueEx(k, name, type, data), reg::kSuccess);
        reg::RegCloseKey(k);
    }
    // A key counts as existing when it can be opened; the handle is closed again so no handles
    // stay open.
    bool Exists(reg::HKey root, const std::string& path) {
        reg::HKey k = 0;
        if (reg::RegOpenKeyEx(root, path, 1, &k) != reg::kSuccess) return false;
        reg::RegCloseKey(k);
        return true;
    }

    // Each test gets this store; one test rewrites its contents and reloads it.
    vt::RegistryFile registry_;
};

TEST_F(Registry, PathFormsAndTheRootContainmentRule) {
    reg::HKey k = 0;
    // Makes Software exist so the valid cases below resolve, while Software\Missing stays absent.
    reg::RegCreateKeyEx(reg::kCurrentUser, "Software", reg::KEY_ALL_ACCESS, &k);
    reg::RegCloseKey(k);
    const struct {
        const char* path;
        bool status;
        const char* keyName;
    } cases[] = {
        {"HKEY_CURRENT_USER\\Software", true, "\\HKEY_CURRENT_USER\\Software"},
        {"\\HKEY_CURRENT_USER\\Software", true, "\\HKEY_CURRENT_USER\\Software"},
        {"HKEY_CURRENT_USER", true, "\\HKEY_CURRENT_USER"},
        {"HKEY_CURRENT_USER\\software", true, "\\HKEY_CURRENT_USER\\software"},
        // The first root of the table found anywhere in the path wins.
        {"HKEY_CURRENT_USER\\Software\\HKEY_LOCAL_MACHINE", false,
         "\\HKEY_LOCAL_MACHINE\\Software\\HKEY_LOCAL_MACHINE"},
        {"HKEY_CURRENT_USER\\Software\\Missing", false, "\\HKEY_CURRENT_USER\\Software\\Missing"},
        {"HKLM\\Software", false, "\\"},
        {"", false, "\\"},
    };
    // Shows that the leading backslash is optional and that the case of a subkey is kept in
    // KeyName. An unknown root name or an empty path gives status false and KeyName "\\".
    for (const auto& c : cases) {
        auto r = TRegistry::New(c.path);
        EXPECT_EQ(r->Status(), c.status) << c.path;
        EXPECT_EQ(r->KeyName(), c.keyName) << c.path;
        // Each object from New is released here before the next case.
        r->Destroy();
    }
    // KeyName can be given back to Init.
    auto r = TRegistry::New("HKEY_CURRENT_USER\\Software");
    // KeyName returns the path with a leading backslash, and Init accepts that form again.
    r->Init(r->KeyName());
    EXPECT_TRUE(r->Status());
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER\\Software");
}

TEST_F(Registry, CreateFlagAndCreateMakeTheKeyWithEveryKeyAbove) {
    auto r = TRegistry::New("HKEY_CURRENT_USER\\Software\\QVZ\\Picker");
    EXPECT_FALSE(r->Status());
    EXPECT_FALSE(Exists(reg::kCurrentUser, "Software"));
    // Create makes the target key and every missing key above it in one call.
    r->Create();
    EXPECT_TRUE(r->Status());
    EXPECT_TRUE(Exists(reg::kCurrentUser, "Software\\QVZ\\Picker"));

    auto s = TRegistry::New("HKEY_USERS\\a\\b\\c", true);
    EXPECT_TRUE(s->Status());
    // The key was created as a\b\c; opening it in upper case succeeds because the store compares
    // key names without regard to case.
    EXPECT_TRUE(Exists(reg::kUsers, "A\\B\\C"));
    // Unknown roots never create anything.
    auto t = TRegistry::New("HKLM\\x", true);
    // Every operation on an object with an unknown root fails quietly and returns an empty or nil
    // result.
    t->Create();
    EXPECT_FALSE(t->Status());
    EXPECT_FALSE(t->SetValue("v", 1));
    EXPECT_TRUE(t->GetValue("v").IsNil());
    EXPECT_EQ(t->KeyList().Size(), 0u);
    EXPECT_EQ(t->ValueList().Size(), 0u);
}

// Text is stored as REG_SZ with a terminating zero byte, numbers as a four-byte little-endian
// REG_DWORD, and logicals and nil as an empty REG_NONE. For example 2.5 is stored as 3, and both
// -1 and 4294967295 are stored as four FF bytes.
TEST_F(Registry, WrittenValuesHaveTheirTypeAndBytesAndReadBack) {
    auto r = TRegistry::New("HKEY_CURRENT_USER\\Software\\Test", true);
    const struct {
        const char* name;
        rt::Value value;
        long type;
        std::string bytes;
    } cases[] = {
        {"Text", "abc", reg::REG_SZ, "abc\0"s},
        {"Empty", "", reg::REG_SZ, "\0"s},
        {"Five", 5, reg::REG_DWORD, "\x05\0\0\0"s},
        {"Minus", -1, reg::REG_DWORD, "\xFF\xFF\xFF\xFF"s},
        {"Round", 2.5, reg::REG_DWORD, "\x03\0\0\0"s},
        {"Unsigned", 4294967295.0, reg::REG_DWORD, "\xFF\xFF\xFF\xFF"s},
        {"Logical", true, reg::REG_NONE, ""},
        {"Nil", rt::Value(), reg::REG_NONE, ""},
    };
    // ASSERT stops the test at the first refused write, because the raw comparison would mean
    // nothing after it.
    for (const auto& c : cases) {
        ASSERT_TRUE(r->SetValue(c.name, c.value)) << c.name;
        auto [type, bytes] = Raw(reg::kCurrentUser, "Software\\Test", c.name);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    // A separate object reads the values, so they come from the store. The lower-case "text" still
    // finds "Text".
    auto other = TRegistry::New("HKEY_CURRENT_USER\\Software\\Test");  // a second object
    EXPECT_EQ(other->GetValue("text").Text(), "abc");
    // An empty string reads back as text, not as nil.
    EXPECT_TRUE(other->GetValue("Empty").IsText());
    EXPECT_EQ(other->GetValue("Empty").Text(), "");
    EXPECT_EQ(other->GetValue("Five").Double(), 5);
    EXPECT_EQ(other->GetValue("Minus").Double(), -1);
    // A DWORD is read as signed, so the value written as 4294967295 comes back as -1.
    EXPECT_EQ(other->GetValue("Unsigned").Double(), -1);
    // A REG_NONE value reads back as nil, so a logical does not survive a round trip.
    EXPECT_TRUE(other->GetValue("Logical").IsNil());
    EXPECT_TRUE(other->GetValue("Missing").IsNil());
    // Numbers outside 32 bits are refused rather than cut.
    EXPECT_FALSE(r->SetValue("Big", 4294967296.0));
    EXPECT_FALSE(r->SetValue("Small", -2147483649.0));
    EXPECT_EQ(Raw(reg::kCurrentUser, "Software\\Test", "Big").first, -1);

    // A list with mixed members, including a nested list, is serialised into one REG_BINARY value.
    rt::Value arr = rt::Value::List(
        {"x", 1.5, rt::Date::FromYmd(2026, 1, 2), true, rt::Value::List({"nested"})});
    ASSERT_TRUE(r->SetValue("Array", arr));
    EXPECT_EQ(Raw(reg::kCurrentUser, "Software\\Test", "Array").first, reg::REG_BINARY);
    rt::Value back = other->GetValue("Array");
    // List indices are 1-based: back[1] is the first member.
    ASSERT_EQ(back.Size(), 5u);
    EXPECT_EQ(back[1].Text(), "x");
    EXPECT_EQ(back[2].Double(), 1.5);
    EXPECT_EQ(back[3].AsDate(), rt::Date::FromYmd(2026, 1, 2));
    EXPECT_TRUE(back[4].Bool());
    EXPECT_EQ(back[5][1].Text(), "nested");

    // Text under "B" is binary without terminator; "C" and "N" read binary as text or number.
    r->SaveStringType("B");
    ASSERT_TRUE(r->SetValue("Bin", "\x01\x02\x03\x04rest"));
    EXPECT_EQ(Raw(reg::kCurrentUser, "Software\\Test", "Bin"),
              (std::pair<long, std::string>{reg::REG_BINARY, "\x01\x02\x03\x04rest"}));
    // Under the default read type, binary data that is not a serialised value reads as nil.
    EXPECT_TRUE(other->GetValue("Bin").IsNil());  // not a serialised value
    other->ReadBinType("C");
    EXPECT_EQ(other->GetValue("Bin").Text(), "\x01\x02\x03\x04rest");
    other->ReadBinType("N");
    // "N" takes the first four bytes as a little-endian number: 01 02 03 04 gives 0x04030201.
    EXPECT_EQ(other->GetValue("Bin").Double(), 0x04030201);
    // An unknown read type makes binary values read as nil.
    other->ReadBinType("X");
    EXPECT_TRUE(other->GetValue("Bin").IsNil());
    // A non-text argument is ignored, so the earlier "X" setting stays, as the no-argument getter
    // shows.
    other->ReadBinType(7);  // not text: ignored
    EXPECT_EQ(other->ReadBinType(), "X");
}

// Covers how each raw type reads back. REG_SZ reads the same with or without a terminator,
// REG_MULTI_SZ parts are joined with CR LF, REG_QWORD and malformed serialised data read as nil,
// and REG_EXPAND_SZ expands %NAME%. In "100% of %X%" the first two percent signs enclose the name
// " of ", which is unset and expands to nothing, and the last % has no partner and stays, giving
// "100X%".
TEST_F(Registry, ReadingRawTypes) {
    ::setenv("VIDO_T_ROOT", "C:\\Windows", 1);
    ::unsetenv("VIDO_T_UNSET");
    ::unsetenv("X");
    ::setenv("VIDO_T_SELF", "a%VIDO_T_SELF%", 1);
    ::setenv("VIDO_T_INNER", "%VIDO_T_ROOT%", 1);
    const struct {
        std::uint32_t type;
        std::string bytes;
        rt::Value expected;
    } cases[] = {
        {reg::REG_SZ, "abc\0"s, "abc"},
        {reg::REG_SZ, "abc"s, "abc"},  // no terminator: nothing lost
        {reg::REG_SZ, "\0"s, ""},
        {reg::REG_SZ, ""s, ""},
        {reg::REG_DWORD, "\xFF\xFF\xFF\xFF"s, -1},
        {reg::REG_DWORD, "\x00\x01\x00\x00"s, 256},
        {reg::REG_MULTI_SZ, "a\0b\0\0"s, "a\r\nb"},
        {reg::REG_MULTI_SZ, "a\0b"s, "a\r\nb"},
        {reg::REG_QWORD, "\1\0\0\0\0\0\0\0"s, rt::Value()},
        {reg::REG_NONE, ""s, rt::Value()},
        {reg::REG_BINARY, "VB1:A\x05\0\0\0"s, rt::Value()},  // malformed serialised value
        {reg::REG_EXPAND_SZ, "%VIDO_T_ROOT%\\System32\0"s, "C:\\Windows\\System32"},
        {reg::REG_EXPAND_SZ, "50%\0"s, "50%"},
        {reg::REG_EXPAND_SZ, "a%%b\0"s, "ab"},
        {reg::REG_EXPAND_SZ, "[%VIDO_T_UNSET%]\0"s, "[]"},
        {reg::REG_EXPAND_SZ, "100% of %X%\0"s, "100X%"},
        {reg::REG_EXPAND_SZ, "%VIDO_T_INNER%!\0"s, "C:\\Windows!"},
    };
    int i = 0;
    // The values are named v1, v2, … in table order; the pre-increment makes the names start at 1.
    for (const auto& c : cases) PutRaw("Raw", "v" + std::to_string(++i), c.type, c.bytes);
    auto r = TRegistry::New("HKEY_CURRENT_USER\\Raw");
    // The counter is reset so each read uses the same name that was written for its case.
    i = 0;
    for (const auto& c : cases) {
        rt::Value v = r->GetValue("v" + std::to_string(++i));
        // Comparing both kind and text catches a nil that would print the same as an empty string.
        EXPECT_EQ(v.Kind(), c.expected.Kind()) << i;
        EXPECT_EQ(v.ToText(), c.expected.ToText()) << i;
    }
    // A variable that names itself stops after a bounded number of substitutions.
    PutRaw("Raw", "self", reg::REG_EXPAND_SZ, "%VIDO_T_SELF%\0"s);
    rt::Value self = r->GetValue("self");
    ASSERT_TRUE(self.IsText());
    // Each substitution puts another "a" in front, so after several passes the text starts with
    // "aaa" and still holds the reference that was not expanded.
    EXPECT_EQ(self.Text().substr(0, 3), "aaa");
    EXPECT_NE(self.Text().find("%VIDO_T_SELF%"), std::string::npos);
}

TEST_F(Registry, UnrecognisedSettingsWriteNothingAndReadNothing) {
    PutRaw("K", "bin", reg::REG_BINARY, "abc");
    // The third argument keeps the type settings as given instead of setting defaults, so both
    // settings start empty here.
    auto r = TRegistry::New("HKEY_CURRENT_USER\\K", false, true);  // keep-types, never set
    EXPECT_EQ(r->ReadBinType(), "");
    // With an empty read type, binary data reads as nil.
    EXPECT_TRUE(r->GetValue("bin").IsNil());
    EXPECT_FALSE(r->SetValue("text", "abc"));
    EXPECT_EQ(Raw(reg::kCurrentUser, "K", "text").first, -1);
    r->SaveStringType("Char");  // any setting beginning with C writes a string
    EXPECT_TRUE(r->SetValue("text", "abc"));
    EXPECT_EQ(Raw(reg::kCurrentUser, "K", "text").first, reg::REG_SZ);
    // Re-pointing without keep-types restores the defaults.
    r->Init("HKEY_CURRENT_USER\\K");
    EXPECT_EQ(r->ReadBinType(), "A");
    EXPECT_EQ(r->SaveStringType(), "C");
}

TEST_F(Registry, StandardIsTheDefaultValue) {
    auto r = TRegistry::New("HKEY_CURRENT_USER\\K", true);
    // Standard reads and writes the key's unnamed value; a new key has none, so the result is nil.
    EXPECT_TRUE(r->Standard().IsNil());
    r->SetValue("a", "1");
    // Setting the default value returns the new value, and the long text comes back whole.
    EXPECT_EQ(r->Standard("a much longer text than any value before").Text(),
              "a much longer text than any value before");
    // A nil argument only reads; it neither clears nor changes the stored default.
    EXPECT_EQ(r->Standard(rt::Value()).Text(), "a much longer text than any value before");
    // The default is stored under the empty name as REG_SZ with its terminator.
    EXPECT_EQ(Raw(reg::kCurrentUser, "K", "").second,
              "a much longer text than any value before\0"s);
}

TEST_F(Registry, ListsSortWithoutRegardToCase) {
    auto r = TRegistry::New("HKEY_CURRENT_USER\\L", true);
    EXPECT_EQ(r->KeyList().Size(), 0u);
    EXPECT_EQ(r->ValueList().Size(), 0u);
    for (const char* k : {"zeta", "Beta", "alpha", "Gama"}) EXPECT_TRUE(r->NewKey(k));
    rt::Value keys = r->KeyList();
    ASSERT_EQ(keys.Size(), 4u);
    // Keys are sorted without regard to case, so "Beta" comes between "alpha" and "Gama".
    EXPECT_EQ(keys[1].Text() + "," + keys[2].Text() + "," + keys[3].Text() + "," + keys[4].Text(),
              "alpha,Beta,Gama,zeta");
    r->SetValue("Beta", 2);
    r->SetValue("alpha", "one");
    // Written directly as REG_EXPAND_SZ so that a non-TRegistry type appears in the listing.
    PutRaw("L", "exp", reg::REG_EXPAND_SZ, "x\0"s);
    // With false, each entry is a one-member list holding only the name.
    rt::Value names = r->ValueList(false);
    ASSERT_EQ(names.Size(), 3u);
    EXPECT_EQ(names[1].Size(), 1u);
    EXPECT_EQ(names[1][1].Text(), "alpha");
    EXPECT_EQ(names[2][1].Text(), "Beta");
    // By default each entry is a {name, value} pair, and the REG_EXPAND_SZ value is read as text.
    rt::Value values = r->ValueList();
    ASSERT_EQ(values.Size(), 3u);
    EXPECT_EQ(values[1][2].Text(), "one");
    EXPECT_EQ(values[2][2].Double(), 2);
    EXPECT_EQ(values[3][1].Text(), "exp");
    EXPECT_EQ(values[3][2].Text(), "x");
}

TEST_F(Registry, MovingAndMakingKeys) {
    auto r = TRegistry::New("HKEY_CURRENT_USER", false);
    EXPECT_TRUE(r->Status());
    // A root has no parent, so MoveUp fails and the key stays the same.
    EXPECT_FALSE(r->MoveUp());  // on a root
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER");
    EXPECT_FALSE(r->NewKey(""));
    // NewKey creates a subkey but by default stays on the current key.
    EXPECT_TRUE(r->NewKey("Software"));  // stays
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER");
    EXPECT_FALSE(r->MoveDown(""));
    // A failed MoveDown leaves both the key and Status as they were.
    EXPECT_FALSE(r->MoveDown("Missing"));
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER");
    EXPECT_TRUE(r->Status());
    EXPECT_TRUE(r->MoveDown("Software"));
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER\\Software");
    // With false as the second argument the object moves onto the key it made.
    EXPECT_TRUE(r->NewKey("QVZ", false));  // moves onto the new key
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER\\Software\\QVZ");
    r->SaveStringType("B");
    EXPECT_TRUE(r->MoveUp());
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER\\Software");
    // Moving keeps the type settings; only Init without keep-types sets them back.
    EXPECT_EQ(r->SaveStringType(), "B");  // moving keeps the type settings
    EXPECT_TRUE(r->MoveUp());
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER");

    r->Init("HKEY_CURRENT_USER\\Software");
    // A nested path creates each missing level.
    EXPECT_TRUE(r->NewKey("Del\\Deeper"));
    // A key that still has a subkey is not deleted, so keys must be removed from the deepest level
    // up; deleting a missing key also fails.
    EXPECT_FALSE(r->DelKey("Del"));  // has a subkey
    EXPECT_TRUE(r->DelKey("Del\\Deeper"));
    EXPECT_TRUE(r->DelKey("Del"));
    EXPECT_FALSE(r->DelKey("Del"));
    EXPECT_EQ(r->KeyName(), "\\HKEY_CURRENT_USER\\Software");
    EXPECT_TRUE(r->SetValue("v", "1"));
    // Value names are matched without regard to case; the second delete finds nothing.
    EXPECT_TRUE(r->DelValue("V"));
    EXPECT_FALSE(r->DelValue("V"));
}

TEST_F(Registry, ReadOnlyRootRefusesWrites) {
    // Replaces the store's contents with a file that marks HKEY_LOCAL_MACHINE read-only and holds
    // one key with one text value. Reload makes the store use it.
    registry_.Write(
        "[General]\nreadonly=HKEY_LOCAL_MACHINE\n"
        "[k1]\npath=@ByteArray(HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\QVZ\\\\Server)\n"
        "values\\size=1\nvalues\\1\\name=@ByteArray(Path)\n"
        "values\\1\\type=1\nvalues\\1\\data=433a5c504700\n");
    registry_.Reload();
    auto r = TRegistry::New("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server");
    EXPECT_TRUE(r->Status());
    EXPECT_EQ(r->GetValue("Path").Text(), "C:\\PG");
    // Every write under a read-only root fails, and the object stays on its key.
    EXPECT_FALSE(r->SetValue("Path", "x"));
    EXPECT_FALSE(r->DelValue("Path"));
    EXPECT_FALSE(r->NewKey("Sub"));
    EXPECT_EQ(r->KeyName(), "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server");
    // Neither the create flag nor Create can make a key under a read-only root.
    auto m = TRegistry::New("HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing", true);
    EXPECT_FALSE(m->Status());
    m->Create();
    EXPECT_FALSE(m->Status());
    EXPECT_EQ(vido::REGREADENTRY("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server", "Path").Text(),
              "C:\\PG");
    EXPECT_FALSE(vido::REGWRITEENTRY("HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server", "Path", "y"));
    EXPECT_FALSE(vido::REGWRITEENTRY("HKEY_LOCAL_MACHINE\\SOFTWARE\\New", "Path", "y"));
    // Reading a value from a missing key under a read-only root gives empty text, not nil.
    EXPECT_EQ(vido::REGREADENTRY("HKEY_LOCAL_MACHINE\\SOFTWARE\\New", "Path").Text(), "");
}

TEST_F(Registry, OneCallFunctions) {
    const std::string key = "HKEY_CURRENT_USER\\Software\\QVZ\\Picker";
    rt::Value v = vido::REGREADENTRY(key, "Width");
    EXPECT_TRUE(v.IsText());
    EXPECT_EQ(v.Text(), "");
    EXPECT_TRUE(Exists(reg::kCurrentUser, "Software\\QVZ\\Picker"));  // the read made the key

    EXPECT_TRUE(vido::REGWRITEENTRY("HKEY_CURRENT_USER\\Software\\New\\Key", "Width", 640));
    // The value was written as "Width"; reading it as "width" still finds it, and the number comes
    // back as a number.
    rt::Value w = vido::REGREADENTRY("HKEY_CURRENT_USER\\Software\\New\\Key", "width");
    EXPECT_TRUE(w.IsNumber());
    EXPECT_EQ(w.Double(), 640);
    EXPECT_TRUE(vido::REGWRITEENTRY(key, "Name", ""));
    EXPECT_EQ(vido::REGREADENTRY(key, "Name").Text(), "");
    EXPECT_TRUE(vido::REGWRITEENTRY(key, "Size", rt::Value::List({10, 20})));
    // A list written in one call comes back with 1-based indexing: [2] is 20.
    EXPECT_EQ(vido::REGREADENTRY(key, "Size")[2].Double(), 20);

    // The delete fails because there is no such value, but the key path is still created.
    EXPECT_FALSE(vido::REGDELETEENTRY("HKEY_CURRENT_USER\\Software\\Gone", "x"));
    EXPECT_TRUE(Exists(reg::kCurrentUser, "Software\\Gone"));
    EXPECT_TRUE(vido::REGDELETEENTRY(key, "Name"));
    EXPECT_FALSE(vido::REGDELETEENTRY(key, "Name"));

    // An unknown root such as HKCU makes all three functions do nothing: the read gives empty
    // text, and the write and delete give false.
    EXPECT_EQ(vido::REGREADENTRY("HKCU\\Software", "x").Text(), "");
    EXPECT_FALSE(vido::REGWRITEENTRY("HKCU\\Software", "x", 1));
    EXPECT_FALSE(vido::REGDELETEENTRY("HKCU\\Software", "x"));
}

// ATNUM returns the 1-based character position of the count-th match and allows matches to
// overlap. For example, "aa" in "aaaa" is at 2 for the second match and 3 for the third, and there
// is no fourth, so the result is 0. An empty search text or a count of 0 gives 0, and a count of
// -1 gives -1.
TEST(Atnum, CountsOverlappingOccurrences) {
    const struct {
        const char* search;
        const char* text;
        long count;
        long expected;
    } cases[] = {
        {"%", "a%b%c", 2, 4}, {"aa", "aaaa", 2, 2}, {"aa", "aaaa", 3, 3},
        {"aa", "aaaa", 4, 0}, {"x", "abc", 1, 0},   {"a", "abc", 0, 0},
        {"a", "abc", -1, -1}, {"", "abc", 1, 0},    {"%", "šđ%", 1, 3},  // characters, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(vido::ATNUM(c.search, c.text, c.count), c.expected)
            << c.search << " in " << c.text << " #" << c.count;
}

}  // namespace
