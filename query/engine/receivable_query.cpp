#include "receivable_query.h"

#include "query/engine/receivable_sql.h"
#include "shared/data/gateway.h"

namespace kp::query {
namespace {

// Runs sql and hands the first `fields` fields of every row to take, then releases the
// shared result set, also when the query fails.
template <class Take>
Status Read_Rows(QString sql, int fields, Take take) {
    const Status opened = Open_Query(sql);
    if (opened) {
        platform::Row row(fields);
        for (platform::ResultSet& rows = Query_Result(); !rows.Eof(); rows.MoveNext()) {
            for (int f = 0; f < fields; ++f) row[f] = rows.Field(f);
            take(row);
        }
    }
    Close_Query();
    return opened;
}

}  // namespace

std::optional<QString> Check_Receivable_Criteria(const ReceivableCriteria& criteria) {
    if (criteria.branch.isEmpty()) return QStringLiteral("請先輸入查詢條件！");
    if (criteria.month_text.isEmpty()) return QStringLiteral("請先輸入月份！");
    return std::nullopt;
}

Expected<ReceivableTable> Query_Receivables(const ReceivableCriteria& criteria) {
    ReceivableTable table;
    Status read = Read_Rows(Student_Query_Sql(criteria), 6, [&](const platform::Row& row) {
        table.students.push_back(Student_Row(row));
    });
    if (!read) return read.error();
    if (table.students.empty()) return table;

    read = Read_Rows(Fee_Kind_Query_Sql(criteria), 2, [&](const platform::Row& row) {
        table.kinds.push_back(FeeKind{Nz_Trim(row[0]), Nz_Trim(row[1])});
    });
    if (!read) return read.error();
    if (table.kinds.empty()) return table;

    AmountPlacer placer(table);
    read = Read_Rows(Amount_Query_Sql(criteria), 4,
                     [&](const platform::Row& row) { placer.Place(Amount_Row(row)); });
    if (!read) return read.error();
    return table;
}

}  // namespace kp::query
