#pragma once
// What the data-set benchmarks share: the program's own connection and a bare client-library
// connection to the test cluster, and the heap in use, to weigh a loaded set.

#include <libpq-fe.h>

#include <cstddef>
#include <memory>

namespace relata {
class TRelata;
}

namespace vt {

// Connected to "postgres" once per process, dates read as the program reads them, types
// loaded; not connected without a cluster.
std::shared_ptr<relata::TRelata> BenchConnection();
PGconn* BenchRawConnection();

// Bytes the allocator has handed out and not taken back.
std::size_t HeapInUse();

}  // namespace vt
