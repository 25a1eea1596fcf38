#include "workbook_writer.h"

#include "platform/workbook/byte_sink.h"
#include "platform/workbook/compound_file.h"
#include "platform/workbook/sheet_font.h"
#include "platform/workbook/sheet_limits.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace kp::workbook {
namespace {

using biff::HorizontalAlign;

constexpr std::uint16_t kTextFormat = 49;          // built-in "@"
constexpr std::uint16_t kThousandsFormat = 164;    // our "#,##0", the first free index
constexpr int kStyleXfs = 15;                      // Excel expects the 15 style XFs first
constexpr std::uint16_t kDefaultCellXf = kStyleXfs;
constexpr int kRowsPerBlock = 32;

// The cell XFs follow the style XFs: one for every number format and alignment.
std::uint16_t Xf_Of(const Cell& cell) {
    const int format = static_cast<int>(cell.format);
    const int centred = cell.align == HorizontalAlign::Centre ? 1 : 0;
    return static_cast<std::uint16_t>(kDefaultCellXf + format * 2 + centred);
}

bool Is_Written(const Cell& cell) {
    return cell.type != CellType::Empty || Xf_Of(cell) != kDefaultCellXf;
}

Status Check_Limits(const Sheet& sheet) {
    return Check_Sheet_Limits(sheet, SheetLimits{biff::kMaxRows, biff::kMaxColumns,
                                                 biff::kMaxTextLength,
                                                 QStringLiteral("Excel 97-2003")});
}

struct StringTable {
    std::vector<QString> strings;
    QHash<QString, std::uint32_t> index;
    std::uint32_t uses = 0;

    std::uint32_t Add(const QString& text) {
        ++uses;
        const auto next = static_cast<std::uint32_t>(strings.size());
        const auto it = index.constFind(text);
        if (it != index.cend()) return *it;
        index.insert(text, next);
        strings.push_back(text);
        return next;
    }
};

void Write_Globals(ByteSink& sink, const Sheet& sheet, const StringTable& sst,
                   qsizetype& sheet_offset_field) {
    biff::Write_Bof(sink, biff::Substream::Globals);
    biff::Write_Codepage(sink);
    biff::Write_Window1(sink);
    // Font index 4 does not exist in the format; four copies keep 0 to 3 valid for readers.
    for (int i = 0; i < 4; ++i) biff::Write_Font(sink, kFontName, kFontHeight, kBig5Charset);
    biff::Write_Format(sink, kThousandsFormat, QStringLiteral("#,##0"));
    for (int i = 0; i < kStyleXfs; ++i) biff::Write_Style_Xf(sink);
    for (const std::uint16_t format : {std::uint16_t{0}, kTextFormat, kThousandsFormat})
        for (const HorizontalAlign align : {HorizontalAlign::General, HorizontalAlign::Centre})
            biff::Write_Cell_Xf(sink, format, align);
    biff::Write_Style(sink);
    sheet_offset_field = biff::Write_Boundsheet(sink, sheet.name);
    if (const auto& titles = sheet.print.title_rows) {
        biff::Write_Supbook_Own_Sheets(sink, 1);
        biff::Write_Externsheet(sink, 0);
        biff::Write_Print_Titles(sink, 0, titles->first, titles->last);
    }
    // Excel keeps at most 128 buckets and at least 8 strings to one.
    const auto per_bucket = static_cast<std::uint16_t>(
        std::max<std::size_t>(8, (sst.strings.size() + 127) / 128));
    const auto buckets = biff::Write_Sst(sink, sst.strings, sst.uses, per_bucket);
    biff::Write_Extsst(sink, per_bucket, buckets);
    biff::Write_Eof(sink);
}

// The strings of the sheet's text cells in the order the cells are written, so that the
// globals, which come first in the stream, can hold the table before the cells are written.
StringTable Collect_Strings(const Sheet& sheet) {
    StringTable sst;
    for (const auto& cells : sheet.rows)
        for (const Cell& cell : cells)
            if (cell.type == CellType::Text) sst.Add(cell.text);
    return sst;
}

std::optional<std::uint32_t> Rk_Of(const Cell& cell) {
    return cell.type == CellType::Number ? biff::Rk_Value(cell.number) : std::nullopt;
}

void Write_Cell(ByteSink& sink, std::uint16_t row, std::uint16_t column, const Cell& cell,
                const StringTable& sst) {
    const std::uint16_t xf = Xf_Of(cell);
    switch (cell.type) {
        case CellType::Empty:
            biff::Write_Blank(sink, row, column, xf);
            return;
        case CellType::Text:
            biff::Write_Labelsst(sink, row, column, xf, sst.index.value(cell.text));
            return;
        case CellType::Number:
            if (const auto rk = biff::Rk_Value(cell.number))
                biff::Write_Rk(sink, row, column, xf, *rk);
            else
                biff::Write_Number(sink, row, column, xf, cell.number);
            return;
    }
}

// The written cells of a row; side-by-side RK numbers go as one MULRK record.
void Write_Row_Cells(ByteSink& sink, std::uint16_t row, const std::vector<Cell>& cells,
                     const StringTable& sst, std::vector<biff::XfRk>& run) {
    for (std::size_t c = 0; c < cells.size();) {
        run.clear();
        std::size_t end = c;
        for (; end < cells.size(); ++end) {
            const auto rk = Rk_Of(cells[end]);
            if (!rk) break;
            run.push_back({Xf_Of(cells[end]), *rk});
        }
        if (run.size() >= 2) {
            biff::Write_Mulrk(sink, row, static_cast<std::uint16_t>(c), run);
            c = end;
            continue;
        }
        if (Is_Written(cells[c]))
            Write_Cell(sink, row, static_cast<std::uint16_t>(c), cells[c], sst);
        ++c;
    }
}

struct Span {
    int first = -1;
    int end = 0;
};

Span Written_Span(const std::vector<Cell>& cells) {
    Span s;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        if (!Is_Written(cells[c])) continue;
        if (s.first < 0) s.first = c;
        s.end = c + 1;
    }
    return s;
}

