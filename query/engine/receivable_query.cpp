#include "receivable_query.h"

#include "query/engine/receivable_sql.h"
#include "shared/data/gateway.h"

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

// The first `fields` fields of a streamed row, held (missing ones Null).
platform::Row Held(platform::RowView row, std::size_t fields) {
    platform::Row held(fields);
    for (std::size_t f = 0; f < fields && f < row.size(); ++f)
        if (!row[f].null) held[f] = row[f].text.toString();
    return held;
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
    ReceivableTable table;
    Status read = Read_Rows(Student_Query_Sql(criteria), [&](platform::RowView row) {
        StudentRow student = Student_Row(row);
        // The rows come by class: a text equal to the row before's shares its storage.
        if (!table.students.empty())
            for (int c = kClassNo; c < kReceivable; ++c)
                if (student.texts[c] == table.students.back().texts[c])
                    student.texts[c] = table.students.back().texts[c];
        table.students.push_back(std::move(student));
    });
    if (!read) return read.error();
    if (table.students.empty()) return table;

    read = Read_Rows(Fee_Kind_Query_Sql(criteria), [&](platform::RowView row) {
        const platform::Row kind = Held(row, 2);
        table.kinds.push_back(FeeKind{Nz_Trim(kind[0]), Nz_Trim(kind[1])});
    });
    if (!read) return read.error();
    if (table.kinds.empty()) return table;

    AmountPlacer placer(table);
    read = Read_Rows(Amount_Query_Sql(criteria),
                     [&](platform::RowView row) { placer.Place(Amount_Row(row)); });
    if (!read) return read.error();
    return table;
}

}  // namespace kp::query
