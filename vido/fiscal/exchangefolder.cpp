#include "vido/fiscal/exchangefolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <filesystem>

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

// A new plain file of its own in folder holding bytes, flushed to the disk: its path, or
// none. Made with NewOnly, so never opened through anything standing under its name.
std::optional<std::string> WriteNewFile(const std::string& folder, std::string_view bytes) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string path = folder + "/.vido-" +
                                 std::to_string(QCoreApplication::applicationPid()) + "-" +
                                 std::to_string(QRandomGenerator::global()->generate()) + ".tmp";
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (SeenAt(path).exists) continue;
            return std::nullopt;
        }
        const bool written =
            file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) &&
            file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (written) return path;
        std::error_code ec;
        fs::remove(path, ec);
        return std::nullopt;
    }
    return std::nullopt;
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

Placed PlaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 bool keepPlain) {
    const std::optional<std::string> target = InFolder(folder, name);
    if (!target) return Placed::Failed;
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(*target, ec);
    const bool plain = fs::is_regular_file(there);
    if (fs::exists(there) && !plain && !fs::remove(*target, ec)) return Placed::Failed;
    if (plain && keepPlain) return Placed::Occupied;
    const std::optional<std::string> made =
        WriteNewFile(fs::path(*target).parent_path().string(), bytes);
    if (!made) return Placed::Failed;
    Placed placed = Placed::Done;
    if (keepPlain) {
        // A second name for the new file fails when anything took the name meanwhile.
        fs::create_hard_link(*made, *target, ec);
        if (ec == std::errc::file_exists) placed = Placed::Occupied;
        // A folder without hard links (a network share): the name checked just before.
        else if (ec && SeenAt(*target).exists) placed = Placed::Occupied;
        else if (ec) fs::rename(*made, *target, ec);
        if (placed == Placed::Done && ec) placed = Placed::Failed;
    } else {
        // A rename replaces what stands under the name; it never writes through a link.
        fs::rename(*made, *target, ec);
        if (ec) placed = Placed::Failed;
    }
    fs::remove(*made, ec);
    return placed;
}

Placed StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                    bool keepFailed, bool keepPlain) {
    const std::optional<std::string> staged = InFolder(StagingFolder(), name);
    if (!staged || !InFolder(folder, name)) return Placed::Failed;
    if (PlaceFile(StagingFolder(), name, bytes) != Placed::Done) return Placed::Failed;
    const Placed placed = PlaceFile(folder, name, bytes, keepPlain);
    if (placed == Placed::Done || !keepFailed) FILEDELETE(*staged);
    return placed;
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
