// VIEWREPORT with a recording engine on a real database: what the engine is told and in
// which order, the messages, the temporary file and the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "runtime/date.h"
#include "tests/vido/shell/report_fixture.h"
#include "vido/reports/reportengine.h"
#include "vido/shell/viewreport.h"

namespace {

using namespace vido;

// Exercises VIEWREPORT against a real database with a RecordingEngine in place of the report
// engine, so each test can read back from EngineLog what the engine was told and in which order.
// The fixture's factory builds one RecordingEngine per run, and all of them write into the
// fixture's single log; tests that run VIEWREPORT more than once reset it with log = EngineLog{}.
// Each engine call appends one entry and can throw ReportError at the step named in throwAt.
// Execute also snapshots the temporary file and runs an optional hook, and the tests then check
// messages, file removal, release counts and focus.
struct EngineLog {
    std::vector<std::string> calls;
    std::string throwAt;  // the call that fails ("CreateObject" for the factory)
    std::string fileName;
    std::string contentAtExecute;
    QFile::Permissions permissionsAtExecute;
    const relata::TRelata* connection = nullptr;
    int made = 0;
    int released = 0;
    std::function<void()> duringExecute;
};

// Logs every call into a log that outlives the engine, so a test can read it after VIEWREPORT has
// let go of the engine.
class RecordingEngine : public TReportEngine {
public:
    // made and released let tests check that every engine built is also destroyed, including when
    // a call throws.
    explicit RecordingEngine(EngineLog& log) : log_(log) { ++log_.made; }
    ~RecordingEngine() override { ++log_.released; }

    // Each setter passes Call two things: a short operation name, which is what throwAt matches,
    // and a log entry carrying the value, such as "Visible=true".
    void SetVisible(bool on) override { Call("Visible", "Visible=" + Bool(on)); }
    void SetPreView(bool on) override { Call("PreView", "PreView=" + Bool(on)); }
    void SetAsyncExecution(bool on) override {
        Call("AsyncExecution", "AsyncExecution=" + Bool(on));
    }
    void SetShowProgress(bool on) override { Call("ShowProgress", "ShowProgress=" + Bool(on)); }
    // The path is kept apart and logged as a bare "FileName", so the expected call list does not
    // depend on the temporary name picked for each run.
    void SetFileName(const std::string& f) override {
        log_.fileName = f;
        Call("FileName", "FileName");
    }
    void SetTitle(const std::string& t) override { Call("Title", "Title=" + t); }
    void SetDatabaseConnection(const std::string& name,
                               const std::shared_ptr<relata::TRelata>& conn) override {
        log_.connection = conn.get();
        Call("SetDatabaseConnection", "Connection=" + name);
    }
    void SetParamValue(const std::string& name, const rt::Value& value) override {
        // Logs the value's kind letter and its text; for example rt::Value::Num(12.5, 2) comes out
        // as "Param IZNOS=N:12.50".
        Call("SetParamValue",
             "Param " + name + "=" + std::string(1, value.Kind()) + ":" + value.ToText());
    }
    void ShowParams() override { Call("ShowParams", "ShowParams"); }
    // Reads the file when a real engine would, which proves VIEWREPORT wrote it before Execute.
    // Permissions are taken even if the open fails, and the hook runs before the step is logged or
    // can throw.
    void Execute() override {
        QFile f(QString::fromStdString(log_.fileName));
        if (f.open(QIODevice::ReadOnly)) log_.contentAtExecute = f.readAll().toStdString();
        log_.permissionsAtExecute = f.permissions();
        if (log_.duringExecute) log_.duringExecute();
        Call("Execute", "Execute");
    }
    void Destroy() override { Call("Destroy", "Destroy"); }

private:
    static std::string Bool(bool on) { return on ? "true" : "false"; }
    // The entry is pushed before the throw, so a failing step still shows as the last entry.
    void Call(const std::string& op, const std::string& entry) {
        log_.calls.push_back(entry);
        if (log_.throwAt == op) throw ReportError("odbijeno u " + op);
    }
    EngineLog& log_;
};

class ViewReport : public vt::ReportDbTest {
protected:
    void SetUp() override {
        vt::ReportDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The CreateObject failure is thrown before any engine exists, so made stays 0 in that
        // case.
        SetReportEngineFactory([this]() -> std::unique_ptr<TReportEngine> {
            if (log.throwAt == "CreateObject") throw ReportError("nije registrovan");
            return std::make_unique<RecordingEngine>(log);
        });
        // Both rows share sifra TEST and differ only in tip; the padded title is expected back
        // trimmed.
        Exec(
            "insert into izvestaji (sifra, tip, naziv, sadrzaj) values "
            "('TEST', 'X', '  Račun test  ', '<report>iks</report>'), "
            "('TEST', '', 'Prazan tip', '<report>prazan</report>')");
    }
    void TearDown() override {
        // The factory lambda captures this fixture, so it is cleared before the fixture goes away.
        SetReportEngineFactory(nullptr);
        vt::ReportDbTest::TearDown();
    }
    EngineLog log;
};

// The expected order is the four flags, the file, the trimmed title, the named connection, three
// parameters the caller did not pass, the caller's pairs in their given order, then Execute and
// Destroy. A date arrives as ISO text and a two-decimal number keeps both decimals.
TEST_F(ViewReport, TellsTheEngineEverythingInOrder) {
    rt::Value pairs = rt::Value::List({rt::Value::List({"DOKID", "001255000001"}),
                                       rt::Value::List({"OD", rt::Date::FromYmd(2026, 3, 4)}),
                                       rt::Value::List({"IZNOS", rt::Value::Num(12.5, 2)})});
    VIEWREPORT("TEST", "X", pairs);
    std::vector<std::string> expected = {"Visible=true",
                                         "PreView=true",
                                         "AsyncExecution=true",
                                         "ShowProgress=true",
                                         "FileName",
                                         "Title=Račun test",
                                         "Connection=KONEKTOR",
                                         "Param KLIJENT=C:001",
                                         "Param POSLSHEMA=C:" + Schema(),
                                         "Param KORISNIK=C:07",
                                         "Param DOKID=C:001255000001",
                                         "Param OD=C:2026-03-04",
                                         "Param IZNOS=N:12.50",
                                         "Execute",
                                         "Destroy"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(log.connection, oPg.get());
    EXPECT_EQ(log.contentAtExecute, "<report>iks</report>");
    // No group-read, other-read or other-write bit may be set while the engine reads the file.
    EXPECT_EQ(log.permissionsAtExecute & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log.fileName)));
    EXPECT_EQ(log.released, 1);
    EXPECT_TRUE(boxes.Messages().empty());
}

