// The program's main procedure on a real database, with a second database as the master
// server: session, year row, table list, login loop and the persistent master link.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/masterdb.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/scriptedfpdriver.h"
#include "tests/vido/shell/saledouble.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appmain.h"
#include "vido/shell/appsys.h"
#include "vido/shell/login.h"
#include "vido/shell/settings.h"

namespace {

// Sets an environment variable for the life of the object (nullopt: unset), then puts
// the old value back.
class EnvVar {
public:
    // The old value is read before it is overwritten; name_ keeps only the pointer, so the name
    // must outlive the object.
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The connection's table list as "schema.table" texts joined by blanks.
std::string TableList() {
    std::string all;
    // Row i holds the schema in column 1 and the table in column 2; every entry ends with a blank,
    // so callers search for "name " to avoid prefix matches.
    for (std::size_t i = 1; i <= oPg->Tables.Size(); ++i)  // arrays count from 1
        all += oPg->Tables[i][1].Text() + "." + oPg->Tables[i][2].Text() + " ";
    return all;
}

// Doubles each single quote, e.g. O'Hara becomes 'O''Hara', so the master's connection values go
// into the insert below unchanged.
std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

class AppMain : public vt::DbTest {
protected:
    void SetUp() override {
        vt::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The master database must be running before anything else is set up.
        ASSERT_EQ(master.Error(), "");
        // The settings file is redirected before the Settings object below writes the database
        // name and the master port into it.
        ini.emplace("VIDO_SETTINGS", dir.filePath("vido.ini").toStdString());
        vido::Settings settings;
        settings.SetValue(vido::Settings::kDbName, QString::fromStdString(DbName()));
        settings.SetValue(vido::Settings::kMasterPort, master.Port());

        vido::APPSYS();
        vido::DBESYS();
        nResult = 0;
        // The year from SysApp names the year schema; the probe table gives the table list an
        // entry from that schema.
        year = SysApp->Get("Godina").Text();
        Exec("create table posl" + year + ".probe (oid oid)");
        // A complete row with both master flags true, so each sale turn opens the persistent
        // master link.
        Exec(
            "insert into postavka (kli_sifra, obj_sifra, pos_sifra, pos_driver, master_present, "
            "master_persist, master_host, master_db, master_user, master_pass) values ('001', "
            "'002', "
            "'003', 'FpScript', true, true, " +
            Literal(master.Host()) + ", " + Literal(master.Db()) + ", " + Literal(master.Role()) +
            ", " + Literal(master.Password()) + ")");

        vt::ScriptedFpDriver::Register(fp);
        // Records which master links exist when the device is opened.
        fp.onOpen = [this] { turns.push_back("open:" + Links()); };
        vt::InstallSaleDouble(sale, &window);
        // Records the links and the master's session count, then closes the window from the event
        // loop so that its modal run returns.
        sale.onCreate = [this] {
            turns.push_back("sale:" + Links() + ":" + std::to_string(master.Sessions()));
            QTimer::singleShot(0, window->Widget(), [this] { window->Widget()->close(); });
        };
        // Answers are taken front-first; once they run out, a login is refused, which ends the
        // login loop; the search path and the table list are sampled at login time.
        vido::SetLoginDialog([this] {
            ++logins;
            seenPath = relata::PGGET(nullptr, "show search_path").Text();
            seenTables = TableList();
            turns.push_back("login:" + Links());
            bool ok = !answers.empty() && answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return ok;
        });
        boxes.Clear();
    }
    void TearDown() override {
        vido::SetLoginDialog(nullptr);
        vido::SetSaleWindowFactory(nullptr);
        if (oPg) oPg->DisConnect();
        oPg.reset();
        vt::DbTest::TearDown();
        // Dropped last, after the base teardown, so the environment variable is restored only when
        // the database work is finished.
        ini.reset();
    }
    // The master links the local server holds, as "mpersist" or "".
    static std::string Links() {
        // dblink_get_connections returns null when no link exists, and coalesce turns that into
        // "".
        return relata::PGGET(nullptr,
                             "select coalesce(array_to_string(dblink_get_connections(), ','), '')")
            .Text();
    }
    std::string Joined() const {
        std::string all;
        for (const auto& t : turns) all += t + " ";
        return all;
    }

