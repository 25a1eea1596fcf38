#include "platform/db/sqlite_block_cache.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// The engine takes its allocator once per process, before it starts.
bool Installed() {
    static const bool installed = kp::platform::Install_Sqlite_Block_Cache();
    return installed;
}

std::string Pattern(int size, int seed) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 31 + seed) % 251);
    return bytes;
}

// Sizes on both sides of the cached range and of its steps.
const std::vector<int> kSizes{1, 15, 16, 17, 100, 1007, 1008, 1009, 1023, 1024, 1025, 4096, 100000};

TEST(SqliteBlockCache, TakesOverOnlyBeforeTheEngineStarts) {
    ASSERT_TRUE(Installed());
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
    EXPECT_FALSE(kp::platform::Install_Sqlite_Block_Cache());
    void* block = sqlite3_malloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sqlite3_msize(block), 112u);  // rounded to the cache's step: it is in place
    sqlite3_free(block);
}

TEST(SqliteBlockCache, ReallocKeepsTheBytesAcrossEverySize) {
    ASSERT_TRUE(Installed());
    for (int from : kSizes) {
        for (int to : kSizes) {
            const std::string bytes = Pattern(from, from + to);
            void* block = sqlite3_malloc(from);
            ASSERT_NE(block, nullptr);
            std::copy(bytes.begin(), bytes.end(), static_cast<char*>(block));
            void* moved = sqlite3_realloc(block, to);
            ASSERT_NE(moved, nullptr) << from << " -> " << to;
            ASSERT_GE(sqlite3_msize(moved), static_cast<sqlite3_uint64>(to));
            const auto kept = static_cast<std::size_t>(std::min(from, to));
            EXPECT_EQ(std::string(static_cast<const char*>(moved), kept), bytes.substr(0, kept))
                << from << " -> " << to;
            sqlite3_free(moved);
        }
    }
}

// A connection filled on one thread and read back, then closed, on another: the blocks it
// took on the first are freed into the second's cache, and the second thread then ends.
TEST(SqliteBlockCache, BlocksMoveBetweenThreadsWithEveryByteKept) {
    ASSERT_TRUE(Installed());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                              nullptr),
              SQLITE_OK);
    std::string expected_hex;
    std::thread filler([&] {
        sqlite3_exec(db, "CREATE TABLE t (n INTEGER, x BLOB)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
        for (int size : kSizes) {
            const std::string bytes = Pattern(size, size);
            sqlite3_bind_int(insert, 1, size);
            sqlite3_bind_blob(insert, 2, bytes.data(), size, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
            static const char digits[] = "0123456789ABCDEF";
            for (unsigned char c : bytes) {
                expected_hex += digits[c >> 4];
                expected_hex += digits[c & 15];
            }
        }
        sqlite3_finalize(insert);
    });
    filler.join();

    std::vector<int> read_sizes;
    std::string joined_hex;
    std::thread reader([&] {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT n, x FROM t ORDER BY rowid", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            const int size = sqlite3_column_int(select, 0);
            read_sizes.push_back(size);
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(select, 1));
            EXPECT_EQ(std::string(blob, static_cast<std::size_t>(sqlite3_column_bytes(select, 1))),
                      Pattern(size, size));
        }
        sqlite3_finalize(select);
        // Grown a piece at a time through the engine's realloc, past every size above.
        sqlite3_prepare_v2(db,
                           "SELECT group_concat(hex(x), '') FROM (SELECT x FROM t ORDER BY rowid)",
                           -1, &select, nullptr);
        if (sqlite3_step(select) == SQLITE_ROW)
            joined_hex = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        sqlite3_finalize(select);
        sqlite3_close(db);
    });
    reader.join();

    EXPECT_EQ(read_sizes, kSizes);
    EXPECT_EQ(joined_hex, expected_hex);
}

}  // namespace
