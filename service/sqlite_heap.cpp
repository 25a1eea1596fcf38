/*
 * Wraps SQLite's own allocator in functions that keep a running byte count and refuse requests
 * that would pass the bound. The count is shared by all threads, while the real work stays with
 * the saved system methods.
 */
#include "sqlite_heap.h"

#include <sqlite3.h>

#include <atomic>

namespace kp::service {
namespace {

// SQLite's allocator is one for the process, so its bound is too.
sqlite3_mem_methods system_methods{};
std::atomic<std::int64_t> used{0};
std::int64_t most = 0;

// Takes n more bytes if they fit under the bound.
bool Take(std::int64_t n) {
    // Adding before comparing keeps two threads from both claiming the last room. With a bound of
    // 100 and 90 used, taking 20 gives 110, so the 20 is given back and the call fails.
    if (used.fetch_add(n, std::memory_order_relaxed) + n <= most) return true;
    used.fetch_sub(n, std::memory_order_relaxed);
    return false;
}

void* Counted_Malloc(int n) {
    const std::int64_t size = system_methods.xRoundup(n);
    if (!Take(size)) return nullptr;
    void* p = system_methods.xMalloc(n);
    if (!p) used.fetch_sub(size, std::memory_order_relaxed);
    return p;
}

void Counted_Free(void* p) {
    if (!p) return;
    used.fetch_sub(system_methods.xSize(p), std::memory_order_relaxed);
    system_methods.xFree(p);
}

// Only the difference is counted: 64 to 128 bytes takes 64 beforehand, while 128 to 64 gives back
// 64 only after success, as a failed realloc leaves the old block whole.
void* Counted_Realloc(void* p, int n) {
    const std::int64_t growth = system_methods.xRoundup(n) - system_methods.xSize(p);
    if (growth > 0 && !Take(growth)) return nullptr;
    void* q = system_methods.xRealloc(p, n);
    if (!q) {
        if (growth > 0) used.fetch_sub(growth, std::memory_order_relaxed);
        return nullptr;
    }
    if (growth < 0) used.fetch_add(growth, std::memory_order_relaxed);
    return q;
}

int Counted_Size(void* p) { return system_methods.xSize(p); }
int Counted_Roundup(int n) { return system_methods.xRoundup(n); }
int Counted_Init(void* data) { return system_methods.xInit(data); }
void Counted_Shutdown(void* data) { system_methods.xShutdown(data); }

}  // namespace

bool Limit_Sqlite_Heap(std::int64_t most_bytes) {
    // Fetched before the wrappers go in, because they call through it; fetching it afterwards
    // would make them call themselves.
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &system_methods) != SQLITE_OK) return false;
    most = most_bytes;
    sqlite3_mem_methods counted{Counted_Malloc,   Counted_Free,           Counted_Realloc,
                                Counted_Size,     Counted_Roundup,        Counted_Init,
                                Counted_Shutdown, system_methods.pAppData};
    // Statistics off: they take a global mutex in every allocation.
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK &&
           sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

}  // namespace kp::service
