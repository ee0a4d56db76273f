// The settings file holds the database and master passwords: its owner alone may read it,
// however it came to be.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "vido/shell/settings.h"

namespace {

mode_t Mode(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 07777;
    return st.st_mode & 0777;
}

TEST(SettingsFile, ReadableByItsOwnerOnly) {
    struct Case {
        const char* name;
        mode_t before;  // 0: no file yet
        bool write;     // a value is set, else the file is only read
    };
    const std::vector<Case> cases = {
        {"made by the first value", 0, true},
        {"left open by another program, then read", 0644, false},
        {"left open by another program, then written", 0666, true},
        {"already closed", 0600, true},
    };
    const mode_t oldMask = ::umask(0);  // nothing narrows what the program itself asks for
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("sub/vido.ini");
        if (c.before) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[database]\npassword=tajna\n");
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
        }
        vido::Settings s(file);
        if (c.write) s.SetValue(vido::Settings::kMasterPort, 5433);
        EXPECT_EQ(Mode(file), 0600u) << c.name;
        if (c.write) {
            s.SetValue(vido::Settings::kDbPassword, "druga");
            EXPECT_EQ(Mode(file), 0600u) << c.name;
            EXPECT_EQ(vido::Settings(file).MasterPort(), 5433) << c.name;
        }
    }
    ::umask(oldMask);
}

}  // namespace
