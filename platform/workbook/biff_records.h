#pragma once
// The BIFF8 records of a one-sheet workbook, one function per record, each appending the
// record (its 2-byte id, 2-byte data length and data) to a byte sink. Only the fields this
// writer needs are parameters; the rest hold the values Excel 97-2003 itself writes.
// Rows and columns are counted from 0, as in the file.

#include "platform/workbook/byte_sink.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace kp::workbook::biff {

// The largest data part of one record; longer data goes on in CONTINUE records.
inline constexpr int kMaxRecordData = 8224;
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxTextLength = 32767;

enum class Substream : std::uint16_t { Globals = 0x0005, Worksheet = 0x0010 };

// Horizontal alignment as the XF record stores it.
enum class HorizontalAlign : std::uint8_t { General = 0, Centre = 2 };

// A rectangle of cells. Wide enough for the .xlsx sheet too; the BIFF writer refuses ranges
// beyond its 65,536 rows and 256 columns before it writes one.
struct CellRange {
    std::uint32_t first_row = 0;
    std::uint32_t last_row = 0;
    std::uint16_t first_column = 0;
    std::uint16_t last_column = 0;
};

void Write_Bof(ByteSink& sink, Substream type);
void Write_Eof(ByteSink& sink);
// Strings in this workbook are UTF-16 (code page 1200).
void Write_Codepage(ByteSink& sink);
// The workbook window: first sheet active and selected.
void Write_Window1(ByteSink& sink);
// A regular (not bold, not italic) font; height in twips (1/20 point); charset as the FONT
// record stores it (136 = Big5).
void Write_Font(ByteSink& sink, const QString& name, std::uint16_t height_twips,
                std::uint8_t charset);
// A number format of the workbook under an index of 164 or above (those below are built in).
void Write_Format(ByteSink& sink, std::uint16_t index, const QString& code);
// The style XF that every cell XF refers to (font 0, general format).
void Write_Style_Xf(ByteSink& sink);
// A cell XF: font 0, a number format index, a horizontal alignment, bottom-aligned.
void Write_Cell_Xf(ByteSink& sink, std::uint16_t format_index, HorizontalAlign align);
// The built-in style "Normal" on style XF 0.
void Write_Style(ByteSink& sink);
// The sheet entry of the globals. Returns the position of its 4-byte stream-offset field,
// to be patched with the position of the sheet's BOF once it is known.
qsizetype Write_Boundsheet(ByteSink& sink, const QString& name);

// Where a bucket of the string table begins, for the EXTSST index.
struct SstBucket {
    std::uint32_t stream_position = 0;   // of the bucket's first string
    std::uint16_t offset_in_record = 0;  // from the start of the record holding it, header included
};
// The shared string table: the unique strings in order and the number of cells that use
// them. Strings that do not fit go on in CONTINUE records, a split string repeating its
// option byte there. Returns the start of every bucket of strings_per_bucket strings.
std::vector<SstBucket> Write_Sst(ByteSink& sink, const std::deque<QString>& strings,
                                 std::uint32_t total_uses, std::uint16_t strings_per_bucket);
// The index of the string table's buckets, read by Excel to find strings fast.
void Write_Extsst(ByteSink& sink, std::uint16_t strings_per_bucket,
                  std::span<const SstBucket> buckets);

// The used area: rows first_row..row_end-1, columns first_column..column_end-1.
void Write_Dimensions(ByteSink& sink, std::uint32_t first_row, std::uint32_t row_end,
                      std::uint16_t first_column, std::uint16_t column_end);
// The width of one column in 1/256 of the width of the font's zero digit.
void Write_Colinfo(ByteSink& sink, std::uint16_t column, std::uint16_t width, std::uint16_t xf);
// A row's cells span first_column..column_end-1; height in twips.
void Write_Row(ByteSink& sink, std::uint16_t row, std::uint16_t first_column,
               std::uint16_t column_end, std::uint16_t height_twips);
void Write_Labelsst(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                    std::uint32_t sst_index);
void Write_Number(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                  double value);
// The RK form of a number: a whole number within 30 bits, stored shifted with its integer
// flag; nullopt for any other number, which needs a NUMBER record.
std::optional<std::uint32_t> Rk_Value(double value);
void Write_Rk(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
              std::uint32_t rk);
// A run of RK numbers side by side in one row, from first_column on: one record instead of
// one RK record each (6 bytes a cell instead of 14).
struct XfRk {
    std::uint16_t xf = 0;
    std::uint32_t rk = 0;
};
void Write_Mulrk(ByteSink& sink, std::uint16_t row, std::uint16_t first_column,
                 std::span<const XfRk> cells);
// An empty cell that carries formatting.
void Write_Blank(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf);
// Sheet options as Excel writes them, with or without "fit to page" for printing.
void Write_Wsbool(ByteSink& sink, bool fit_to_page);
// The page setup of the sheet: A4, landscape or portrait, and with fit to page the number of
// pages across and down (0: as many as needed); half-inch header and footer margins.
void Write_Setup(ByteSink& sink, bool landscape, std::uint16_t fit_width, std::uint16_t fit_height);
// The globals' reference to the workbook's own sheets, which defined names refer through.
void Write_Supbook_Own_Sheets(ByteSink& sink, std::uint16_t sheet_count);
// One reference, to the sheet of the given index, through the workbook's own SUPBOOK.
void Write_Externsheet(ByteSink& sink, std::uint16_t sheet_index);
// The built-in name Print_Titles of a sheet (sheet_index from 0): the rows first_row to
// last_row print at the top of every page. The formula is one 3-D area over every column,
// through EXTERNSHEET reference 0.
void Write_Print_Titles(ByteSink& sink, std::uint16_t sheet_index, std::uint16_t first_row,
                        std::uint16_t last_row);
// The sheet window: grid lines, headings, first sheet selected, top-left cell A1.
void Write_Window2(ByteSink& sink);
// Merged ranges, at most 1026 to a record.
void Write_Mergedcells(ByteSink& sink, std::span<const CellRange> ranges);

}  // namespace kp::workbook::biff
