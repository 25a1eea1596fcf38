#pragma once
// One worksheet in memory: typed cells by row and column, merged ranges and column widths,
// with the few formatting steps the export asks of a spreadsheet program (merge and centre,
// centre, fit the column widths). Rows and columns count from 0.

#include "platform/workbook/biff_records.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kp::workbook {

enum class CellType : std::uint8_t { Empty, Text, Number };

// The number formats a cell can carry: the general format, text ("@"), and whole numbers
// with thousands separators ("#,##0").
enum class NumberFormat : std::uint8_t { General, Text, Thousands };

struct Cell {
    CellType type = CellType::Empty;
    QString text;       // Text cells
    double number = 0;  // Number cells
    NumberFormat format = NumberFormat::General;
    biff::HorizontalAlign align = biff::HorizontalAlign::General;

    bool operator==(const Cell&) const = default;
};

// How the sheet prints: the orientation, whether it is fitted to one page across (as many
// pages down as it needs), and the rows repeated at the top of every page.
struct PrintSetup {
    bool landscape = false;
    bool fit_to_page_width = false;
    struct Rows {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        bool operator==(const Rows&) const = default;
    };
    std::optional<Rows> title_rows;

    bool operator==(const PrintSetup&) const = default;
};

using CellRow = std::vector<Cell>;  // may be shorter than the widest row

// Rows that a sheet makes one at a time as they are read instead of holding them, so that a
// large sheet's cells are never all in memory: each reader makes a row, uses it and makes the
// next in its place. A made cell's text may be the maker's own characters, not a copy: it is
// valid while the maker is.
class RowMaker {
public:
    virtual ~RowMaker() = default;
    virtual std::size_t Row_Count() const = 0;
    // The cells of made row r (from 0) into cells, replacing what it held: the same cells each
    // time, as a writer reads the rows more than once.
    virtual void Make_Row(std::size_t r, CellRow& cells) const = 0;
};

struct Sheet {
    QString name;
    std::vector<CellRow> rows;  // the held rows, first
    // The rows after the held ones, made as they are read; none when null.
    std::shared_ptr<const RowMaker> made_rows;
    std::vector<biff::CellRange> merged;
    std::vector<std::uint16_t> column_widths;  // 1/256 of a character; 0 keeps the default
    PrintSetup print;

    // The held rows and the made ones.
    std::size_t Row_Count() const;
    // Row r: a held row itself, or a made row made into room.
    const CellRow& Row(std::size_t r, CellRow& room) const;
    // One more than the last column of any row (0 for an empty sheet); makes every made row.
    int Column_Count() const;
    // The held cell at a position, created (empty) when the row is shorter; the held rows grow
    // to reach it, so a sheet with made rows is only reached within its held rows.
    Cell& At(int row, int column);
};

// The range of an A1-style reference such as "A1:AA1" or "B3" (letters case-insensitive);
// nullopt when it is not one or lies outside 65,536 rows and 256 columns (A to IV).
std::optional<biff::CellRange> A1_Range(const QString& reference);

// Merges the cells of the range and centres them, as a spreadsheet's "merge and centre"
// does: the range's empty cells take the alignment too. The range lies in the held rows.
void Merge_And_Centre(Sheet& sheet, const biff::CellRange& range);

// Centres the cells of the range, which lies in the held rows.
void Centre(Sheet& sheet, const biff::CellRange& range);

// The text a cell shows: its text, or its number in the cell's format.
QString Display_Text(const Cell& cell);

// Fits every column to its widest shown text, in characters of the font's digit width with
// one to spare; a character that takes two bytes in code page 950 (a Chinese character)
// counts twice. Cells merged over several columns do not count, as in a spreadsheet's
// AutoFit. Columns with nothing shown keep the default width.
void Auto_Fit_Columns(Sheet& sheet);

}  // namespace kp::workbook
