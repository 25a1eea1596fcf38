#include "workbook_writer.h"

#include "platform/workbook/byte_sink.h"
#include "platform/workbook/compound_file.h"
#include "platform/workbook/sheet_font.h"
#include "platform/workbook/sheet_limits.h"
#include "platform/workbook/string_table.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace kp::workbook {
namespace {

using biff::HorizontalAlign;

constexpr std::uint16_t kTextFormat = 49;        // built-in "@"
constexpr std::uint16_t kThousandsFormat = 164;  // our "#,##0", the first free index
constexpr int kStyleXfs = 15;                    // Excel expects the 15 style XFs first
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
    return Check_Sheet_Limits(sheet,
                              SheetLimits{biff::kMaxRows, biff::kMaxColumns, biff::kMaxTextLength,
                                          QStringLiteral("Excel 97-2003")});
}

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
    const auto per_bucket =
        static_cast<std::uint16_t>(std::max<std::size_t>(8, (sst.Strings().size() + 127) / 128));
    const auto buckets = biff::Write_Sst(sink, sst.Strings(), sst.Uses(), per_bucket);
    biff::Write_Extsst(sink, per_bucket, buckets);
    biff::Write_Eof(sink);
}

std::optional<std::uint32_t> Rk_Of(const Cell& cell) {
    return cell.type == CellType::Number ? biff::Rk_Value(cell.number) : std::nullopt;
}

void Write_Cell(ByteSink& sink, std::uint16_t row, std::uint16_t column, const Cell& cell,
                StringTable& sst) {
    const std::uint16_t xf = Xf_Of(cell);
    switch (cell.type) {
        case CellType::Empty:
            biff::Write_Blank(sink, row, column, xf);
            return;
        case CellType::Text:
            biff::Write_Labelsst(sink, row, column, xf, sst.Next_Use_Position(cell.text));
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
void Write_Row_Cells(ByteSink& sink, std::uint16_t row, const CellRow& cells, StringTable& sst,
                     std::vector<biff::XfRk>& run) {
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

Span Written_Span(const CellRow& cells) {
    Span s;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
        if (!Is_Written(cells[c])) continue;
        if (s.first < 0) s.first = c;
        s.end = c + 1;
    }
    return s;
}

// What the writer learns of the sheet in a first pass, so that the second can write it at
// once: the strings of its text cells in the order the cells are written (the globals, which
// come first in the stream, hold the table), and the rows and columns it uses.
struct Survey {
    StringTable sst;
    Span used;
    std::uint32_t row_begin = 0;
    std::uint32_t row_end = 0;
};

Survey Survey_Sheet(const Sheet& sheet) {
    Survey survey;
    CellRow room;
    for (std::size_t r = 0; r < sheet.Row_Count(); ++r) {
        const CellRow& cells = sheet.Row(r, room);
        for (const Cell& cell : cells)
            if (cell.type == CellType::Text) survey.sst.Add(cell.text);
        const Span s = Written_Span(cells);
        if (s.first < 0) continue;
        if (survey.used.first < 0) survey.row_begin = static_cast<std::uint32_t>(r);
        survey.used.first = survey.used.first < 0 ? s.first : std::min(survey.used.first, s.first);
        survey.used.end = std::max(survey.used.end, s.end);
        survey.row_end = static_cast<std::uint32_t>(r + 1);
    }
    return survey;
}

// The sheet substream; the survey is the sheet's, its string table comes to the texts again
// in the order of the survey.
void Write_Worksheet(ByteSink& sink, const Sheet& sheet, Survey& survey) {
    biff::Write_Bof(sink, biff::Substream::Worksheet);
    biff::Write_Wsbool(sink, sheet.print.fit_to_page_width);
    if (sheet.print != PrintSetup{})
        biff::Write_Setup(sink, sheet.print.landscape, sheet.print.fit_to_page_width ? 1 : 0, 0);
    for (std::size_t c = 0; c < sheet.column_widths.size(); ++c)
        if (sheet.column_widths[c] != 0)
            biff::Write_Colinfo(sink, static_cast<std::uint16_t>(c), sheet.column_widths[c],
                                kDefaultCellXf);
    biff::Write_Dimensions(sink, survey.row_begin, survey.row_end,
                           static_cast<std::uint16_t>(std::max(survey.used.first, 0)),
                           static_cast<std::uint16_t>(survey.used.end));

    // Rows go in blocks of 32: the ROW records of the block, then the cells of its rows.
    std::vector<CellRow> rooms(kRowsPerBlock);
    std::vector<const CellRow*> block(kRowsPerBlock);
    std::vector<Span> spans(kRowsPerBlock);
    std::vector<biff::XfRk> run;
    const std::size_t rows = sheet.Row_Count();
    for (std::size_t first = 0; first < rows; first += kRowsPerBlock) {
        const std::size_t count = std::min<std::size_t>(rows - first, kRowsPerBlock);
        for (std::size_t i = 0; i < count; ++i) {
            block[i] = &sheet.Row(first + i, rooms[i]);
            spans[i] = Written_Span(*block[i]);
            if (spans[i].first >= 0)
                biff::Write_Row(sink, static_cast<std::uint16_t>(first + i),
                                static_cast<std::uint16_t>(spans[i].first),
                                static_cast<std::uint16_t>(spans[i].end), kRowHeight);
        }
        for (std::size_t i = 0; i < count; ++i)
            Write_Row_Cells(sink, static_cast<std::uint16_t>(first + i), *block[i], survey.sst,
                            run);
        sink.Drain();
    }
    biff::Write_Window2(sink);
    biff::Write_Mergedcells(sink, sheet.merged);
    biff::Write_Eof(sink);
}

// The workbook stream of a sheet whose limits are checked, into sink.
void Write_Stream(ByteSink& sink, const Sheet& sheet) {
    Survey survey = Survey_Sheet(sheet);
    qsizetype sheet_offset_field = 0;
    Write_Globals(sink, sheet, survey.sst, sheet_offset_field);
    sink.Patch_U32(sheet_offset_field, static_cast<std::uint32_t>(sink.Size()));
    Write_Worksheet(sink, sheet, survey);
}

}  // namespace

Expected<QByteArray> Workbook_Stream(const Sheet& sheet) {
    if (Status limits = Check_Limits(sheet); !limits) return limits.error();
    ByteSink stream;
    // About ten bytes a cell and twenty a row: one allocation instead of the doublings.
    qsizetype estimate = 64 * 1024;
    for (const auto& cells : sheet.rows) estimate += 20 + 10 * static_cast<qsizetype>(cells.size());
    stream.Reserve(estimate);
    Write_Stream(stream, sheet);
    return stream.Take();
}

Status Save_Workbook(const Sheet& sheet, const QString& path) {
    if (Status limits = Check_Limits(sheet); !limits) return limits.error();
    // The stream goes to the file as it is made, after room for the container's header,
    // which needs the stream's size and is written last.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) &&
                   file.write(QByteArray(kCompoundHeaderSize, '\0')) == kCompoundHeaderSize;
    if (written) {
        ByteSink stream(file);
        Write_Stream(stream, sheet);
        written = stream.Finish();
        const CompoundParts parts = Compound_File_Parts(stream.Size());
        written = written && file.write(parts.tail) == parts.tail.size() && file.seek(0) &&
                  file.write(parts.head) == parts.head.size() && file.commit();
    }
    if (!written)
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法在資料夾 %1 寫入活頁簿 %2：%3")
                         .arg(folder, QFileInfo(path).fileName(), file.errorString())};
    return {};
}

}  // namespace kp::workbook
