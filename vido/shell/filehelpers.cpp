#include "vido/shell/filehelpers.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vido {

namespace fs = std::filesystem;

namespace {

// A descriptor closed when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }
    // Closes it now; false when the close reports a failed write.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// A new file of a name of its own beside target, made by us (never an existing name or a
// link planted there); -1 when none could be made. Its mode is what the umask leaves.
int NewFileBeside(const fs::path& target, std::string& name) {
    static std::atomic<unsigned> count{0};
    std::random_device random;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                          "." + std::to_string(count++) + "." + std::to_string(random())))
                   .string();
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::optional<std::string> FileBytes(const std::string& fileName, std::size_t maxBytes) {
    if (fileName.empty()) return std::nullopt;
    // Not through a link; a pipe opens without waiting for a writer, and is then refused.
    OpenFile file(::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Fd() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        std::uintmax_t(st.st_size) > maxBytes)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(std::size_t(st.st_size));
    char buffer[65536];
    // A file growing while it is read is read no further than the bound.
    for (;;) {
        const std::size_t room = std::min(sizeof buffer, maxBytes + 1 - bytes.size());
        const ssize_t n = ::read(file.Fd(), buffer, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer, std::size_t(n));
        if (bytes.size() > maxBytes) return std::nullopt;
    }
}

std::string FILELOAD(const std::string& fileName, std::size_t maxBytes) {
    return FileBytes(fileName, maxBytes).value_or("");
}

bool FILESAVE(const std::string& fileName, std::string_view bytes) {
    if (fileName.empty()) return false;
    struct stat old {};
    const bool existed = ::lstat(fileName.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) return false;
    // Replaced only when it is a file of its own: never a link, a folder or a device.
    if (existed && !S_ISREG(old.st_mode)) return false;
    std::string temp;
    OpenFile file(NewFileBeside(fs::path(fileName), temp));
    if (file.Fd() < 0) return false;
    bool ok = WriteAll(file.Fd(), bytes);
    if (ok && existed) {
        ok = ::fchmod(file.Fd(), old.st_mode & 07777) == 0;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Not permitted for an ordinary user: the file then becomes the writer's own.
            (void)!::fchown(file.Fd(), old.st_uid, old.st_gid);
            (void)!::fchmod(file.Fd(), old.st_mode & 07777);
        }
    }
    ok = ok && ::fsync(file.Fd()) == 0;
    ok = file.Close() && ok;
    // The rename replaces the name itself: a link put there meanwhile goes, its target stays.
    ok = ok && ::rename(temp.c_str(), fileName.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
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
