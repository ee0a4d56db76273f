#include "vido/fiscal/exchangefolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;

// What stands under a name, without following a link.
struct Seen {
    bool exists = false;
    bool plain = false;  // a regular file of one name
    std::uintmax_t size = 0;
    bool operator==(const Seen&) const = default;
};

Seen SeenAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {true, S_ISREG(st.st_mode) && st.st_nlink == 1, std::uintmax_t(st.st_size)};
}

std::nullopt_t Refuse(std::string* refused, const char* why) {
    if (refused) *refused = why;
    return std::nullopt;
}

// Up to limit bytes from fd; none when a read fails.
std::optional<std::string> ReadUpTo(int fd, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

// At most maxBytes of the plain file itself: a link or a pipe put there since it was
// looked at is not opened, a file grown past the bound is refused.
std::optional<std::string> ReadPlain(const std::string& path, std::size_t maxBytes,
                                     std::string* refused) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : Refuse(refused, kNotPlainFile);
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        Refuse(refused, kNotPlainFile);
    else bytes = ReadUpTo(fd, maxBytes + 1);  // a byte past the bound tells a file too large
    ::close(fd);
    if (bytes && bytes->size() > maxBytes) return Refuse(refused, kTooLarge);
    return bytes;
}

}  // namespace

std::optional<std::string> SettledFile(const std::string& path, int settleMs, std::size_t maxBytes,
                                       std::string* refused) {
    if (refused) refused->clear();
    Seen seen = SeenAt(path);
    QElapsedTimer writing;
    writing.start();
    for (;;) {
        if (!seen.exists) return std::nullopt;
        if (!seen.plain) return Refuse(refused, kNotPlainFile);
        if (seen.size > maxBytes) return Refuse(refused, kTooLarge);
        PauseRepainting(settleMs);
        const Seen again = SeenAt(path);
        if (again == seen) break;
        if (writing.elapsed() >= kGrowLimitMs) return Refuse(refused, kStillGrowing);
        seen = again;
    }
    return ReadPlain(path, maxBytes, refused);
}

std::string RefusedAnswerText(const std::string& path, const std::string& why) {
    return "Odgovor programa uredjaja nije prihvacen (" + why + "):\r\n" + path;
}

std::string StagingFolder() { return WorkingFolder() + "/Temp"; }

namespace {

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A folder to write in: folder itself as named, then each name below it opened without
// following a link. LinkedFolder when one of those is a link.
struct Dir {
    Fd fd;
    Placed refused = Placed::Failed;
    std::string file;  // the last part of the name
};

Dir OpenBelow(const std::string& folder, std::string_view name) {
    Dir dir;
    if (!InFolder(folder, name)) return dir;
    std::vector<std::string> parts = rt::Split(Slashes(name), "/");
    dir.file = parts.back();
    parts.pop_back();
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& part : parts) {
        if (!fd.ok()) return dir;
        Fd below(::openat(fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!below.ok() && ::fstatat(fd.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            dir.refused = Placed::LinkedFolder;
            return dir;
        }
        fd = std::move(below);
    }
    if (fd.ok()) dir.refused = Placed::Done;
    dir.fd = std::move(fd);
    return dir;
}

// Clears the name for a new file: what is no plain file is removed (an empty folder too);
// a plain file stays, Occupied when it is to be kept.
Placed ClearName(int dirFd, const std::string& name, bool keepPlain) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Placed::Done : Placed::Failed;
    if (S_ISREG(st.st_mode)) return keepPlain ? Placed::Occupied : Placed::Done;
    const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
    return ::unlinkat(dirFd, name.c_str(), flags) == 0 ? Placed::Done : Placed::Failed;
}

// bytes into the open file fd, flushed to the disk.
bool WriteAll(int fd, std::string_view bytes) {
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return false;
    const bool written =
        file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && file.flush();
    return written && ::fsync(fd) == 0;
}

// Gives the unnamed file fd the name in dirFd; fails with EEXIST when the name is taken.
int LinkUnnamed(int fd, int dirFd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH);  // no /proc here
}

// bytes as a file without a name in dirFd, then linked under name: nothing of it shows
// before it is complete. noTmpFile is set where the file system makes no such files.
Placed WriteUnnamed(int dirFd, const std::string& name, std::string_view bytes, bool keepPlain,
                    bool* noTmpFile) {
    Fd fd(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.ok()) {
        if (noTmpFile) *noTmpFile = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return Placed::Failed;
    }
    if (!WriteAll(fd.get(), bytes)) return Placed::Failed;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (LinkUnnamed(fd.get(), dirFd, name) == 0) {
            ::fsync(dirFd);
            return Placed::Done;
        }
        if (errno != EEXIST) return Placed::Failed;
        // Taken since it was cleared: kept, or replaced once more.
        const Placed cleared = ClearName(dirFd, name, keepPlain);
        if (cleared != Placed::Done) return cleared;
        if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) return Placed::Failed;
    }
    return Placed::Failed;
}

// bytes under a hidden name in dirFd, then renamed to name: only for the staging folder,
// which no device program watches, on a file system without unnamed files.
Placed WriteHidden(int dirFd, const std::string& name, std::string_view bytes) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string hidden = ".vido-" + std::to_string(QCoreApplication::applicationPid()) +
                                   "-" + std::to_string(QRandomGenerator::global()->generate()) +
                                   ".tmp";
        Fd fd(::openat(dirFd, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666));
        if (!fd.ok() && errno == EEXIST) continue;
        if (!fd.ok()) return Placed::Failed;
        // A rename replaces what stands under the name; it never writes through a link.
        if (WriteAll(fd.get(), bytes) &&
            ::renameat(dirFd, hidden.c_str(), dirFd, name.c_str()) == 0)
            return Placed::Done;
        ::unlinkat(dirFd, hidden.c_str(), 0);
        return Placed::Failed;
    }
    return Placed::Failed;
}

