// Global records, the working year's clock, settings and the exit procedure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "vido/shell/appsys.h"
#include "vido/shell/settings.h"
#include "vido/shell/update.h"

namespace {

using namespace vido;

// Points the settings at a fresh INI file in a temp folder for one test.
class SettingsFile {
public:
    // dir_ is declared before file_, so the temporary folder exists when file_ is built from it.
    // VIDO_SETTINGS then sends every Settings built without a name to this file until the object
    // is destroyed.
    SettingsFile() : file_(dir_.filePath("vido.ini")) { qputenv("VIDO_SETTINGS", file_.toUtf8()); }
    // This leaves VIDO_SETTINGS unset after the test, whatever it held before the test began.
    ~SettingsFile() { qunsetenv("VIDO_SETTINGS"); }
    // Each call returns a separate Settings on the same file. The tests below set a value through
    // one instance and expect a later one to read it back.
    Settings Open() const { return Settings(file_); }
    QString Dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString file_;
};

// Unsets the libpq variables for one test and puts them back.
class PgEnv {
public:
    // It saves only the variables that are set, then clears all six. Connection text built during
    // the test then depends only on what each case sets.
    PgEnv() {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        for (const char* name : kNames) unsetenv(name);
    }
    // All six are cleared first, so a variable a test set without having had it before does not
    // outlive the test. The saved values are then written back with overwrite.
    ~PgEnv() {
        for (const char* name : kNames) unsetenv(name);
        for (auto& [name, v] : saved_) setenv(name.c_str(), v.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"PGHOST", "PGPORT",     "PGDATABASE",
                                             "PGUSER", "PGPASSWORD", "PGPASSFILE"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The clock is fixed to a date in 2026 before APPSYS, so Godina is known. It is cleared right
// after, so later tests see the real date.
TEST(AppSys, SysAppDefaultsInOrder) {
    SetClock([] { return rt::Date::FromYmd(2026, 3, 14); });
    APPSYS();
    SetClock(nullptr);
    ASSERT_TRUE(SysApp && SysPos && SysUsr);
    EXPECT_EQ(SysPos->Size(), 0u);
    EXPECT_EQ(SysUsr->Size(), 0u);

    // NameAt gives the names in upper case in this insertion order, while the Get calls below use
    // mixed case. Lookup by name therefore ignores case.
    const char* order[] = {"DESKTOP",  "APP",         "IDENT",    "GODINA",      "PATH",
                           "POPIS",    "CLRBGROUND",  "CLRTEXT",  "CLRGROUP",    "CLRRACUN",
                           "CLRIZNOS", "CLRZARTIKAL", "MAXKUSUR", "MAXKUSURCEK", "MAXLENGTH"};
    ASSERT_EQ(SysApp->Size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(SysApp->NameAt(i), order[i]);

    EXPECT_TRUE(SysApp->Get("DeskTop").IsNil());
    EXPECT_TRUE(SysApp->Get("App").IsNil());
    rt::Value ident = SysApp->Get("Ident");
    // Ident is read with indexes 1 to 3 for a size of 3, so its elements are counted from 1.
    ASSERT_EQ(ident.Size(), 3u);
    EXPECT_EQ(ident[1].Text(), "QVZ");
    EXPECT_EQ(ident[2].Text(), "Brevant");
    EXPECT_EQ(ident[3].Text(), "2.0");
    EXPECT_EQ(SysApp->Get("Godina").Text(), "2026");
    EXPECT_EQ(SysApp->Get("Path").Text(), std::filesystem::current_path().string());
    // The kind is checked before Bool, so a value of another kind that happens to read as false
    // does not pass.
    EXPECT_EQ(SysApp->Get("Popis").Kind(), 'L');
    EXPECT_FALSE(SysApp->Get("Popis").Bool());
    struct Num {
        const char* name;
        int value;
    };
    // The names mix cases, down to an all-lower "maxlength". Each must be of kind 'N' and hold
    // exactly the integer given.
    for (const Num& n : {Num{"ClrBGround", 1}, Num{"ClrText", 7}, Num{"ClrGroup", 5},
                         Num{"ClrRacun", 0}, Num{"ClrIznos", 5}, Num{"ClrZArtikal", 0},
                         Num{"MaxKusur", 5000}, Num{"MaxKusurCek", 500}, Num{"maxlength", 30}}) {
        EXPECT_EQ(SysApp->Get(n.name).Kind(), 'N') << n.name;
        EXPECT_EQ(SysApp->Get(n.name).Int(), n.value) << n.name;
    }
    // Numbers convert with "." whatever the user's locale says.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

// Godina is taken once, when APPSYS runs. Moving the clock from 2025-12-31 to the next day changes
// Today() to 2026, but Godina keeps "2025" until APPSYS runs again.
TEST(AppSys, YearIsFixedForTheRun) {
    rt::Date today = rt::Date::FromYmd(2025, 12, 31);
    SetClock([&] { return today; });
    APPSYS();
    EXPECT_EQ(SysApp->Get("Godina").Text(), "2025");
    today = today + 1;  // past midnight of New Year's Eve
    EXPECT_EQ(Today().Year(), 2026);
    EXPECT_EQ(SysApp->Get("Godina").Text(), "2025");
    // With the clock cleared, Today() falls back to the real date, and the second APPSYS takes its
    // year from it.
    SetClock(nullptr);
    EXPECT_EQ(Today(), rt::Date::Today());
    APPSYS();
    EXPECT_EQ(SysApp->Get("Godina").Text(), std::to_string(rt::Date::Today().Year()));
}

// The cases place the cut between 90 and 91: 91 and 99 land in the 1900s, while 0, 26 and 90 land
// in the 2000s (90 becomes 2090).
TEST(AppSys, CenturyWindow) {
    struct Case {
        int yy, year;
    };
    for (const Case& c :
         {Case{91, 1991}, Case{99, 1999}, Case{0, 2000}, Case{90, 2090}, Case{26, 2026}})
        EXPECT_EQ(CenturyYear(c.yy), c.year) << c.yy;
}

// A settings file with no entries yields built-in values for the database, the crypt key and pad,
// and the update.
TEST(Settings, Defaults) {
    SettingsFile file;
    Settings s = file.Open();
    EXPECT_EQ(s.DbHost(), "localhost");
    EXPECT_EQ(s.DbPort(), 5432);
    EXPECT_EQ(s.DbName(), "vido");
    EXPECT_EQ(s.DbUser(), "velto");
    EXPECT_EQ(s.DbPassword(), "kq3zmt");
    EXPECT_EQ(s.CryptKey(), Settings::kDefaultCryptKey);
    EXPECT_EQ(s.CryptPad(), Settings::kDefaultCryptPad);
    EXPECT_TRUE(s.SkipRegionalCheck());
    // A Settings built with no name reaches the same file through VIDO_SETTINGS.
    EXPECT_EQ(Settings().FileName(), s.FileName());  // VIDO_SETTINGS picks the file
    // The update: the script host beside the program on the script the update dialog
    // writes; no maker's host until one is set; libraries first, then programs.
    EXPECT_EQ(s.UpdateRunner(),
              (QCoreApplication::applicationDirPath() + "/vido-scripthost").toStdString());
    EXPECT_EQ(s.UpdateScript(), "Update/Update.vbs");
    EXPECT_EQ(s.UpdateHost(), "");
    EXPECT_EQ(s.UpdatePatterns(), QStringList({"vido", "vido-scripthost"}));
    EXPECT_EQ(s.UpdateCaFile(), "");

    // A key shorter than the default is filled from the default's tail. "ABC" takes the place of
    // its first three characters, and the rest comes from kDefaultCryptKey.
    s.SetValue(Settings::kCryptKey, "ABC");
    // The pad is cut by characters, not bytes. The thirteen characters here keep the first ten,
    // which take twenty bytes in UTF-8.
    s.SetValue(Settings::kCryptPad, "ŠĐŽČĆšđžčćXYZ");
    EXPECT_EQ(s.CryptKey(), std::string("ABC") + std::string(Settings::kDefaultCryptKey).substr(3));
    EXPECT_EQ(s.CryptPad(), "ŠĐŽČĆšđžčć");
    // Writing a value leaves the settings file unreadable to group and others.
    EXPECT_FALSE(QFile::permissions(s.FileName()) & (QFile::ReadOther | QFile::ReadGroup));
}

TEST(Settings, ConnInfoTakesTheFileFirstAndTheEnvironmentForTheRest) {
    SettingsFile file;
    PgEnv env;
    Settings s = file.Open();
    // PgEnv has already cleared PGPASSFILE. It is pointed here at a file in the test folder, after
    // the saved values were taken, so the destructor clears it again.
    setenv("PGPASSFILE", (file.Dir() + "/pgpass").toUtf8().constData(), 1);
    QFile pass(file.Dir() + "/pgpass");
    ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
    // The second line matches only user "other". The third matches host localhost, port 6543,
    // database vido and user tester.
    pass.write("# comment\nother:*:*:*:x\nlocalhost:6543:vido:tester:fromfile\n");
    pass.close();
    // The file is made owner-only, because a password file others can read is skipped (checked at
    // the end).
    pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const std::string defaults =
        "host='localhost' port='5432' dbname='vido' user='velto' password='kq3zmt'";

    // Each case writes some keys to the settings file and sets some libpq variables. A value
    // appears in the text when the file has it or the environment lacks it. The default password
    // is dropped only when PGPASSWORD or a matching password-file line can supply one. Quotes and
    // backslashes in values are escaped with a backslash: it's\x becomes it\'s\\x.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> file, environment;
        std::string conn;
    } cases[] = {
        {"defaults", {}, {}, defaults},
        {"stray variables lose to the file",
         {{Settings::kDbHost, "kasa 1"},
          {Settings::kDbPort, "5432"},
          {Settings::kDbName, "vido"},
          {Settings::kDbUser, "velto"},
          {Settings::kDbPassword, "it's\\x"}},
         {{"PGHOST", "/tmp/sock"},
          {"PGPORT", "6543"},
          {"PGDATABASE", "other"},
          {"PGUSER", "tester"},
          {"PGPASSWORD", "secret"}},
         "host='kasa 1' port='5432' dbname='vido' user='velto' password='it\\'s\\\\x'"},
        {"variables fill what the file leaves out",
         {{Settings::kDbName, "prodaja"}},
         {{"PGHOST", "/tmp/sock"}, {"PGPORT", "6543"}, {"PGUSER", "tester"}},
         "dbname='prodaja' password='kq3zmt'"},
        {"PGPASSWORD fills a missing password",
         {},
         {{"PGPASSWORD", "secret"}},
         "host='localhost' port='5432' dbname='vido' user='velto'"},
        // libpq reads the password file only when the text has no password; socket
        // connections match "localhost".
        {"the password file fills a missing password",
         {},
         {{"PGHOST", "/tmp/sock"}, {"PGPORT", "6543"}, {"PGUSER", "tester"}},
         "dbname='vido'"},
        {"a password file line for another user does not",
         {},
         {{"PGHOST", "/tmp/sock"}, {"PGPORT", "6543"}, {"PGUSER", "someone"}},
         "dbname='vido' password='kq3zmt'"},
        {"the file's password wins over the password file",
         {{Settings::kDbPassword, "p"}},
         {{"PGHOST", "/tmp/sock"}, {"PGPORT", "6543"}, {"PGUSER", "tester"}},
         "dbname='vido' password='p'"},
        {"the file's port picks the password file line",
         {{Settings::kDbPort, "5432"}},
         {{"PGHOST", "/tmp/sock"}, {"PGPORT", "6543"}, {"PGUSER", "tester"}},
         "port='5432' dbname='vido' password='kq3zmt'"},
    };
    // Each case starts from a deleted settings file and cleared PG variables, so nothing carries
    // over between cases. PGPASSFILE is left set throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(s.FileName());
        Settings fresh = file.Open();
        for (const auto& [key, value] : c.file) fresh.SetValue(key, QString::fromUtf8(value));
        for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER", "PGPASSWORD"})
            unsetenv(name);
        for (const auto& [name, value] : c.environment) setenv(name, value, 1);
        // ConnInfo is read through a new Settings opened on the file name, after the keys were
        // written through fresh.
        EXPECT_EQ(Settings(s.FileName()).ConnInfo(), c.conn);
    }
    // A password file others can read is ignored, as libpq ignores it.
    QFile::remove(s.FileName());
    // Adding read-for-others makes the password file count as absent. With the last case's
    // environment still set, the default password comes back into the text.
    pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(Settings(s.FileName()).ConnInfo(), "dbname='vido' password='kq3zmt'");
}

class SettingsDb : public vt::DbTest {};

// The program's own connection path: a stray PGDATABASE does not move the connection
// off the database the settings file names.
TEST_F(SettingsDb, AStrayPgDatabaseDoesNotMoveTheConnection) {
    SettingsFile file;
    // This names the test database in the file VIDO_SETTINGS points at, so Settings() below
    // connects to it.
    file.Open().SetValue(Settings::kDbName, QString::fromStdString(DbName()));
    const char* before = std::getenv("PGDATABASE");
    const std::string saved = before ? before : "";
    // PGDATABASE names another database only around Connect. It is restored before the asserts, so
    // a failing assertion does not leave it set.
    setenv("PGDATABASE", "postgres", 1);
    auto conn = relata::TRelata::New();
    const bool connected = conn->Connect(Settings().ConnInfo());
    if (saved.empty()) unsetenv("PGDATABASE");
    else setenv("PGDATABASE", saved.c_str(), 1);
    ASSERT_TRUE(connected) << conn->ErrorMessage();
    // current_database shows that the dbname from the settings file, not the environment, picked
    // the database.
    EXPECT_EQ(relata::PGGET(conn, rt::Value("select current_database();")).Text(), DbName());
    conn->DisConnect();
}

// Waits up to five seconds for a file a detached process makes.
bool AppearsSoon(const QString& path) {
    // Polling every 20 ms is needed because the process is detached and makes its file at some
    // later moment.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (QFile::exists(path)) return true;
        QThread::msleep(20);
    }
    return false;
}

TEST(AppExit, UpdateRunnerOnlyAfterAnUpdate) {
    SettingsFile file;
    APPSYS();
    // Path and the program folder both point at the test folder, so the relative script path
    // resolves inside it.
    SysApp->SetNoIVar("Path", file.Dir().toStdString());
    SetProgramFolder(file.Dir().toStdString());
    ASSERT_TRUE(QDir(file.Dir()).mkdir("Update"));
    // "touch" stands in for the update runner: the script path it gets shows up as a file.
    file.Open().SetValue(Settings::kUpdateRunner, "touch");
    // The script name holds shell syntax. A file with the whole name appears only when the runner
    // gets the path as a single argument.
    file.Open().SetValue(Settings::kUpdateScript, "Update/ran; rm -rf x");
    const QString marker = file.Dir() + "/Update/ran; rm -rf x";

    // With no default connection, APPEXIT has nothing to disconnect, and only the update decides
    // what it returns.
    oPg.reset();
    nResult = 0;
    // nResult 0 means no update ran, so APPEXIT returns false. The 200 ms pause gives a runner
    // time to make the marker if one had been started.
    EXPECT_FALSE(APPEXIT());
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marker));

