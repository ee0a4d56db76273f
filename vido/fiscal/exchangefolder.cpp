#include "vido/fiscal/exchangefolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
    std::string path = Slashes(rt::AllTrim(setting));
    if (path.empty()) return "";
    if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) {
        std::string rest = path.substr(2);
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        std::string drive = DriveFolder(path[0]);
        return rest.empty() ? drive : (std::filesystem::path(drive) / rest).string();
    }
    if (path.front() == '/') return path;
    return (std::filesystem::path(WorkingFolder()) / path).string();
}

std::optional<std::string> InFolder(const std::string& folder, std::string_view name) {
    const std::string rel = Slashes(name);
    if (rel.empty() || rel.front() == '/' || (rel.size() >= 2 && rel[1] == ':'))
        return std::nullopt;
    for (const std::string& part : rt::Split(rel, "/"))
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    return folder.empty() ? "/" + rel : folder + "/" + rel;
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
