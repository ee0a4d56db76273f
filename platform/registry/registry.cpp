#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

#include "runtime/text.h"

namespace platform::registry {
namespace {

constexpr std::uint32_t kWriteBits = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x0020 /* link */ |
                                     0x10000 /* DELETE */ | 0x40000 | 0x80000;

struct Val {
    std::string name;
    std::uint32_t type = REG_NONE;
    std::string data;
};

struct Key {
    std::string name;
    std::uint64_t written = 0;
    std::vector<Val> values;                    // in the order written
    std::vector<std::unique_ptr<Key>> subkeys;  // sorted by upper-case name
};

struct Root {
    HKey handle;
    const char* name;
};
constexpr Root kRoots[] = {
    {kClassesRoot, "HKEY_CLASSES_ROOT"},     {kCurrentUser, "HKEY_CURRENT_USER"},
    {kLocalMachine, "HKEY_LOCAL_MACHINE"},   {kUsers, "HKEY_USERS"},
    {kCurrentConfig, "HKEY_CURRENT_CONFIG"}, {kDynData, "HKEY_DYN_DATA"},
};
constexpr int kRootCount = int(std::size(kRoots));

int RootIndex(HKey h) {
    for (int i = 0; i < kRootCount; ++i)
        if (kRoots[i].handle == h) return i;
    return -1;
}
int RootIndexByName(std::string_view name) {
    for (int i = 0; i < kRootCount; ++i)
        if (rt::EqualsNoCase(kRoots[i].name, name)) return i;
    return -1;
}

std::uint64_t FileTimeNow() {
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return std::uint64_t(ns / 100) + 116444736000000000ull;
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    for (auto& p : rt::Split(path, "\\"))
        if (!p.empty()) parts.push_back(p);
    return parts;
}

std::string UpperName(std::string_view s) { return rt::Upper(s); }

const std::string& NameOf(const Val& v) { return v.name; }
const std::string& NameOf(const std::unique_ptr<Key>& k) { return k->name; }

// Values and subkeys alike are found by name without regard to case.
template <class List>
auto FindNamed(List& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& e) { return rt::EqualsNoCase(NameOf(e), name); });
}
Key* FindSub(Key* k, std::string_view name) {
    auto it = FindNamed(k->subkeys, name);
    return it == k->subkeys.end() ? nullptr : it->get();
}
Val* FindVal(Key* k, std::string_view name) {
    auto it = FindNamed(k->values, name);
    return it == k->values.end() ? nullptr : &*it;
}
// The key below k along path; null when a part is missing.
Key* Descend(Key* k, std::span<const std::string> path) {
    for (const auto& p : path)
        if (!(k = FindSub(k, p))) return nullptr;
    return k;
}
Key* AddSub(Key* k, const std::string& name, std::uint64_t now) {
    auto key = std::make_unique<Key>();
    key->name = name;
    key->written = now;
    std::string up = UpperName(name);
    auto pos = std::find_if(k->subkeys.begin(), k->subkeys.end(),
                            [&](const auto& s) { return UpperName(s->name) > up; });
    return k->subkeys.insert(pos, std::move(key))->get();
}

std::string Hex(const std::string& data) {
    return QByteArray(data.data(), qsizetype(data.size())).toHex().toStdString();
}
std::string Unhex(const QString& text) {
    return QByteArray::fromHex(text.toLatin1()).toStdString();
}

bool IsHex(const QString& text) {
    if (text.size() % 2 != 0) return false;
    for (QChar c : text)
        if (!std::isxdigit(c.unicode() < 0x80 ? int(c.unicode()) : 0)) return false;
    return true;
}

