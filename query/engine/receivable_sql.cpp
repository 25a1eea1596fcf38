/*
 * Composes the three SELECT texts around one filter: campus and month in each, classes and fee
 * kinds only when given. The optional conditions are appended to the WHERE part, so grouping and
 * order must be added last. The student and amount texts have to sort by class and student alike,
 * because the amounts are matched to the students in one forward pass.
 */
#include "receivable_sql.h"

#include "shared/base/roc_calendar.h"
#include "shared/base/text_helpers.h"
#include "shared/data/gateway.h"

#include <QStringList>

namespace kp::query {
namespace {

// A list of nothing but blanks counts as not given, so it drops the condition and does not search
// for a blank key.
bool Given(const QString& keys) { return !Trim_Blanks(keys).isEmpty(); }

// The month text "113/03" becomes 202403, as 113 + 1911 = 2024.
QString Month(const ReceivableCriteria& c) { return Sql_Value(To_West_YM(c.month_text)); }

}  // namespace

QString In_List(const QString& keys) {
    QStringList literals;
    for (const QString& key : keys.split(QLatin1Char(','))) literals << Sql_Value(key);
    return QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Student_Query_Sql(const ReceivableCriteria& c) {
    // These are inner joins: a student without a matching class or name row is left out, and the
    // amounts of that student are later skipped.
    QString sql = QStringLiteral(
                      "SELECT A.CLASS_NO, B.CLASS_NAME_CHI, A.STUD_NO, C.NAME_CHI,"
                      " SUM(A.COLL_AMT), SUM(A.PAY_AMT)"
                      " FROM KPM05 A, KPM02 B, KPM01 C"
                      " WHERE A.BRANCH = B.BRANCH AND A.CLASS_NO = B.CLASS_KEY"
                      " AND A.BRANCH = C.BRANCH AND A.STUD_NO = C.STUD_NO"
                      " AND A.BRANCH = ") +
                  Sql_Value(c.branch) + QStringLiteral(" AND A.FEE_YM = ") + Month(c);
    if (Given(c.class_keys)) sql += QStringLiteral(" AND A.CLASS_NO IN ") + In_List(c.class_keys);
    // The group's columns are A's own, so testing A's row here keeps exactly the groups
    // that have a fee item of one of the kinds.
    if (Given(c.fee_kinds))
        sql += QStringLiteral(
                   " AND EXISTS (SELECT 1 FROM KPT08 D"
                   " WHERE D.BRANCH = A.BRANCH AND D.CLASS_NO = A.CLASS_NO"
                   " AND D.STUD_NO = A.STUD_NO AND D.FEE_YM = A.FEE_YM"
                   " AND D.FEE_KIND IN ") +
               In_List(c.fee_kinds) + QLatin1Char(')');
    sql += QStringLiteral(
        " GROUP BY A.BRANCH, A.FEE_YM, A.CLASS_NO, B.CLASS_NAME_CHI, A.STUD_NO, C.NAME_CHI"
        " ORDER BY A.BRANCH, A.CLASS_NO, A.STUD_NO");
    return sql;
}

QString Fee_Kind_Query_Sql(const ReceivableCriteria& c) {
    QString sql = QStringLiteral(
                      "SELECT A.FEE_KIND, B.FEE_KIND_DESC FROM KPT08 A, KPC05 B"
                      " WHERE A.BRANCH = B.BRANCH AND A.FEE_KIND = B.FEE_KIND"
                      " AND A.BRANCH = ") +
                  Sql_Value(c.branch) + QStringLiteral(" AND A.FEE_YM = ") + Month(c);
    if (Given(c.class_keys)) sql += QStringLiteral(" AND A.CLASS_NO IN ") + In_List(c.class_keys);
    if (Given(c.fee_kinds)) sql += QStringLiteral(" AND A.FEE_KIND IN ") + In_List(c.fee_kinds);
    // One row for each code and description; a code with two descriptions gives two rows, of which
    // Put_Under_Kinds fills the first.
    sql += QStringLiteral(" GROUP BY A.FEE_KIND, B.FEE_KIND_DESC ORDER BY A.FEE_KIND");
    return sql;
}

QString Amount_Query_Sql(const ReceivableCriteria& c) {
    QString sql = QStringLiteral(
                      "SELECT CLASS_NO, STUD_NO, FEE_KIND, ADJ_AMT FROM KPT08"
                      " WHERE BRANCH = ") +
                  Sql_Value(c.branch) + QStringLiteral(" AND FEE_YM = ") + Month(c);
    if (Given(c.class_keys)) sql += QStringLiteral(" AND CLASS_NO IN ") + In_List(c.class_keys);
    if (Given(c.fee_kinds)) sql += QStringLiteral(" AND FEE_KIND IN ") + In_List(c.fee_kinds);
    // StudentFinder needs the class and student order; the fee kind order lets Column_Of guess the
    // next column.
    sql += QStringLiteral(" ORDER BY BRANCH, CLASS_NO, STUD_NO, FEE_KIND");
    return sql;
}

}  // namespace kp::query
