// The sheet the export makes from its table in memory against what the spreadsheet's import
// of the text file gives: the file written, read back in code page 950 and imported with the
// first four columns as text, then laid out the same way.

#include "amount_texts.h"
#include "platform/core/codepage.h"
#include "platform/workbook/text_import.h"
#include "query/engine/receivable_sheet.h"
#include "query/engine/receivable_text.h"
#include "shared/base/text_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kp;
using namespace kp::query;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Texts that a file and its import treat in their own ways: tabs and line breaks in names,
// numbers and signs in text columns and in descriptions, characters code page 950 cannot
// hold, blanks at the ends, empty fields, amounts at the thousands boundary, beyond 64 bits
// and beyond a double.
ReceivableTable Awkward_Table() {
    ReceivableTable table;
    const double infinity = std::numeric_limits<double>::infinity();
    table.students = kp::test::Student_List({
        {{U("C01"), U("大班\t甲"), U("0001"), U("林\r\n小華")}, 6500, 6500},
        {{U("001"), U("123"), U("00123"), U("-1,500")}, 100, 0},
        {{U("C02"), U("丼😀班"), U("0003"), U("王 ")}, 12345678901234567.0, infinity},
        {{U("C03"), U(""), U("0004"), U("")}, 2.5, -0.4},
        {{U(" C04"), U("=1+1"), U("1e3"), U("\n")}, 999, 1000},
    });
    table.kinds = {{U("01"), U("學費")},
                   {U("02"), U("1,500")},
                   {U("03"), U("")},
                   {U("04"), U("１２")},
                   {U("05"), U("餐\r費")}};
    table.amounts.Assign(table.students.Count(), table.kinds.size());
    const double amounts[][5] = {
        {999, 1000, -999, -1000, 0},
        {1e20, 0, 0, 0, 0},
        {std::numeric_limits<double>::infinity(), 9007199254740993.0, -0.0, 12345678901234567.0, 0},
        {0, 0, 0, 0, 0},
        {1, -1, 0, 0, 536870912},
    };
    for (std::size_t n = 0; n < table.students.Count(); ++n)
        for (std::size_t m = 0; m < table.kinds.size(); ++m) table.amounts.Set(n, m, amounts[n][m]);
    return table;
}

workbook::Sheet Imported(const ReceivableTable& table, const QString& month_text) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kTextFileName);
    EXPECT_TRUE(Write_Receivable_Text(path, table, month_text).ok());
    const auto lines = Read_Text_Lines(path);
    EXPECT_TRUE(lines);
    workbook::Sheet sheet = workbook::Import_Tab_Text(lines.value_or(QStringList{}), kTextColumns,
                                                      QStringLiteral("KP64480"));
    Lay_Out_Receivable_Sheet(sheet, static_cast<int>(table.kinds.size()));
    return sheet;
}

TEST(ReceivableSheet, HoldsWhatTheImportOfTheTextFileGives) {
    const ReceivableTable table = Awkward_Table();
    // The month text is used as typed, so a tab or a line break in it splits the title.
    for (const QString& month : {U("115/12"), U("115\t12"), U("115/12\r\n甲"), U("")}) {
        const workbook::Sheet made = Receivable_Sheet(table, month);
        const workbook::Sheet imported = Imported(table, month);
        ASSERT_EQ(made.Row_Count(), imported.rows.size()) << month.toStdString();
        workbook::CellRow room;
        for (std::size_t r = 0; r < made.Row_Count(); ++r)
            EXPECT_EQ(made.Row(r, room), imported.rows[r]) << month.toStdString() << " row " << r;
        EXPECT_EQ(made.name, imported.name);
        EXPECT_EQ(made.column_widths, imported.column_widths) << month.toStdString();
        ASSERT_EQ(made.merged.size(), imported.merged.size());
        EXPECT_EQ(made.print, imported.print);
    }
}

// The class texts are turned into what the file gives back once for a run of rows of one
// class: a class name that changes between two students of the same class number, or a class
// number that changes under the same name, is turned again.
TEST(ReceivableSheet, TurnsEveryChangeOfAClassText) {
    ReceivableTable table;
    table.students = kp::test::Student_List({
        {{U("C01"), U("大班"), U("0001"), U("王")}, 100, 0},
        {{U("C01"), U("丼班"), U("0002"), U("李")}, 100, 0},
        {{U("C01"), U("😀班"), U("0003"), U("陳")}, 100, 0},
        {{U("C02"), U("😀班"), U("0004"), U("林")}, 100, 0},
        {{U("C01"), U("大班\t"), U("0005"), U("林")}, 100, 0},
        {{U("C01"), U("大班"), U("0006"), U("林")}, 100, 0},
    });
    table.kinds = {{U("01"), U("學費")}};
    table.amounts.Assign(table.students.Count(), table.kinds.size());
    const workbook::Sheet made = Receivable_Sheet(table, U("115/12"));
    const workbook::Sheet imported = Imported(table, U("115/12"));
    ASSERT_EQ(made.Row_Count(), imported.rows.size());
    workbook::CellRow room;
    for (std::size_t r = 0; r < made.Row_Count(); ++r)
        EXPECT_EQ(made.Row(r, room), imported.rows[r]) << "row " << r;
    EXPECT_EQ(made.column_widths, imported.column_widths);
}

// The file holds the lines in code page 950, each ended by CRLF, though it is written field
// by field: a character the code page cannot hold as "?", a surrogate cut from its pair too.
TEST(ReceivableText, FileHoldsTheLinesInCodePage950) {
    ReceivableTable table = Awkward_Table();
    StudentList students;
    for (std::size_t n = 0; n < table.students.Count(); ++n) {
        StudentRow row = table.students.Row(n);
        if (n == 3) row.texts[kStudName] = QString(QChar(0xD83D)) + U("班") + QChar(0xDE00);
        students.Add(row);
    }
    table.students = std::move(students);
    QTemporaryDir dir;
    const QString path = dir.filePath(kTextFileName);
    for (const QString& month : {U("115/12"), U("115\t12\r\n甲"), U("")}) {
        ASSERT_TRUE(Write_Receivable_Text(path, table, month).ok());
        QByteArray expected;
        for (const QString& line : Receivable_Text_Lines(table, month))
            expected += codepage::To_Cp950(line) + "\r\n";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expected) << month.toStdString();
    }
}

TEST(ReceivableSheet, PrintsLandscapeOnePageWideWithTheTitleAndHeadingsOnEveryPage) {
    const workbook::Sheet sheet = Receivable_Sheet(Awkward_Table(), U("115/12"));
    EXPECT_TRUE(sheet.print.landscape);
    EXPECT_TRUE(sheet.print.fit_to_page_width);
    EXPECT_EQ(sheet.print.title_rows, (workbook::PrintSetup::Rows{0, 1}));
}

}  // namespace
