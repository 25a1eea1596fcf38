/*
 * Runs SQL texts one after another on a single ODBC statement handle and passes their rows on as
 * text. Run sends the text through Execute_Whole, has Describe ask the driver for the column types
 * and names, then leaves the rows to Fetch_Rows. The numeric flags and the fetch room stay with
 * the object between runs, so one run must end before the next begins on the same object.
 */
#include "odbc_statement.h"

#include "platform/db/odbc_diagnostics.h"

#include <sql.h>
#include <sqlext.h>

namespace kp::platform {
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

// The SQL types whose values are numbers, as Qt's ODBC driver types them.
bool Is_Numeric_Type(SQLSMALLINT type) {
    switch (type) {
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_BIGINT:
            return true;
        default:
            return false;
    }
}

// Closes the cursor when the run ends, whichever way.
class OpenCursor {
public:
    // Built before the statement executes, so a failed execute, a failed describe and an error
    // from take all pass through the close. SQL_CLOSE keeps the handle itself and does nothing
    // when no cursor is open.
    explicit OpenCursor(SQLHSTMT statement) : statement_(statement) {}
    ~OpenCursor() { SQLFreeStmt(statement_, SQL_CLOSE); }
    OpenCursor(const OpenCursor&) = delete;
    OpenCursor& operator=(const OpenCursor&) = delete;

private:
    SQLHSTMT statement_;
};

}  // namespace

Expected<std::unique_ptr<OdbcStatement>> OdbcStatement::Allocate(void* connection,
                                                                 bool rereads_bound,
                                                                 FieldEncoding encoding) {
    SQLHSTMT handle = nullptr;
    // On failure there is no statement handle to ask for diagnostics, so the error has fixed
    // words.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection), &handle)))
        return Error{ErrorCode::QueryFailed, QStringLiteral("無法準備資料庫指令")};
    return std::unique_ptr<OdbcStatement>(new OdbcStatement(handle, rereads_bound, encoding));
}

OdbcStatement::~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(handle_)); }

Status OdbcStatement::Describe(std::vector<bool>& numeric, QStringList* names) {
    const auto statement = static_cast<SQLHSTMT>(handle_);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count)))
        return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
    // Sized anew for each result: a statement without a result gives count 0 and leaves the vector
    // empty, which Run takes as nothing to fetch.
    numeric.assign(std::size_t(count), false);
    for (SQLSMALLINT c = 0; c < count; ++c) {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLSMALLINT name_length = 0;
        bool described;
        QString name;
        if (encoding_ == FieldEncoding::Utf8) {  // as the fields: no conversion by the manager
            SQLCHAR bytes[768];
            // ODBC counts result columns from 1, hence c + 1.
            described = SQL_SUCCEEDED(SQLDescribeCol(statement, SQLUSMALLINT(c + 1), bytes,
                                                     SQLSMALLINT(std::size(bytes)), &name_length,
                                                     &type, &size, &digits, &nullable));
            if (described && names)
                name =
                    QString::fromUtf8(reinterpret_cast<const char*>(bytes),
                                      std::clamp<qsizetype>(name_length, 0, std::size(bytes) - 1));
        } else {
            SQLWCHAR wide[256];
            described = SQL_SUCCEEDED(SQLDescribeColW(statement, SQLUSMALLINT(c + 1), wide,
                                                      SQLSMALLINT(std::size(wide)), &name_length,
                                                      &type, &size, &digits, &nullable));
            // The driver reports the full length even of a name it had to cut, so the length is
            // held to the buffer less its terminator: a name of 300 units is read as 255.
            if (described && names)
                name =
                    QString::fromUtf16(reinterpret_cast<const char16_t*>(wide),
                                       std::clamp<qsizetype>(name_length, 0, std::size(wide) - 1));
        }
        if (!described) return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
        numeric[std::size_t(c)] = Is_Numeric_Type(type);
        // Appended, so names already in the caller's list stay in front.
        if (names) *names << name;
    }
    return {};
}

Status OdbcStatement::Run(const QString& sql, TextEntry entry, const RowSink& take,
                          QStringList* columns) {
    const OpenCursor cursor(static_cast<SQLHSTMT>(handle_));
    if (Status run = Execute_Whole(handle_, sql, entry); !run) return run;
    if (Status described = Describe(numeric_, columns); !described) return described;
    if (numeric_.empty()) return {};
    return Fetch_Rows(handle_, numeric_, rereads_bound_, encoding_, room_, take);
}

}  // namespace kp::platform
