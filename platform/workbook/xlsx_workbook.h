#pragma once
// One .xlsx file being written through libxlsxwriter, with one worksheet: the library's
// workbook handle is owned here and either closed by Close (which writes the file) or freed
// unwritten when this goes away first. Cells take one format for each number format and
// alignment of the sheet model, all in the sheet font.

#include "platform/core/expected.h"
#include "platform/workbook/sheet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kp::workbook {

class XlsxWorkbook {
public:
    // A workbook that Close writes to path, holding one worksheet of that name. Fails with
    // the library's words when the sheet name is refused or the workbook cannot be made.
    static Expected<XlsxWorkbook> Create(const QString& path, const QString& sheet_name);

    XlsxWorkbook(XlsxWorkbook&&) noexcept = default;
    XlsxWorkbook& operator=(XlsxWorkbook&&) noexcept = default;
    ~XlsxWorkbook() = default;

    // The cell at a position (from 0) with its value, number format and alignment; an empty
    // cell is written only as its format.
    Status Write_Cell(std::uint32_t row, std::uint16_t column, const Cell& cell);
    // Merges the range; its cells keep what Write_Cell gives them, before or after.
    Status Merge(const biff::CellRange& range);
    // The width in 1/256 of a character, as Sheet::column_widths holds it.
    Status Set_Column_Width(std::uint16_t column, std::uint16_t width);
    // The height of every row, in twips.
    void Set_Row_Height(std::uint16_t twips);
    // How the sheet prints, as the .xls writer gives it: A4 (once anything is set), the
    // orientation, one page across and as many down as needed, the repeated rows.
    Status Set_Print(const PrintSetup& print);

    // Writes the file. The workbook is spent afterwards, whether it succeeded or not.
    Status Close();

private:
    struct FreeUnwritten {
        void operator()(lxw_workbook* workbook) const;
    };

    XlsxWorkbook() = default;
    lxw_format* Format_Of(const Cell& cell) const;

    std::unique_ptr<lxw_workbook, FreeUnwritten> workbook_;
    lxw_worksheet* worksheet_ = nullptr;  // owned by the workbook
    // By number format, then alignment (general, centred); owned by the workbook.
    std::array<lxw_format*, 6> formats_{};
};

}  // namespace kp::workbook
