// The update script host as the exit procedure starts it: the real program on scripts in
// a temporary program folder.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/scripthost/scripthost.h"

namespace {

// Ends every line, the last one included, with CR LF, so the host is always given Windows line
// endings; an empty vector gives an empty script.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Each test gets a fresh temporary folder with old files in its root and newer copies under
// Update, and can run the real host on a script written into Update.
class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override {
        // Update must exist before Put writes into it, and a failed assertion here stops the test
        // before it runs.
        ASSERT_TRUE(QDir(dir.path()).mkdir("Update"));
        Put("vido.exe", "old program", Old());
        Put("relata.dll", "old library", Old());
        Put("other.txt", "stays", Old());
        Put("Update/vido.exe", "new program", Old().addDays(1));
        // Here the name is RELATA.DLL, while the root holds relata.dll, so the first test can
        // check which name a copy takes. Every file under Update is one day newer than the root
        // files.
        Put("Update/RELATA.DLL", "new library", Old().addDays(1));
        Put("Update/notes.txt", "notes", Old().addDays(1));
        // Only vido.exe gets the owner execute bit, so the first test can check that it still has
        // the bit after being overwritten.
        QFile::setPermissions(Path("vido.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The fixed seed time differs from every date the scripts set, so any date change shows in a
    // snapshot.
    static QDateTime Old() { return QDateTime(QDate(2015, 5, 5), QTime(5, 5, 5)); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    std::string Folder() const { return dir.path().toStdString(); }
    void Put(const QString& name, const QByteArray& bytes, const QDateTime& at) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        // The time is set after the flush because a later write would move the modification time
        // again.
        f.setFileTime(at, QFileDevice::FileModificationTime);
    }
    // Every file under the folder with its bytes and modification time.
    std::map<QString, QString> Snapshot() const {
        // Covers the root and Update only, sorted by name and including hidden files; each value
        // joins the bytes and the ISO time, so two snapshots differ if any file's content, date or
        // presence changed.
        std::map<QString, QString> out;
        for (const QString& sub : {QString(), QString("Update/")})
            for (const QFileInfo& f :
                 QDir(Path(sub)).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
                QFile file(f.filePath());
                file.open(QIODevice::ReadOnly);
                out[sub + f.fileName()] =
                    file.readAll() + "|" + f.lastModified().toString(Qt::ISODate);
            }
        return out;
    }
    // The script always goes to Update/Update.vbs, replacing the one from an earlier run. The wait
    // is up to ten seconds, and stderr is kept in error for failure messages.
    int Run(const std::string& script) {
        QFile f(Path("Update/Update.vbs"));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(script));
        f.close();
        QProcess p;
        p.start(VIDO_SCRIPTHOST, {Path("Update/Update.vbs")});
        EXPECT_TRUE(p.waitForFinished(10000));
        error = p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    // The script the update dialog writes for vido.exe, RELATA.DLL and notes.txt.
    std::vector<std::string> Written() const {
        // Every path in the script is built from d, the absolute temporary folder. In order, the
        // lines are: 1 Dim, 3 Shell.Application, 4 NameSpace, 6–7 vido.exe, 9–10 RELATA.DLL, 12–13
        // notes.txt, 15 FileSystemObject, 17 the dll copy and 18 the exe copy; the rest are blank.
        const std::string d = Folder();
        return {"Dim oFso, oApp, oDir, oFile",
                "",
                "Set oApp=CreateObject(\"Shell.Application\")",
                "Set oDir=oApp.NameSpace(\"" + d + "/Update\")",
                "",
                "Set oFile=oDir.ParseName(\"vido.exe\")",
                "oFile.ModifyDate = \"2016/12/27 00:30:00 PM\"",
                "",
                "Set oFile=oDir.ParseName(\"RELATA.DLL\")",
                "oFile.ModifyDate = \"2016/12/28 09:15:00 AM\"",
                "",
                "Set oFile=oDir.ParseName(\"notes.txt\")",
                "oFile.ModifyDate = \"2016/12/29 11:00:00 PM\"",
                "",
                "Set oFso=CreateObject(\"Scripting.FileSystemObject\")",
                "",
                "oFso.CopyFile \"" + d + "/Update/*.dll\", \"" + d + "/\", True",
                "oFso.CopyFile \"" + d + "/Update/*.exe\", \"" + d + "/\", True"};
    }
    QByteArray Read(const QString& name) const {
        QFile f(Path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QDateTime Modified(const QString& name) const { return QFileInfo(Path(name)).lastModified(); }

    QTemporaryDir dir;
    std::string error;
};

TEST_F(ScriptHost, AWrittenScriptSetsTheDatesAndCopiesTheProgramFiles) {
    ASSERT_EQ(Run(Lines(Written())), 0) << error;
    EXPECT_EQ(Modified("Update/vido.exe"), QDateTime(QDate(2016, 12, 27), QTime(12, 30, 0)));
    EXPECT_EQ(Modified("Update/RELATA.DLL"), QDateTime(QDate(2016, 12, 28), QTime(9, 15, 0)));
    EXPECT_EQ(Modified("Update/notes.txt"), QDateTime(QDate(2016, 12, 29), QTime(23, 0, 0)));
    // Copied over the old ones (a mask matches without regard to case), keeping the dates.
    EXPECT_EQ(Read("vido.exe"), "new program");
    EXPECT_EQ(Modified("vido.exe"), QDateTime(QDate(2016, 12, 27), QTime(12, 30, 0)));
    EXPECT_TRUE(QFileInfo(Path("vido.exe")).permissions() & QFile::ExeOwner);
    EXPECT_EQ(Read("RELATA.DLL"), "new library");
    // Both names exist side by side, so the copy made a new file named as in Update instead of
    // replacing relata.dll.
    EXPECT_EQ(Read("relata.dll"), "old library");  // another name here
    EXPECT_EQ(Read("other.txt"), "stays");
    // notes.txt got a new date but matches neither mask, so it stays only in Update.
    EXPECT_FALSE(QFile::exists(Path("notes.txt")));
    // Nothing left under a temporary name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// Each case changes one line of the written script or adds one. The host must exit with 2, print
// "nothing done" and leave every file as it was, even where the bad line comes after the
// ModifyDate lines, so the whole script has to be refused before any step runs.
TEST_F(ScriptHost, AScriptWithAnyOtherLineChangesNothing) {
    const std::string d = Folder();
    const std::vector<std::string> written = Written();
    struct Case {
        const char* label;
        std::size_t line;  // 1-based line replaced, 0: added at the end
        std::string text;
    };
    const Case cases[] = {
        {"a foreign statement", 0, "CreateObject(\"WScript.Shell\").Run \"rm -rf /\""},
        {"a comment", 2, "' comment"},
        {"another object", 3, "Set oApp=CreateObject(\"Shell.Foo\")"},
        {"a folder that is not there", 4, "Set oDir=oApp.NameSpace(\"" + d + "/Nowhere\")"},
        {"a relative folder", 4, "Set oDir=oApp.NameSpace(\"Update\")"},
        {"a file that is not there", 6, "Set oFile=oDir.ParseName(\"missing.exe\")"},
        {"a name with a path", 6, "Set oFile=oDir.ParseName(\"../vido.exe\")"},
        {"not a date", 7, "oFile.ModifyDate = \"2016/12/27 13:30:00 PM\""},
        {"a day that does not exist", 7, "oFile.ModifyDate = \"2016/02/30 01:00:00 AM\""},
        {"an unclosed literal", 7, "oFile.ModifyDate = \"2016/12/27 01:00:00 AM"},
        {"text after a statement", 7, "oFile.ModifyDate = \"2016/12/27 01:00:00 AM\" : x"},
        {"a mask of every file", 17,
         "oFso.CopyFile \"" + d + "/Update/*.*\", \"" + d + "/\", True"},
        {"not overwriting", 17, "oFso.CopyFile \"" + d + "/Update/*.dll\", \"" + d + "/\", False"},
        {"a target without its separator", 17,
         "oFso.CopyFile \"" + d + "/Update/*.dll\", \"" + d + "\", True"},
        {"a copy before its object", 15, ""},
        {"one file that is not there", 17,
         "oFso.CopyFile \"" + d + "/Update/vido-missing\", \"" + d + "/\", True"},
        {"one file out of its folder", 17,
         "oFso.CopyFile \"" + d + "/Update/..\", \"" + d + "/\", True"},
        {"lower-case keyword", 1, "dim oFso, oApp, oDir, oFile"},
    };
    // Taken once before any run: a case that changed a file would also fail every later
    // comparison.
    const auto before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> lines = written;
        if (c.line == 0) lines.push_back(c.text);
        else lines[c.line - 1] = c.text;
        EXPECT_EQ(Run(Lines(lines)), 2);
        EXPECT_NE(error.find("nothing done"), std::string::npos) << error;
        auto after = Snapshot();
        // Run leaves the script itself in Update, and it was not there when before was taken.
        after.erase("Update/Update.vbs");
        auto expected = before;
        EXPECT_EQ(after, expected);
    }
    // With no arguments the host must exit with 64. A script path that does not exist gives 2, the
    // same code as a refused script.
    QProcess p;
    p.start(VIDO_SCRIPTHOST, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 64);
    p.start(VIDO_SCRIPTHOST, {Path("Update/none.vbs")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
}

// On a twelve-hour clock, both 00 and 12 AM mean hour 0, and both 00 and 12 PM mean hour 12. The
// parser must refuse 13 PM, an unknown suffix, a one-digit hour, dashes and minute 60.
TEST(ScriptHostDate, TwelveHourClockWithNoonWrittenAsZero) {
    const struct {
        const char* text;
        int hour;  // -1: refused
    } cases[] = {
        {"2016/12/27 00:10:00 AM", 0},  {"2016/12/27 12:10:00 AM", 0},
        {"2016/12/27 11:59:59 AM", 11}, {"2016/12/27 00:30:00 PM", 12},
        {"2016/12/27 12:30:00 PM", 12}, {"2016/12/27 01:00:00 PM", 13},
        {"2016/12/27 11:00:00 PM", 23}, {"2016/12/27 13:00:00 PM", -1},
        {"2016/12/27 01:00:00 XM", -1}, {"2016/12/27 1:00:00 PM", -1},
        {"2016-12-27 01:00:00 PM", -1}, {"2016/12/27 01:60:00 PM", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto when = platform::scripthost::ParseModifyDate(c.text);
        ASSERT_EQ(when.has_value(), c.hour >= 0);
        if (!when) continue;
        std::tm t{};
        // The result is read back in local time, the same zone in which the expected hours are
        // written.
        localtime_r(&*when, &t);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_mday, 27);
        // Offset 17 is the seconds field of "YYYY/MM/DD hh:mm:ss". Only the 11:59:59 case has
        // seconds other than zero.
        EXPECT_EQ(t.tm_sec, std::string(c.text).substr(17, 2) == "59" ? 59 : 0);
    }
}

}  // namespace
