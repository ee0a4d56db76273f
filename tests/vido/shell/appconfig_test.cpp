// The settings row on a real database: first run, placeholder row, loading SysPos.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "runtime/text.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "vido/shell/appconfig.h"
#include "vido/shell/appsys.h"

namespace {

using namespace vido;

// Stands in for the settings dialog: logs what the first run asks of it and, when told
// to, stores a complete row and reloads SysPos as the real dialog does.
struct FakeDialogState {
    // Grows across calls as "Create;Center;ShowModal;Destroy;" per dialog, so a test can check
    // both the order of calls and that each dialog was destroyed.
    std::string log;
    bool saveComplete = false;
    int shown = 0;
};

// Each call is recorded in the fixture's shared state rather than in the object, because the
// factory makes a new instance for every first-run attempt and the tests read the state after the
// instance is gone.
class FakePostavka : public PostavkaDialog {
public:
    explicit FakePostavka(FakeDialogState& state) : state_(state) {}
    ~FakePostavka() override { state_.log += "Destroy;"; }
    void Create() override { state_.log += "Create;"; }
    void CenterControl() override { state_.log += "Center;"; }
    int ShowModal() override {
        state_.log += "ShowModal;";
        ++state_.shown;
        if (state_.saveComplete) {
            // Writes every code plus the device fields, so the row no longer holds a placeholder
            // and the next check treats the settings as complete.
            relata::PGEXEC(nullptr,
                           "update postavka set kli_sifra='001', obj_sifra='002', pos_sifra='003', "
                           "pos_driver='FpTest', pos_type='T', pos_ibfm='AB123456';");
            auto res = relata::PGUSE(nullptr, "select * from postavka;");
            // SysPos is reloaded here, as the real dialog does, so that after APPCONFIG returns
            // the test can read Pos_Sifra "003" without another load.
            SysPos->SetData(res->GetData());
            relata::PGCLOSE(res);
            ok_ = true;
        }
        // 1 after a complete save, 2 otherwise; the same value is also exposed through Ok().
        return ok_ ? 1 : 2;
    }
    bool Ok() const override { return ok_; }

private:
    FakeDialogState& state_;
    bool ok_ = false;
};

// Each test gets a connected session set up like the program's own: search path, date style and
// type table first, then the fake dialog factory.
class AppConfig : public vt::DbTest {
protected:
    void SetUp() override {
        vt::DbTest::SetUp();
        // Without a database the test is skipped, and after a fatal failure in the base class the
        // connection steps must not run.
        if (IsSkipped() || HasFatalFailure()) return;
        APPSYS();
        DBESYS();
        ASSERT_TRUE(oPg->Connect(ConnInfo())) << oPg->ErrorMessage();
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;"));
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGTYPES(nullptr));
        // The lambda captures this, so every dialog it makes writes into this fixture's dialog
        // state.
        SetPostavkaDialogFactory([this] { return std::make_unique<FakePostavka>(dialog); });
        boxes.Clear();
    }
    void TearDown() override {
        // The factory is removed before the fixture's dialog state is destroyed, so no later test
        // can reach a dialog bound to freed state.
        SetPostavkaDialogFactory(nullptr);
        if (oPg) oPg->DisConnect();
        oPg.reset();
        vt::DbTest::TearDown();
    }
    // Joins the three codes of each row and the rows with commas, e.g. a complete row gives
    // "001002003" and the placeholder row gives "*********".
    std::string Codes() {
        return Scalar("select string_agg(kli_sifra||obj_sifra||pos_sifra, ',') from postavka");
    }

    FakeDialogState dialog;
    vt::MessageRecorder boxes;
};

TEST_F(AppConfig, EmptyTableGetsOnePlaceholderAndOpensTheDialog) {
    ASSERT_EQ(Scalar("select count(*) from postavka"), "0");
    EXPECT_FALSE(APPCONFIG());  // left without complete settings: no login
    // Nine stars: the placeholder puts "***" into each of the three codes.
    EXPECT_EQ(Codes(), "*********");
    EXPECT_EQ(Scalar("select count(*) from postavka"), "1");
    EXPECT_EQ(dialog.log, "Create;Center;ShowModal;Destroy;");
    // The placeholder row is never loaded into SysPos, so it stays empty.
    EXPECT_EQ(SysPos->Size(), 0u);
    EXPECT_TRUE(boxes.Messages().empty());

    // The next start finds the placeholder: the dialog again, no second row.
    EXPECT_FALSE(APPCONFIG());
    EXPECT_EQ(dialog.shown, 2);
    EXPECT_EQ(Scalar("select count(*) from postavka"), "1");
}

