/*
 * Loads the PostgreSQL client library at run time and binds its entry points by name. Load caches
 * one PqLib per file name under a mutex and hands it out again while it stays loaded. The macro
 * lists generate one member binding per function, plus one wrapper per function that returns its
 * fail value when the library or the symbol is missing. PqTakeNotification copies one pending
 * notification into out and frees the client's record.
 */
#include "relata/pqlib.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace relata {

namespace {

// The layout of the client library's notification record (stable across its versions).
struct NotifyRecord {
    char* relname;
    int be_pid;
    char* extra;
    NotifyRecord* next;
};

}  // namespace

std::string PqLib::DefaultFile() {
    const char* env = std::getenv("VIDO_LIBPQ");
    // An unset or empty VIDO_LIBPQ falls back to the versioned library file name.
    return env && *env ? env : "libpq.so.5";
}

std::shared_ptr<const PqLib> PqLib::Load(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const PqLib>> loaded;
    // The lock covers lookup, loading and caching, so loads from different threads run one at a
    // time.
    std::lock_guard lock(mutex);
    auto it = loaded.find(file);
    if (it != loaded.end() && it->second->Loaded()) return it->second;

    auto lib = std::make_shared<PqLib>();
    lib->file_ = file;
    // RTLD_NOW resolves every symbol at load; RTLD_LOCAL keeps them out of the global symbol
    // namespace.
    lib->handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle_) {
        const char* err = ::dlerror();
        lib->error_ = err ? err : "cannot load " + file;
        return lib;  // not remembered: a later attempt may find the file
    }
// A symbol dlsym cannot find is stored as null, which the wrappers check.
#define RELATA_PQ_BIND(ret, name, upper, fail, params, args) \
    lib->name = reinterpret_cast<decltype(lib->name)>(::dlsym(lib->handle_, #name));
#define RELATA_PQ_PROC_BIND(name, upper, params, args) \
    lib->name = reinterpret_cast<decltype(lib->name)>(::dlsym(lib->handle_, #name));
    RELATA_PQ_FUNCTIONS(RELATA_PQ_BIND)
    RELATA_PQ_PROCEDURES(RELATA_PQ_PROC_BIND)
#undef RELATA_PQ_BIND
#undef RELATA_PQ_PROC_BIND
    loaded[file] = lib;
    return lib;
}

// Each wrapper returns fail for a null lib or an unbound symbol instead of calling through null.
#define RELATA_PQ_DEFINE(ret, name, upper, fail, params, args) \
    ret upper(const PqLib* lib, RELATA_UNPAREN params) {       \
        if (!lib || !lib->name) return fail;                   \
        return lib->name args;                                 \
    }
#define RELATA_PQ_PROC_DEFINE(name, upper, params, args)  \
    void upper(const PqLib* lib, RELATA_UNPAREN params) { \
        if (lib && lib->name) lib->name args;             \
    }
RELATA_PQ_FUNCTIONS(RELATA_PQ_DEFINE)
RELATA_PQ_PROCEDURES(RELATA_PQ_PROC_DEFINE)
#undef RELATA_PQ_DEFINE
#undef RELATA_PQ_PROC_DEFINE

bool PqTakeNotification(const PqLib* lib, PgConn* conn, PqNotification& out) {
    // No connection: nothing is taken and out is unchanged.
    if (!conn) return false;
    auto* rec = reinterpret_cast<NotifyRecord*>(PQNOTIFIES(lib, conn));
    if (!rec) return false;
    // The fields are read before PQFREEMEM releases the record.
    out.channel = PqText(rec->relname);
    out.pid = rec->be_pid;
    out.payload = PqText(rec->extra);
    PQFREEMEM(lib, rec);
    return true;
}

}  // namespace relata
