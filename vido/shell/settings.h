#pragma once
// The few values the program keeps outside the database, in one INI file: where the
// database is, the scrambler's key and pad, how an installed update is run, and whether
// the Windows regional check runs. The file is $VIDO_SETTINGS, else vido/vido.ini in the
// user's configuration folder; a missing file or value gives the default.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

namespace vido {

class Settings {
public:
    // Keys in the INI file.
    static constexpr const char* kDbHost = "database/host";
    static constexpr const char* kDbPort = "database/port";
    static constexpr const char* kDbName = "database/name";
    static constexpr const char* kDbUser = "database/user";
    static constexpr const char* kDbPassword = "database/password";
    static constexpr const char* kCryptKey = "crypt/key";
    static constexpr const char* kCryptPad = "crypt/pad";
    static constexpr const char* kUpdateRunner = "update/runner";
    static constexpr const char* kUpdateScript = "update/script";
    static constexpr const char* kUpdateHost = "update/host";
    static constexpr const char* kUpdatePatterns = "update/localPatterns";
    static constexpr const char* kUpdateCaFile = "update/caFile";
    static constexpr const char* kSkipRegionalCheck = "startup/skipRegionalCheck";
    static constexpr const char* kMasterPort = "master/port";
    static constexpr const char* kMasterSslMode = "master/sslmode";
    static constexpr const char* kScaleFile = "scale/file";
    static constexpr const char* kScaleLoader = "scale/loader";
    static constexpr const char* kScaleLoaderArgs = "scale/loaderArgs";
    static constexpr const char* kScaleCodePage = "scale/codePage";
    static constexpr const char* kNfPrinter = "nonfiscal/printer";

    // Defaults of the scrambler's two 10-character texts.
    static constexpr const char* kDefaultCryptKey = "QVZBrevant";
    static constexpr const char* kDefaultCryptPad = "k3Zp9mVq2T";

    Settings();
    explicit Settings(const QString& fileName);

    static QString DefaultFileName();
    // The error log, beside the settings file.
    static QString ErrorLogFileName();
    QString FileName() const { return ini_.fileName(); }
    // A whole number above 0 set under key; fallback when it is missing or anything else.
    int Positive(const char* key, int fallback) const;

    // Database connection, as set (defaults localhost, 5432, "vido", "velto" and its password).
    std::string DbHost() const;
    int DbPort() const;
    std::string DbName() const;
    std::string DbUser() const;
    std::string DbPassword() const;

    // libpq connection text of the program's database. A value the settings file gives
    // always goes in, so a stray PG* variable cannot send the sales elsewhere. A value the
    // file leaves out is left to libpq when its environment variable is set (PGHOST,
    // PGPORT, PGDATABASE, PGUSER, PGPASSWORD), the password also when the password file
    // has an entry for the connection; otherwise the default goes in. It names no client
    // encoding: the database library makes every connection speak UTF-8. The text holds
    // the password: never show or log it.
    std::string ConnInfo() const;

    // Scrambler key and pad, always exactly 10 characters: a shorter setting is filled up
    // from the default, a longer one cut.
    std::string CryptKey() const;
    std::string CryptPad() const;

    // Program that runs an installed update, and the script it gets as its only argument,
    // relative to the working folder unless absolute. Started without a shell. The runner
    // defaults to the script host that comes with the program (kScriptHost beside the
    // running program), the script to the one the update dialog writes.
    static constexpr const char* kScriptHost = "vido-scripthost";
    std::string UpdateRunner() const;
    std::string UpdateScript() const;

    // The maker's web host for updates, an https address (empty: no update is looked for),
    // the patterns of the program files compared with its list and replaced by an update, in
    // order (by default the program "vido" and its script host), and a file of
    // certificates trusted for that host in place of the system's (empty: the system's).
    std::string UpdateHost() const;
    QStringList UpdatePatterns() const;
    std::string UpdateCaFile() const;

    // The Windows regional and window-border check has no meaning here: skipped by default.
    bool SkipRegionalCheck() const;

    // Port of the master server (its host, database and role are in the settings row).
    int MasterPort() const;
    // libpq's sslmode for master connections ("prefer" unless set; "verify-full" with a
    // root certificate checks the master's name).
    std::string MasterSslMode() const;

    // The label scale: the article file written for it, the loader program that carries the
    // file into the scale with its arguments (started without a shell), and the file's
    // single-byte code page (the database's, 1250).
    std::string ScaleFile() const;
    std::string ScaleLoader() const;
    QStringList ScaleLoaderArgs() const;
    int ScaleCodePage() const;

    // The system printer the slip function NfPartner prints on, found by its trimmed name
    // without regard to case.
    static constexpr const char* kDefaultNfPrinter = "VENDOR THERMAL PRINTER";
    std::string NfPrinter() const;

    void SetValue(const char* key, const QVariant& value);

private:
    QString Text(const char* key, const char* fallback) const;
    mutable QSettings ini_;
};

}  // namespace vido
