#include "receivable_query.h"

#include "query/engine/receivable_sql.h"
#include "shared/data/gateway.h"
#include "shared/data/side_query.h"

namespace kp::query {
namespace {

// Runs sql and hands every row to take as it arrives. Nothing is held: the amount query of a
// large campus has a row per student and fee kind.
template <class Take>
Status Read_Rows(QString sql, Take take) {
    QueryReader reader;
    return reader.Stream(sql, [&take](platform::RowView row) -> Status {
        take(row);
        return {};
    });
}

// A field of a held row, Null when the row is shorter.
platform::FieldValue Field(const platform::Row& row, std::size_t position) {
    return position < row.size() ? row[position] : platform::FieldValue{};
}

}  // namespace

Status Check_Receivable_Criteria(const ReceivableCriteria& criteria) {
    if (criteria.branch.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("請先輸入查詢條件！")};
    if (criteria.month_text.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("請先輸入月份！")};
    return {};
}

Expected<ReceivableTable> Query_Receivables(const ReceivableCriteria& criteria) {
    // The kind query reads every fee item of the month, as the amount query does: it runs
    // beside the other two, and the amounts wait for the kinds in columns by code.
    SideQuery kind_query(Fee_Kind_Query_Sql(criteria));
    ReceivableTable table;
    const Status students_read = Read_Rows(Student_Query_Sql(criteria), [&](platform::RowView row) {
        table.students.Add(Student_Row(row));
    });
    if (!students_read) return students_read.error();
    if (table.students.Count() == 0) return table;

    CodeAmounts amounts(table.students);
    const Status amounts_read = Read_Rows(
        Amount_Query_Sql(criteria), [&](platform::RowView row) { amounts.Place(Amount_Row(row)); });
    const Expected<std::vector<platform::Row>> kinds = kind_query.Rows();
    if (!kinds) return kinds.error();
    for (const platform::Row& kind : *kinds)
        table.kinds.push_back(FeeKind{Nz_Trim(Field(kind, 0)), Nz_Trim(Field(kind, 1))});
    if (table.kinds.empty()) return table;
    if (!amounts_read) return amounts_read.error();
    std::move(amounts).Put_Under_Kinds(table);
    return table;
}

}  // namespace kp::query
