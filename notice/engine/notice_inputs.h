#pragma once
// What the notice builders and the student query read from the notice form, captured as
// plain values: the form gathers them, the builders run headless on them (the tests and
// fee-batch fill them the same way). Names are those of the form's controls.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kp::notice {

// One data row of the student grid, columns 1 to 5 (column 0, the row number, is the
// form's own).
struct GridRow {
    QString mark;        // column 1: "v" when ticked
    QString class_no;    // column 2: CLASS_NO
    QString class_name;  // column 3
    QString stud_no;     // column 4: STUD_NO
    QString stud_name;   // column 5

    // Ticked and with a class number: the rows that the print run counts and the builders
    // print. The empty row of an empty result can be ticked but never counts.
    bool Counts_For_Printing() const { return mark == QLatin1String("v") && !class_no.isEmpty(); }
};

// The number of rows that count for printing: the print run's Print_Count.
int Count_Print_Rows(const std::vector<GridRow>& rows);

// The printed-form options. optTYPE_1 to optTYPE_5 form one group and the special edition's
// optTYPE_II_1 and optTYPE_II_2 another; each group keeps one chosen button of its own, so
// at start "三聯單(套)" and "收據" are both chosen.
struct PrintedFormOptions {
    bool optTYPE_1 = false;     // 套收費袋-1
    bool optTYPE_2 = false;     // A4(左右)
    bool optTYPE_3 = false;     // 三聯單(不套)
    bool optTYPE_4 = true;      // 三聯單(套)
    bool optTYPE_5 = false;     // 套收費袋-2
    bool chkTYPE_5 = false;     // 直: envelope 2 upright
    bool optTYPE_II_1 = false;  // 收費袋 of the special edition
    bool optTYPE_II_2 = true;   // 收據 of the special edition
};

// The one campus the special edition is made for: its forms are offered there only.
inline const QString kSpecialCampus = QStringLiteral("禾穗幼稚園");

enum class NoticeBuilder { Envelope, A4, ThreePart, Special, None };

// The builder that the print run calls for the options, tested in this order: envelope
// (optTYPE_5 or optTYPE_1), A4 (optTYPE_2), three-part (optTYPE_3 or optTYPE_4), special
// (optTYPE_II_1 or optTYPE_II_2); None when nothing is chosen.
NoticeBuilder Builder_For(const PrintedFormOptions& options);

// The most rows one run of the options' builder can print: the records are numbered by
// SORT_NO, a 16-bit Integer, and the A4 sheet numbers its last record one past its last
// student when that record is not full.
int Max_Print_Count(const PrintedFormOptions& options);

// "選取的學生太多…": what the print run says of a Print_Count above Max_Print_Count.
QString Too_Many_Students_Message(int print_count, int most);

struct NoticeInputs {
    std::vector<GridRow> rows;  // grid rows 1 to the last, in grid order
    int Print_Count = 0;        // rows that count for printing, as the print run counted
    QString txtFEE_YM_ST;       // fee month as ROC year/month, e.g. 113/03
    QString txtFEE_DUE_DATE;    // due date as entered
    std::array<QString, 10> txtFEE_REMK_DESC;  // the ten message lines
    QString cboHEAD;                           // fee-category heading (three-part form)
    bool chkFEE_WAY_1 = true;                  // 每學期收
    bool chkFEE_WAY_2 = true;                  // 每月/期收
    bool optTOGETHER_Y = true;                 // merged collection
    PrintedFormOptions options;
    QString Branch;         // campus code
    QString School_Name;    // campus name
    QString App_Dir;        // folder of REMK.TXT
    QString work_database;  // the work database file; empty: Work_Database_Path()
};

}  // namespace kp::notice
