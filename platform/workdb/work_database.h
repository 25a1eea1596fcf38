#pragma once
// The work database file: an SQLite connection held for as long as one job needs it (a table
// recreation, one notice run), closed when the object goes. A transaction guard makes a run
// all or nothing: a run that stops part-way leaves every table as it was before the run.

#include "platform/core/expected.h"

#include <QString>

struct sqlite3;

namespace kp::workdb {

class WorkDatabase {
public:
    // Opens an existing file read-write and proves that it is a database. Fails with the
    // engine's description ("unable to open database file", "file is not a database", ...).
    static Expected<WorkDatabase> Open(const QString& path);
    // Creates an empty database file at path (replacing nothing: the path must be free).
    static Expected<WorkDatabase> Create(const QString& path);

    WorkDatabase(WorkDatabase&& other) noexcept;
    WorkDatabase& operator=(WorkDatabase&& other) noexcept;
    WorkDatabase(const WorkDatabase&) = delete;
    WorkDatabase& operator=(const WorkDatabase&) = delete;
    ~WorkDatabase();

    // Runs one or more statements that return no rows.
    Status Exec(const QString& sql);
    // The first column of the first row of a query; empty text when there is no row.
    Expected<QString> Query_Text(const QString& sql);

    // The engine's description of the last error on this connection.
    QString Last_Error() const;
    sqlite3* Handle() const { return db_; }

private:
    explicit WorkDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on Begin; rolled back when it goes without Commit.
class Transaction {
public:
    explicit Transaction(WorkDatabase& db) : db_(db) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    Status Begin();
    Status Commit();

private:
    WorkDatabase& db_;
    bool open_ = false;
};

}  // namespace kp::workdb
