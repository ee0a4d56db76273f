/*
 * Runs the web update check. UPDATE first empties the update folder, then asks the configured
 * https host through UpdateGet for the file list of this program's identity. It parses the answer
 * strictly and keeps only the rows that are missing locally or newer than the local file. When
 * rows remain and the cashier picks the second button, the installed dialog opener receives them.
 * The folder override and the opener live in function-local statics that their setters and readers
 * share.
 */
#include "vido/shell/update.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <filesystem>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/loadfromurl.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/hooks.h"
#include "vido/shell/settings.h"
#include "vido/shell/updatelist.h"

namespace vido {

namespace {

std::string& ChosenProgramFolder() {
    static std::string folder;
    return folder;
}

UpdateDialogOpener& Opener() {
    static UpdateDialogOpener opener;
    return opener;
}

// Only plain files are deleted; sub-folders and their contents stay.
void EmptyFolder(const std::string& folder) {
    const QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files))
        FILEDELETE(f.filePath().toStdString());
}

}  // namespace

const HookEntry kUpdateDialogOpenerHook("SetUpdateDialogOpener", [] { return bool(Opener()); });

void SetUpdateDialogOpener(UpdateDialogOpener opener) { Opener() = std::move(opener); }

// The folder is resolved in order: the override, then the running executable, then the application
// directory, then the working folder.
std::string ProgramFolder() {
    std::string path = ChosenProgramFolder();
    if (path.empty()) {
        std::error_code ec;
        // /proc/self/exe links to the running executable on Linux; when it cannot be read, ec is
        // set and Qt's application directory is used instead.
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        path =
            ec ? QCoreApplication::applicationDirPath().toStdString() : self.parent_path().string();
    }
    if (path.empty()) path = QDir::currentPath().toStdString();
    // The trailing slash lets callers append names directly, e.g. "/opt/vido" becomes "/opt/vido/"
    // and UpdateFolder gives "/opt/vido/Update/".
    if (path.back() != '/') path += '/';
    return path;
}

void SetProgramFolder(const std::string& folder) { ChosenProgramFolder() = folder; }

std::string UpdateFolder() { return ProgramFolder() + "Update/"; }

std::string UpdateScriptPath() {
    const QString script = QString::fromStdString(Settings().UpdateScript());
    // An absolute setting is kept as it is; a relative one, such as a bare file name, is joined to
    // the program folder.
    if (!QFileInfo(script).isRelative()) return script.toStdString();
    return QDir(QString::fromStdString(ProgramFolder())).filePath(script).toStdString();
}

std::string UpdateQueryValue(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

std::optional<std::string> UpdateGet(const std::string& pathAndQuery, long long maxBytes) {
    const Settings settings;
    std::string host = settings.UpdateHost();
    if (!rt::Lower(host).starts_with("https://")) return std::nullopt;
    while (host.ends_with('/')) host.pop_back();
    rt::Value status;
    const std::string caFile = settings.UpdateCaFile();
    rt::Value body = LOADFROMURL(host + "/" + pathAndQuery, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                 nullptr, {}, nullptr, {}, {}, &status,
                                 caFile.empty() ? rt::Value() : rt::Value(caFile), maxBytes);
    // A non-text body, which includes a failed or refused fetch, or any status other than 200
    // yields nullopt.
    if (!body.IsText() || status.Int() != 200) return std::nullopt;
    return body.Text();
}

void UPDATE(const std::string& mode) {
    // The folder is emptied on every call, before the host is checked, so even a run that ends
    // silently clears it.
    EmptyFolder(UpdateFolder());
    // Without a usable host there is nothing to ask; the menu still answers.
    const std::string host = rt::Lower(rt::AllTrim(Settings().UpdateHost()));
    if (!host.starts_with("https://")) {
        if (mode == "INFO")
            rt::MsgBox(host.empty() ? kNoUpdateHost : kUpdateHostNotHttps, "Paznja");
        return;
    }
    const rt::Value ident = SysApp->Get("Ident");
    // The directory asked for is the second and third Ident elements joined by a backslash,
    // percent-encoded so the backslash travels as %5C.
    const auto answer = UpdateGet(
        "UpdateFileList.php?dir=" + UpdateQueryValue(ident[2].Text() + "\\" + ident[3].Text()),
        kUpdateListMaxBytes);
    if (!answer || answer->empty()) return;
    // An answer that is not a list (an error page, a cut-off text) counts as no answer.
    const auto list = ParseUpdateList(*answer);
    if (!list) return;
    const auto rows =
        NewUpdateRows(*list, LocalUpdateFiles(ProgramFolder(), Settings().UpdatePatterns()));
    if (!rows.empty()) {
        // The opener runs only when the second button, "Da", is chosen and an opener is installed;
        // either way, a non-empty result returns without the INFO message.
        if (ALERTBOX(platform::AppDesktop(), "Paznja",
                     "Novi update programa je dostupan.;Zelite li da nadogradite program novom "
                     "verzijom ?",
                     {"Ne", "Da"}, 12) == 2 &&
            Opener())
            Opener()(UpdateRowsValue(rows));
        return;
    }
    if (mode == "INFO") rt::MsgBox("Nema novih nadogradnji za vasu verziju programa.", "Paznja");
}

}  // namespace vido
