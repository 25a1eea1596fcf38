// Whole workbooks written to disk and read back by independent readers: python3-xlrd for
// cell types, values, formats, alignments, merged ranges and widths; LibreOffice (where it is
// installed) for what a spreadsheet program shows.

#include "platform/workbook/compound_file.h"
#include "platform/workbook/workbook_writer.h"
#include "sample_sheet.h"
#include "xls_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp::workbook;

namespace {

QJsonObject Cell_At(const QJsonObject& sheet, int row, int column) {
    return sheet[QStringLiteral("cells")].toArray()[row].toArray()[column].toObject();
}

TEST(WorkbookFile, ReadsBackWithXlrd) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP64480.xls"));
    const Sheet sample = kp::test::Sample_Receivable_Sheet();
    ASSERT_TRUE(Save_Workbook(sample, path).ok());

    QString warnings;
    const auto book = kp::test::Read_Xls(path, &warnings);
    ASSERT_TRUE(book) << warnings.toStdString();
    EXPECT_TRUE(warnings.trimmed().isEmpty()) << warnings.toStdString();
    EXPECT_EQ((*book)[QStringLiteral("codepage")].toInt(), 1200);
    const QJsonArray sheets = (*book)[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets[0].toObject();
    EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("KP64480"));
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 5);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 9);

    // The title is merged over A1:I1 and centred; the headings are centred.
    EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 9}}));
    EXPECT_EQ(Cell_At(s, 0, 0)[QStringLiteral("value")].toString(),
              QStringLiteral("113/03 班級費用明細查詢"));
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(Cell_At(s, 0, c)[QStringLiteral("align")].toInt(), 2) << c;
        EXPECT_EQ(Cell_At(s, 1, c)[QStringLiteral("align")].toInt(), 2) << c;
        EXPECT_EQ(Cell_At(s, 2, c)[QStringLiteral("align")].toInt(), 0) << c;
    }
    EXPECT_EQ(Cell_At(s, 0, 1)[QStringLiteral("type")].toString(), QStringLiteral("blank"));
    // A heading that reads as a number is a number, as the import makes it.
    EXPECT_EQ(Cell_At(s, 1, 8)[QStringLiteral("type")].toString(), QStringLiteral("number"));

    const struct {
        int row, column;
        const char* type;
        QJsonValue value;
        const char* format;
    } expected[] = {
        {2, 0, "text", QStringLiteral("001"), "@"},
        {2, 2, "text", QStringLiteral("00123"), "@"},
        {2, 3, "text", QStringLiteral("王小明"), "@"},
        {4, 1, "text", QStringLiteral("小班 A"), "@"},
        {4, 2, "text", QStringLiteral("0"), "@"},
        {2, 4, "number", 1500, "#,##0"},
        {2, 6, "empty", QStringLiteral(""), "General"},
        {3, 5, "empty", QStringLiteral(""), "General"},
        {3, 6, "number", -1500, "#,##0"},
        {4, 4, "number", 123456789, "#,##0"},
        {4, 5, "number", 1000000000, "#,##0"},  // beyond RK's 30 bits: a NUMBER record
        {4, 6, "number", -2, "General"},
        {4, 7, "number", 7, "General"},
    };
    for (const auto& e : expected) {
        const QJsonObject cell = Cell_At(s, e.row, e.column);
        EXPECT_EQ(cell[QStringLiteral("type")].toString(), QLatin1String(e.type))
            << e.row << "," << e.column;
        EXPECT_EQ(cell[QStringLiteral("value")], e.value) << e.row << "," << e.column;
        EXPECT_EQ(cell[QStringLiteral("format")].toString(), QLatin1String(e.format))
            << e.row << "," << e.column;
    }

    // Widths in 1/256 of a character, as the sheet fitted them.
    const QJsonObject widths = s[QStringLiteral("widths")].toObject();
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(widths[QString::number(c)].toInt(), sample.column_widths[c]) << c;
    EXPECT_EQ(widths[QStringLiteral("0")].toInt(), 9 * 256);   // 班級編號
    EXPECT_EQ(widths[QStringLiteral("5")].toInt(), 14 * 256);  // 1,000,000,000
}

TEST(WorkbookFile, LibreOfficeShowsTheSameSheet) {
    if (kp::test::Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP64480.xls"));
    ASSERT_TRUE(Save_Workbook(kp::test::Sample_Receivable_Sheet(), path).ok());
    const auto csv = kp::test::Soffice_Csv(path);
    ASSERT_TRUE(csv);
    const QStringList lines = csv->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << csv->toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("113/03 班級費用明細查詢,,,,,,,,"));
    EXPECT_EQ(lines[1],
              QStringLiteral("班級編號,班級名稱,學生編號,學生姓名,應收,實收,欠繳,學費,2024"));
    EXPECT_EQ(lines[2], QStringLiteral("001,大班,00123,王小明,\"1,500\",\"1,500\",,\"1,500\","));
    EXPECT_EQ(lines[3], QStringLiteral("001,大班,00124,李小華,\"1,500\",,\"-1,500\",\"1,500\","));
    EXPECT_EQ(lines[4], QStringLiteral("002,小班 A,0,Ann,\"123,456,789\",\"1,000,000,000\",-2,7,"));
}

