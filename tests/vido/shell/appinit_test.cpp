// The regional-settings and window-border check against the registry stand-in, with the
// questions answered by a script.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "vido/data/tregistry.h"
#include "vido/shell/appinit.h"
#include "vido/shell/appsys.h"
#include "vido/shell/settings.h"

namespace {

using namespace vido;

const char* const kIntl = "HKEY_CURRENT_USER\\Control Panel\\International";
const char* const kMetrics = "HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics";
const char* const kVersion = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The values the check accepts; SetUp writes all of them, so each test changes only the value it
// is about.
const std::map<std::string, std::string> kRightRegional = {
    {"sDate", "."},
    {"sTime", ":"},
    {"sDecimal", "."},
    {"sThousand", ","},
    {"sList", ";"},
    {"sShortDate", "dd.MM.yyyy"},
    {"sLongDate", "dd.MM.yyyy"},
    {"sTimeFormat", "HH:mm:ss"},
};

// Compared exactly; the two questions differ in spelling, as do the titles of their boxes, and the
// tests pin each form as it is.
const QString kRegionalText =
    "Vasa regionalna podesavanja ne odgovaraju zahtevima aplikacije.\nZelite li da aplikacija "
    "podesi paramere?";
const QString kBorderText =
    "Trenutne postavke okvira prozora ne zadovoljavaju potrebe aplikacije.\nŽelite li da "
    "aplikacija podesi paramere?";

class AppInit : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry and settings files live in a temporary directory per test, so every test
        // starts from empty stores.
        platform::registry::SetRegistryFile(dir_.filePath("registry.ini").toStdString());
        qputenv("VIDO_SETTINGS", dir_.filePath("vido.ini").toUtf8());
        // The check is skipped unless this flag is false, as SkippedByDefault shows.
        Settings().SetValue(Settings::kSkipRegionalCheck, false);
        APPSYS();
        Put(kIntl, kRightRegional);
        Put(kMetrics, {{"BorderWidth", "0"}, {"PaddedBorderWidth", "0"}});
        // Baseline: right regional values, zero borders, version "5.1".
        Put(kVersion, {{"CurrentVersion", "5.1"}});
    }
    void TearDown() override {
        qunsetenv("VIDO_SETTINGS");
        platform::registry::SetRegistryFile("");
    }

    // Opens the key with the create flag set and asserts each write; an ASSERT failure returns
    // only from this helper, so callers go on running.
    static void Put(const char* key, const std::map<std::string, std::string>& values) {
        auto reg = TRegistry::New(key, true);
        for (const auto& [name, v] : values) ASSERT_TRUE(reg->SetValue(name, rt::Value(v))) << name;
        reg->Destroy();
    }
    // Opens without creating the key; a missing value comes back as nil.
    static rt::Value Get(const char* key, const char* name) {
        auto reg = TRegistry::New(key);
        rt::Value v = reg->GetValue(name);
        reg->Destroy();
        return v;
    }

    QTemporaryDir dir_;
};

TEST_F(AppInit, EverythingRightAsksNothing) {
    vt::ModalScript script;
    APPINIT();
    EXPECT_TRUE(script.Shown().empty());
    // Right values are accepted on both the "5.1" and the "6.1" version.
    Put(kVersion, {{"CurrentVersion", "6.1"}});
    APPINIT();
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(AppInit, OneWrongRegionalValue) {
    // Put writes only sDecimal, so all other regional values stay right and exactly one is wrong.
    Put(kIntl, {{"sDecimal", ","}});
    {
        vt::ModalScript script;
        script.Press("Ne");
        APPINIT();
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, kRegionalText);
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Da", "Ne"}));
        EXPECT_EQ(Get(kIntl, "sDecimal").Text(), ",");  // refused: nothing written
    }
    {
        // Closed without a button: the same as a refusal.
        vt::ModalScript script;
        script.Key(Qt::Key_Escape);
        APPINIT();
        EXPECT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(Get(kIntl, "sDecimal").Text(), ",");
    }
    {
        vt::ModalScript script;
        // The screenshot is taken while the question is on screen, before "Da" is pressed.
        script.Do([](QWidget* w) { vt::SaveScreenshot(w, "shell_appinit_regional"); }).Press("Da");
        APPINIT();
        EXPECT_EQ(script.Shown().size(), 1u);  // no log-off message after a regional repair
        EXPECT_EQ(script.Unanswered(), 0);
    }
    // Accepting rewrites the whole regional set, not only the wrong value.
    for (const auto& [name, want] : kRightRegional)
        EXPECT_EQ(Get(kIntl, name.c_str()).Text(), want) << name;
    vt::ModalScript again;
    APPINIT();
    EXPECT_TRUE(again.Shown().empty());
}

