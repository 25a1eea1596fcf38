#pragma once
// The three SQL texts of the receivable query. Every value enters as a quoted literal
// (Sql_Value) and a list of keys as an IN list of such literals, so no criterion can change
// what the SQL does. The month is the Western "YYYYMM" of the month text (To_West_YM).

#include "query/engine/receivable_criteria.h"

#include <QString>

namespace kp::query {

// "('K1','K2')" of the keys joined by ","; each key trimmed and quoted.
QString In_List(const QString& keys);

// Students of the month with their receivable and received sums, by class and student.
QString Student_Query_Sql(const ReceivableCriteria& criteria);

// The fee kinds of the month (with a KPC05 row of the campus), by code.
QString Fee_Kind_Query_Sql(const ReceivableCriteria& criteria);

// Every fee item of the month, by class, student and fee kind.
QString Amount_Query_Sql(const ReceivableCriteria& criteria);

}  // namespace kp::query