// The sheet substream; sst holds the strings of its cells.
void Write_Worksheet(ByteSink& sink, const Sheet& sheet, const StringTable& sst) {
    biff::Write_Bof(sink, biff::Substream::Worksheet);
    biff::Write_Wsbool(sink, sheet.print.fit_to_page_width);
    if (sheet.print != PrintSetup{})
        biff::Write_Setup(sink, sheet.print.landscape, sheet.print.fit_to_page_width ? 1 : 0, 0);
    for (std::size_t c = 0; c < sheet.column_widths.size(); ++c)
        if (sheet.column_widths[c] != 0)
            biff::Write_Colinfo(sink, static_cast<std::uint16_t>(c), sheet.column_widths[c],
                                kDefaultCellXf);

    std::vector<Span> spans;
    spans.reserve(sheet.rows.size());
    Span used;
    std::uint32_t row_begin = 0;
    std::uint32_t row_end = 0;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        spans.push_back(Written_Span(sheet.rows[r]));
        const Span& s = spans.back();
        if (s.first < 0) continue;
        if (used.first < 0) row_begin = static_cast<std::uint32_t>(r);
        used.first = used.first < 0 ? s.first : std::min(used.first, s.first);
        used.end = std::max(used.end, s.end);
        row_end = static_cast<std::uint32_t>(r + 1);
    }
    biff::Write_Dimensions(sink, row_begin, row_end, static_cast<std::uint16_t>(std::max(used.first, 0)),
                           static_cast<std::uint16_t>(used.end));

    // Rows go in blocks of 32: the ROW records of the block, then the cells of its rows.
    std::vector<biff::XfRk> run;
    for (std::size_t block = 0; block < sheet.rows.size(); block += kRowsPerBlock) {
        const std::size_t block_end = std::min(sheet.rows.size(), block + kRowsPerBlock);
        for (std::size_t r = block; r < block_end; ++r)
            if (spans[r].first >= 0)
                biff::Write_Row(sink, static_cast<std::uint16_t>(r),
                                static_cast<std::uint16_t>(spans[r].first),
                                static_cast<std::uint16_t>(spans[r].end), kRowHeight);
        for (std::size_t r = block; r < block_end; ++r)
            Write_Row_Cells(sink, static_cast<std::uint16_t>(r), sheet.rows[r], sst, run);
    }
    biff::Write_Window2(sink);
    biff::Write_Mergedcells(sink, sheet.merged);
    biff::Write_Eof(sink);
}

}  // namespace

Expected<QByteArray> Workbook_Stream(const Sheet& sheet) {
    if (Status limits = Check_Limits(sheet); !limits) return limits.error();
    const StringTable sst = Collect_Strings(sheet);
    ByteSink stream;
    // About ten bytes a cell and twenty a row: one allocation instead of the doublings.
    qsizetype estimate = 64 * 1024 + static_cast<qsizetype>(sst.strings.size()) * 16;
    for (const auto& cells : sheet.rows) estimate += 20 + 10 * static_cast<qsizetype>(cells.size());
    stream.Reserve(estimate);
    qsizetype sheet_offset_field = 0;
    Write_Globals(stream, sheet, sst, sheet_offset_field);
    stream.Patch_U32(sheet_offset_field, static_cast<std::uint32_t>(stream.Size()));
    Write_Worksheet(stream, sheet, sst);
    return stream.Take();
}

Status Save_Workbook(const Sheet& sheet, const QString& path) {
    auto stream = Workbook_Stream(sheet);
    if (!stream) return stream.error();
    // The stream goes to the file between the container's parts, not copied into a whole file.
    const CompoundParts parts = Compound_File_Parts(stream->size());
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(parts.head) == parts.head.size() &&
                         file.write(*stream) == stream->size() &&
                         file.write(parts.tail) == parts.tail.size() && file.commit();
    if (!written)
        return Error{ErrorCode::FileFailed, QStringLiteral("無法在資料夾 %1 寫入活頁簿 %2：%3")
                         .arg(folder, QFileInfo(path).fileName(), file.errorString())};
    return {};
}

}  // namespace kp::workbook