// A sheet at the format's row limit: a number as text and thirteen numbers a row.
Sheet Full_Height_Sheet() {
    Sheet sheet;
    sheet.name = QStringLiteral("KP64480");
    sheet.rows.resize(biff::kMaxRows);
    for (int r = 0; r < biff::kMaxRows; ++r) {
        auto& cells = sheet.rows[r];
        cells.push_back(Cell{CellType::Text, QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')),
                             0, NumberFormat::Text});
        for (int c = 1; c < 14; ++c)
            cells.push_back(
                Cell{CellType::Number, {}, double(r * 14 + c), NumberFormat::Thousands});
    }
    return sheet;
}

// Rows held elsewhere, made again one at a time.
class Remade final : public RowMaker {
public:
    explicit Remade(std::vector<CellRow> rows) : rows_(std::move(rows)) {}
    std::size_t Row_Count() const override { return rows_.size(); }
    void Make_Row(std::size_t r, CellRow& cells) const override { cells = rows_[r]; }

private:
    std::vector<CellRow> rows_;
};

// The same sheet with every row after the first `held` made as it is read.
Sheet With_Made_Rows(Sheet sheet, std::size_t held) {
    const auto first_made = sheet.rows.begin() + static_cast<std::ptrdiff_t>(held);
    std::vector<CellRow> rest(first_made, sheet.rows.end());
    sheet.rows.resize(held);
    sheet.made_rows = std::make_shared<const Remade>(std::move(rest));
    return sheet;
}

// The whole .xls file of the sheet, made in memory.
kp::Expected<QByteArray> Whole_File(const Sheet& sheet) {
    auto stream = Workbook_Stream(sheet);
    if (!stream) return stream.error();
    return Compound_File(std::move(stream).value());
}

QByteArray Saved(const Sheet& sheet, const QString& path) {
    EXPECT_TRUE(Save_Workbook(sheet, path).ok());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The file is written as its stream is made, in pieces, its container's header last, and
// whether the rows are held or made: every way gives the bytes of the file made whole in
// memory. The full-height sheet's stream passes many pieces, its string table's CONTINUE
// records too, and its sheet position is patched into bytes already written.
TEST(WorkbookFile, WrittenAsMadeEqualsTheFileMadeWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP64480.xls"));
    for (const Sheet& sheet : {kp::test::Sample_Receivable_Sheet(), Full_Height_Sheet()}) {
        const auto whole = Whole_File(sheet);
        ASSERT_TRUE(whole);
        EXPECT_EQ(Saved(sheet, path), *whole);
        for (const std::size_t held : {std::size_t{0}, std::size_t{2}}) {
            const Sheet made = With_Made_Rows(sheet, held);
            ASSERT_EQ(made.Row_Count(), sheet.rows.size());
            const auto made_whole = Whole_File(made);
            ASSERT_TRUE(made_whole);
            EXPECT_EQ(*made_whole, *whole) << held << " held";
            EXPECT_EQ(Saved(made, path), *whole) << held << " held";
        }
    }
}

// Fitting the widths and checking the limits read made rows as they read held ones.
TEST(WorkbookFile, MadeRowsAreFittedAndCheckedAsHeldOnes) {
    Sheet held = kp::test::Sample_Receivable_Sheet();
    Sheet made = With_Made_Rows(held, 2);
    made.column_widths.clear();
    Auto_Fit_Columns(made);
    EXPECT_EQ(made.column_widths, held.column_widths);

    const QString too_long(biff::kMaxTextLength + 1, QLatin1Char('x'));
    held.rows.back().push_back(Cell{CellType::Text, too_long});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    EXPECT_FALSE(Save_Workbook(With_Made_Rows(held, 2), path).ok());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A sheet at the format's row limit needs more than 109 FAT sectors, so the file also has a
// DIFAT sector and strings beyond one SST record; both readers must find every row.
TEST(WorkbookFile, FullHeightSheetReadsBack) {
    Sheet sheet = Full_Height_Sheet();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.xls"));
    ASSERT_TRUE(Save_Workbook(sheet, path).ok());
    ASSERT_GT(QFileInfo(path).size(), 109 * 128 * 512);

    QString warnings;
    const auto book = kp::test::Read_Xls(path, &warnings, 2);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject s = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), biff::kMaxRows);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 14);
    const QJsonArray last = s[QStringLiteral("last_row")].toArray();
    EXPECT_EQ(last[0].toString(), QStringLiteral("065535"));
    EXPECT_EQ(last[13].toDouble(), 65535.0 * 14 + 13);

    sheet.rows.emplace_back();
    sheet.rows.back().push_back(Cell{CellType::Text, QStringLiteral("x")});
    EXPECT_FALSE(Workbook_Stream(sheet).ok()) << "65,537 rows";
}

TEST(WorkbookFile, RefusesWhatTheFormatCannotHoldAndLeavesNoFile) {
    QTemporaryDir dir;
    Sheet wide;
    wide.name = QStringLiteral("KP64480");
    wide.At(0, 256) = Cell{CellType::Text, QStringLiteral("x")};
    const QString path = dir.filePath(QStringLiteral("wide.xls"));
    const kp::Status s = Save_Workbook(wide, path);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().message.contains(QStringLiteral("256")))
        << s.error().message.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    wide.rows[0].resize(256);
    EXPECT_TRUE(Workbook_Stream(wide).ok()) << "256 columns fit";

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/KP64480.xls"));
    const kp::Status unwritable = Save_Workbook(wide, missing);
    ASSERT_FALSE(unwritable.ok());
    EXPECT_TRUE(unwritable.error().message.contains(
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("no/such/folder")))));
}

}  // namespace
