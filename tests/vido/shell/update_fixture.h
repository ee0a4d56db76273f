#pragma once
// What the tests of the web update share: a temporary program folder with its Update
// folder (SysApp:Path), a settings file naming an https test server on 127.0.0.1 as the
// maker's host and trusting its certificate, made at test time, and a table of answers by
// request target.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/httptestserver.h"
#include "tests/support/testcertificate.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/settings.h"
#include "vido/shell/update.h"

namespace vt {

class UpdateSite {
public:
    UpdateSite() {
        vido::APPSYS();
        QDir(program.path()).mkdir("Update");
        UsePath();
        qputenv("VIDO_SETTINGS", keys.filePath("vido.ini").toUtf8());
        trusted = MakeTestCertificate(keys.path().toStdString(), "trusted");
        server = std::make_unique<HttpTestServer>(
            [this](const HttpRequest& r) { return Answer(r); }, trusted);
        vido::Settings().SetValue(vido::Settings::kUpdateHost,
                                  QString::fromStdString(server->Url("")));
        vido::Settings().SetValue(vido::Settings::kUpdateCaFile,
                                  QString::fromStdString(trusted.certFile));
    }
    ~UpdateSite() {
        vido::SetProgramFolder("");
        server.reset();
        qunsetenv("VIDO_SETTINGS");
    }

    // The temporary folder as the program's folder (and SysApp's, after another APPSYS).
    void UsePath() {
        SysApp->SetNoIVar("Path", program.path().toStdString());
        vido::SetProgramFolder(program.path().toStdString());
    }

    // The answer to a request target ("/UpdateFileList.php?dir=..."); others get 404.
    void Serve(const std::string& target, HttpResponse response) {
        std::lock_guard lock(mu_);
        answers_[target] = std::move(response);
    }
    void Serve(const std::string& target, const std::string& body) {
        HttpResponse r;
        r.body = body;
        Serve(target, r);
    }
    // Runs on the server's thread while the request is answered.
    std::function<void(const HttpRequest&)> onRequest;

    std::string Program(const std::string& name = "") const {
        return program.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Update(const std::string& name = "") const {
        return program.filePath("Update/" + QString::fromStdString(name)).toStdString();
    }
    // Writes a file and gives it a modification time (local time).
    static void Put(const std::string& path, const QByteArray& bytes, const QDateTime& at) {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.flush();
        f.setFileTime(at, QFileDevice::FileModificationTime);
    }
    static QDateTime Modified(const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).lastModified();
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> out;
        for (const HttpRequest& r : server->Requests()) out.push_back(r.target);
        return out;
    }

    QTemporaryDir program;
    QTemporaryDir keys;
    TlsFiles trusted;
    std::unique_ptr<HttpTestServer> server;

private:
    HttpResponse Answer(const HttpRequest& r) {
        if (onRequest) onRequest(r);
        std::lock_guard lock(mu_);
        auto it = answers_.find(r.target);
        if (it != answers_.end()) return it->second;
        HttpResponse missing;
        missing.status = 404;
        missing.reason = "Not Found";
        missing.body = "<html>404</html>";
        return missing;
    }
    std::mutex mu_;
    std::map<std::string, HttpResponse> answers_;
};

}  // namespace vt
