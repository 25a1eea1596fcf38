#pragma once
// The SQLite ODBC driver runs the engine inside this process, on the same shared library as
// the work database.

namespace kp::platform {

// Sets the engine up for a process whose every SQLite connection is used only by the thread
// that opened it (as Qt SQL requires of its connections, and as the work database is used):
// connections without a mutex of their own, which every call of the driver takes otherwise
// (a tenth of a streamed row's work), and no memory statistics, which take a process-wide
// mutex on every allocation (a sixth of a short lookup's work); and small blocks cached per
// thread (sqlite_block_cache.h). Only effective before the engine starts, so called before
// the first SQLite connection; later calls change nothing.
void Configure_In_Process_Sqlite();

}  // namespace kp::platform