Dir OpenStaging(const std::string& name) {
    const std::optional<std::string> staged = InFolder(StagingFolder(), name);
    if (!staged) return Dir{};
    return OpenBelow(StagingFolder(), fs::path(*staged).filename().string());
}

// At most maxBytes of the plain file name in dirFd; none when absent or no plain file.
std::optional<std::string> ReadIn(int dirFd, const std::string& name, std::size_t maxBytes) {
    Fd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uintmax_t(st.st_size) > maxBytes)
        return std::nullopt;
    std::optional<std::string> bytes = ReadUpTo(fd.get(), maxBytes + 1);
    if (bytes && bytes->size() > maxBytes) return std::nullopt;
    return bytes;
}

}  // namespace

Placed PlaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 bool keepPlain) {
    Dir dir = OpenBelow(folder, name);
    if (dir.refused != Placed::Done) return dir.refused;
    const Placed cleared = ClearName(dir.fd.get(), dir.file, keepPlain);
    if (cleared != Placed::Done) return cleared;
    bool noTmpFile = false;
    const Placed placed = WriteUnnamed(dir.fd.get(), dir.file, bytes, keepPlain, &noTmpFile);
    if (!noTmpFile) return placed;
    // A file system without unnamed files: staged and moved over in one step.
    if (!StageFile(dir.file, bytes)) return Placed::Failed;
    const Placed moved = MoveStaged(folder, name, bytes, keepPlain, false);
    if (moved != Placed::Done) FILEDELETE(*InFolder(StagingFolder(), dir.file));
    return moved;
}

bool StageFile(const std::string& name, std::string_view bytes) {
    Dir dir = OpenStaging(name);
    if (dir.refused != Placed::Done) return false;
    if (ClearName(dir.fd.get(), dir.file, false) != Placed::Done) return false;
    bool noTmpFile = false;
    if (WriteUnnamed(dir.fd.get(), dir.file, bytes, false, &noTmpFile) == Placed::Done) return true;
    return noTmpFile && WriteHidden(dir.fd.get(), dir.file, bytes) == Placed::Done;
}

Placed MoveStaged(const std::string& folder, const std::string& name, std::string_view bytes,
                  bool keepPlain, bool copy, bool* otherDisk) {
    Dir staging = OpenStaging(name);
    Dir dir = OpenBelow(folder, name);
    if (staging.refused != Placed::Done) return Placed::Failed;
    if (dir.refused != Placed::Done) return dir.refused;
    const Placed cleared = ClearName(dir.fd.get(), dir.file, keepPlain);
    if (cleared != Placed::Done) return cleared;
    const char* from = staging.file.c_str();
    const char* to = dir.file.c_str();
    // Moved, the file is in one place or the other: a crash leaves no doubt which.
    if (::renameat2(staging.fd.get(), from, dir.fd.get(), to, keepPlain ? RENAME_NOREPLACE : 0) ==
        0) {
        ::fsync(dir.fd.get());
        return Placed::Done;
    }
    if (errno == EEXIST) return Placed::Occupied;
    if (errno == EINVAL && keepPlain) {
        // No exclusive rename on this file system: a second name fails when the name is taken.
        if (::linkat(staging.fd.get(), from, dir.fd.get(), to, 0) != 0)
            return errno == EEXIST ? Placed::Occupied : Placed::Failed;
        ::fsync(dir.fd.get());
        ::unlinkat(staging.fd.get(), from, 0);
        return Placed::Done;
    }
    if (errno != EXDEV) return Placed::Failed;
    if (otherDisk) *otherDisk = true;
    if (!copy) return Placed::Failed;
    const Placed placed = WriteUnnamed(dir.fd.get(), dir.file, bytes, keepPlain, nullptr);
    if (placed == Placed::Done) ::unlinkat(staging.fd.get(), from, 0);
    return placed;
}

Placed StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                    bool keepFailed, bool keepPlain) {
    const std::optional<std::string> target = InFolder(folder, name);
    if (!target) return Placed::Failed;
    const std::optional<std::string> staged =
        InFolder(StagingFolder(), fs::path(*target).filename().string());
    if (!staged || !StageFile(name, bytes)) return Placed::Failed;
    const Placed placed = MoveStaged(folder, name, bytes, keepPlain);
    if (placed != Placed::Done && !keepFailed) FILEDELETE(*staged);
    return placed;
}

std::optional<std::string> StagedBytes(const std::string& name, std::size_t maxBytes,
                                       bool* unreadable) {
    Dir dir = OpenStaging(name);
    if (unreadable) *unreadable = dir.refused != Placed::Done;
    if (dir.refused != Placed::Done) return std::nullopt;
    return ReadIn(dir.fd.get(), dir.file, maxBytes);
}

std::optional<std::string> FileBytes(const std::string& folder, const std::string& name,
                                     std::size_t maxBytes) {
    Dir dir = OpenBelow(folder, name);
    if (dir.refused != Placed::Done) return std::nullopt;
    return ReadIn(dir.fd.get(), dir.file, maxBytes);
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
