// The SQLite ODBC driver alone on the export's statements, as the receivables bench's third
// anchor: each statement of SQL_FILE (one a line, ";" ended, as bench_receivables_text writes
// them) executed in the driver's step mode and its rows fetched into bound text columns, with
// nothing done with them. What an ODBC reader cannot go below on that driver.
//   bench_driver_fetch DATABASE_FILE SQL_FILE
#include "platform/db/in_process_sqlite.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

SQLCHAR* Text(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

struct HandleFree {
    SQLSMALLINT type;
    void operator()(void* handle) const { SQLFreeHandle(type, handle); }
};
using Handle = std::unique_ptr<void, HandleFree>;

Handle Allocate(SQLSMALLINT type, void* parent) {
    SQLHANDLE handle = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle))) handle = nullptr;
    return Handle(handle, HandleFree{type});
}

// The rows of one statement, fetched and let go; -1 when it fails.
long Fetch_All(void* connection, const std::string& sql) {
    const Handle statement = Allocate(SQL_HANDLE_STMT, connection);
    if (!statement || !SQL_SUCCEEDED(SQLExecDirect(statement.get(), Text(sql), SQL_NTS))) return -1;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.get(), &columns);
    constexpr SQLLEN kBound = 256;  // as the export binds them
    std::array<std::array<char, kBound>, 8> buffers;
    std::array<SQLLEN, 8> indicators;
    for (SQLSMALLINT c = 0; c < columns && c < 8; ++c)
        SQLBindCol(statement.get(), SQLUSMALLINT(c + 1), SQL_C_CHAR, buffers[c].data(), kBound,
                   &indicators[c]);
    long rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(statement.get()))) ++rows;
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_driver_fetch DATABASE_FILE SQL_FILE\n");
        return 2;
    }
    kp::platform::Configure_In_Process_Sqlite();  // as the export sets the engine up
    const Handle environment = Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(SQL_OV_ODBC3)), 0);
    const Handle connection = Allocate(SQL_HANDLE_DBC, environment.get());
    const std::string connect = std::string("DRIVER=SQLite3;Database=") + argv[1] + ";StepAPI=1";
    if (!SQL_SUCCEEDED(SQLDriverConnect(connection.get(), nullptr, Text(connect), SQL_NTS, nullptr,
                                        0, nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::ifstream statements(argv[2]);
    for (std::string line; std::getline(statements, line);) {
        if (const auto end = line.rfind(';'); end != std::string::npos) line.resize(end);
        if (line.empty()) continue;
        const long rows = Fetch_All(connection.get(), line);
        if (rows < 0) {
            std::fprintf(stderr, "cannot run: %s\n", line.c_str());
            return 1;
        }
        std::printf("%ld rows\n", rows);
    }
    SQLDisconnect(connection.get());
    return 0;
}
