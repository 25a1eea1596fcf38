/*
 * Wraps one SQLite connection and the transaction run on it. Open and Create hand the raw handle
 * to a WorkDatabase before running any SQL, so a failure after that closes it through the
 * destructor. Exec and Query_Text turn engine failures into errors carrying the connection's
 * message, and Transaction issues its statements through Exec. A Transaction refers to its
 * WorkDatabase, which must stay in place until the guard is gone.
 */
#include "work_database.h"

#include <sqlite3.h>

#include <utility>

namespace kp::workdb {
namespace {

// A table that a report viewer is reading is locked for a moment; wait that long first.
constexpr int kBusyTimeoutMs = 5000;

// SQLite leaves the handle null when it cannot allocate the connection, so there is no message to
// ask for.
QString Error_Of(sqlite3* db) {
    if (db == nullptr) return QStringLiteral("out of memory");
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A failed open usually still yields a handle that must be closed. The message belongs to that
// handle, so it is copied first.
Expected<WorkDatabase> Failed(sqlite3* db) {
    Error error{ErrorCode::FileFailed, Error_Of(db)};
    sqlite3_close(db);
    return error;
}

}  // namespace

Expected<WorkDatabase> WorkDatabase::Open(const QString& path) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error rather than a new empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return Failed(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    WorkDatabase opened(db);
    // SQLite reads the file lazily; reading the schema proves that it is a database.
    if (auto probe = opened.Query_Text(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        !probe)
        return probe.error();
    return opened;
}

Expected<WorkDatabase> WorkDatabase::Create(const QString& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK)
        return Failed(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    WorkDatabase created(db);
    // UTF-16 text, so that the engine counts a text's characters as the programs do (one per
    // UTF-16 unit); VACUUM writes the file header at once.
    if (auto made = created.Exec(QStringLiteral("PRAGMA encoding='UTF-16le'; VACUUM")); !made)
        return made.error();
    return created;
}

WorkDatabase::WorkDatabase(WorkDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)) {}

WorkDatabase& WorkDatabase::operator=(WorkDatabase&& other) noexcept {
    if (this != &other) {
        sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

// Closing a null handle does nothing, which covers moved-from objects. Prepared statements must be
// finalized earlier: sqlite3_close refuses while one remains.
WorkDatabase::~WorkDatabase() { sqlite3_close(db_); }

// Statements run in order up to the first failure; outside a transaction, those before it keep
// their effect.
Status WorkDatabase::Exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Error{ErrorCode::FileFailed, Last_Error()};
    return {};
}

Expected<QString> WorkDatabase::Query_Text(const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return Error{ErrorCode::FileFailed, Last_Error()};
    const int step = sqlite3_step(stmt);
    Expected<QString> result = QString();
    if (step == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else if (step != SQLITE_DONE)
        result = Error{ErrorCode::FileFailed, Last_Error()};
    // The text and any error message are copied into result before this call, which ends the life
    // of the column's buffer.
    sqlite3_finalize(stmt);
    return result;
}

QString WorkDatabase::Last_Error() const { return Error_Of(db_); }

Transaction::~Transaction() {
    if (open_) (void)db_.Exec(QStringLiteral("ROLLBACK"));
}

// IMMEDIATE takes the write lock here, so a competing writer is met before any change is made.
Status Transaction::Begin() {
    if (auto begun = db_.Exec(QStringLiteral("BEGIN IMMEDIATE")); !begun) return begun;
    open_ = true;
    return {};
}

Status Transaction::Commit() {
    if (auto committed = db_.Exec(QStringLiteral("COMMIT")); !committed) return committed;
    // Reached only after a successful COMMIT; a refused one leaves open_ set, and the destructor
    // rolls back.
    open_ = false;
    return {};
}

}  // namespace kp::workdb
