#pragma once
// The receivable query: the checks of the criteria, then the student, fee-kind and amount
// queries through the data gateway into the working tables.

#include "platform/core/expected.h"
#include "query/engine/receivable_criteria.h"
#include "query/engine/receivable_table.h"

#include <QString>

namespace kp::query {

// Ok when the query may run; otherwise BadInput with the message that stops it:
// "請先輸入查詢條件！" without a campus, "請先輸入月份！" without a month text.
Status Check_Receivable_Criteria(const ReceivableCriteria& criteria);

inline const QString kNoData = QStringLiteral("無資料！");

// The working tables of the criteria. When there is no student row the table is returned
// with no list else, and when there is no fee kind with the student rows alone (the caller
// says "無資料！"). The kind query runs beside the others (SideQuery). Fails with the
// gateway's words when a query fails, those of the first in the order student, kind and
// amount query; the shared result set is released either way.
Expected<ReceivableTable> Query_Receivables(const ReceivableCriteria& criteria);

}  // namespace kp::query
