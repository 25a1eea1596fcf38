// The workbook format of the export: its names, the KP64480.ini setting that chooses it, the
// limits of each format, the .xlsx names beside workbooks held open, and the title merged over
// more columns than the .xls sheet has.

#include "platform/core/codepage.h"
#include "query/engine/export_folder.h"
#include "query/engine/export_format.h"
#include "query/engine/receivable_export.h"
#include "query/engine/receivable_sheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace kp::query;

namespace {

// Like any helper with ASSERT, this returns only from itself on failure. The file is flushed and
// closed when f goes out of scope, so callers can read it at once.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Case and blanks around the name are ignored, but nothing else is: a blank inside the name, a
// leading dot or a longer name gives no format.
TEST(ExportFormat, NamesReadInAnyCase) {
    const struct {
        const char* name;
        std::optional<WorkbookFormat> format;
    } cases[] = {
        {"xls", WorkbookFormat::Xls},
        {"xlsx", WorkbookFormat::Xlsx},
        {" XLSX ", WorkbookFormat::Xlsx},
        {"Xls", WorkbookFormat::Xls},
        {"", std::nullopt},
        {"xlsm", std::nullopt},
        {".xlsx", std::nullopt},
        {"xls x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format_Named(QString::fromUtf8(c.name)), c.format) << c.name;
    EXPECT_EQ(Format_Name(WorkbookFormat::Xlsx), QStringLiteral("xlsx"));
}

// A missing and an empty file both mean .xls. A file with something wrong in it is refused instead
// of falling back to .xls, and the message has to quote the cause and name the file. The case
// kp64480.INI needs a lookup that ignores case even where the file system does not.
TEST(ExportFormat, KP64480IniChoosesTheFormat) {
    const struct {
        const char* why;
        const char* file_name;                 // nullptr: no settings file
        QByteArray content;                    // code page 950 bytes
        std::optional<WorkbookFormat> format;  // nullopt: refused
        const char* said;
    } cases[] = {
        {"no settings file", nullptr, {}, WorkbookFormat::Xls, ""},
        {"an empty file", "KP64480.ini", {}, WorkbookFormat::Xls, ""},
        {"xlsx", "KP64480.ini", "format = xlsx\r\n", WorkbookFormat::Xlsx, ""},
        {"another case of name, key and value", "kp64480.INI",
         "# " + kp::codepage::To_Cp950(QStringLiteral("活頁簿格式")) + "\r\nFORMAT=XLSX\r\n",
         WorkbookFormat::Xlsx, ""},
        {"xls", "KP64480.ini", "format = xls\n", WorkbookFormat::Xls, ""},
        {"a value it does not know", "KP64480.ini", "format = ods\r\n", std::nullopt, "ods"},
        {"a key it does not know", "KP64480.ini", "formt = xlsx\r\n", std::nullopt, "formt"},
        {"a line without =", "KP64480.ini", "xlsx\r\n", std::nullopt, "第 1 行"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that no settings file of an earlier case is found.
        QTemporaryDir app_dir;
        if (c.file_name)
            Write(QDir(app_dir.path()).filePath(QString::fromUtf8(c.file_name)), c.content);
        const kp::Expected<WorkbookFormat> format = Read_Workbook_Format(app_dir.path());
        // Has to stop the test on a mismatch: the lines below read either the value or the error,
        // and only the one that c.format announces is there.
        ASSERT_EQ(format.ok(), c.format.has_value()) << c.why;
        if (c.format) {
            EXPECT_EQ(*format, *c.format) << c.why;
            // Only refused cases go on to the message checks. Each of those names a file, so
            // file_name is not null there.
            continue;
        }
        const QString message = format.error().message;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said)))
            << c.why << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.file_name)))
            << c.why << ": " << message.toStdString();
    }
}

// Gives a table its size only: the rows are default ones and the amounts stay unassigned, which is
// enough for a limit check that goes by the counts of students and kinds.
ReceivableTable Table_Of(std::size_t students, std::size_t kinds) {
    ReceivableTable table;
    for (std::size_t n = 0; n < students; ++n) table.students.Add({});
    table.kinds.resize(kinds);
    return table;
}

