/*
 * Carries field values from a record to an SQLite insert by position. A layout fixes the order:
 * WorkRecord keeps one value per field in that order, Prepare names the columns in it, and Append
 * binds the values to the matching parameters. Names a record could not place are collected by
 * Slot and make Append fail before anything is bound. Layouts and the database are held by pointer
 * and must outlive the objects using them.
 */
#include "work_record.h"

#include <sqlite3.h>

namespace kp::workdb {

// Each value starts as monostate, which ends up as Null unless Set replaces it.
WorkRecord::WorkRecord(const TableLayout& layout)
    : layout_(&layout), values_(layout.Fields().size()) {}

// Returns null for an unknown name, so Set has no result to check and the mistake surfaces in
// Append.
FieldValue* WorkRecord::Slot(QStringView field) {
    const int index = layout_->Index_Of(field);
    if (index < 0) {
        unknown_.push_back(field.toString());
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(index)];
}

void WorkRecord::Set(QStringView field, std::int64_t value) {
    if (FieldValue* slot = Slot(field)) *slot = value;
}

void WorkRecord::Set(QStringView field, const QString& text) {
    // A null QString would be bound as Null; a written text is never Null.
    if (FieldValue* slot = Slot(field)) *slot = text.isNull() ? QStringLiteral("") : text;
}

void TableAppender::Finalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Expected<TableAppender> TableAppender::Prepare(WorkDatabase& db, const TableLayout& layout) {
    QStringList names;
    QStringList marks;
    for (const FieldDef& field : layout.Fields()) {
        names.push_back(Quoted_Name(field.name));
        marks.push_back(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Quoted_Name(layout.Name()), names.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')));
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return Error{ErrorCode::FileFailed, db.Last_Error()};
    return TableAppender(db, layout, stmt);
}

Status TableAppender::Append(const WorkRecord& record) {
    // Layouts are compared by address, not content: an equal copy of the layout is refused.
    if (&record.Layout() != layout_)
        return Error{ErrorCode::FileFailed, QStringLiteral("record of %1 for table %2")
                                                .arg(record.Layout().Name(), layout_->Name())};
    if (!record.Unknown_Fields().isEmpty())
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("Item not found in this collection: %1")
                         .arg(record.Unknown_Fields().join(QStringLiteral(", ")))};
    sqlite3_stmt* stmt = stmt_.get();
    // The texts are bound where the record holds them, not copied: the statement lets go of
    // them before this returns.
    const Unbind unbind{stmt};
    // SQLite numbers parameters from 1. A monostate value binds nothing but still advances the
    // position, so the values after it keep their columns.
    int position = 1;
    for (const FieldValue& value : record.Values()) {
        int bound = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            bound = sqlite3_bind_int64(stmt, position, *number);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            // The length is in bytes: a text of 3 UTF-16 units is passed as 6.
            bound = sqlite3_bind_text16(stmt, position, text->utf16(),
                                        static_cast<int>(text->size() * sizeof(char16_t)),
                                        SQLITE_STATIC);
        }
        if (bound != SQLITE_OK) return Error{ErrorCode::FileFailed, db_->Last_Error()};
        ++position;
    }
    // An INSERT returns no rows, so SQLITE_DONE is the only success.
    if (sqlite3_step(stmt) != SQLITE_DONE) return Error{ErrorCode::FileFailed, db_->Last_Error()};
    return {};
}

// Resetting keeps the bindings, so they are cleared separately; otherwise a Null field would
// repeat the previous record's value.
TableAppender::Unbind::~Unbind() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

Status Empty_Table(WorkDatabase& db, const TableLayout& layout) {
    return db.Exec(QStringLiteral("DELETE FROM %1").arg(Quoted_Name(layout.Name())));
}

// An inner quote is doubled: a"b becomes "a""b".
QString Quoted_Name(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace kp::workdb
