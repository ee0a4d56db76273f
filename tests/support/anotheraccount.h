#pragma once
// Another account of this machine ("nobody") to run a program as, as a device program or
// another user of a shared folder runs: setpriv started by the superuser. Elsewhere the
// object is not valid and Why says why, for the skip.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace vt {

class AnotherAccount {
public:
    AnotherAccount() {
        if (::geteuid() != 0) {
            why_ = "running a program as another user needs root";
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            why_ = "no user \"nobody\" to run a program as";
            return;
        }
        setpriv_ = QStandardPaths::findExecutable("setpriv");
        if (setpriv_.isEmpty()) {
            why_ = "no setpriv to run a program as another user";
            return;
        }
        uid_ = nobody->pw_uid;
        gid_ = nobody->pw_gid;
    }

    bool IsValid() const { return why_.empty(); }
    std::string Why() const { return why_; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }

    // Starts program with args as the account.
    void Start(QProcess& process, const QString& program, const QStringList& args) const {
        process.start(setpriv_,
                      QStringList{"--reuid=" + QString::number(uid_),
                                  "--regid=" + QString::number(gid_), "--clear-groups", program} +
                          args);
    }

    // Runs a shell command as the account, $1 the given argument, to its end: its exit code,
    // -1 when it did not run or end.
    int Shell(const QString& command, const QString& arg) const {
        QProcess process;
        Start(process, "/bin/sh", {"-c", command, "sh", arg});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

private:
    std::string why_;
    QString setpriv_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace vt
