#include "vido/fiscal/exchangefolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <filesystem>

#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

constexpr int kPauseStepMs = 10;

std::string WorkingFolder() {
    std::string path = SysApp ? rt::AllTrim(SysApp->Get("Path").ToText()) : std::string();
    return path.empty() ? std::string(".") : path;
}

std::string DriveFolder(char letter) {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    std::string folder =
        ini.value(QString::fromStdString(DriveKey(letter))).toString().toStdString();
    return folder.empty() ? WorkingFolder() : folder;
}

std::string Slashes(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string DriveKey(char letter) {
    const char lower = (letter >= 'A' && letter <= 'Z') ? char(letter - 'A' + 'a') : letter;
    return std::string("fiscal/drive_") + lower;
}

std::string ExchangeFolder(std::string_view setting) {
    const std::string trimmed = rt::AllTrim(setting);
    // A name beginning with a back-slash stands on the current drive, drive C here.
    const std::string path =
        Slashes(!trimmed.empty() && trimmed.front() == '\\' ? "C:" + trimmed : trimmed);
    if (path.empty()) return "";
    if (path.front() == '/') return path;
    const bool drive = path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]);
    std::string folder = drive ? DriveFolder(path[0]) : WorkingFolder();
    // Below a drive or the working folder the name may not climb out of it.
    for (const std::string& part : rt::Split(drive ? path.substr(2) : path, "/")) {
        if (part == "." || part == "..") return "";
        if (!part.empty()) folder += "/" + part;
    }
    return folder;
}

std::optional<std::string> InFolder(const std::string& folder, std::string_view name) {
    const std::string rel = Slashes(name);
    if (rel.empty() || rel.front() == '/' || (rel.size() >= 2 && rel[1] == ':'))
        return std::nullopt;
    for (const std::string& part : rt::Split(rel, "/"))
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (folder.empty()) return std::nullopt;
    return folder + "/" + rel;
}

std::optional<std::string> SettledFile(const std::string& path, int settleMs) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    for (;;) {
        PauseRepainting(settleMs);
        auto again = std::filesystem::file_size(path, ec);
        if (ec) return std::nullopt;
        if (again == size) break;
        size = again;
    }
    return FileBytes(path);
}

std::string StagingFolder() { return WorkingFolder() + "/Temp"; }

bool StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                  bool keepFailed) {
    const std::optional<std::string> staged = InFolder(StagingFolder(), name);
    const std::optional<std::string> target = InFolder(folder, name);
    if (!staged || !target) return false;
    // Only the copy has to last: the staged file is not flushed to the disk first.
    QFile file(QString::fromStdString(*staged));
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    file.close();
    const bool copied = written && FILECOPY(*staged, *target);
    if (copied || !keepFailed) FILEDELETE(*staged);
    return copied;
}

bool WithdrawFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::remove(path, ec) && !ec;
}

bool ClearFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return std::filesystem::symlink_status(path, ec).type() ==
           std::filesystem::file_type::not_found;
}

void PauseRepainting(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 left = ms - clock.elapsed();
        if (left > 0) QThread::msleep(std::min<qint64>(kPauseStepMs, left));
    }
}

}  // namespace vido
