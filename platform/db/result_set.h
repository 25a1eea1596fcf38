#pragma once
// A client-side, read-only result set holding every fetched row, read from the first row to
// the end once. Field values are texts as the database gave them (numbers in their decimal
// form); Null is kept distinct from empty text.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kp::platform {

using FieldValue = std::optional<QString>;  // std::nullopt is Null
using Row = std::vector<FieldValue>;

class ResultSet {
public:
    ResultSet() = default;
    ResultSet(QStringList columns, std::vector<Row> rows);

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool Eof() const { return current_ >= rows_.size(); }
    void MoveNext() {
        if (!Eof()) ++current_;
    }

    // The field at a position of the select list (0 = first) in the current row. Null when
    // at the end or the position is out of range, so a careless reader sees Null, not a crash.
    const FieldValue& Field(int position) const;
    bool IsNull(int position) const { return !Field(position).has_value(); }
    int FieldCount() const { return static_cast<int>(columns_.size()); }

    const QStringList& Columns() const { return columns_; }
    const std::vector<Row>& Rows() const { return rows_; }

private:
    QStringList columns_;
    std::vector<Row> rows_;
    std::size_t current_ = 0;
};

}  // namespace kp::platform
