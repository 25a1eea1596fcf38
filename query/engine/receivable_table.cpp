#include "receivable_table.h"

#include "shared/base/amounts.h"
#include "shared/data/gateway.h"

namespace kp::query {
namespace {

platform::FieldValue Field(const platform::Row& fields, std::size_t position) {
    return position < fields.size() ? fields[position] : platform::FieldValue{};
}

}  // namespace

StudentRow Student_Row(const platform::Row& fields) {
    StudentRow row;
    for (int c = kClassNo; c <= kReceived; ++c) row[c] = Nz_Trim(Field(fields, c));
    row[kOutstanding] =
        Format_Amount(Numeric_Value(row[kReceived]) - Numeric_Value(row[kReceivable]));
    row[kReceivable] = Format_Amount(Numeric_Value(row[kReceivable]));
    row[kReceived] = Format_Amount(Numeric_Value(row[kReceived]));
    return row;
}

AmountRow Amount_Row(const platform::Row& fields) {
    return AmountRow{Nz_Trim(Field(fields, 0)), Nz_Trim(Field(fields, 1)),
                     Nz_Trim(Field(fields, 2)),
                     Format_Amount(Numeric_Value(Nz_Trim(Field(fields, 3))))};
}

AmountPlacer::AmountPlacer(ReceivableTable& table) : table_(table) {
    const std::size_t n = table.students.size();
    table.amounts.assign(n, std::vector<QString>(table.kinds.size()));
    for (std::size_t m = table.kinds.size(); m-- > 0;) kind_index_.insert(table.kinds[m].code, m);
    for (std::size_t i = 0; i < n; ++i)
        last_row_.insert(Key(table.students[i][kClassNo], table.students[i][kStudNo]), i);
}

QString AmountPlacer::Key(const QString& class_no, const QString& stud_no) {
    return class_no + QChar(0) + stud_no;
}

void AmountPlacer::Place(const AmountRow& row) {
    const auto last = last_row_.constFind(Key(row.class_no, row.stud_no));
    if (last == last_row_.cend() || *last < start_) return;
    std::size_t found = start_;
    while (!(table_.students[found][kClassNo] == row.class_no &&
             table_.students[found][kStudNo] == row.stud_no))
        ++found;
    start_ = found;
    const auto kind = kind_index_.constFind(row.fee_kind);
    if (kind != kind_index_.cend()) table_.amounts[found][*kind] = row.amount_text;
}

}  // namespace kp::query
