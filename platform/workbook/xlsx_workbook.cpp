#include "xlsx_workbook.h"

#include "platform/workbook/sheet_font.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace kp::workbook {
namespace {

// Built-in number formats of the format, which every reader knows without a definition.
constexpr std::uint8_t kTextFormatIndex = 49;      // "@"
constexpr std::uint8_t kThousandsFormatIndex = 3;  // "#,##0"
constexpr std::uint8_t kPaperA4 = 9;

// The library's xml width of a column is the given width plus its padding of 5 pixels in
// 7-pixel digits, cut to 1/256; half a 256th more keeps the cut from landing one below.
constexpr double kPaddingDigits = 5.0 / 7.0;

Error Library_Error(lxw_error error) {
    return Error{ErrorCode::FileFailed, QString::fromUtf8(lxw_strerror(error))};
}

Status Checked(lxw_error error) {
    if (error != LXW_NO_ERROR) return Library_Error(error);
    return {};
}

// A reader takes "_xHHHH_" in a text for the character HHHH (LibreOffice takes fewer digits
// too); the library writes control characters that way but leaves such a sequence of the
// text itself alone, so its "_" is written as "_x005F_" here, and the text comes back as it
// was.
QByteArray Cell_Text(const QString& text) {
    static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{1,4}_)"));
    if (!text.contains(QLatin1String("_x"))) return text.toUtf8();
    return QString(text).replace(escape, QStringLiteral("_x005F_")).toUtf8();
}

QByteArray Native_Path(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8();  // the library opens files by their UTF-8 names on Windows
#else
    return QFile::encodeName(path);
#endif
}

}  // namespace

void XlsxWorkbook::FreeUnwritten::operator()(lxw_workbook* workbook) const {
    lxw_workbook_free(workbook);
}

Expected<XlsxWorkbook> XlsxWorkbook::Create(const QString& path, const QString& sheet_name) {
    XlsxWorkbook book;
    book.workbook_.reset(workbook_new(Native_Path(path).constData()));
    if (!book.workbook_) return Error{ErrorCode::FileFailed, QStringLiteral("無法建立活頁簿")};
    const QByteArray name = sheet_name.toUtf8();
    if (const lxw_error refused =
            workbook_validate_sheet_name(book.workbook_.get(), name.constData());
        refused != LXW_NO_ERROR)
        return Library_Error(refused);
    book.worksheet_ = workbook_add_worksheet(book.workbook_.get(), name.constData());
    if (!book.worksheet_) return Error{ErrorCode::FileFailed, QStringLiteral("無法建立工作表")};

    const QByteArray font = kFontName.toUtf8();
    for (std::size_t i = 0; i < book.formats_.size(); ++i) {
        lxw_format* format = workbook_add_format(book.workbook_.get());
        if (!format) return Error{ErrorCode::FileFailed, QStringLiteral("無法建立儲存格格式")};
        format_set_font_name(format, font.constData());
        format_set_font_size(format, kFontHeight / 20.0);
        format_set_font_charset(format, kBig5Charset);
        switch (static_cast<NumberFormat>(i / 2)) {
            case NumberFormat::General:
                break;
            case NumberFormat::Text:
                format_set_num_format_index(format, kTextFormatIndex);
                break;
            case NumberFormat::Thousands:
                format_set_num_format_index(format, kThousandsFormatIndex);
                break;
        }
        if (i % 2 == 1) format_set_align(format, LXW_ALIGN_CENTER);
        book.formats_[i] = format;
    }
    return book;
}

lxw_format* XlsxWorkbook::Format_Of(const Cell& cell) const {
    const auto centred = cell.align == biff::HorizontalAlign::Centre ? 1u : 0u;
    return formats_[static_cast<std::size_t>(cell.format) * 2 + centred];
}

Status XlsxWorkbook::Write_Cell(std::uint32_t row, std::uint16_t column, const Cell& cell) {
    lxw_format* format = Format_Of(cell);
    switch (cell.type) {
        case CellType::Empty:
            return Checked(worksheet_write_blank(worksheet_, row, column, format));
        case CellType::Text:
            // The library writes an empty string as a blank cell, as the import has none.
            return Checked(worksheet_write_string(worksheet_, row, column,
                                                  Cell_Text(cell.text).constData(), format));
        case CellType::Number:
            return Checked(worksheet_write_number(worksheet_, row, column, cell.number, format));
    }
    return {};
}

Status XlsxWorkbook::Merge(const biff::CellRange& range) {
    // The library fills the range with unformatted blanks, which write nothing: the cells keep
    // what is written to them.
    return Checked(worksheet_merge_range(worksheet_, range.first_row, range.first_column,
                                         range.last_row, range.last_column, "", nullptr));
}

Status XlsxWorkbook::Set_Column_Width(std::uint16_t column, std::uint16_t width) {
    const double characters = (width + 0.5) / 256.0 - kPaddingDigits;
    return Checked(worksheet_set_column(worksheet_, column, column, characters, nullptr));
}

void XlsxWorkbook::Set_Row_Height(std::uint16_t twips) {
    worksheet_set_default_row(worksheet_, twips / 20.0, LXW_FALSE);
}

Status XlsxWorkbook::Set_Print(const PrintSetup& print) {
    if (print == PrintSetup{}) return {};
    worksheet_set_paper(worksheet_, kPaperA4);
    if (print.landscape) worksheet_set_landscape(worksheet_);
    if (print.fit_to_page_width) worksheet_fit_to_pages(worksheet_, 1, 0);
    if (const auto& titles = print.title_rows)
        return Checked(worksheet_repeat_rows(worksheet_, titles->first, titles->last));
    return {};
}

Status XlsxWorkbook::Close() {
    lxw_workbook* workbook = workbook_.release();
    worksheet_ = nullptr;
    formats_ = {};
    return Checked(workbook_close(workbook));
}

}  // namespace kp::workbook