// With the fourth argument true, ShowParams comes third from last, after every parameter and right
// before Execute.
TEST_F(ViewReport, ShowParamsComesBeforeExecuteWhenAsked) {
    VIEWREPORT("TEST", "X", {}, true);
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[log.calls.size() - 3], "ShowParams");
    EXPECT_EQ(log.calls[log.calls.size() - 2], "Execute");
}

TEST_F(ViewReport, AbsentVariantSelectsTheEmptyTip) {
    VIEWREPORT("TEST");
    ASSERT_GE(log.calls.size(), 6u);
    // Index 5 is the title entry, after the four flags and FileName.
    EXPECT_EQ(log.calls[5], "Title=Prazan tip");
    EXPECT_EQ(log.contentAtExecute, "<report>prazan</report>");
}

TEST_F(ViewReport, EmptyKeyOrMissingRowShowsItsMessageAndMakesNoEngine) {
    struct Case {
        std::string sifra, tip, message;
    } cases[] = {
        {"", "", "Nevalidno zadat naziv izvestaja."},
        {"   ", "X", "Nevalidno zadat naziv izvestaja."},
        {"TEST", "Q", "Trazeni izvestaj nepostoji."},
        {"NEMA", "", "Trazeni izvestaj nepostoji."},
    };
    // made is checked only after all four cases, so no blank, spaces-only or unmatched key may
    // build an engine.
    for (const auto& c : cases) {
        boxes.Clear();
        VIEWREPORT(c.sifra, c.tip);
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.sifra;
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
        EXPECT_EQ(boxes.Messages()[0].title, "Greska");
    }
    EXPECT_EQ(log.made, 0);
}

TEST_F(ViewReport, AFailingCallShowsTheOperationReleasesTheEngineAndLeavesNoFile) {
    // For each step the log is reset and that step is made to throw. The message joins a fixed
    // line, the step name and the exception text with CR LF.
    for (std::string op : {"CreateObject", "Visible", "SetParamValue", "Execute", "Destroy"}) {
        log = EngineLog{};
        log.throwAt = op;
        boxes.Clear();
        VIEWREPORT("TEST", "X");
        std::string why = op == "CreateObject" ? "nije registrovan" : "odbijeno u " + op;
        ASSERT_EQ(boxes.Messages().size(), 1u) << op;
        EXPECT_EQ(boxes.Messages()[0].text,
                  "Greska pri izvrsavanju reporta !\r\n" + op + "\r\n" + why);
        EXPECT_EQ(boxes.Messages()[0].title, "Greska");
        EXPECT_EQ(log.made, log.released) << op;
        // A CreateObject failure happens before any file name reaches the engine, so the file
        // check runs only when a name was recorded.
        if (!log.fileName.empty()) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log.fileName))) << op;
        }
        // After any other failing step, Destroy is not the last call.
        if (op != "Destroy") {
            EXPECT_TRUE(log.calls.empty() || log.calls.back() != "Destroy") << op;
        }
    }
}

TEST_F(ViewReport, TwoRunsInARowEachWriteAndRemoveTheirFile) {
    VIEWREPORT("TEST", "X");
    std::string first = log.fileName;
    std::string firstContent = log.contentAtExecute;
    log = EngineLog{};
    VIEWREPORT("TEST", "");
    EXPECT_EQ(firstContent, "<report>iks</report>");
    EXPECT_EQ(log.contentAtExecute, "<report>prazan</report>");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(first)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log.fileName)));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(ViewReport, FocusGoesBackToTheWindowThatHadIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    platform::SetAppFocus(first);
    ASSERT_EQ(QApplication::focusWidget(), first);
    log.duringExecute = [other] { platform::SetAppFocus(other); };
    // Only the first run calls the hook, which moves focus away mid-report. The empty and unknown
    // sifra fail before any engine is made.
    for (std::string sifra : {"TEST", "", "NEMA"}) {
        VIEWREPORT(sifra, "X");
        EXPECT_EQ(QApplication::focusWidget(), first) << sifra;
        platform::SetAppFocus(other);
        log.duringExecute = {};
        platform::SetAppFocus(first);
    }
}

}  // namespace
