#pragma once
// Records of a work table. A record starts with every field empty (Null); a builder sets the
// fields it writes, by name without regard to case, and the appender stores it. Texts are
// stored exactly as given, a zero-length text as such, so "not written" (Null) and "written
// empty" stay apart for the report templates.

#include "platform/core/expected.h"
#include "platform/workdb/work_database.h"
#include "platform/workdb/work_tables.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace kp::workdb {

using FieldValue = std::variant<std::monostate, std::int64_t, QString>;

class WorkRecord {
public:
    explicit WorkRecord(const TableLayout& layout);

    // A field the layout lacks is remembered and refused by the appender, as the engine
    // refuses an unknown field.
    void Set(QStringView field, std::int64_t value);
    void Set(QStringView field, const QString& text);

    const TableLayout& Layout() const { return *layout_; }
    const std::vector<FieldValue>& Values() const { return values_; }
    const QStringList& Unknown_Fields() const { return unknown_; }

private:
    FieldValue* Slot(QStringView field);

    const TableLayout* layout_;
    std::vector<FieldValue> values_;
    QStringList unknown_;
};

// Appends records to one table through one prepared statement.
class TableAppender {
public:
    // Fails with the engine's description when the table is missing or has other fields.
    static Expected<TableAppender> Prepare(WorkDatabase& db, const TableLayout& layout);

    // Stores one record. Fails with the engine's description when a value breaks a field's
    // type or size or repeats a SORT_NO; nothing of the record is then stored.
    Status Append(const WorkRecord& record);

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    // Resets the statement and clears its parameters when an append ends, however it ends.
    struct Unbind {
        sqlite3_stmt* stmt;
        ~Unbind();
    };
    TableAppender(WorkDatabase& db, const TableLayout& layout, sqlite3_stmt* stmt)
        : db_(&db), layout_(&layout), stmt_(stmt) {}

    WorkDatabase* db_;
    const TableLayout* layout_;
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// Deletes every record of the table.
Status Empty_Table(WorkDatabase& db, const TableLayout& layout);

// The identifier in double quotes, for SQL text.
QString Quoted_Name(const QString& name);

}  // namespace kp::workdb
