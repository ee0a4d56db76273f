#include "vido/setup/serverfolder.h"

#include <QFileInfo>
#include <QProcess>

namespace vido {

std::string ServerDataFolder(const std::string& path) {
    const std::string upper = path + "/Data";
    const std::string lower = path + "/data";
    if (!QFileInfo(QString::fromStdString(upper)).isDir() &&
        QFileInfo(QString::fromStdString(lower)).isDir())
        return lower;
    return upper;
}

std::string ServerHbaFile(const std::string& path) {
    return ServerDataFolder(path) + "/pg_hba.conf";
}

bool ReloadServer(const std::string& path) {
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ctl.setStandardOutputFile(QProcess::nullDevice());
    ctl.start(QString::fromStdString(path + "/bin/pg_ctl"),
              {"reload", "-D", QString::fromStdString(ServerDataFolder(path)), "-s"});
    if (!ctl.waitForStarted(-1) || !ctl.waitForFinished(-1)) return false;
    return ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
}

}  // namespace vido