TEST_F(AppInit, MissingRegionalKeyCountsAsWrong) {
    // Deleting the subkey through its parent removes every regional value at once.
    auto reg = TRegistry::New("HKEY_CURRENT_USER\\Control Panel", false);
    ASSERT_TRUE(reg->DelKey("International"));
    reg->Destroy();
    vt::ModalScript script;
    script.Press("Da");
    APPINIT();
    EXPECT_EQ(script.Shown().size(), 1u);
    // The repair writes only into a key it can open: asked again at the next start.
    EXPECT_TRUE(Get(kIntl, "sDate").IsNil());
}

TEST_F(AppInit, WrongBordersOnNewerWindows) {
    Put(kVersion, {{"CurrentVersion", "6.1"}});
    Put(kMetrics, {{"BorderWidth", "-15"}});
    vt::ModalScript script;
    // "Da" answers the border question; 1 answers the following log-off notice, which has its own
    // box.
    script.Press("Da").Press(1);
    APPINIT();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].title, "Pažnja");
    EXPECT_EQ(script.Shown()[0].text, kBorderText);
    EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Da", "Ne"}));
    EXPECT_EQ(script.Shown()[1].title, "Pažnja");
    EXPECT_EQ(script.Shown()[1].text, "Aplikacija će Vas odjaviti sa sistema.");
    EXPECT_EQ(Get(kMetrics, "BorderWidth").Text(), "0");
    EXPECT_EQ(Get(kMetrics, "PaddedBorderWidth").Text(), "0");
}

TEST_F(AppInit, MissingPaddedBorderIsCreated) {
    Put(kVersion, {{"CurrentVersion", "6.2"}});
    // Opened with default arguments, only to delete one value.
    auto reg = TRegistry::New(kMetrics);
    ASSERT_TRUE(reg->DelValue("PaddedBorderWidth"));
    reg->Destroy();
    {
        vt::ModalScript script;
        script.Press("Ne");
        APPINIT();
        EXPECT_EQ(script.Shown().size(), 1u);
        // Refusing leaves the missing value missing.
        EXPECT_TRUE(Get(kMetrics, "PaddedBorderWidth").IsNil());
    }
    // A later accepted run creates the missing value as "0".
    vt::ModalScript yes;
    yes.Press("Da").Press(1);
    APPINIT();
    EXPECT_EQ(yes.Shown().size(), 2u);
    EXPECT_EQ(Get(kMetrics, "PaddedBorderWidth").Text(), "0");
}

TEST_F(AppInit, VersionIsComparedAsText) {
    Put(kMetrics, {{"BorderWidth", "1"}});
    // With BorderWidth "1", none of these versions asks anything; compared as text, "10.0" sorts
    // below "6.1" and so counts as an old version.
    for (const char* version : {"5.1", "5.0", "", "10.0"}) {
        Put(kVersion, {{"CurrentVersion", version}});
        vt::ModalScript script;
        APPINIT();
        EXPECT_TRUE(script.Shown().empty()) << version;
    }
}

TEST_F(AppInit, BothGroupsWrongRegionalFirst) {
    Put(kIntl, {{"sList", ","}});
    Put(kVersion, {{"CurrentVersion", "6.1"}});
    Put(kMetrics, {{"BorderWidth", "-15"}});
    vt::ModalScript script;
    // Regional is asked first and accepted, the border question second and refused; each answer
    // touches only its own group.
    script.Press("Da").Press("Ne");
    APPINIT();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].text, kRegionalText);
    EXPECT_EQ(script.Shown()[1].text, kBorderText);
    EXPECT_EQ(Get(kIntl, "sList").Text(), ";");
    EXPECT_EQ(Get(kMetrics, "BorderWidth").Text(), "-15");
}

TEST_F(AppInit, SkippedByDefault) {
    // Points at a new settings file where the skip flag was never written, so its default applies
    // and the wrong sDate is neither asked about nor changed.
    qputenv("VIDO_SETTINGS", dir_.filePath("fresh.ini").toUtf8());
    Put(kIntl, {{"sDate", "/"}});
    vt::ModalScript script;
    APPINIT();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(Get(kIntl, "sDate").Text(), "/");
}

}  // namespace
