#pragma once
// A bound on all the memory SQLite takes in the process, every connection together: an
// allocation past it fails, so that the statement needing it ends with "out of memory" instead
// of the host running out. SQLite's own hard heap limit needs its memory statistics, which take
// a global mutex in every allocation (the service answered 40% fewer queries under load); this
// counts with one atomic instead, around SQLite's default allocator.

#include <cstdint>

namespace kp::service {

// Installs the bound; must come before SQLite is first used in the process, and only once.
// False when SQLite had already started (then nothing is bounded).
bool Limit_Sqlite_Heap(std::int64_t most_bytes);

}  // namespace kp::service
