/*
 * Makes the process-wide SQLite settings once; a thread that arrives while another is making them
 * waits in call_once until they are done.
 */
#include "in_process_sqlite.h"

#include "platform/db/sqlite_block_cache.h"

#include <sqlite3.h>

#include <mutex>

namespace kp::platform {

void Configure_In_Process_Sqlite() {
    static std::once_flag configured;
    std::call_once(configured, [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        Install_Sqlite_Block_Cache();
    });
}

}  // namespace kp::platform
