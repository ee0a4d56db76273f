#include "vido/setup/serverlink.h"

#include <QFileInfo>

#include "relata/trelata.h"
#include "relata/tresult.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

constexpr const char* kPasswordMethod = "select current_setting('password_encryption')";
constexpr const char* kHbaFile = "select current_setting('hba_file')";
constexpr const char* kReload = "select pg_reload_conf()";
constexpr const char* kDataDirectory = "select current_setting('data_directory')";
constexpr int kTuplesOk = 2;

std::string Canonical(const std::string& file) {
    return QFileInfo(QString::fromStdString(file)).canonicalFilePath().toStdString();
}

}  // namespace

ServerLink::ServerLink() : conn_(relata::TRelata::New()) {
    if (!conn_->Connect(Settings().ConnInfo() + " connect_timeout=5")) conn_.reset();
}

ServerLink::~ServerLink() {
    if (conn_) conn_->DisConnect();
}

bool ServerLink::Connected() const { return conn_ != nullptr; }

// The first value of a one-row answer; "" on any failure (also a refused setting).
std::string ServerLink::Scalar(const std::string& sql) const {
    if (!conn_ || !conn_->ExecParams(sql, 0, {}, {}, {}, {}, 0) || !conn_->Result ||
        conn_->Result->ResultStatus() != kTuplesOk)
        return "";
    return conn_->Result->GetValue(0, 0);
}

std::string ServerLink::PasswordMethod() const {
    const std::string method = Scalar(kPasswordMethod);
    return method.empty() ? "scram-sha-256" : method;
}

bool ServerLink::Reload(const std::string& hbaFile) const {
    if (!conn_) return false;
    // Another server than the folder's must not be signalled; a role that may not read the
    // setting cannot tell, and a reload of the right server is harmless.
    const std::string served = Scalar(kHbaFile);
    if (!served.empty() && Canonical(served) != Canonical(hbaFile)) return false;
    return Scalar(kReload) == "t";
}

std::string ServerLink::DataDirectory() const { return Scalar(kDataDirectory); }

}  // namespace vido
