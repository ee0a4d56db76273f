/*
 * Finds a database server's data folder under a chosen folder, reads and writes its pg_hba.conf,
 * checks that the folder holds a server's data, and finds the installed pg_ctl that matches the
 * folder's PG_VERSION. Every path is built from ServerDataFolder, so the check, the access file
 * and the reload all use the same Data or data subfolder. ReloadWithSystemPgCtl runs pg_ctl only
 * after the server's reported data_directory resolves to that same folder.
 */
#include "vido/setup/serverfolder.h"

#include <QFileInfo>
#include <QProcess>

#include "runtime/text.h"
#include "vido/shell/filehelpers.h"

namespace vido {

std::string ServerDataFolder(const std::string& path) {
    const std::string upper = path + "/Data";
    const std::string lower = path + "/data";
    // Data is chosen when it is a folder or when neither exists. For example, /srv/pg that has
    // only /srv/pg/data gives /srv/pg/data.
    if (!QFileInfo(QString::fromStdString(upper)).isDir() &&
        QFileInfo(QString::fromStdString(lower)).isDir())
        return lower;
    return upper;
}

std::string ServerHbaFile(const std::string& path) {
    return ServerDataFolder(path) + "/pg_hba.conf";
}

std::optional<std::string> LoadHbaFile(const std::string& file) {
    return FileBytes(file, kHbaFileBytes);
}

bool SaveHbaFile(const std::string& file, const std::string& text) { return FILESAVE(file, text); }

std::string ServerFolderProblem(const std::string& path) {
    const std::string data = ServerDataFolder(path);
    // The loop stops at the first missing file, so when both are absent the message names
    // PG_VERSION. A folder with one of these names counts as missing.
    for (const char* name : {"PG_VERSION", "pg_hba.conf"})
        if (!QFileInfo(QString::fromStdString(data + "/" + name)).isFile())
            return "Direktorijum " + data + " nije direktorijum podataka servera baze (nema " +
                   name + ") !";
    return "";
}

namespace {

// The installed pg_ctl of the version the data folder names.
std::string PgCtlOf(const std::string& data, const std::string& systemRoot) {
    const std::string version = rt::AllTrim(FILELOAD(data + "/PG_VERSION"));
    // Only digits and dots pass, as in "16" or "9.6", so the version cannot put a slash into the
    // program path.
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string::npos) return "";
    const std::string ctl = systemRoot + "/" + version + "/bin/pg_ctl";
    return QFileInfo(QString::fromStdString(ctl)).isExecutable() ? ctl : "";
}

}  // namespace

std::string SystemPgCtl(const std::string& path, const std::string& systemRoot) {
    return PgCtlOf(ServerDataFolder(path), systemRoot);
}

bool ReloadWithSystemPgCtl(const std::string& path, const std::string& servedData,
                           const std::string& systemRoot) {
    // Resolved once: the folder checked is the folder pg_ctl is given, whatever link in the
    // chosen path changes in between.
    const QString served = QFileInfo(QString::fromStdString(servedData)).canonicalFilePath();
    // An empty canonical path means servedData names nothing that exists, so nothing runs.
    if (served.isEmpty() ||
        served != QFileInfo(QString::fromStdString(ServerDataFolder(path))).canonicalFilePath())
        return false;
    const std::string data = served.toStdString();
    const std::string program = PgCtlOf(data, systemRoot);
    if (program.empty()) return false;
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ctl.setStandardOutputFile(QProcess::nullDevice());
    // With -s, pg_ctl prints only errors. Its output goes to the null device, and its errors pass
    // through to this process's stderr.
    ctl.start(QString::fromStdString(program), {"reload", "-D", served, "-s"});
    // pg_ctl reload only signals the server: it ends at once.
    if (!ctl.waitForStarted(10000) || !ctl.waitForFinished(30000)) {
        // Killing the child and waiting briefly ends it before ctl goes out of scope.
        ctl.kill();
        ctl.waitForFinished(1000);
        return false;
    }
    return ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
}

}  // namespace vido