// QSettings reads its files as UTF-8: other bytes would come back changed. The lines that
// hold such bytes, each as "<section>/<key>" as the file spells it (a section's path, a
// value's "values\<n>\name").
std::set<std::string> NotUtf8Lines(const std::string& file) {
    std::set<std::string> out;
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) return out;  // QSettings reports what it cannot read
    std::string section;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(line + '\n');  // a sequence cut by the line's end too
        if (!decoder.hasError()) {
            if (line.startsWith('[') && line.endsWith(']'))
                section = line.mid(1, line.size() - 2).toStdString();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        out.insert(section + "/" + (eq < 0 ? line : line.left(eq)).trimmed().toStdString());
    }
    return out;
}

bool OnlyThese(const QStringList& names, std::initializer_list<const char*> known) {
    return std::all_of(names.begin(), names.end(), [&](const QString& n) {
        return std::any_of(known.begin(), known.end(), [&](const char* k) { return n == k; });
    });
}

// The numbered entries of the group s stands in, in their order.
QStringList NumberedEntries(QSettings& s) {
    QStringList entries = s.childGroups();
    auto number = [](const QString& e) { return e.toLongLong(); };
    entries.removeIf([&](const QString& e) { return number(e) < 1; });
    std::sort(entries.begin(), entries.end(),
              [&](const QString& a, const QString& b) { return number(a) < number(b); });
    return entries;
}

// What in the section of one key a rewrite would lose or change, or "" when nothing.
std::string SectionFault(QSettings& s) {
    if (!OnlyThese(s.childKeys(), {"path", "written"}) || !OnlyThese(s.childGroups(), {"values"}))
        return "a setting the store does not know";
    bool ok = true;
    if (s.contains("written")) s.value("written").toString().toULongLong(&ok);
    if (!ok) return "a write time that is no number";
    std::string fault;
    s.beginGroup("values");
    const int size = s.contains("size") ? s.value("size").toInt(&ok) : 0;
    const QStringList entries = s.childGroups();
    if (!ok || !OnlyThese(s.childKeys(), {"size"}) || size != int(entries.size()))
        fault = "a value count that disagrees with its values";
    for (const QString& entry : entries) {
        if (!fault.empty()) break;
        const int i = entry.toInt(&ok);
        if (!ok || i < 1 || i > size) {
            fault = "a value count that disagrees with its values";
            break;
        }
        s.beginGroup(entry);
        if (!OnlyThese(s.childKeys(), {"name", "type", "data"}) || !s.childGroups().isEmpty())
            fault = "a setting the store does not know";
        else if (s.contains("type") && (s.value("type").toString().toUInt(&ok), !ok))
            fault = "a value type that is no number";
        else if (!IsHex(s.value("data").toString())) fault = "value data that is not hexadecimal";
        s.endGroup();
    }
    s.endGroup();
    return fault;
}

void ReportOnStandardError(const std::string& file, const std::string& fault,
                           const std::string& keptAs, const std::vector<std::string>& leftOut) {
    for (const std::string& entry : leftOut)
        std::fprintf(stderr, "registry: %s: %s is left out, its name is not UTF-8\n", file.c_str(),
                     entry.c_str());
    if (keptAs.empty())
        std::fprintf(stderr,
                     "registry: %s cannot be read whole (%s); it is kept as it is and no "
                     "change is saved to it\n",
                     file.c_str(), fault.c_str());
    else
        std::fprintf(stderr,
                     "registry: %s cannot be read whole (%s); it is kept as %s and what "
                     "could be read goes on in a new file\n",
                     file.c_str(), fault.c_str(), keptAs.c_str());
}

// Gives the file a second name beside it, "<file>.damaged-<UTC time>[-n]", and returns it;
// "" when the folder takes no such name. A hard link, so the file never leaves its own name
// before a new one is renamed over it.
std::string KeepAside(const std::string& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = file + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (::link(file.c_str(), aside.c_str()) == 0) return aside;
        if (errno != EEXIST) break;
    }
    return "";
}

struct Handle {
    int root;
    std::vector<std::string> path;
    std::uint32_t access;
};

