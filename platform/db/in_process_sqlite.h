#pragma once
// The SQLite ODBC driver runs the engine inside this process, on the same shared library as
// the work database.

namespace kp::platform {

// Turns the engine's memory statistics off, which otherwise take a process-wide mutex on
// every allocation (a sixth of a short lookup's work). Only effective before the engine
// starts, so called before the first SQLite connection; later calls change nothing.
void Spare_Sqlite_Memory_Statistics();

}  // namespace kp::platform
