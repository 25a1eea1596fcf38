#include "sqlite_block_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kp::platform {
namespace {

// Every block carries its usable size in a header in front of it, so that any thread may free
// it and the engine may ask its size. Sixteen bytes keep malloc's alignment.
constexpr std::int64_t kHeader = 16;
constexpr std::int64_t kStep = 16;
constexpr std::int64_t kLargestSmall = 1024;  // larger blocks go to malloc and back at once
constexpr std::int64_t kClasses = kLargestSmall / kStep + 1;
constexpr std::int64_t kMostCachedBytes = std::int64_t{1} << 20;  // on each thread

// Invariants: a small block's size is a multiple of kStep, at most kLargestSmall; a large
// block's a multiple of 8; a block in list c has size c * kStep; cached_bytes is the sum of
// the sizes of the blocks in the lists, never above kMostCachedBytes.
struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so that it stays usable on its thread after the drain below has run
// (the main thread frees engine blocks in static destructors after its thread_locals end).
struct ThreadCache {
    FreeBlock* lists[kClasses];
    std::int64_t cached_bytes;
    bool drained;
};
thread_local ThreadCache cache{};

struct DrainAtThreadEnd {
    ~DrainAtThreadEnd() {
        for (FreeBlock*& list : cache.lists) {
            while (list) {
                FreeBlock* next = list->next;
                std::free(reinterpret_cast<char*>(list) - kHeader);
                list = next;
            }
        }
        cache.cached_bytes = 0;
        cache.drained = true;
    }
};

void Arrange_Drain() {
    thread_local DrainAtThreadEnd drain;
    (void)drain;
}

std::int64_t Rounded(std::int64_t n) {
    return n <= kLargestSmall ? (n + kStep - 1) / kStep * kStep : (n + 7) / 8 * 8;
}

std::int64_t& Size_Of(void* block) {
    return *reinterpret_cast<std::int64_t*>(static_cast<char*>(block) - kHeader);
}

void* From_Malloc(std::int64_t size) {
    auto* raw = static_cast<char*>(std::malloc(static_cast<std::size_t>(size + kHeader)));
    if (!raw) return nullptr;
    *reinterpret_cast<std::int64_t*>(raw) = size;
    return raw + kHeader;
}

void* Block_Malloc(int n) {
    if (n <= 0) return nullptr;
    const std::int64_t size = Rounded(n);
    if (size <= kLargestSmall) {
        FreeBlock*& list = cache.lists[size / kStep];
        if (list) {
            FreeBlock* block = list;
            list = block->next;
            cache.cached_bytes -= size;
            assert(Size_Of(block) == size);
            return block;
        }
    }
    return From_Malloc(size);
}

void Block_Free(void* block) {
    if (!block) return;
    const std::int64_t size = Size_Of(block);
    assert(size > 0 && size % 8 == 0 && (size > kLargestSmall || size % kStep == 0));
    if (size <= kLargestSmall && !cache.drained && cache.cached_bytes + size <= kMostCachedBytes) {
        Arrange_Drain();
        auto* free_block = static_cast<FreeBlock*>(block);
        FreeBlock*& list = cache.lists[size / kStep];
        free_block->next = list;
        list = free_block;
        cache.cached_bytes += size;
        return;
    }
    std::free(static_cast<char*>(block) - kHeader);
}

void* Block_Realloc(void* block, int n) {
    if (!block) return Block_Malloc(n);
    if (n <= 0) {
        Block_Free(block);
        return nullptr;
    }
    const std::int64_t old_size = Size_Of(block);
    const std::int64_t size = Rounded(n);
    if (size == old_size) return block;
    if (old_size > kLargestSmall && size > kLargestSmall) {
        auto* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader,
                                                    static_cast<std::size_t>(size + kHeader)));
        if (!raw) return nullptr;
        *reinterpret_cast<std::int64_t*>(raw) = size;
        return raw + kHeader;
    }
    void* moved = Block_Malloc(n);
    if (!moved) return nullptr;
    std::memcpy(moved, block, static_cast<std::size_t>(std::min(old_size, size)));
    Block_Free(block);
    return moved;
}

int Block_Size(void* block) { return block ? static_cast<int>(Size_Of(block)) : 0; }
int Block_Roundup(int n) { return static_cast<int>(Rounded(n)); }
int Block_Init(void*) { return SQLITE_OK; }
void Block_Shutdown(void*) {}

}  // namespace

bool Install_Sqlite_Block_Cache() {
    // The engine keeps its own copy of the methods.
    const sqlite3_mem_methods methods{Block_Malloc,  Block_Free, Block_Realloc,  Block_Size,
                                      Block_Roundup, Block_Init, Block_Shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

}  // namespace kp::platform
