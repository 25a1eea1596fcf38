#include "receivable_sheet.h"

#include "platform/core/codepage.h"
#include "platform/workbook/text_import.h"
#include "query/engine/receivable_text.h"
#include "shared/base/amounts.h"
#include "shared/base/text_files.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace kp::query {
namespace {

using workbook::Cell;
using workbook::CellType;
using workbook::NumberFormat;

// What the import makes of the "#,###" text of a whole amount: nothing for zero, "#NUM!" as
// text, else the number, in the thousands format when the text has a separator.
Cell Amount_Cell(double amount) {
    Cell cell;
    if (amount == 0) return cell;
    if (!std::isfinite(amount)) {
        cell.type = CellType::Text;
        cell.text = QStringLiteral("#NUM!");
        return cell;
    }
    cell.type = CellType::Number;
    cell.number = amount;
    cell.format = std::fabs(amount) >= 1000 ? NumberFormat::Thousands : NumberFormat::General;
    return cell;
}

// The student rows of the sheet, made from the table as a writer comes to them, so that the
// cells of a large campus are never all held. The table's student texts are turned once into
// what the file gives back of them; the made cells' texts are the table's own characters, not
// copies of them.
class StudentRows final : public workbook::RowMaker {
public:
    explicit StudentRows(ReceivableTable table) : table_(std::move(table)) {
        codepage::Cp950Codec codec;
        table_.students.Replace_Texts(
            [&codec](QString text) { return codec.Round_Trip(One_Field(std::move(text))); });
    }

    std::size_t Row_Count() const override { return table_.students.Count(); }

    // The cells of student row n, as the import of its line gives them. An amount column's
    // "#,###" text is imported as the amount rounded, as the matrix's amounts are.
    void Make_Row(std::size_t n, workbook::CellRow& cells) const override {
        const StudentList& students = table_.students;
        const std::size_t kinds = n < table_.amounts.Students() ? table_.amounts.Kinds() : 0;
        cells.resize(kStudentColumns + kinds);  // each cell replaced whole
        for (int c = kClassNo; c < kReceivable; ++c) {
            const QStringView text = students.Text(n, c);
            cells[c] = text.isEmpty()
                           ? Cell{}
                           : Cell{CellType::Text, QString::fromRawData(text.data(), text.size()), 0,
                                  NumberFormat::Text};
        }
        for (int c = kReceivable; c < kStudentColumns; ++c)
            cells[c] = Amount_Cell(Round_Half_Even(students.Amount(n, c)));
        for (std::size_t m = 0; m < kinds; ++m)
            cells[kStudentColumns + m] = Amount_Cell(table_.amounts.At(n, m));
        // The line's trailing tab leaves an empty field that is no cell.
        while (!cells.empty() && cells.back() == Cell{}) cells.pop_back();
    }

private:
    ReceivableTable table_;
};

}  // namespace

workbook::Sheet Receivable_Sheet(ReceivableTable table, const QString& month_text) {
    // The title and the headings go through the file's round trip itself: the month text is
    // written as typed, so a tab or line break in it splits cells or lines as in the file.
    QByteArray heading_bytes;
    for (qsizetype i = 0; i < 2; ++i)
        heading_bytes += codepage::To_Cp950(Receivable_Text_Line(table, month_text, i)) + "\r\n";
    workbook::Sheet sheet = workbook::Import_Tab_Text(Text_Lines(heading_bytes), kTextColumns,
                                                      QStringLiteral("KP64480"));
    const int kind_count = static_cast<int>(table.kinds.size());
    sheet.made_rows = std::make_shared<const StudentRows>(std::move(table));
    Lay_Out_Receivable_Sheet(sheet, kind_count);
    return sheet;
}

void Lay_Out_Receivable_Sheet(workbook::Sheet& sheet, int kind_count) {
    // "A1:" + Get_Excel_Col(7 + M) + "1" and the same for row 2, by number: an .xlsx sheet
    // goes on beyond column IV, the last one that Get_Excel_Col names.
    const auto last = static_cast<std::uint16_t>(kStudentColumns + kind_count - 1);
    workbook::Merge_And_Centre(sheet, workbook::biff::CellRange{0, 0, 0, last});
    workbook::Centre(sheet, workbook::biff::CellRange{1, 1, 0, last});
    workbook::Auto_Fit_Columns(sheet);
    // Printed, the clerk gets every column on the page's width and the title and headings on
    // every page.
    sheet.print.landscape = true;
    sheet.print.fit_to_page_width = true;
    sheet.print.title_rows = workbook::PrintSetup::Rows{0, 1};
}

}  // namespace kp::query