// The tree as last read from or written to the file; reread when the file changed.
class Store {
public:
    std::mutex mu;
    std::string fileOverride;
    Key roots[kRootCount];
    std::set<int> readOnly;
    std::map<HKey, Handle> handles;
    HKey nextHandle = 0x1000;
    DamageReport report = ReportOnStandardError;

    std::string File() const {
        if (!fileOverride.empty()) return fileOverride;
        if (const char* env = std::getenv("VIDO_REGISTRY_FILE"); env && *env) return env;
        return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                "/vido/registry.ini")
            .toStdString();
    }

    // Rereads the file when it is not the one read last.
    void Refresh() {
        std::string file = File();
        std::string stamp = Stamp(file);
        if (file == loadedFile_ && stamp == loadedStamp_ && loaded_) return;
        Load(file, !stamp.empty());
        if (unreadable_ && SetAside(file)) return;
        // Qt keeps a parsed file cached and reports its errors on the first read only.
        std::string version = file + "|" + stamp;
        if (unreadable_) {
            if (version != badVersion_ && report) report(file, fault_, "", leftOut_);
            badVersion_ = version;
        } else {
            unreadable_ = !stamp.empty() && version == badVersion_;
        }
        Remember(file, stamp);
    }

    void Invalidate() { loaded_ = false; }

    // Writes the whole tree to a temporary file and renames it over the file.
    bool Save() {
        // Rewriting a file that was not read in full would drop what could not be read.
        if (unreadable_) {
            Invalidate();  // the tree holds the refused change
            return false;
        }
        std::string file = File();
        QString qfile = QString::fromStdString(file);
        QDir().mkpath(QFileInfo(qfile).absolutePath());
        std::string tmp = file + ".tmp-" + std::to_string(::getpid());
        std::remove(tmp.c_str());
        // A failed write keeps the old file; forget the tree, which may now be ahead of it.
        auto fail = [&] {
            std::remove(tmp.c_str());
            Invalidate();
            return false;
        };
        {
            QSettings s(QString::fromStdString(tmp), QSettings::IniFormat);
            s.clear();
            QStringList ro;
            for (int i : readOnly) ro << kRoots[i].name;
            s.setValue("readonly", ro.join(", "));
            int section = 0;
            for (int i = 0; i < kRootCount; ++i) WriteKey(s, roots[i], kRoots[i].name, section);
            s.sync();
            if (s.status() != QSettings::NoError) return fail();
        }
        int fd = ::open(tmp.c_str(), O_RDONLY);
        bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) return fail();
        Remember(file, Stamp(file));
        return true;
    }

