/*
 * Provides the benchmarks' shared connections and a heap gauge. Both connections are opened once
 * per process through function-local statics, and each sets the SQL, DMY date style the program
 * reads dates in. HeapInUse asks the sanitizer runtime when AddressSanitizer is built in, and
 * glibc's mallinfo2 otherwise.
 */
#include "tests/support/benchdb.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VT_ASAN)
// Set under either Clang's __has_feature test or GCC's __SANITIZE_ADDRESS__ macro.
#define VT_HEAP_FROM_SANITIZER 1
// The sanitizer runtime's own count (sanitizer/allocator_interface.h, not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"

namespace vt {

std::shared_ptr<relata::TRelata> BenchConnection() {
    // The lambda runs only on the first call; if Connect fails the unconnected object is kept and
    // returned, and it is not retried.
    static std::shared_ptr<relata::TRelata> conn = [] {
        auto c = relata::TRelata::New();
        if (c->Connect(ConnInfo("postgres"))) {
            c->Exec("set datestyle to sql, dmy;");
            relata::PGTYPES(c);
        }
        return c;
    }();
    return conn;
}

PGconn* BenchRawConnection() {
    static PGconn* raw = [] {
        PGconn* c = PQconnectdb(ConnInfo("postgres").c_str());
        // The result is freed at once; only the session's date style matters.
        PQclear(PQexec(c, "set datestyle to sql, dmy;"));
        return c;
    }();
    return raw;
}

std::size_t HeapInUse() {
#ifdef VT_HEAP_FROM_SANITIZER
    // The sanitizer's allocator serves every allocation: the C library's counts see none.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    // Bytes in use in the arena plus bytes in separately mapped blocks.
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace vt
