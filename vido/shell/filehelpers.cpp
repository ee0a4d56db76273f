#include "vido/shell/filehelpers.h"

#include <QSaveFile>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vido {

namespace fs = std::filesystem;

std::string FILELOAD(const std::string& fileName) {
    std::ifstream in(fs::path(fileName), std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FILESAVE(const std::string& fileName, std::string_view bytes) {
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly)) return false;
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
    std::error_code ec;
    fs::copy_file(fs::path(source), fs::path(target), fs::copy_options::overwrite_existing, ec);
    return !ec;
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
