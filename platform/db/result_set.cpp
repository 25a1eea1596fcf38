/*
 * Answers field reads at the current row, with one shared Null for positions outside it.
 */
#include "result_set.h"

namespace kp::platform {

ResultSet::ResultSet(QStringList columns, std::vector<Row> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

const FieldValue& ResultSet::Field(int position) const {
    // Static, because the returned reference must outlive the call.
    static const FieldValue null;
    if (Eof() || position < 0) return null;
    const Row& row = rows_[current_];
    if (static_cast<std::size_t>(position) >= row.size()) return null;
    return row[static_cast<std::size_t>(position)];
}

}  // namespace kp::platform
