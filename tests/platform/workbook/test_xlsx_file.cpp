// .xlsx workbooks written to disk and read back by independent readers: python3-openpyxl
// against what xlrd reads from the .xls of the same sheet (cells, formats, alignments, merged
// ranges, widths), the print setup, LibreOffice against its reading of the .xls, a sheet
// beyond the .xls limits, and the failures that must leave the folder as it was.

#include "platform/workbook/workbook_writer.h"
#include "platform/workbook/xlsx_writer.h"
#include "sample_sheet.h"
#include "xls_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp::workbook;

namespace {

// The book is dereferenced unchecked, so callers assert that it was read before they call this.
QJsonObject First_Sheet(const std::optional<QJsonObject>& book) {
    return (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
}

// Hidden files are listed too, so a leftover whose name starts with a dot shows up. Sorting by
// name lets the result be compared with a fixed list.
QStringList Files(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(XlsxFile, OpenpyxlReadsWhatXlrdReadsFromTheXls) {
    QTemporaryDir dir;
    const Sheet sample = kp::test::Sample_Receivable_Sheet();
    const QString xls = dir.filePath(QStringLiteral("KP64480.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("KP64480.xlsx"));
    ASSERT_TRUE(Save_Workbook(sample, xls).ok());
    const kp::Status saved = Save_Xlsx_Workbook(sample, xlsx);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ(Files(dir),
              (QStringList{QStringLiteral("KP64480.xls"), QStringLiteral("KP64480.xlsx")}))
        << "nothing else is left beside them";

    QString warnings;
    const auto old_book = kp::test::Read_Xls(xls, &warnings);
    ASSERT_TRUE(old_book) << warnings.toStdString();
    const auto new_book = kp::test::Read_Xlsx(xlsx, &warnings);
    ASSERT_TRUE(new_book) << warnings.toStdString();
    EXPECT_TRUE(warnings.trimmed().isEmpty()) << warnings.toStdString();
    const QJsonObject old_sheet = First_Sheet(old_book);
    const QJsonObject new_sheet = First_Sheet(new_book);
    // The keys come from the .xls reading, so whatever xlrd reports must be matched. A key absent
    // from the .xlsx reading gives an undefined value and fails; a key found only there is not
    // compared.
    for (const QString& key : old_sheet.keys())
        EXPECT_EQ(new_sheet[key], old_sheet[key]) << key.toStdString();

    // What both readers agree on, named, so that a fault shared by both writers shows too.
    EXPECT_EQ(new_sheet[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 9}}));
    // Row 4, column 5 holds 1,000,000,000, the widest amount of its column. Shown with separators
    // it takes 13 characters, and one to spare makes the 14 * 256 expected below.
    const QJsonObject amount =
        new_sheet[QStringLiteral("cells")].toArray()[4].toArray()[5].toObject();
    EXPECT_EQ(amount[QStringLiteral("value")].toDouble(), 1e9);
    EXPECT_EQ(amount[QStringLiteral("format")].toString(), QStringLiteral("#,##0"));
    EXPECT_EQ(new_sheet[QStringLiteral("widths")].toObject()[QStringLiteral("5")].toInt(),
              14 * 256);
}

TEST(XlsxFile, LibreOfficeShowsWhatItShowsOfTheXls) {
    if (kp::test::Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const Sheet sample = kp::test::Sample_Receivable_Sheet();
    const QString xls = dir.filePath(QStringLiteral("KP64480.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("KP64480.xlsx"));
    ASSERT_TRUE(Save_Workbook(sample, xls).ok());
    ASSERT_TRUE(Save_Xlsx_Workbook(sample, xlsx).ok());
    const auto old_csv = kp::test::Soffice_Csv(xls);
    const auto new_csv = kp::test::Soffice_Csv(xlsx);
    // Both conversions must have succeeded before either is dereferenced.
    ASSERT_TRUE(old_csv && new_csv);
    EXPECT_EQ(*new_csv, *old_csv);
    // Equality alone would also hold if both conversions went wrong in the same way, so the title
    // line is checked by itself. Nine columns give eight commas, the merged cells after the title
    // being empty.
    EXPECT_TRUE(new_csv->startsWith(QStringLiteral("113/03 班級費用明細查詢,,,,,,,,\n")))
        << new_csv->toStdString();
}

// The print setup as openpyxl reads it: nothing set leaves the format's defaults (and no
// paper, as the .xls writes no SETUP then); anything set gives A4 as the .xls does.
TEST(XlsxFile, PrintSetupReadsBackAsSet) {
    using Rows = PrintSetup::Rows;
    // The print object is compared whole, so a missing or additional key fails, and a null has to
    // be present as null. Title rows count from 0 here and from 1 in the file: Rows{0, 1} reads
    // back as "$1:$2". A fit_height of 0 leaves the number of pages down the sheet open. In the
    // last case both flags are false, and the title row alone is enough to have a paper size
    // written.
    const struct {
        const char* why;
        PrintSetup print;
        QJsonObject read;
    } cases[] = {
        {"nothing set",
         {},
         {{"paper", QJsonValue::Null},
          {"orientation", "portrait"},
          {"fit_to_page", false},
          {"fit_width", 1},
          {"fit_height", 1},
          {"title_rows", QJsonValue::Null}}},
        {"the receivable sheet's",
         {true, true, Rows{0, 1}},
         {{"paper", 9},
          {"orientation", "landscape"},
          {"fit_to_page", true},
          {"fit_width", 1},
          {"fit_height", 0},
          {"title_rows", "$1:$2"}}},
        {"portrait, one title row, not fitted",
         {false, false, Rows{0, 0}},
         {{"paper", 9},
          {"orientation", "portrait"},
          {"fit_to_page", false},
          {"fit_width", 1},
          {"fit_height", 1},
          {"title_rows", "$1:$1"}}},
    };
    for (const auto& c : cases) {
        Sheet sheet = kp::test::Sample_Receivable_Sheet();
        // The case replaces whatever setup the sample sheet brings along, so "nothing set" really
        // starts from an empty one.
        sheet.print = c.print;
        // Each case gets a folder of its own, so a file from the case before cannot be read by
        // mistake.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KP64480.xlsx"));
        const kp::Status saved = Save_Xlsx_Workbook(sheet, path);
        ASSERT_TRUE(saved.ok()) << c.why << ": " << saved.error().message.toStdString();
        QString warnings;
        const auto book = kp::test::Read_Xlsx(path, &warnings);
        ASSERT_TRUE(book) << c.why << ": " << warnings.toStdString();
        EXPECT_EQ(First_Sheet(book)[QStringLiteral("print")].toObject(), c.read)
            << c.why << ": "
            << QJsonDocument(First_Sheet(book)[QStringLiteral("print")].toObject())
                   .toJson()
                   .toStdString();
    }
}

// Cell r goes to row r of the first column, so a position in the vector is also the row to look up
// after reading back. At makes the row and cell where there is none yet.
Sheet Column_Of(const std::vector<Cell>& cells) {
    Sheet sheet;
    sheet.name = QStringLiteral("KP64480");
    for (std::size_t r = 0; r < cells.size(); ++r) sheet.At(static_cast<int>(r), 0) = cells[r];
    return sheet;
}

Cell Text(const QString& text) { return Cell{CellType::Text, text, 0, NumberFormat::Text}; }

// Texts a student's name or a heading may hold go through the XML as they are: blanks at
// either end, markup, what a spreadsheet would take for a formula, the longest text a cell
// holds; numbers keep every digit.
TEST(XlsxFile, TextsAndNumbersComeBackAsWritten) {
    // The limit counts UTF-16 units, not bytes. 字 is one unit but three bytes in UTF-8, so the
    // longest text here takes 32,767 * 3 = 98,301 bytes in the XML and must still be accepted.
    const QString texts[] = {
        QStringLiteral(" 王 小明 "),
        QStringLiteral("=1+1"),
        QStringLiteral("<b>&amp;</b>"),
        QString(xlsx::kMaxTextLength, u'字'),
    };
    // These are the two ends of the 32-bit integers, a whole number of fifteen digits, and two
    // fractions that binary holds exactly. A double represents each without rounding, so they can
    // be compared for equality below.
    const double numbers[] = {-2147483648.0, 2147483647.0, 123456789012345.0, 0.5, -0.25};
    std::vector<Cell> cells;
    for (const QString& text : texts) cells.push_back(Text(text));
    for (const double number : numbers) cells.push_back(Cell{CellType::Number, {}, number});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP64480.xlsx"));
    const kp::Status saved = Save_Xlsx_Workbook(Column_Of(cells), path);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    QString warnings;
    const auto book = kp::test::Read_Xlsx(path, &warnings);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonArray rows = First_Sheet(book)[QStringLiteral("cells")].toArray();
    // One row for each cell must have come back before the rows are indexed.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(cells.size()));
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const QJsonObject cell = rows[static_cast<qsizetype>(r)].toArray()[0].toObject();
        if (cells[r].type == CellType::Text)
            EXPECT_EQ(cell[QStringLiteral("value")].toString(), cells[r].text) << r;
        else
            EXPECT_EQ(cell[QStringLiteral("value")].toDouble(), cells[r].number) << r;
    }
}

// The format writes a control character as "_xHHHH_", and a reader takes that sequence for
// the character wherever it stands, so a text that holds one itself must come back as it is.
// openpyxl decodes neither; LibreOffice decodes both, as Excel does.
TEST(XlsxFile, ControlCharactersAndEscapeLikeTextsComeBackAsWritten) {
    if (kp::test::Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    // Left unescaped, "_x0041_" would come back as "A" and "x_x005F_y" as "x_y". The last text
    // holds near misses, with too few digits or no closing underscore, which must not be changed.
    // The z after \x01 also ends that escape in the source: a hex digit there would be taken into
    // it.
    const QStringList texts = {QStringLiteral("a\x01z\x1F"), QStringLiteral("_x0041_"),
                               QStringLiteral("x_x005F_y"), QStringLiteral("_x004_ _x41_ _xABCD")};
    std::vector<Cell> cells;
    for (const QString& text : texts) cells.push_back(Text(text));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP64480.xlsx"));
    ASSERT_TRUE(Save_Xlsx_Workbook(Column_Of(cells), path).ok());
    const auto csv = kp::test::Soffice_Csv(path);
    ASSERT_TRUE(csv);
    // Each text has its own row and none holds a comma, quote or line break, so the CSV lines are
    // the texts themselves.
    EXPECT_EQ(csv->split(QLatin1Char('\n'), Qt::SkipEmptyParts), texts);
}

// 70,000 students and 300 fee kinds in one sheet: the title merged over all 307 columns, the
// last row and column in their places. The .xls writer refuses the same sheet.
TEST(XlsxFile, HoldsASheetBeyondTheXlsLimits) {
    constexpr int kStudents = 70000;
    constexpr int kColumns = 7 + 300;
    Sheet sheet;
    sheet.name = QStringLiteral("KP64480");
    sheet.At(0, 0) = Cell{CellType::Text, QStringLiteral("113/03 班級費用明細查詢")};
    for (int c = 0; c < kColumns; ++c)
        sheet.At(1, c) = Cell{CellType::Text, QStringLiteral("費用%1").arg(c)};
    // A CellRange includes its last column, hence kColumns - 1 = 306. The reader reports the
    // exclusive end, so 307 is expected of it below.
    Merge_And_Centre(sheet, biff::CellRange{0, 0, 0, kColumns - 1});
    Centre(sheet, biff::CellRange{1, 1, 0, kColumns - 1});
    // The two heading rows exist already; this adds the student rows, empty, for 70,002 in all.
    // The loop can therefore push a student's number into column 0 and the amount into column 1.
    sheet.rows.resize(2 + kStudents);
    for (int n = 0; n < kStudents; ++n) {
        auto& cells = sheet.rows[2 + n];
        cells.push_back(Cell{CellType::Text, QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')),
                             0, NumberFormat::Text});
        cells.push_back(Cell{CellType::Number, {}, double(n) * 10, NumberFormat::Thousands});
    }
    // The last row has two cells so far. Writing to column 306 extends it, and the cells between
    // stay empty.
    sheet.At(2 + kStudents - 1, kColumns - 1) =
        Cell{CellType::Number, {}, 1500, NumberFormat::Thousands};
    // Fitting comes last so that the amount just placed in the final column counts towards its
    // width.
    Auto_Fit_Columns(sheet);

    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("KP64480.xls"));
    const kp::Status refused = Save_Workbook(sheet, xls);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("65536 列、256 欄")))
        << refused.error().message.toStdString();
    // The folder is looked at before the .xlsx is written, so an empty list proves that the
    // refused save left nothing behind.
    EXPECT_TRUE(Files(dir).isEmpty());

    const QString xlsx = dir.filePath(QStringLiteral("KP64480.xlsx"));
    const kp::Status saved = Save_Xlsx_Workbook(sheet, xlsx);
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    QString warnings;
    const auto book = kp::test::Read_Xlsx(xlsx, &warnings, 2);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject s = First_Sheet(book);
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 2 + kStudents);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), kColumns);
    EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, kColumns}}));
    const QJsonArray headings = s[QStringLiteral("cells")].toArray()[1].toArray();
    // The headings are numbered from 0, so the last of the 307 is 費用306.
    EXPECT_EQ(headings[kColumns - 1].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("費用306"));
    EXPECT_EQ(headings[kColumns - 1].toObject()[QStringLiteral("align")].toInt(), 2);
    const QJsonArray last = s[QStringLiteral("last_row")].toArray();
    EXPECT_EQ(last[0].toString(), QStringLiteral("069999"));
    // The last student is n = 69,999, whose amount is 69,999 * 10.
    EXPECT_EQ(last[1].toDouble(), 699990.0);
    EXPECT_EQ(last[kColumns - 1].toDouble(), 1500.0);
    EXPECT_EQ(s[QStringLiteral("widths")].toObject()[QString::number(kColumns - 1)].toInt(),
              sheet.column_widths[kColumns - 1]);

    // A plain return, not a skip: the checks through openpyxl have been made by now, and the test
    // should count as run.
    if (kp::test::Soffice().isEmpty()) return;
    const auto csv = kp::test::Soffice_Csv(xlsx);
    ASSERT_TRUE(csv);
    const QStringList lines = csv->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + kStudents);
    // Columns 1 and 306 are 305 commas apart: kColumns - 3 = 304 from the fill and one more in
    // front of the last amount. The amounts are quoted because they contain commas themselves.
    EXPECT_EQ(lines.last(), QStringLiteral("069999,\"699,990\"") + QString(kColumns - 3, u',') +
                                QStringLiteral(",\"1,500\""));
}

