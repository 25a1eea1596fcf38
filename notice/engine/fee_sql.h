#pragma once
// The SQL texts of the common fee collection, each built from its pieces in one fixed order.
// Every value enters as a quoted literal through Sql_Value; the condition texts of the
// single-value lookups end in the column that the lookup compares with its key value.

#include <QString>

namespace kp::notice {

struct FeeWayFilter {
    bool chkFEE_WAY_1 = true;
    bool chkFEE_WAY_2 = true;
};

// The way-of-collection condition: semester items only, monthly and per-period items (and
// semester items of the campus's current classes of type 2), or nothing when both or
// neither box is ticked.
QString Fee_Way_Sql(const FeeWayFilter& filter, const QString& branch);

struct ItemQuery {
    QString branch;
    QString class_no;
    QString stud_no;
    QString fee_ym;  // Western YYYYMM
    FeeWayFilter fee_way;
    bool merged = true;        // optTOGETHER_Y: every class of the student
    bool with_remark = false;  // envelope 2: REMK2 as column 4
};

// The student's fee items of the month: kind, description, amount, 0 [, remark], ordered by
// class and kind.
QString Item_Query_Sql(const ItemQuery& q);

// Merged collection: the names of the student's classes of the month, in class order.
QString Class_Name_Query_Sql(const QString& branch, const QString& stud_no, const QString& fee_ym);

// The condition of the payment lookups, ending in the column that receives the fee month.
QString Payment_Condition(const QString& branch, const QString& stud_no, const QString& class_no,
                          const FeeWayFilter& fee_way, bool merged);

// The key text of the advance-payment lookup, ending in STUD_NO.
QString Advance_Payment_Key(const QString& branch, const QString& class_no, const QString& fee_ym);

// The key text of the sum paid on the last payment date, ending in PAY_DATE.
QString Last_Payment_Key(const QString& payment_condition, const QString& fee_ym);

}  // namespace kp::notice
