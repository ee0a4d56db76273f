// Exchange folders named Windows-style in the settings, and file names kept inside them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/exchangefolder.h"

namespace {

class ExchangeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SysApp) SysApp = vido::TType::New();
        saved_ = SysApp->Get("Path");
        SysApp->SetNoIVar("Path", "/work/prog");
        ini_ = registry.Folder().toStdString() + "/vido.ini";
        qputenv("VIDO_SETTINGS", QByteArray::fromStdString(ini_));
    }
    void TearDown() override {
        SysApp->SetNoIVar("Path", saved_);
        qunsetenv("VIDO_SETTINGS");
    }
    // A new file each time: two texts of one size written within the file time's resolution
    // would look unchanged to the settings cache.
    void Ini(const std::string& text) {
        const std::string file = ini_ + "." + std::to_string(++written_);
        std::ofstream(file) << text;
        qputenv("VIDO_SETTINGS", QByteArray::fromStdString(file));
    }

    vt::RegistryFile registry;
    std::string ini_;
    int written_ = 0;
    rt::Value saved_;
};

TEST_F(ExchangeFolderTest, DriveLettersAndSeparators) {
    struct Case {
        const char* ini;
        const char* setting;
        const char* folder;
    } cases[] = {
        {"", "C:\\FisCtt", "/work/prog/FisCtt"},
        {"", " c:\\FisCtt\\In ", "/work/prog/FisCtt/In"},
        {"", "C:", "/work/prog"},
        {"", "C:\\", "/work/prog"},
        {"[fiscal]\ndrive_c=/srv/c\n", "C:\\FisCtt", "/srv/c/FisCtt"},
        {"[fiscal]\ndrive_d=/mnt/d\n", "D:\\Razmena\\ComTrade", "/mnt/d/Razmena/ComTrade"},
        {"[fiscal]\ndrive_d=/mnt/d\n", "C:\\FisCtt", "/work/prog/FisCtt"},
        {"", "/var/spool/fp", "/var/spool/fp"},
        {"", "\\FisCtt", "/work/prog/FisCtt"},
        {"[fiscal]\ndrive_c=/srv/c\n", " \\FisCtt\\In", "/srv/c/FisCtt/In"},
        {"", "FisCtt\\Sub", "/work/prog/FisCtt/Sub"},
        {"", "C:\\FisCtt\\", "/work/prog/FisCtt"},
        {"", "C:\\..\\etc", ""},
        {"", "FisCtt\\.\\x", ""},
        {"", "", ""},
        {"", "   ", ""},
    };
    for (const auto& c : cases) {
        Ini(c.ini);
        EXPECT_EQ(vido::ExchangeFolder(c.setting), c.folder) << c.setting << " / " << c.ini;
    }
}

TEST_F(ExchangeFolderTest, NamesStayInsideTheFolder) {
    struct Case {
        const char* name;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"MainIn.Dat", "/x/MainIn.Dat"},
        {"Odgovor\\P1.DAT", "/x/Odgovor/P1.DAT"},
        {"Odgovor/P1.DAT", "/x/Odgovor/P1.DAT"},
        {"..\\evil", nullptr},
        {"a/../../b", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc", nullptr},
        {"C:\\x", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"a//b", nullptr},
    };
    for (const auto& c : cases) {
        auto p = vido::InFolder("/x", c.name);
        if (c.path) EXPECT_EQ(p.value_or("(refused)"), c.path) << c.name;
        else EXPECT_FALSE(p) << c.name;
    }
}

TEST_F(ExchangeFolderTest, SettledFileWaitsForTheWriter) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("a").toStdString();
    EXPECT_FALSE(vido::SettledFile(path, 20));
    std::ofstream(path) << "";
    EXPECT_EQ(vido::SettledFile(path, 20).value_or("(none)"), "");
    std::ofstream(path) << "-22";
    EXPECT_EQ(vido::SettledFile(path, 20).value_or("(none)"), "-22");
}

}  // namespace
