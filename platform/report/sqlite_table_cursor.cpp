// Reads a work table with libsqlite3. The table name comes from a template file, so it is
// checked against the database's own list of tables and quoted as an identifier.

#include "platform/report/sqlite_table_cursor.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace kp::report {

namespace {
// SQLite leaves the handle null when it cannot allocate one, and then there is no connection to
// ask for a message.
QString Sqlite_Message(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Doubles any quote inside the name, so a"b becomes "a""b" and stays one identifier in the SQL
// text.
QString Quoted_Identifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
}  // namespace

Expected<std::unique_ptr<SqliteTableCursor>> SqliteTableCursor::Open(const QString& database_path,
                                                                     const QString& table) {
    if (!QFileInfo(database_path).isFile()) {
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("找不到工作資料庫：%1").arg(database_path)};
    }
    // The cursor owns the connection from the start, so its destructor closes it on each early
    // return, including a failed open, after which SQLite still needs the handle closed.
    std::unique_ptr<SqliteTableCursor> cursor(new SqliteTableCursor);
    cursor->table_ = table;
    const QByteArray path = database_path.toUtf8();
    if (sqlite3_open_v2(path.constData(), &cursor->db_, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        return Error{ErrorCode::FileFailed, QStringLiteral("無法開啟工作資料庫 %1：%2")
                                                .arg(database_path, Sqlite_Message(cursor->db_))};
    }
    // Waits up to five seconds when another connection holds a lock, instead of failing at once.
    sqlite3_busy_timeout(cursor->db_, 5000);

    // Find the table by name without regard to case, as the templates may spell it.
    sqlite3_stmt* lookup = nullptr;
    const char* find_sql =
        "SELECT name FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE";
    if (sqlite3_prepare_v2(cursor->db_, find_sql, -1, &lookup, nullptr) != SQLITE_OK) {
        return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取工作資料庫 %1：%2")
                                                .arg(database_path, Sqlite_Message(cursor->db_))};
    }
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(lookup, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int found = sqlite3_step(lookup);
    QString stored_name;
    // The text belongs to the statement and is gone once that is finalized, so it is copied out
    // first.
    if (found == SQLITE_ROW) {
        stored_name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lookup, 0)));
    }
    sqlite3_finalize(lookup);
    // Finishing without a row means the table does not exist; other results are read errors and
    // get their own message below.
    if (found == SQLITE_DONE) {
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("工作資料庫中沒有資料表 %1：%2").arg(table, database_path)};
    }
    if (found != SQLITE_ROW) {
        return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取工作資料庫 %1：%2")
                                                .arg(database_path, Sqlite_Message(cursor->db_))};
    }

    // A table name cannot be bound as a parameter, so it is put into the SQL quoted, in the
    // spelling the database itself stores.
    const QString quoted = Quoted_Identifier(stored_name);
    sqlite3_stmt* count = nullptr;
    const QByteArray count_sql = (QStringLiteral("SELECT COUNT(*) FROM ") + quoted).toUtf8();
    if (sqlite3_prepare_v2(cursor->db_, count_sql.constData(), -1, &count, nullptr) != SQLITE_OK) {
        return Error{
            ErrorCode::FileFailed,
            QStringLiteral("無法讀取資料表 %1：%2").arg(table, Sqlite_Message(cursor->db_))};
    }
    const int counted = sqlite3_step(count);
    // Counted once, at opening; moving the cursor does not change it.
    if (counted == SQLITE_ROW) cursor->count_ = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    if (counted != SQLITE_ROW) {
        return Error{
            ErrorCode::FileFailed,
            QStringLiteral("無法讀取資料表 %1：%2").arg(table, Sqlite_Message(cursor->db_))};
    }

    // The offset walks the primary key's index, so a jump to a far page reads no records.
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + quoted +
                            QStringLiteral(" ORDER BY SORT_NO LIMIT -1 OFFSET ?1"))
                               .toUtf8();
    // SQLite accepts OFFSET only after a LIMIT, and -1 means no limit. A table without a SORT_NO
    // column fails here.
    if (sqlite3_prepare_v2(cursor->db_, sql.constData(), -1, &cursor->statement_, nullptr) !=
        SQLITE_OK) {
        return Error{
            ErrorCode::FileFailed,
            QStringLiteral("無法讀取資料表 %1：%2").arg(table, Sqlite_Message(cursor->db_))};
    }
    const int columns = sqlite3_column_count(cursor->statement_);
    for (int i = 0; i < columns; ++i) {
        cursor->names_ << QString::fromUtf8(sqlite3_column_name(cursor->statement_, i));
    }
    // Puts the cursor on the first record, so callers can read without calling Next(). An empty
    // table is no error: the cursor opens already at its end.
    if (auto s = cursor->Seek(0); !s) return s.error();
    return cursor;
}

// The statement goes first, since sqlite3_close refuses to close a connection that still has one.
// Both calls accept null, as after a failed open.
SqliteTableCursor::~SqliteTableCursor() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

// Returns early at the end because stepping a finished statement again would restart it from its
// first row. An error also sets end_, so that no value is read from a failed step.
Status SqliteTableCursor::Next() {
    if (end_) return {};
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return {};
    end_ = true;
    if (rc == SQLITE_DONE) return {};
    return Error{ErrorCode::FileFailed,
                 QStringLiteral("讀取資料表 %1 時發生錯誤：%2").arg(table_, Sqlite_Message(db_))};
}

// The reset has to come before the bind, which SQLite refuses on a statement in progress. Clearing
// end_ lets Next() step again after the end was reached. With 10 records, Seek(9) makes the last
// one current and Seek(10) leaves the cursor at its end.
Status SqliteTableCursor::Seek(qint64 position) {
    sqlite3_reset(statement_);
    sqlite3_bind_int64(statement_, 1, position);
    end_ = false;
    return Next();
}

// SQLite types each value, not each column, so the same field may come back as a number in one
// record and as text in another. Blobs fall under the default and are read as UTF-8 text.
QVariant SqliteTableCursor::Value(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant::fromValue<qlonglong>(sqlite3_column_int64(statement_, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement_, index);
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement_, index)),
                sqlite3_column_bytes(statement_, index));
    }
}

}  // namespace kp::report
