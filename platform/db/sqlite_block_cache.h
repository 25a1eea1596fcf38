#pragma once
// Debian builds SQLite without its lookaside allocator, so every statement the engine parses
// and runs takes and gives back a few hundred small blocks through malloc. A per-thread cache
// of such blocks keeps them from the allocator's slower bins, which the per-student statements
// of the notice builders feel most (about a tenth of a run).

namespace kp::platform {

// Puts the cache under the engine's allocator. Only effective before the engine starts, as
// every sqlite3_config call is; returns whether the engine now allocates through it.
bool Install_Sqlite_Block_Cache();

}  // namespace kp::platform