TEST(XlsxFile, RefusesWhatTheFormatCannotHoldAndLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP64480.xlsx"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier workbook");
    // Closing flushes the bytes to disk before the first save and lets the same object be opened
    // again for reading in the loop.
    earlier.close();

    Sheet too_wide;
    too_wide.name = QStringLiteral("KP64480");
    // Columns count from 0, so index kMaxColumns is one past the last column allowed.
    too_wide.At(0, xlsx::kMaxColumns) = Cell{CellType::Text, QStringLiteral("x")};
    Sheet too_tall;
    too_tall.name = QStringLiteral("KP64480");
    // This sheet has no cells at all, only a range ending one row too low, so the limit has to be
    // checked on merged ranges as well as on rows.
    too_tall.merged.push_back(biff::CellRange{0, xlsx::kMaxRows, 0, 0});
    Sheet long_text;
    long_text.name = QStringLiteral("KP64480");
    long_text.At(0, 0) = Cell{CellType::Text, QString(xlsx::kMaxTextLength + 1, u'x')};
    Sheet bad_name;
    // Excel does not allow square brackets in a sheet name.
    bad_name.name = QStringLiteral("KP[64480]");
    bad_name.At(0, 0) = Cell{CellType::Text, QStringLiteral("x")};
    const struct {
        const char* why;
        // The cases refer to the sheets above without copying them, so those must outlive the
        // table.
        const Sheet& sheet;
        const char* said;
    } cases[] = {
        {"16,385 columns", too_wide, "16384 欄"},
        {"a merged range below row 1,048,576", too_tall, "1048576 列"},
        {"32,768 characters", long_text, "32767"},
        {"a sheet name Excel refuses", bad_name, ""},
    };
    for (const auto& c : cases) {
        const kp::Status s = Save_Xlsx_Workbook(c.sheet, path);
        ASSERT_FALSE(s.ok()) << c.why;
        EXPECT_TRUE(s.error().message.contains(QString::fromUtf8(c.said)))
            << c.why << ": " << s.error().message.toStdString();
        EXPECT_EQ(Files(dir), QStringList{QStringLiteral("KP64480.xlsx")}) << c.why;
        // Opening goes by path, so this reads whatever file stands there now, even if the earlier
        // one was replaced. The close at the end of each round is needed because a QFile that is
        // still open cannot be opened again.
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier workbook")) << c.why;
        earlier.close();
    }

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/KP64480.xlsx"));
    // The sample sheet itself is within the limits, so only the missing folder can make this save
    // fail. The message must name that folder, written with the platform's own separators.
    const kp::Status unwritable = Save_Xlsx_Workbook(kp::test::Sample_Receivable_Sheet(), missing);
    ASSERT_FALSE(unwritable.ok());
    EXPECT_TRUE(unwritable.error().message.contains(
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("no/such/folder")))))
        << unwritable.error().message.toStdString();
}

}  // namespace
