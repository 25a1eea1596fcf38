#pragma once
// A record cursor over one table of the work database (an SQLite file), read-only, in
// SORT_NO order: the order of the table's primary key, in which the notices were numbered.
// Only the current record is held, so a preview can page back and forth through any number
// of notices in the same memory.

#include "platform/core/expected.h"
#include "platform/report/record_cursor.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kp::report {

class SqliteTableCursor final : public RecordCursor {
public:
    // Opens the file read-only and positions on the first record. Fails with a clear message
    // when the file is missing or not a database, or when it holds no such table.
    static Expected<std::unique_ptr<SqliteTableCursor>> Open(const QString& database_path,
                                                             const QString& table);
    ~SqliteTableCursor() override;
    SqliteTableCursor(const SqliteTableCursor&) = delete;
    SqliteTableCursor& operator=(const SqliteTableCursor&) = delete;

    const QStringList& Field_Names() const override { return names_; }
    bool End() const override { return end_; }
    Status Next() override;
    qint64 Count() const override { return count_; }
    Status Seek(qint64 position) override;
    QVariant Value(int index) const override;

private:
    SqliteTableCursor() = default;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QStringList names_;
    bool end_ = true;
    qint64 count_ = 0;
    QString table_;
};

}  // namespace kp::report