    // nResult -1 marks an update: APPEXIT starts the runner and returns true.
    nResult = -1;
    EXPECT_TRUE(APPEXIT());
    EXPECT_TRUE(AppearsSoon(marker));  // one argument, never a shell command line

    // A runner that cannot be started makes APPEXIT return false even after an update.
    file.Open().SetValue(Settings::kUpdateRunner, "/no/such/runner");
    EXPECT_FALSE(APPEXIT());
    // These are reset so later tests inherit neither the update state nor the program folder.
    nResult = 0;
    SetProgramFolder("");
}

class AppExitDb : public vt::DbTest {};

TEST_F(AppExitDb, DisconnectsOnlyAConnectedDefaultConnection) {
    // DBESYS leaves oPg created but not connected here, as a connection that failed at start would
    // be.
    DBESYS();
    ASSERT_TRUE(oPg);
    EXPECT_FALSE(oPg->Connected());
    nResult = 0;
    EXPECT_FALSE(APPEXIT());  // a connection that failed at start: nothing to do
    EXPECT_FALSE(oPg->Connected());

    // Connecting with the fixture's connection text makes APPEXIT disconnect it.
    ASSERT_TRUE(oPg->Connect(ConnInfo()));
    APPEXIT();
    EXPECT_FALSE(oPg->Connected());
    // This is reset so later tests start without a default connection.
    oPg.reset();
}

}  // namespace
