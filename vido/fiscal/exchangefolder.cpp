#include "vido/fiscal/exchangefolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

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
    std::optional<std::string> bytes = ReadPlain(path, maxBytes, refused);
    if (bytes) DeviceWait::Heard();
    return bytes;
}

std::string RefusedAnswerText(const std::string& path, const std::string& why) {
    return "Odgovor programa uredjaja nije prihvacen (" + why + "):\r\n" + path;
}

std::string FolderInPlaceText(const std::string& path) {
    return path +
           ": tu stoji folder sa fajlovima, a na tom mestu se upisuje fajl za program uredjaja "
           "(obrisite ili premestite taj folder)";
}

std::string NotPlacedText(const std::string& why) {
    return "Zahtev nije predat programu uredjaja, nista nije poslato:\r\n" + why + ".";
}

std::string ReasonText(int err) {
    switch (err) {
        case EROFS: return "disk je samo za citanje";
        case ENOSPC:
        case EDQUOT: return "na disku nema mesta";
        case EACCES:
        case EPERM: return "nema dozvole za upis";
        case ENOENT: return "folder ne postoji";
        case ENOTDIR: return "to nije folder";
        case EEXIST: return "tu vec stoji fajl istog imena";
        case ENAMETOOLONG: return "ime je predugacko";
        case EINVAL: return "ime nije ispravno";
        case ELOOP: return "na putu stoji link";
        case EMFILE:
        case ENFILE: return "otvoreno je previse fajlova";
        case EBUSY:
        case ETXTBSY: return "fajl ili folder je zauzet";
        case EIO: return "greska pri upisu na disk";
        case ESTALE:
        case ENOTCONN:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH: return "deljeni folder nije dostupan";
        case EXDEV: return "fajl ne moze da se premesti na drugi disk";
        default: return "greska sistema broj " + std::to_string(err);
    }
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

// The driver's own subfolder of an exchange folder, where a file is written under a name of
// its own before it is renamed into place, on a file system that makes no files without a
// name (shares, USB disks): the rename stays on the one disk.
constexpr const char* kPrivateFolder = ".vido-temp";

UnnamedOpen& UnnamedOpener() {
    static UnnamedOpen open = nullptr;
    return open;
}

// Every file placed is made with this mode (less the umask), whatever the route.
constexpr mode_t kFileMode = 0666;

int OpenUnnamed(int dirFd) {
    constexpr int kFlags = O_TMPFILE | O_WRONLY | O_CLOEXEC;
    if (UnnamedOpen open = UnnamedOpener()) return open(dirFd, kFlags, kFileMode);
    return ::openat(dirFd, ".", kFlags, kFileMode);
}

// Why a placing failed, for the cashier: where, and the reason in words. The first one
// given stays.
Placed FailedAt(std::string* why, const std::string& where, int err) {
    if (why && why->empty()) *why = where + ": " + ReasonText(err);
    return Placed::Failed;
}

// A folder to write in: folder itself as named, then each name below it opened without
// following a link. LinkedFolder when one of those is a link. root stays open on folder.
struct Dir {
    Fd root;
    Fd fd;
    Placed refused = Placed::Failed;
    std::string rootPath;  // folder as named
    std::string path;      // the folder the file goes in, for the cashier
    std::string file;      // the last part of the name
};

Dir OpenBelow(const std::string& folder, std::string_view name, std::string* why = nullptr) {
    Dir dir;
    if (!InFolder(folder, name)) return dir;
    std::vector<std::string> parts = rt::Split(Slashes(name), "/");
    dir.file = parts.back();
    parts.pop_back();
    dir.rootPath = dir.path = folder;
    dir.root = Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.root.ok()) {
        FailedAt(why, folder, errno);
        return dir;
    }
    Fd fd(::fcntl(dir.root.get(), F_DUPFD_CLOEXEC, 0));
    for (const std::string& part : parts) {
        if (!fd.ok()) break;
        dir.path += "/" + part;
        Fd below(::openat(fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const int err = errno;
        struct stat st {};
        if (!below.ok() && ::fstatat(fd.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            dir.refused = Placed::LinkedFolder;
            return dir;
        }
        if (!below.ok()) FailedAt(why, dir.path, err);
        fd = std::move(below);
    }
    if (fd.ok()) dir.refused = Placed::Done;
    dir.fd = std::move(fd);
    return dir;
}

// Clears the name for a new file: what is no plain file is removed (an empty folder too);
// a plain file stays, Occupied when it is to be kept. A folder with files in it is never
// emptied: *why says what stands there.
Placed ClearName(const Dir& dir, bool keepPlain, std::string* why) {
    const std::string path = dir.path + "/" + dir.file;
    struct stat st {};
    if (::fstatat(dir.fd.get(), dir.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Placed::Done : FailedAt(why, path, errno);
    if (S_ISREG(st.st_mode)) return keepPlain ? Placed::Occupied : Placed::Done;
    const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
    if (::unlinkat(dir.fd.get(), dir.file.c_str(), flags) == 0) return Placed::Done;
    if (S_ISDIR(st.st_mode) && (errno == ENOTEMPTY || errno == EEXIST)) {
        if (why && why->empty()) *why = FolderInPlaceText(path);
        return Placed::Failed;
    }
    return FailedAt(why, path, errno);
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

// bytes as a file without a name in dir, then linked under its name: nothing of it shows
// before it is complete. noTmpFile is set where the file system makes no such files.
Placed WriteUnnamed(const Dir& dir, std::string_view bytes, bool keepPlain, bool* noTmpFile,
                    std::string* why) {
    const int dirFd = dir.fd.get();
    const std::string& name = dir.file;
    Fd fd(OpenUnnamed(dirFd));
    if (!fd.ok()) {
        const int err = errno;
        *noTmpFile = err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
        return FailedAt(why, dir.path, err);
    }
    if (!WriteAll(fd.get(), bytes)) return FailedAt(why, dir.path, errno);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (LinkUnnamed(fd.get(), dirFd, name) == 0) {
            ::fsync(dirFd);
            return Placed::Done;
        }
        if (errno != EEXIST) return FailedAt(why, dir.path, errno);
        // Taken since it was cleared: kept, or replaced once more.
        const Placed cleared = ClearName(dir, keepPlain, why);
        if (cleared != Placed::Done) return cleared;
        if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
            return FailedAt(why, dir.path, errno);
    }
    return FailedAt(why, dir.path, EEXIST);
}

// The driver's own subfolder as opened for one placing: the shared name, or where that is
// taken by what may neither be used nor removed, a folder made for this placing alone.
struct Private {
    Fd fd;
    std::string name;    // in the exchange folder
    bool fresh = false;  // made for this placing: removed after it
};

// A folder this account alone can change: ours, and open to no other account. Only then can
// no other account put a file of its own under a name written there before it is renamed;
// a folder another account made first, or left open to others, is never written in. One we
// made a moment ago is taken with the mode the file system shows: a share or a USB disk
// shows modes of its own, not those asked for.
bool OurOwn(int fd, bool made) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return made || (st.st_mode & 077) == 0;
}

// The name in rootFd opened as a folder of our own, never through a link; closed, with
// errno EPERM, when it is anything else.
Fd OpenOwn(int rootFd, const std::string& name, bool made) {
    Fd fd(::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok() || OurOwn(fd.get(), made)) return fd;
    fd = Fd();  // closed before errno says why
    errno = EPERM;
    return fd;
}

// Removes what stands under the shared name and may not be used: a link, a file, an empty
// folder. False when it stays (another account's in a shared folder, or not empty).
bool ClearPrivate(int rootFd) {
    struct stat st {};
    if (::fstatat(rootFd, kPrivateFolder, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
    return ::unlinkat(rootFd, kPrivateFolder, flags) == 0 || errno == ENOENT;
}

std::string PrivateName() {
    return "v" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(QRandomGenerator::global()->generate()) + ".tmp";
}

// A folder of our own under a new name, for one placing. A folder that cannot be made is the
// exchange folder's fault.
Private FreshFolder(const Dir& dir, std::string* why) {
    const int root = dir.root.get();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = std::string(kPrivateFolder) + "-" +
                                 std::to_string(QRandomGenerator::global()->generate());
        if (::mkdirat(root, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            break;
        }
        Fd fd = OpenOwn(root, name, true);
        if (fd.ok()) return {std::move(fd), name, true};
        ::unlinkat(root, name.c_str(), AT_REMOVEDIR);  // put in its place since it was made
    }
    FailedAt(why, dir.rootPath, errno);
    return {};
}

// The driver's own subfolder of the exchange folder, made when missing. What stands under
// its name and is not ours alone is removed when it can be, else a fresh folder is made.
Private PrivateFolder(const Dir& dir, std::string* why) {
    const int root = dir.root.get();
    bool made = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Fd fd = OpenOwn(root, kPrivateFolder, made);
        if (fd.ok()) return {std::move(fd), kPrivateFolder, false};
        made = false;
        if (errno == ENOENT) {
            made = ::mkdirat(root, kPrivateFolder, 0700) == 0;
            if (made || errno == EEXIST) continue;
            FailedAt(why, dir.rootPath, errno);
            return {};
        }
        if (!ClearPrivate(root)) break;
    }
    return FreshFolder(dir, why);
}

// Renames from (in fromFd) to dir's name in one step: the name shows only the whole file,
// and the file is in one place or the other. A plain file there is kept when keepPlain.
// Failed with *err the system's reason.
Placed RenameIn(int fromFd, const std::string& from, const Dir& dir, bool keepPlain, int* err) {
    const char* to = dir.file.c_str();
    if (::renameat2(fromFd, from.c_str(), dir.fd.get(), to, keepPlain ? RENAME_NOREPLACE : 0) ==
        0) {
        ::fsync(dir.fd.get());
        return Placed::Done;
    }
    if (errno == EEXIST) return Placed::Occupied;
    *err = errno;
    if (errno != EINVAL || !keepPlain) return Placed::Failed;
    // No exclusive rename on this file system: a second name fails when the name is taken.
    if (::linkat(fromFd, from.c_str(), dir.fd.get(), to, 0) != 0) {
        *err = errno;
        return errno == EEXIST ? Placed::Occupied : Placed::Failed;
    }
    ::fsync(dir.fd.get());
    ::unlinkat(fromFd, from.c_str(), 0);
    return Placed::Done;
}

BeforeRename& BeforeRenameHook() {
    static BeforeRename hook = nullptr;
    return hook;
}

// bytes under a name of its own in the private folder, then renamed to dir's name: for a
// file system without files without a name. The file is made new (never one standing
// there, never through a link), in a folder no other account can change, so the file
// renamed is the one written.
Placed WriteInPrivate(const Dir& dir, const Private& priv, std::string_view bytes, bool keepPlain,
                      std::string* why) {
    const std::string privPath = dir.rootPath + "/" + priv.name;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string tmp = PrivateName();
        // The mode a file without a name gets: a device program under another account reads
        // it as it reads those.
        Fd fd(::openat(priv.fd.get(), tmp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
        if (!fd.ok() && errno == EEXIST) continue;
        if (!fd.ok()) return FailedAt(why, privPath, errno);
        if (!WriteAll(fd.get(), bytes)) {
            FailedAt(why, privPath, errno);
            ::unlinkat(priv.fd.get(), tmp.c_str(), 0);
            return Placed::Failed;
        }
        if (BeforeRename hook = BeforeRenameHook()) hook(privPath + "/" + tmp);
        int err = 0;
        const Placed placed = RenameIn(priv.fd.get(), tmp, dir, keepPlain, &err);
        if (placed == Placed::Failed) FailedAt(why, dir.path, err);
        if (placed != Placed::Done) ::unlinkat(priv.fd.get(), tmp.c_str(), 0);
        return placed;
    }
    return FailedAt(why, dir.path, EEXIST);
}

Placed WriteRenamed(const Dir& dir, std::string_view bytes, bool keepPlain, std::string* why) {
    const Private priv = PrivateFolder(dir, why);
    if (!priv.fd.ok()) return Placed::Failed;
    const Placed placed = WriteInPrivate(dir, priv, bytes, keepPlain, why);
    if (priv.fresh) ::unlinkat(dir.root.get(), priv.name.c_str(), AT_REMOVEDIR);
    return placed;
}

// bytes under dir's name, whole or not at all: a file without a name linked in, or where
// the file system makes none, one written in the private folder and renamed.
Placed WriteWhole(const Dir& dir, std::string_view bytes, bool keepPlain, std::string* why) {
    bool noTmpFile = false;
    std::string unnamedWhy;
    const Placed placed = WriteUnnamed(dir, bytes, keepPlain, &noTmpFile, &unnamedWhy);
    if (noTmpFile) return WriteRenamed(dir, bytes, keepPlain, why);
    if (placed == Placed::Failed && why && why->empty()) *why = unnamedWhy;
    return placed;
}

// bytes under a hidden name in the staging folder, then renamed to its name: the staging
// folder is watched by no device program, and its file system may make no unnamed files.
Placed WriteHidden(const Dir& dir, std::string_view bytes, std::string* why) {
    const int dirFd = dir.fd.get();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string hidden = "." + PrivateName();
        Fd fd(::openat(dirFd, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       kFileMode));
        if (!fd.ok() && errno == EEXIST) continue;
        if (!fd.ok()) return FailedAt(why, dir.path, errno);
        // A rename replaces what stands under the name; it never writes through a link.
        if (WriteAll(fd.get(), bytes) &&
            ::renameat(dirFd, hidden.c_str(), dirFd, dir.file.c_str()) == 0)
            return Placed::Done;
        const int err = errno;
        ::unlinkat(dirFd, hidden.c_str(), 0);
        return FailedAt(why, dir.path, err);
    }
    return FailedAt(why, dir.path, EEXIST);
}

Dir OpenStaging(const std::string& name, std::string* why = nullptr) {
    const std::optional<std::string> staged = InFolder(StagingFolder(), name);
    if (!staged) return Dir{};
    return OpenBelow(StagingFolder(), fs::path(*staged).filename().string(), why);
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

void SetUnnamedOpen(UnnamedOpen open) { UnnamedOpener() = open; }

void SetBeforeRename(BeforeRename hook) { BeforeRenameHook() = hook; }

Placed PlaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 bool keepPlain, std::string* why) {
    Dir dir = OpenBelow(folder, name, why);
    if (dir.refused != Placed::Done) return dir.refused;
    const Placed cleared = ClearName(dir, keepPlain, why);
    if (cleared != Placed::Done) return cleared;
    return WriteWhole(dir, bytes, keepPlain, why);
}

bool StageFile(const std::string& name, std::string_view bytes, std::string* why) {
    Dir dir = OpenStaging(name, why);
    if (dir.refused != Placed::Done) return false;
    if (ClearName(dir, false, why) != Placed::Done) return false;
    bool noTmpFile = false;
    std::string unnamedWhy;
    if (WriteUnnamed(dir, bytes, false, &noTmpFile, &unnamedWhy) == Placed::Done) return true;
    if (noTmpFile) return WriteHidden(dir, bytes, why) == Placed::Done;
    if (why && why->empty()) *why = unnamedWhy;
    return false;
}

Placed MoveStaged(const std::string& folder, const std::string& name, std::string_view bytes,
                  bool keepPlain, bool copy, bool* otherDisk, std::string* why) {
    Dir staging = OpenStaging(name, why);
    Dir dir = OpenBelow(folder, name, why);
    if (staging.refused != Placed::Done) return Placed::Failed;
    if (dir.refused != Placed::Done) return dir.refused;
    const Placed cleared = ClearName(dir, keepPlain, why);
    if (cleared != Placed::Done) return cleared;
    int err = 0;
    const Placed moved = RenameIn(staging.fd.get(), staging.file, dir, keepPlain, &err);
    if (moved != Placed::Failed) return moved;
    if (err != EXDEV) return FailedAt(why, dir.path, err);
    if (otherDisk) *otherDisk = true;
    if (!copy) return FailedAt(why, dir.path, err);
    const Placed placed = WriteWhole(dir, bytes, keepPlain, why);
    if (placed == Placed::Done) ::unlinkat(staging.fd.get(), staging.file.c_str(), 0);
    return placed;
}

Placed StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                    bool keepFailed, bool keepPlain, std::string* why) {
    const std::optional<std::string> target = InFolder(folder, name);
    if (!target) return FailedAt(why, folder.empty() ? name : folder + "/" + name, EINVAL);
    const std::optional<std::string> staged =
        InFolder(StagingFolder(), fs::path(*target).filename().string());
    if (!staged) return FailedAt(why, StagingFolder(), EINVAL);
    if (!StageFile(name, bytes, why)) return Placed::Failed;
    const Placed placed = MoveStaged(folder, name, bytes, keepPlain, true, nullptr, why);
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

int LookPauseMs(int look, int everyMs) {
    constexpr int kFirstLookMs = 10;
    const int doublings = std::clamp(look - 1, 0, 16);
    return std::max(0, std::min(everyMs, kFirstLookMs << doublings));
}

void PauseRepainting(int ms) { DeviceWait::Pause(ms); }

}  // namespace vido