private:
    std::string loadedFile_;
    std::string loadedStamp_;
    bool loaded_ = false;
    bool unreadable_ = false;           // the file as last read had errors: writes are refused
    std::string fault_;                 // the first of them
    std::string badVersion_;            // file and stamp of the last file read with errors
    std::vector<std::string> leftOut_;  // entries not read: their names are not UTF-8

    // Keeps a file that was not read whole under a name of its own and puts what could be
    // read in a new file in its place, so this run goes on with those values and changes
    // are saved again. False, with nothing changed, when either step fails: the file then
    // stays where it is and every write is refused.
    bool SetAside(const std::string& file) {
        const std::string aside = KeepAside(file);
        if (aside.empty()) return false;
        unreadable_ = false;
        if (!Save()) {
            ::unlink(aside.c_str());
            unreadable_ = true;
            return false;
        }
        if (report) report(file, fault_, aside, leftOut_);
        return true;
    }

    void Damaged(const std::string& fault) {
        if (!unreadable_) fault_ = fault;
        unreadable_ = true;
    }

    // The file version the tree matches, so Refresh skips an unchanged file.
    void Remember(const std::string& file, const std::string& stamp) {
        loadedFile_ = file;
        loadedStamp_ = stamp;
        loaded_ = true;
    }

    // Identity of the file's current version; a rename always brings a new one.
    static std::string Stamp(const std::string& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return "";
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
               std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }

    void WriteKey(QSettings& s, const Key& k, const std::string& path, int& section) {
        s.beginGroup(QString("k%1").arg(++section, 6, 10, QChar('0')));
        s.setValue("path", QByteArray::fromStdString(path));
        s.setValue("written", QString::number(k.written));
        s.beginWriteArray("values", int(k.values.size()));
        for (int i = 0; i < int(k.values.size()); ++i) {
            s.setArrayIndex(i);
            s.setValue("name", QByteArray::fromStdString(k.values[i].name));
            s.setValue("type", k.values[i].type);
            s.setValue("data", QString::fromStdString(Hex(k.values[i].data)));
        }
        s.endArray();
        s.endGroup();
        for (auto& sub : k.subkeys) WriteKey(s, *sub, path + "\\" + sub->name, section);
    }

    void Load(const std::string& file, bool exists) {
        for (auto& r : roots) r = Key{};
        for (int i = 0; i < kRootCount; ++i) roots[i].name = kRoots[i].name;
        readOnly.clear();
        unreadable_ = false;
        fault_.clear();
        leftOut_.clear();
        if (!exists) return;
        const std::set<std::string> notUtf8 = NotUtf8Lines(file);
        if (!notUtf8.empty()) Damaged("bytes that are not UTF-8");
        QSettings s(QString::fromStdString(file), QSettings::IniFormat);
        if (s.status() != QSettings::NoError) Damaged("a line that is not a setting");
        if (!OnlyThese(s.childKeys(), {"readonly"})) Damaged("a setting the store does not know");
        // "readonly" lists root names separated by commas.
        for (const auto& item : s.value("readonly").toStringList())
            for (const auto& r : item.split(','))
                if (int i = RootIndexByName(r.trimmed().toStdString()); i >= 0) readOnly.insert(i);
        for (const auto& group : s.childGroups()) {
            s.beginGroup(group);
            const std::string path = s.value("path").toByteArray().toStdString();
            auto parts = SplitPath(path);
            int root = parts.empty() ? -1 : RootIndexByName(parts.front());
            const std::string section = group.toStdString() + "/";
            if (notUtf8.count(section + "path")) {
                leftOut_.push_back(path);
            } else if (root >= 0) {
                if (std::string fault = SectionFault(s); !fault.empty()) Damaged(fault);
                std::uint64_t written = s.value("written").toString().toULongLong();
                Key* k = &roots[root];
                for (std::size_t i = 1; i < parts.size(); ++i) {
                    Key* sub = FindSub(k, parts[i]);
                    k = sub ? sub : AddSub(k, parts[i], written);
                }
                k->written = written;
                // Every entry there is, whatever the count says: reads get all of them.
                s.beginGroup("values");
                for (const QString& entry : NumberedEntries(s)) {
                    s.beginGroup(entry);
                    Val v;
                    v.name = s.value("name").toByteArray().toStdString();
                    v.type = s.value("type").toUInt();
                    v.data = Unhex(s.value("data").toString());
                    s.endGroup();
                    if (notUtf8.count(section + "values\\" + entry.toStdString() + "\\name"))
                        leftOut_.push_back(path + "\\" + v.name);
                    else if (FindVal(k, v.name)) Damaged("a value name twice in one key");
                    else k->values.push_back(std::move(v));
                }
                s.endGroup();
            } else {
                Damaged("a key of no known root");  // its section would be dropped
            }
            s.endGroup();
        }
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

// The key a handle stands for (roots included), with the result code.
long Resolve(Store& st, HKey h, Key** key, Handle* out) {
    if (int r = RootIndex(h); r >= 0) {
        *key = &st.roots[r];
        *out = Handle{r, {}, KEY_ALL_ACCESS};
        return kSuccess;
    }
    auto it = st.handles.find(h);
    if (it == st.handles.end()) return kInvalidHandle;
    *key = Descend(&st.roots[it->second.root], it->second.path);
    *out = it->second;
    return *key ? kSuccess : kKeyDeleted;
}

HKey NewHandle(Store& st, Handle h) {
    HKey id = st.nextHandle++;
    st.handles[id] = std::move(h);
    return id;
}

bool CanWrite(const Store& st, const Handle& h) {
    return (h.access & KEY_SET_VALUE) && !st.readOnly.count(h.root);
}

// Marks the key changed and writes the whole tree out.
long Commit(Store& st, Key* k) {
    k->written = FileTimeNow();
    return st.Save() ? kSuccess : kWriteFault;
}

// Holds the lock file beside the registry file: another process that reads, changes and
// rewrites the file waits, so no write answered with success is lost. Without a lock file
// (a folder that cannot be written) nothing can be saved either, and reads go on.
class FileLock {
public:
    explicit FileLock(const std::string& file) {
        QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Runs fn(store, key, handle) under the lock on the tree as the file has it now; a handle
// that stands for no key gives its result code instead. The file stays locked from the
// reading through the rewriting.
template <class Fn>
long OnKey(HKey handle, Fn fn) {
    auto& st = TheStore();
    std::lock_guard lock(st.mu);
    FileLock fileLock(st.File());
    st.Refresh();
    Key* k = nullptr;
    Handle h;
    if (long rc = Resolve(st, handle, &k, &h); rc != kSuccess) return rc;
    return fn(st, k, std::move(h));
}

}  // namespace

void SetRegistryFile(const std::string& path) {
    auto& st = TheStore();
    std::lock_guard lock(st.mu);
    st.fileOverride = path;
    st.Invalidate();
}

DamageReport SetDamageReport(DamageReport report) {
    auto& st = TheStore();
    std::lock_guard lock(st.mu);
    std::swap(st.report, report);
    return report;
}

std::string RegistryFile() {
    auto& st = TheStore();
    std::lock_guard lock(st.mu);
    return st.File();
}

std::string RootName(HKey root) {
    int r = RootIndex(root);
    return r >= 0 ? kRoots[r].name : "";
}

long RegOpenKeyEx(HKey root, std::string_view subPath, std::uint32_t access, HKey* key) {
    return OnKey(root, [&](Store& st, Key* base, Handle h) -> long {
        auto parts = SplitPath(subPath);
        if (!Descend(base, parts)) return kFileNotFound;
        if ((access & kWriteBits) && st.readOnly.count(h.root)) return kAccessDenied;
        h.path.insert(h.path.end(), parts.begin(), parts.end());
        h.access = access;
        *key = NewHandle(st, std::move(h));
        return kSuccess;
    });
}

long RegCreateKeyEx(HKey root, std::string_view subPath, std::uint32_t access, HKey* key,
                    bool* created) {
    return OnKey(root, [&](Store& st, Key* k, Handle h) -> long {
        if (st.readOnly.count(h.root)) return kAccessDenied;
        bool made = false;
        std::uint64_t now = FileTimeNow();
        for (const auto& p : SplitPath(subPath)) {
            Key* sub = FindSub(k, p);
            if (!sub) {
                k->written = now;
                sub = AddSub(k, p, now);
                made = true;
            }
            k = sub;
            h.path.push_back(p);
        }
        if (made && !st.Save()) return kWriteFault;
        h.access = access;
        *key = NewHandle(st, std::move(h));
        if (created) *created = made;
        return kSuccess;
    });
}

long RegQueryInfoKey(HKey key, KeyInfo* info) {
    return OnKey(key, [&](Store&, Key* k, const Handle&) -> long {
        KeyInfo i;
        i.subKeys = std::uint32_t(k->subkeys.size());
        for (auto& s : k->subkeys)
            i.maxSubKeyLen = std::max(i.maxSubKeyLen, std::uint32_t(s->name.size()));
        i.values = std::uint32_t(k->values.size());
        for (auto& v : k->values) {
            i.maxValueNameLen = std::max(i.maxValueNameLen, std::uint32_t(v.name.size()));
            i.maxValueLen = std::max(i.maxValueLen, std::uint32_t(v.data.size()));
        }
        i.lastWriteTime = k->written;
        *info = std::move(i);
        return kSuccess;
    });
}

long RegEnumKeyEx(HKey key, std::uint32_t index, std::uint32_t capacity, std::string* name,
                  std::uint64_t* lastWriteTime) {
    return OnKey(key, [&](Store&, Key* k, const Handle& h) -> long {
        if (!(h.access & KEY_ENUMERATE_SUB_KEYS)) return kAccessDenied;
        if (index >= k->subkeys.size()) return kNoMoreItems;
        const Key& sub = *k->subkeys[index];
        if (sub.name.size() + 1 > capacity) return kMoreData;
        *name = sub.name;
        if (lastWriteTime) *lastWriteTime = sub.written;
        return kSuccess;
    });
}

long RegEnumValue(HKey key, std::uint32_t index, std::uint32_t nameCapacity, std::string* name,
                  std::uint32_t* type, std::string* data, std::uint32_t dataCapacity) {
    return OnKey(key, [&](Store&, Key* k, const Handle& h) -> long {
        if (!(h.access & KEY_QUERY_VALUE)) return kAccessDenied;
        if (index >= k->values.size()) return kNoMoreItems;
        const Val& v = k->values[index];
        if (v.name.size() + 1 > nameCapacity || v.data.size() > dataCapacity) return kMoreData;
        *name = v.name;
        if (type) *type = v.type;
        if (data) *data = v.data;
        return kSuccess;
    });
}

long RegQueryValueEx(HKey key, std::string_view name, std::uint32_t* type, std::string* data,
                     std::uint32_t capacity) {
    return OnKey(key, [&](Store&, Key* k, const Handle& h) -> long {
        if (!(h.access & KEY_QUERY_VALUE)) return kAccessDenied;
        const Val* v = FindVal(k, name);
        if (!v) return kFileNotFound;
        if (v->data.size() > capacity) return kMoreData;
        if (type) *type = v->type;
        if (data) *data = v->data;
        return kSuccess;
    });
}

long RegSetValueEx(HKey key, std::string_view name, std::uint32_t type, std::string_view data) {
    return OnKey(key, [&](Store& st, Key* k, const Handle& h) -> long {
        if (!CanWrite(st, h)) return kAccessDenied;
        Val* v = FindVal(k, name);
        if (!v) v = &k->values.emplace_back(Val{std::string(name), type, {}});
        v->type = type;
        v->data.assign(data);
        return Commit(st, k);
    });
}

long RegDeleteValue(HKey key, std::string_view name) {
    return OnKey(key, [&](Store& st, Key* k, const Handle& h) -> long {
        if (!CanWrite(st, h)) return kAccessDenied;
        auto it = FindNamed(k->values, name);
        if (it == k->values.end()) return kFileNotFound;
        k->values.erase(it);
        return Commit(st, k);
    });
}

long RegDeleteKey(HKey key, std::string_view subKey) {
    return OnKey(key, [&](Store& st, Key* k, const Handle& h) -> long {
        auto parts = SplitPath(subKey);
        // An empty name would name the key itself; that is never what a caller means here.
        if (parts.empty()) return kInvalidParameter;
        Key* parent = Descend(k, std::span(parts).first(parts.size() - 1));
        if (!parent) return kFileNotFound;
        auto it = FindNamed(parent->subkeys, parts.back());
        if (it == parent->subkeys.end()) return kFileNotFound;
        if (st.readOnly.count(h.root) || !(*it)->subkeys.empty()) return kAccessDenied;
        parent->subkeys.erase(it);
        return Commit(st, parent);
    });
}

long RegCloseKey(HKey key) {
    auto& st = TheStore();
    std::lock_guard lock(st.mu);
    if (RootIndex(key) >= 0) return kSuccess;
    return st.handles.erase(key) ? kSuccess : kInvalidHandle;
}

}  // namespace platform::registry