    vt::MasterDb master;
    QTemporaryDir dir;
    std::optional<EnvVar> ini;
    std::string year;
    vt::FpScript fp;
    vt::SaleLog sale;
    vt::SaleDouble* window = nullptr;
    std::vector<bool> answers;
    std::vector<std::string> turns;
    int logins = 0;
    std::string seenPath, seenTables;
    vt::MessageRecorder boxes;
};

TEST_F(AppMain, LoginLoopWithThePersistentMasterLink) {
    ASSERT_EQ(Scalar("select count(*) from godina"), "0");
    // Two accepted logins, each followed by a sale turn, then a refusal that ends the loop.
    answers = {true, true, false};
    vido::MAIN();
    EXPECT_EQ(logins, 3);
    // The link is open for each turn only; the master password with a blank, a quote and
    // a backslash is accepted (no box).
    EXPECT_EQ(Joined(),
              "login: open:mpersist sale:mpersist:1 login: open:mpersist sale:mpersist:1 login: ");
    // The streamed text is evaluated only on failure, when the list is non-empty, so index 0
    // exists.
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    EXPECT_EQ(master.Sessions(), 0);
    EXPECT_EQ(sale.ops, "Create();SetFrameState(2);Destroy();Create();SetFrameState(2);Destroy();");
    EXPECT_EQ(fp.log,
              "New;Create;Open;Vreme;RacunInfo;Close;Destroy;New;Create;Open;Vreme;RacunInfo;Close;"
              "Destroy;");

    EXPECT_EQ(seenPath, "public, root, funkcije, posl" + year);
    EXPECT_NE(seenTables.find("root.qbrwcolor "), std::string::npos) << seenTables;
    EXPECT_NE(seenTables.find("public.postavka "), std::string::npos) << seenTables;
    EXPECT_NE(seenTables.find("posl" + year + ".probe "), std::string::npos) << seenTables;
    // After MAIN returns, the connection's table list is empty again.
    EXPECT_EQ(TableList(), "");
    EXPECT_EQ(relata::PGGET(nullptr, "show datestyle").Text(), "SQL, DMY");
    EXPECT_EQ(Scalar("select string_agg(sifra, ',') from godina"), year);

    // A second start finds the year's row.
    answers = {false};
    vido::MAIN();
    EXPECT_EQ(Scalar("select count(*) from godina"), "1");
    EXPECT_EQ(logins, 4);
}

TEST_F(AppMain, StatementsAsWrittenAndThePasswordNeverInOne) {
    std::vector<std::string> sent;
    // Every statement sent on the local connection is recorded in order.
    oPg->SetObserver([&](const std::string& sql) { sent.push_back(sql); });
    answers = {true, false};
    vido::MAIN();
    const std::string y = year;
    const std::vector<std::string> expected = {
        "set search_path to public, root, funkcije;",
        "set datestyle to sql, dmy;",
        "select sifra from godina where sifra='" + y + "';",
        "insert into godina (sifra) values ('" + y + "');",
        "set search_path to public, root, funkcije, posl" + y + ";",
        "select dblink_connect('mpersist', $1);",
        "select dblink_exec('mpersist','set search_path to public, root, funkcije, posl" + y +
            ";');",
        "select dblink_exec('mpersist','set datestyle to sql, dmy;');",
        "select dblink_disconnect('mpersist');",
    };
    // In this order among the others (type table, settings row, table list, probes).
    std::size_t at = 0;
    for (const std::string& sql : sent) {
        if (at < expected.size() && sql == expected[at]) ++at;
        EXPECT_EQ(sql.find(master.Password()), std::string::npos) << sql;
    }
    // Names the first expected statement that was not seen.
    EXPECT_EQ(at, expected.size()) << "missing: " << (at < expected.size() ? expected[at] : "");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(AppMain, LinkIsClosedAlsoWhenTheDeviceCannotBeOpened) {
    // The device fails to open, so no sale window is created, the link is closed before the next
    // login, and one box is shown.
    fp.openOk = false;
    answers = {true, false};
    vido::MAIN();
    EXPECT_EQ(Joined(), "login: open:mpersist login: ");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Komunikacija sa uredjajem nije moguca !");
}

TEST_F(AppMain, NoLinkUnlessBothMasterFlagsAreSet) {
    // With master_present alone the link is never opened, so the sale window sees no link and no
    // master sessions.
    Exec("update postavka set master_persist = false");
    answers = {true, false};
    vido::MAIN();
    EXPECT_EQ(Joined(), "login: open: sale::0 login: ");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(AppMain, WrongMasterPasswordShowsTheServersMessageAndTheTurnGoesOn) {
    // The master's error is shown in a box, the sale turn still runs without a link, and the wrong
    // password itself never appears in the message.
    Exec("update postavka set master_pass = 'kriva'");
    answers = {true, false};
    vido::MAIN();
    EXPECT_EQ(Joined(), "login: open: sale::0 login: ");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("password authentication failed"), std::string::npos)
        << boxes.Messages()[0].text;
    EXPECT_EQ(boxes.Messages()[0].text.find("kriva"), std::string::npos);
}

TEST_F(AppMain, UpdateInstalledEndsTheLoop) {
    // A modal result of -1 ends the loop after one turn, even though a second login answer is
    // left, and MAIN stores it in nResult.
    sale.onCreate = [this] { window->ModalResult = -1; };
    answers = {true, true};
    vido::MAIN();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(nResult, -1);
    EXPECT_EQ(TableList(), "");
}

TEST_F(AppMain, IncompleteSettingsEndWithoutLogin) {
    // A single placeholder code makes APPCONFIG fail, so MAIN ends before any login.
    Exec("update postavka set pos_sifra = '***'");
    answers = {true};
    vido::MAIN();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(TableList(), "");
}

TEST_F(AppMain, UnreachableServerEndsWithOneMessage) {
    // PGHOST and PGPORT are unset so that the settings' host and port are used; nothing listens on
    // port 1.
    EnvVar host("PGHOST", std::nullopt), port("PGPORT", std::nullopt);
    vido::Settings settings;
    settings.SetValue(vido::Settings::kDbHost, "127.0.0.1");
    settings.SetValue(vido::Settings::kDbPort, 1);
    answers = {true};
    vido::MAIN();
    EXPECT_EQ(logins, 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Inicijalizacija baze nije moguca !");
    EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    EXPECT_FALSE(oPg->Connected());
}

}  // namespace
