// Large-object methods of TRelata: each one client-library call on this connection.
#include "relata/trelata.h"

namespace relata {

rt::Value TRelata::LoOpen(PgOid oid) {
    int fd = conn_ ? PQLOOPEN(lib(), conn_, oid, kLoReadWrite) : -1;
    // A descriptor may be 0, so the status is kept apart from it.
    return rt::Value::List({fd >= 0 ? 1 : 0, fd >= 0 ? fd : -1});
}

int TRelata::LoClose(int fd) { return conn_ ? PQLOCLOSE(lib(), conn_, fd) : -1; }

std::string TRelata::LoRead(int fd) {
    if (!conn_) return {};
    int size = PQLOSEEK(lib(), conn_, fd, 0, 2);
    if (size <= 0) return {};
    if (PQLOSEEK(lib(), conn_, fd, 0, 0) != 0) return {};
    std::string buffer(static_cast<std::size_t>(size), '\0');
    int got = PQLOREAD(lib(), conn_, fd, buffer.data(), buffer.size());
    if (got < 0) return {};
    // Only the bytes really read: a short read must not come back padded.
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
}

bool TRelata::LoWrite(int fd, const std::string& data) {
    if (!conn_ || data.empty()) return false;
    int written = PQLOWRITE(lib(), conn_, fd, data.data(), data.size());
    return written > 0 && static_cast<std::size_t>(written) == data.size();
}

int TRelata::LoSeek(int fd, int offset, int whence) {
    return conn_ ? PQLOSEEK(lib(), conn_, fd, offset, whence) : -1;
}

PgOid TRelata::LoCreat() { return conn_ ? PQLOCREAT(lib(), conn_, kLoReadWrite) : 0; }

PgOid TRelata::LoCreate(PgOid oid) { return conn_ ? PQLOCREATE(lib(), conn_, oid) : 0; }

int TRelata::LoTell(int fd) { return conn_ ? PQLOTELL(lib(), conn_, fd) : -1; }

int TRelata::LoTruncate(int fd, std::size_t length) {
    return conn_ ? PQLOTRUNCATE(lib(), conn_, fd, length) : -1;
}

int TRelata::LoUnLink(PgOid oid) { return conn_ ? PQLOUNLINK(lib(), conn_, oid) : -1; }

PgOid TRelata::LoImport(const std::string& file) {
    return conn_ ? PQLOIMPORT(lib(), conn_, file.c_str()) : 0;
}

int TRelata::LoExport(PgOid oid, const std::string& file) {
    return conn_ ? PQLOEXPORT(lib(), conn_, oid, file.c_str()) : -1;
}

}  // namespace relata
