/*
 * Shows a stored report. VIEWREPORT reads the definition's title and content by code and type,
 * writes the content to a private temporary file, and passes the file name to RunEngine. RunEngine
 * sets up the engine one property at a time, recording each step's name so an exception message
 * says where it failed, and starts a watcher for the preview window before executing. A
 * FocusKeeper restores the previously focused widget on every return path.
 */
#include "vido/shell/viewreport.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryFile>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

#include "platform/gui/app.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/reports/reportengine.h"
#include "vido/reports/reportpreview.h"
#include "vido/shell/rptthread.h"
#include "vido/shell/serverwait.h"

namespace vido {

namespace {

constexpr const char* kTitle = "Greska";

struct Definition {
    std::string title;
    std::string content;
};

// Gives the input focus back to the window that had it, on every way out.
class FocusKeeper {
public:
    // Stores what SetAppFocus returns with no argument; the QPointer turns null if that widget is
    // deleted meanwhile, so the destructor then does nothing.
    FocusKeeper() : focus_(platform::SetAppFocus()) {}
    ~FocusKeeper() {
        if (focus_) platform::SetAppFocus(focus_);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> focus_;
};

std::optional<Definition> ReadDefinition(const std::string& sifra, const std::string& tip) {
    auto query = TQuery::New();
    query->Query = kViewReportQuery;
    query->SetNoIVar("SIFRA", sifra);
    query->SetNoIVar("TIP", tip);
    // SetNoIVar fills the statement's $SIFRA and $TIP; a null result or zero rows leaves def
    // empty, which the caller reports as a missing report.
    auto res = relata::PGUSE(nullptr, rt::Value(query));
    std::optional<Definition> def;
    if (res && res->rows > 0)
        def = Definition{rt::AllTrim(res->FieldValue("naziv")), res->FieldGet("sadrzaj").Text()};
    // The result is closed on both paths, after its fields have been copied out.
    relata::PGCLOSE(res);
    return def;
}

std::string Member(const std::shared_ptr<TType>& record, const char* name) {
    // A null record gives an empty text, so a missing SysApp yields a schema name of just "posl".
    return record ? record->Get(name).ToText() : std::string();
}

rt::Value EngineValue(const rt::Value& value) {
    // Dates are sent as ISO text; every other value passes through unchanged.
    return value.IsDate() ? rt::Value(value.AsDate().ToIso()) : value;
}

// The parameters in the order the engine gets them.
std::vector<std::pair<std::string, rt::Value>> ReportParameters(const rt::Value& aParams) {
    std::vector<std::pair<std::string, rt::Value>> params = {
        {"KLIJENT", SysPos ? SysPos->Get("Kli_Sifra") : rt::Value()},
        {"POSLSHEMA", rt::Value("posl" + Member(SysApp, "Godina"))},
        {"KORISNIK", SysUsr ? SysUsr->Get("Sifra") : rt::Value()},
    };
    if (!aParams.IsArray()) return params;
    // Entries that are not arrays, have fewer than two elements or have a non-text name are
    // skipped silently; caller pairs are set after the three fixed ones.
    for (const auto& pair : *aParams.Arr())
        if (pair.IsArray() && pair.Size() >= 2 && pair[1].IsText())
            params.emplace_back(pair[1].Text(), EngineValue(pair[2]));
    return params;
}

// Creation up to Destroy; a failure names the call it happened in.
void RunEngine(const std::string& fileName, const std::string& title, const rt::Value& aParams,
               bool lShowParams) {
    // operation is updated before each engine call so the catch block can name the step that
    // threw.
    std::string operation = "CreateObject";
    std::unique_ptr<TReportEngine> engine;
    std::unique_ptr<TRptThread> watcher;
    // The wait object is held for the whole run and is released only when RunEngine returns.
    relata::LongerAnswerWait longer(nullptr, kLongWaitMs);
    try {
        engine = NewReportEngine();
        operation = "Visible";
        engine->SetVisible(true);
        operation = "PreView";
        engine->SetPreView(true);
        operation = "AsyncExecution";
        engine->SetAsyncExecution(true);
        operation = "ShowProgress";
        engine->SetShowProgress(true);
        operation = "FileName";
        engine->SetFileName(fileName);
        operation = "Title";
        engine->SetTitle(title);
        operation = "SetDatabaseConnection";
        engine->SetDatabaseConnection("KONEKTOR", oPg);
        operation = "SetParamValue";
        for (const auto& [name, value] : ReportParameters(aParams))
            engine->SetParamValue(name, value);
        if (lShowParams) {
            operation = "ShowParams";
            engine->ShowParams();
        }
        // The watcher starts before Execute, looking for the preview window by class and title; if
        // it is still active afterwards, its interval is cleared.
        watcher = TRptThread::New();
        watcher->SetInterval(100);
        watcher->Start(kReportPreviewClass, title);
        operation = "Execute";
        engine->Execute();
        if (watcher->Active()) watcher->SetInterval(std::nullopt);
        operation = "Destroy";
        engine->Destroy();
    } catch (const std::exception& e) {
        // The watcher is released before the engine, and both before the message box opens.
        watcher.reset();
        engine.reset();
        rt::MsgBox("Greska pri izvrsavanju reporta !\r\n" + operation + "\r\n" + e.what(), kTitle);
    }
}

}  // namespace

void VIEWREPORT(const std::string& cSifra, const std::string& cTip, const rt::Value& aParams,
                bool lShowParams) {
    // Constructed first so that focus is also restored on the early validation returns.
    FocusKeeper focus;
    if (rt::AllTrim(cSifra).empty()) {
        rt::MsgBox("Nevalidno zadat naziv izvestaja.", kTitle);
        return;
    }
    std::optional<Definition> def = ReadDefinition(cSifra, cTip);
    if (!def) {
        rt::MsgBox("Trazeni izvestaj nepostoji.", kTitle);
        return;
    }
    // A private file of our own for each run: nobody else can read or swap the definition.
    QTemporaryFile file(QDir::tempPath() + "/reportXXXXXX.rep");
    // A short write or a failed flush counts as failure; on this path the QTemporaryFile
    // destructor removes the file.
    if (!file.open() ||
        file.write(def->content.data(), qint64(def->content.size())) !=
            qint64(def->content.size()) ||
        !file.flush()) {
        rt::MsgBox(
            "Greska pri izvrsavanju reporta !\r\nFileName\r\n"
            "Privremena datoteka izvestaja ne moze da se upise.",
            kTitle);
        return;
    }
    // The file is closed but kept on disk so the engine can open it by name; remove deletes it
    // after RunEngine returns, whether or not the run failed.
    file.close();
    RunEngine(file.fileName().toStdString(), def->title, aParams, lShowParams);
    file.remove();
}

}  // namespace vido
