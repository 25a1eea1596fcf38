#pragma once
// The student query of the notice form: the students who have fee items under the criteria,
// one row per student and class (in merged collection once per student, in the first of his
// classes), as rows of the student grid.

#include "notice/engine/notice_inputs.h"
#include "platform/core/expected.h"

#include <QString>

#include <vector>

namespace kp::notice {

struct StudentCriteria {
    QString Branch;
    QString cboFEE_YM_ST;  // month text as shown (YYY/MM); empty: every month
    QString txtCLASS_KEY;  // class keys separated by ","
    QString txtNAME_CHI;   // part of the Chinese or English name
    QString txtSTUD_NO;
    QString txtCONT_TEL_H_1;  // home telephone
    bool chkFEE_WAY_1 = true;
    bool chkFEE_WAY_2 = true;
    bool optTOGETHER_Y = true;
    bool chkOFF_DUTY = false;  // students off the roll; otherwise those on it (chkON_DUTY)
};

// The SQL text of the query; every value a quoted literal.
QString Student_Query_Sql(const StudentCriteria& criteria);

// Runs the query through the data gateway: the grid rows, columns 2 to 5 filled and column 1
// empty. Fails with BadInput, "請先輸入查詢條件！", when Branch and the criteria are all
// empty (no query runs), or with the gateway's words. Shows nothing.
Expected<std::vector<GridRow>> Query_Students(const StudentCriteria& criteria);

}  // namespace kp::notice