// The .xls keeps its limits and its message; the .xlsx takes 70,000 students and 300 kinds
// and has limits of its own.
TEST(ExportFormat, EachFormatHasItsOwnLimits) {
    // The sheet adds two rows, title and headings, and the seven student columns. For .xls, 65534
    // + 2 = 65536 rows and 249 + 7 = 256 columns just fit, and one more of either is refused. For
    // .xlsx the same sums give 1048574 + 2 = 1048576 and 16377 + 7 = 16384. The message states
    // both measures even when just one is over.
    const struct {
        std::size_t students, kinds;
        WorkbookFormat format;
        const char* said;  // nullptr: it fits
    } cases[] = {
        {65534, 249, WorkbookFormat::Xls, nullptr},
        {65535, 1, WorkbookFormat::Xls,
         "65537 列、8 欄，超過 Excel 活頁簿的上限（65,536 列、256 欄）"},
        {1, 250, WorkbookFormat::Xls, "3 列、257 欄"},
        {70000, 300, WorkbookFormat::Xls, "70002 列、307 欄"},
        {70000, 300, WorkbookFormat::Xlsx, nullptr},
        {1048574, 16377, WorkbookFormat::Xlsx, nullptr},
        {1048575, 1, WorkbookFormat::Xlsx,
         "1048577 列、8 欄，超過 Excel 活頁簿的上限（1,048,576 列、16,384 欄）"},
        {1, 16378, WorkbookFormat::Xlsx, "16385 欄"},
    };
    for (const auto& c : cases) {
        const kp::Status fits = Check_Workbook_Limits(Table_Of(c.students, c.kinds), c.format);
        // said doubles as the expected outcome: null means that the table must fit, a text means
        // that it must be refused with that text in the message.
        ASSERT_EQ(!fits.ok(), c.said != nullptr) << c.students << " × " << c.kinds;
        if (c.said) {
            EXPECT_EQ(fits.error().code, kp::ErrorCode::TooLarge);
            const QString& message = fits.error().message;
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
        }
    }
}

TEST(ExportFormat, XlsxNamesSkipWorkbooksHeldOpen) {
    QTemporaryDir dir;
    const auto in = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    Write(in("KP64480.xlsx"), "old");
    EXPECT_EQ(Choose_Workbook_Name(dir.path(), QStringLiteral("xlsx")),
              QStringLiteral("KP64480.xlsx"));
    EXPECT_FALSE(QFile::exists(in("KP64480.xlsx"))) << "not held open: replaced";

    // The first name is locked in one form and the second in the other, so the choice has to move
    // on to _2. There only an .xls exists, which does not use up the number for .xlsx.
    Write(in("KP64480.xlsx"), "open");
    Write(in(".~lock.KP64480.xlsx#"), "");
    Write(in("KP64480_1.xlsx"), "open");
    Write(in("~$KP64480_1.xlsx"), "");
    Write(in("KP64480_2.xls"), "another format");
    EXPECT_EQ(Choose_Workbook_Name(dir.path(), QStringLiteral("xlsx")),
              QStringLiteral("KP64480_2.xlsx"));
    // The held workbooks must survive the search; only a file whose name is chosen may be deleted.
    EXPECT_TRUE(QFile::exists(in("KP64480.xlsx")));
    EXPECT_TRUE(QFile::exists(in("KP64480_1.xlsx")));
    EXPECT_TRUE(QFile::exists(in("KP64480_2.xls"))) << "an .xls is not in the way of an .xlsx";
}

// 300 fee kinds: the title merged and the headings centred over all 307 columns, to KU.
TEST(ExportFormat, TitleSpansEveryColumnBeyondTheXlsSheet) {
    ReceivableTable table;
    table.students.Add({{QStringLiteral("C01"), QStringLiteral("大班"), QStringLiteral("0001"),
                         QStringLiteral("王小明")},
                        1500,
                        0});
    for (int k = 1; k <= 300; ++k)
        table.kinds.push_back({QStringLiteral("F%1").arg(k), QStringLiteral("費用%1").arg(k)});
    // The matrix must have the size of the table, one student by 300 kinds, before an amount can
    // be set.
    table.amounts.Assign(1, 300);
    // Only the last kind gets an amount. Kind index 299 lands in column 7 + 299 = 306, the last
    // one of the sheet, so a sheet cut off at 256 columns would lose it.
    table.amounts.Set(0, 299, 100);
    const kp::workbook::Sheet sheet = Receivable_Sheet(table, QStringLiteral("113/03"));
    ASSERT_EQ(sheet.merged.size(), 1u);
    EXPECT_EQ(sheet.merged[0].first_column, 0);
    EXPECT_EQ(sheet.merged[0].last_column, 306);
    EXPECT_EQ(sheet.merged[0].last_row, 0u);
    EXPECT_EQ(sheet.rows[1][306].align, kp::workbook::biff::HorizontalAlign::Centre);
    EXPECT_EQ(sheet.rows[0][306].align, kp::workbook::biff::HorizontalAlign::Centre);
    // Row 2 is the first student row, after the title in row 0 and the headings in row 1. It is
    // fetched through Row(), whereas those two are read straight from rows.
    kp::workbook::CellRow room;
    EXPECT_EQ(sheet.Row(2, room)[306].number, 100);
}

}  // namespace
