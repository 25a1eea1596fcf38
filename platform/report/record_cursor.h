#pragma once
// How the report engine sees records: a cursor with its current record, the end flag, the
// number of records, a jump to any record by its position, and fields found by name without
// regard to case.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kp::report {

class RecordCursor {
public:
    virtual ~RecordCursor() = default;

    // Column names of the records, in table order.
    virtual const QStringList& Field_Names() const = 0;
    // True when there is no current record (past the last one, or none at all).
    virtual bool End() const = 0;
    // Moves to the next record; fails with the reader's message.
    virtual Status Next() = 0;
    // How many records there are in all.
    virtual qint64 Count() const = 0;
    // Makes the record at this position (0 is the first) the current one; past the last
    // record the cursor is at its end. Fails with the reader's message.
    virtual Status Seek(qint64 position) = 0;
    // The field at a position of Field_Names() in the current record; a null QVariant for
    // a Null field. Only while !End().
    virtual QVariant Value(int index) const = 0;

    // The position of a field, matched without regard to case; nullopt when there is none.
    std::optional<int> Field_Index(const QString& name) const {
        const QStringList& names = Field_Names();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
        }
        return std::nullopt;
    }
    // The field by name; a null QVariant when there is no such field.
    QVariant Field(const QString& name) const {
        const auto i = Field_Index(name);
        return i ? Value(*i) : QVariant();
    }
};

}  // namespace kp::report
