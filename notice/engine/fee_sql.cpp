/*
 * Builds the SQL texts and key conditions that the fee collection runs for each student, without
 * touching the database itself. Values are put in through Sql_Value. The item and class name
 * queries are complete statements, while the payment and advance conditions stop at a bare column
 * name, because the lookup that uses them appends "=" and the last value. Payment_Condition's text
 * also serves as the start of Last_Payment_Key.
 */
#include "fee_sql.h"

#include "shared/data/gateway.h"

#include <QStringBuilder>

namespace kp::notice {

// The texts are joined with %, which builds each in one piece: a builder makes several of them
// for every student.

QString Fee_Way_Sql(const FeeWayFilter& filter, const QString& branch) {
    // One box alone narrows the rows; both ticked or both clear fall through to the empty text,
    // which means no filter.
    if (filter.chkFEE_WAY_1 && !filter.chkFEE_WAY_2) return QStringLiteral(" AND FEE_WAY='1' ");
    // The outer parentheses hold the OR branches together; without them the OR would escape the
    // conditions on branch, student and month that surround this text.
    if (filter.chkFEE_WAY_2 && !filter.chkFEE_WAY_1)
        return QStringLiteral(" AND (FEE_WAY='2' OR FEE_WAY='3' ") %
               QStringLiteral(
                   " OR (FEE_WAY='1' AND CLASS_NO IN (SELECT CLASS_KEY FROM KPM02 "
                   "WHERE CLASS_TYPE='2' ") %
               QStringLiteral(" AND BRANCH=") % Sql_Value(branch) %
               QStringLiteral(" AND STATUS_CODE='1'))) ");
    return QString();
}

// Collect_Items reads the columns by position: kind 0, description 1, amount 2, remark 4. The
// constant 0 in the select list fills position 3, so dropping it would shift REMK2.
QString Item_Query_Sql(const ItemQuery& q) {
    const QString branch = Sql_Value(q.branch);
    QString sql;
    sql.reserve(400);
    sql += QStringLiteral(" Select FEE_KIND,(SELECT FEE_KIND_DESC FROM KPC05 WHERE BRANCH=") %
           branch % QStringLiteral(" ");
    // A kind with no row in KPC05 gives a Null description, but its fee row is still returned.
    sql += QStringLiteral(" AND FEE_KIND=KPT08.FEE_KIND),ADJ_AMT,0 ");
    if (q.with_remark) sql += QStringLiteral(",REMK2");
    sql += QStringLiteral(" From KPT08 ");
    sql += QStringLiteral(" Where 1 =1 ");
    sql += QStringLiteral(" AND BRANCH = ") % branch % QStringLiteral(" ");
    sql += Fee_Way_Sql(q.fee_way, q.branch);
    // Merged, the student's rows from every class come back in one list; otherwise only those of
    // the given class.
    if (!q.merged)
        sql += QStringLiteral(" AND CLASS_NO = ") % Sql_Value(q.class_no) % QStringLiteral(" ");
    sql += QStringLiteral(" AND STUD_NO = ") % Sql_Value(q.stud_no) % QStringLiteral(" ");
    sql += QStringLiteral(" AND FEE_YM = ") % Sql_Value(q.fee_ym) % QStringLiteral(" ");
    // This order decides which slot an item takes and which rows fall beyond the room.
    sql += QStringLiteral(" Order By CLASS_NO,FEE_KIND ");
    return sql;
}

// Grouping gives one row per class however many fee rows it has: three fees in one class and one
// in another make two names.
QString Class_Name_Query_Sql(const QString& branch, const QString& stud_no, const QString& fee_ym) {
    const QString campus = Sql_Value(branch);
    return QStringLiteral(" Select (SELECT CLASS_NAME_CHI FROM KPM02 WHERE BRANCH=") % campus %
           QStringLiteral(" ") % QStringLiteral(" AND CLASS_KEY=KPT08.CLASS_NO) ") %
           QStringLiteral(" From KPT08 ") % QStringLiteral(" Where 1 =1 ") %
           QStringLiteral(" AND BRANCH = ") % campus % QStringLiteral(" ") %
           QStringLiteral(" AND STUD_NO = ") % Sql_Value(stud_no) % QStringLiteral(" ") %
           QStringLiteral(" AND FEE_YM = ") % Sql_Value(fee_ym) % QStringLiteral(" ") %
           QStringLiteral(" GROUP By BRANCH,CLASS_NO ") %
           QStringLiteral(" ORDER By BRANCH,CLASS_NO ");
}

// Ends in an open FEE_YM, so a lookup for month 099/05 completes it as FEE_YM='099/05'. Both forms
// must keep that column last.
QString Payment_Condition(const QString& branch, const QString& stud_no, const QString& class_no,
                          const FeeWayFilter& fee_way, bool merged) {
    const QString condition = QStringLiteral("BRANCH=") % Sql_Value(branch) %
                              QStringLiteral(" AND STUD_NO=") % Sql_Value(stud_no) %
                              QStringLiteral(" ") % Fee_Way_Sql(fee_way, branch);
    if (merged) return condition % QStringLiteral(" AND FEE_YM");
    return condition % QStringLiteral(" and CLASS_NO = ") % Sql_Value(class_no) %
           QString(17, QLatin1Char(' ')) % QStringLiteral("AND FEE_YM");
}

// The first six characters of prepay_date are compared with the month, the length of a text like
// 099/05. STUD_NO is left open for the lookup's value.
QString Advance_Payment_Key(const QString& branch, const QString& class_no, const QString& fee_ym) {
    return QStringLiteral("BRANCH=") % Sql_Value(branch) % QStringLiteral(" AND CLASS_NO=") %
           Sql_Value(class_no) % QStringLiteral(" AND {fn substring(prepay_date,1,6)}=") %
           Sql_Value(fee_ym) % QStringLiteral(" AND STUD_NO");
}

// Closes the open FEE_YM with the month and opens PAY_DATE in its place, so payment_condition must
// come straight from Payment_Condition.
QString Last_Payment_Key(const QString& payment_condition, const QString& fee_ym) {
    return payment_condition % QStringLiteral("=") % Sql_Value(fee_ym) %
           QStringLiteral(" AND PAY_DATE");
}

}  // namespace kp::notice
