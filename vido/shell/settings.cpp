#include "vido/shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "runtime/text.h"

namespace vido {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A connection-text value in single quotes, quote and backslash escaped as libpq reads them.
std::string ConnValue(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// Fields of one password-file line; ':' and '\' may be escaped with '\'.
std::vector<std::string> PassFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (c == ':' && fields.size() < 5) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// True when the password file libpq would read has a line for this connection. libpq
// ignores a file that others can read, and so do we.
bool PassFileHasEntry(std::string host, const std::string& port, const std::string& db,
                      const std::string& user) {
    std::string file = Env("PGPASSFILE");
    if (file.empty()) {
        std::string home = Env("HOME");
        if (home.empty()) return false;
        file = home + "/.pgpass";
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & (S_IRWXG | S_IRWXO)))
        return false;
    if (host.empty() || host[0] == '/') host = "localhost";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto f = PassFields(line);
        if (f.size() < 5) continue;
        auto match = [](const std::string& pattern, const std::string& value) {
            return pattern == "*" || pattern == value;
        };
        if (match(f[0], host) && match(f[1], port) && match(f[2], db) && match(f[3], user))
            return true;
    }
    return false;
}

// The file holds the database and master passwords: readable by its owner only, also when
// something else made it.
void OwnerOnly(const QString& file) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) &&
        st.st_uid == ::geteuid())
        ::chmod(name.constData(), S_IRUSR | S_IWUSR);
}

// Fills a 10-character text up from its default, or cuts it.
std::string TenChars(const std::string& value, const char* fallback) {
    std::string v = rt::Left(value, 10);
    if (rt::Len(v) < 10) v += rt::SubStr(fallback, long(rt::Len(v)) + 1);
    return v;
}

}  // namespace

Settings::Settings() : Settings(DefaultFileName()) {}

Settings::Settings(const QString& fileName) : ini_(fileName, QSettings::IniFormat) {
    OwnerOnly(fileName);
}

QString Settings::DefaultFileName() {
    QString env = qEnvironmentVariable("VIDO_SETTINGS");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/vido/vido.ini";
}

QString Settings::ErrorLogFileName() {
    return QFileInfo(DefaultFileName()).dir().filePath("error.log");
}

QString Settings::Text(const char* key, const char* fallback) const {
    return ini_.value(key, QString::fromUtf8(fallback)).toString();
}

int Settings::Positive(const char* key, int fallback) const {
    bool ok = false;
    const int value = ini_.value(key, fallback).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

std::string Settings::DbHost() const { return Text(kDbHost, "localhost").toStdString(); }

int Settings::DbPort() const {
    bool ok = false;
    int port = ini_.value(kDbPort, 5432).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 5432;
}

std::string Settings::DbName() const { return Text(kDbName, "vido").toStdString(); }
std::string Settings::DbUser() const { return Text(kDbUser, "velto").toStdString(); }
std::string Settings::DbPassword() const { return Text(kDbPassword, "kq3zmt").toStdString(); }

std::string Settings::ConnInfo() const {
    // A value the file gives wins; one it leaves out is taken by libpq from its environment
    // variable when that is set, else it is the default.
    std::vector<std::string> pairs;
    auto value = [&](const char* key, const char* name, const char* env, std::string fallback) {
        if (ini_.contains(key) || Env(env).empty()) {
            pairs.push_back(std::string(name) + "=" + ConnValue(fallback));
            return fallback;
        }
        return Env(env);
    };
    const std::string host = value(kDbHost, "host", "PGHOST", DbHost());
    const std::string port = value(kDbPort, "port", "PGPORT", std::to_string(DbPort()));
    const std::string db = value(kDbName, "dbname", "PGDATABASE", DbName());
    const std::string user = value(kDbUser, "user", "PGUSER", DbUser());
    if (ini_.contains(kDbPassword) ||
        (Env("PGPASSWORD").empty() && !PassFileHasEntry(host, port, db, user)))
        pairs.push_back("password=" + ConnValue(DbPassword()));
    std::string text;
    for (const auto& p : pairs) text += (text.empty() ? "" : " ") + p;
    return text;
}

std::string Settings::CryptKey() const {
    return TenChars(Text(kCryptKey, kDefaultCryptKey).toStdString(), kDefaultCryptKey);
}

std::string Settings::CryptPad() const {
    return TenChars(Text(kCryptPad, kDefaultCryptPad).toStdString(), kDefaultCryptPad);
}

std::string Settings::UpdateRunner() const {
    QString beside = QString::fromUtf8(kScriptHost);
    if (QCoreApplication::instance())
        beside = QDir(QCoreApplication::applicationDirPath()).filePath(beside);
    return ini_.value(kUpdateRunner, beside).toString().toStdString();
}

std::string Settings::UpdateScript() const {
    return Text(kUpdateScript, "Update/Update.vbs").toStdString();
}

std::string Settings::UpdateHost() const { return Text(kUpdateHost, "").toStdString(); }

QStringList Settings::UpdatePatterns() const {
    // The program's own files here: the program and its script host (its libraries are
    // built into it).
    return ini_.value(kUpdatePatterns, QStringList{"vido", kScriptHost}).toStringList();
}

std::string Settings::UpdateCaFile() const { return Text(kUpdateCaFile, "").toStdString(); }

bool Settings::SkipRegionalCheck() const { return ini_.value(kSkipRegionalCheck, true).toBool(); }

int Settings::MasterPort() const {
    bool ok = false;
    int port = ini_.value(kMasterPort, 5432).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 5432;
}

std::string Settings::MasterSslMode() const {
    const std::string mode = Text(kMasterSslMode, "prefer").trimmed().toStdString();
    return mode.empty() ? "prefer" : mode;
}

void Settings::SetValue(const char* key, const QVariant& value) {
    // Made empty with the owner's rights alone before the first write: the rewrite keeps the
    // mode of the file it replaces, so the passwords are never readable by others.
    const QString file = ini_.fileName();
    if (!QFileInfo::exists(file) && QDir().mkpath(QFileInfo(file).absolutePath())) {
        const int fd =
            ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) ::close(fd);
    }
    ini_.setValue(key, value);
    ini_.sync();
    OwnerOnly(file);
}

std::string Settings::ScaleFile() const {
    return Text(kScaleFile, "d:\\Vaga\\Bizerba\\plst.txt").toStdString();
}

std::string Settings::ScaleLoader() const {
    return Text(kScaleLoader, "D:\\Vaga\\Bizerba\\Punjenje.bat").toStdString();
}

QStringList Settings::ScaleLoaderArgs() const {
    return ini_.value(kScaleLoaderArgs, QStringList()).toStringList();
}

int Settings::ScaleCodePage() const { return Positive(kScaleCodePage, 1250); }

std::string Settings::NfPrinter() const {
    const std::string name = Text(kNfPrinter, kDefaultNfPrinter).trimmed().toStdString();
    return name.empty() ? kDefaultNfPrinter : name;
}

}  // namespace vido
