#include "vido/shell/filehelpers.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>

namespace vido {

namespace fs = std::filesystem;

std::optional<std::string> FileBytes(const std::string& fileName) {
    // Only a regular file is read (a folder or a pipe gives none); nothing here throws.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(fileName), ec)) return std::nullopt;
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

std::string FILELOAD(const std::string& fileName) { return FileBytes(fileName).value_or(""); }

bool FILESAVE(const std::string& fileName, std::string_view bytes) {
    QSaveFile file(QString::fromStdString(fileName));
    // Unbuffered, so a short write (a full disk) shows here and never reaches commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool FILEDELETE(const std::string& fileName) {
    std::error_code ec;
    fs::path p = fs::path(fileName);
    auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
    return fs::remove(p, ec) && !ec;
}

bool FILECOPY(const std::string& source, const std::string& target) {
    // Copied into a temporary file beside the target, renamed over it only when complete:
    // a failed copy (a full disk) leaves the old target as it was.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(source), ec)) return false;
    QFile in(QString::fromStdString(source));
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(QString::fromStdString(target));
    if (!out.open(QIODevice::WriteOnly)) return false;
    char buf[65536];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 || out.write(buf, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

std::vector<std::string> FILETOARRAY(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // characters seen since the last CR
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            if (c == '\t') continue;
            line += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(line));
    return lines;
}

}  // namespace vido
