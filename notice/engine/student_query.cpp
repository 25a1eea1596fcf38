/*
 * Builds one SELECT from the filled-in criteria and turns its rows into grid rows. The text starts
 * with a WHERE that is present in every case, so each criterion can add its own piece beginning
 * with AND, and an empty field adds nothing. Query_Students first refuses a search without
 * criteria, then runs the text and, in merged collection, drops a student's further classes.
 */
#include "student_query.h"

#include "shared/base/amounts.h"
#include "shared/base/roc_calendar.h"
#include "shared/data/gateway.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace kp::notice {
namespace {

// The campus code followed by the typed number with five digits: 12 → A00012.
QString Numbered_Student(const QString& branch, const QString& typed) {
    // A typed fraction is rounded to a whole number first, with halves going to the even
    // neighbour: 2.5 gives 2.
    const double value = Round_Half_Even(Numeric_Value(typed));
    // Padding never shortens: 123456 keeps its six digits. The sign is added after the padding, so
    // -12 becomes -00012 behind the campus code.
    QString digits = QString::number(std::abs(value), 'f', 0).rightJustified(5, QLatin1Char('0'));
    if (value < 0) digits.prepend(QLatin1Char('-'));
    return branch + digits;
}

// The condition goes into the text as it stands, so the caller must already have passed its values
// through Sql_Value.
QString Student_Of_Branch(const QString& branch, const QString& condition) {
    return QStringLiteral(" AND STUD_NO IN (SELECT STUD_NO FROM KPM01 WHERE BRANCH=") +
           Sql_Value(branch) + QStringLiteral(" AND ") + condition + QStringLiteral(") ");
}

}  // namespace

QString Student_Query_Sql(const StudentCriteria& c) {
    const QString branch = Sql_Value(c.Branch);
    QString sql = QStringLiteral("SELECT CLASS_NO,") +
                  QStringLiteral("(SELECT CLASS_NAME_CHI FROM KPM02 WHERE BRANCH=") + branch +
                  QStringLiteral(" AND CLASS_KEY=KPT08.CLASS_NO),") + QStringLiteral("STUD_NO,") +
                  QStringLiteral("(SELECT NAME_CHI FROM KPM01 WHERE BRANCH=") + branch +
                  QStringLiteral(" AND STUD_NO=KPT08.STUD_NO)") + QStringLiteral(" FROM KPT08") +
                  QStringLiteral(" WHERE BRANCH=") + branch + QStringLiteral(" ");
    if (!c.cboFEE_YM_ST.isEmpty())
        sql += QStringLiteral(" AND FEE_YM=") + Sql_Value(To_West_YM(c.cboFEE_YM_ST)) +
               QStringLiteral(" ");
    if (!c.txtCLASS_KEY.isEmpty()) {
        QStringList keys;
        // Each key is quoted on its own, so that A1,B2 gives a list of two values and not one
        // value with a comma in it. Keys are taken as typed, without trimming.
        for (const QString& key : c.txtCLASS_KEY.split(QLatin1Char(',')))
            keys.push_back(Sql_Value(key));
        sql += QStringLiteral(" AND CLASS_NO IN (") + keys.join(QLatin1Char(',')) +
               QStringLiteral(") ");
    }
    // The entry may be the full student number or just its numeric part: for campus A, both A00012
    // and 12 find the same student.
    if (!c.txtSTUD_NO.isEmpty())
        sql += QStringLiteral(" AND (STUD_NO=") + Sql_Value(c.txtSTUD_NO) +
               QStringLiteral(" OR STUD_NO=") +
               Sql_Value(Numbered_Student(c.Branch, c.txtSTUD_NO)) + QStringLiteral(") ");
    // With both boxes ticked, or neither, no condition is added and every way of collection
    // counts.
    if (c.chkFEE_WAY_1 && !c.chkFEE_WAY_2) {
        sql += QStringLiteral(" AND FEE_WAY='1' ");
    } else if (c.chkFEE_WAY_2 && !c.chkFEE_WAY_1) {
        // Semester items of current classes of type 2, of any campus, count as monthly.
        sql += QStringLiteral(
            " AND (FEE_WAY='2' OR FEE_WAY='3' OR (FEE_WAY='1' AND CLASS_NO IN (SELECT CLASS_KEY "
            "FROM KPM02 WHERE CLASS_TYPE='2' AND STATUS_CODE='1'))) ");
    }
    if (!c.txtNAME_CHI.isEmpty()) {
        const QString pattern = Sql_Value(QLatin1Char('%') + c.txtNAME_CHI + QLatin1Char('%'));
        sql += Student_Of_Branch(c.Branch, QStringLiteral("(NAME_CHI LIKE ") + pattern +
                                               QStringLiteral(" OR NAME_ENG LIKE ") + pattern +
                                               QLatin1Char(')'));
    }
    if (!c.txtCONT_TEL_H_1.isEmpty())
        sql += Student_Of_Branch(c.Branch,
                                 QStringLiteral("CONT_TEL_H_1=") + Sql_Value(c.txtCONT_TEL_H_1));
    // Added in every case, so a search covers students of one status only: '2' when chkOFF_DUTY is
    // set, otherwise '1'.
    sql += QStringLiteral(" AND STUD_NO IN (SELECT STUD_NO FROM KPM01 WHERE STATUS_CODE=") +
           (c.chkOFF_DUTY ? QStringLiteral("'2'") : QStringLiteral("'1'")) + QStringLiteral(") ");
    // A student can have several fee rows in one class; grouping folds them into one grid row for
    // each class and student.
    sql += QStringLiteral(" GROUP BY BRANCH,CLASS_NO,STUD_NO");
    // The order also decides which class a merged student keeps, since Query_Students takes his
    // first row.
    sql += QStringLiteral(" ORDER BY BRANCH,CLASS_NO,STUD_NO");
    return sql;
}

Expected<std::vector<GridRow>> Query_Students(const StudentCriteria& c) {
    // One of these four is enough, so a campus code alone will do. The fee month, telephone number
    // and way of collection do not count as criteria here.
    if (c.Branch.isEmpty() && c.txtNAME_CHI.isEmpty() && c.txtSTUD_NO.isEmpty() &&
        c.txtCLASS_KEY.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("請先輸入查詢條件！")};
    QString sql = Student_Query_Sql(c);
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return opened.error();
    std::vector<GridRow> found;
    platform::ResultSet& rows = reader.Rows();
    QSet<QString> listed;  // merged collection: each student once, in his first class
    for (; !rows.Eof(); rows.MoveNext()) {
        GridRow row;
        // Fields are read by position, so these four lines must follow the order of the SELECT
        // list.
        row.class_no = Nz_Trim(rows.Field(0));
        row.class_name = Nz_Trim(rows.Field(1));
        row.stud_no = Nz_Trim(rows.Field(2));
        row.stud_name = Nz_Trim(rows.Field(3));
        if (c.optTOGETHER_Y) {
            // A student in classes 01 and 03 is listed only under 01; in separate collection he
            // gets both rows.
            if (listed.contains(row.stud_no)) continue;
            listed.insert(row.stud_no);
        }
        found.push_back(std::move(row));
    }
    // No match is a success with an empty list, not an error.
    return found;
}

}  // namespace kp::notice