TEST_F(AppConfig, DialogThatStoresACompleteRowLetsTheProgramGoOn) {
    dialog.saveComplete = true;
    EXPECT_TRUE(APPCONFIG());
    EXPECT_EQ(SysPos->Get("Pos_Sifra").Text(), "003");
    EXPECT_EQ(Codes(), "001002003");
}

TEST_F(AppConfig, AnyCodeStillPlaceholderOpensTheDialog) {
    // A single placeholder code is enough, whichever of the three it is.
    Exec("insert into postavka (kli_sifra, obj_sifra, pos_sifra) values ('001', '002', '***')");
    EXPECT_FALSE(APPCONFIG());
    EXPECT_EQ(dialog.shown, 1);
    Exec("update postavka set pos_sifra = '003', kli_sifra = '***'");
    EXPECT_FALSE(APPCONFIG());
    EXPECT_EQ(dialog.shown, 2);
    // Codes are compared exactly: "**" padded by char(3) is not the placeholder.
    Exec("update postavka set kli_sifra = '**'");
    EXPECT_TRUE(APPCONFIG());
    EXPECT_EQ(dialog.shown, 2);
}

TEST_F(AppConfig, CompleteRowLoadsSysPosByName) {
    Exec(
        "insert into postavka (kli_sifra, obj_sifra, pos_sifra, pos_driver, pos_port, pos_speed, "
        "master_present, kli_naziv) values ('001', '002', '003', 'FpGaleb', 3, 19200, true, "
        "'Prodavnica Čačak')");
    // The stale pair set before loading shows that the load replaces SysPos as a whole instead of
    // adding to it.
    SysPos->SetNoIVar("Stale", 1);
    EXPECT_TRUE(APPCONFIG());
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_TRUE(SysPos->Get("Stale").IsNil());  // all pairs replaced
    // SysPos gets one pair for every column of public.postavka, including columns the insert left
    // unset.
    EXPECT_EQ(SysPos->Size(),
              size_t(std::stoi(Scalar("select count(*) from information_schema.columns where "
                                      "table_name = 'postavka' and table_schema = 'public'"))));
    // Lookup ignores letter case.
    for (const char* name : {"Pos_Driver", "POS_DRIVER", "pos_driver"})
        EXPECT_EQ(SysPos->Get(name).Text(), "FpGaleb");
    EXPECT_EQ(SysPos->Get("Kli_Sifra").Text(), "001");
    // The integer column pos_port keeps a kind of its own instead of becoming text.
    EXPECT_EQ(SysPos->Get("Pos_Port").Kind(), 'N');
    EXPECT_EQ(SysPos->Get("Pos_Speed").Int(), 19200);
    EXPECT_EQ(SysPos->Get("Master_Present").Kind(), 'L');
    EXPECT_TRUE(SysPos->Get("Master_Present").Bool());
    // Not set by the insert, yet it still reads as false.
    EXPECT_FALSE(SysPos->Get("master_persist").Bool());
    // The insert gives no value for Nfp_Driver, so this value comes from the table itself.
    EXPECT_EQ(SysPos->Get("Nfp_Driver").Text(), "NfNoPrinter");
    // The text comes back padded, so it is trimmed before the compare; the non-ASCII letters must
    // survive the round trip.
    EXPECT_EQ(rt::RTrim(SysPos->Get("Kli_Naziv").Text()), "Prodavnica Čačak");
}

TEST_F(AppConfig, PlaceholderThatCannotBeStoredEndsWithAnErrorBox) {
    // The check constraint rejects the placeholder row itself, so APPCONFIG fails before any
    // dialog can open and shows the server's error, which names the constraint, in one box.
    Exec("alter table postavka add constraint postavka_configured check (kli_sifra <> '***')");
    EXPECT_FALSE(APPCONFIG());
    EXPECT_EQ(dialog.shown, 0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("postavka_configured"), std::string::npos);
}

TEST_F(AppConfig, NoDialogInstalledCannotConfigure) {
    // The placeholder row is still stored, but with no dialog nothing can complete it.
    SetPostavkaDialogFactory(nullptr);
    EXPECT_FALSE(APPCONFIG());
    EXPECT_EQ(Codes(), "*********");
}

}  // namespace
