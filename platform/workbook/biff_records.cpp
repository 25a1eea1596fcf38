#include "biff_records.h"

#include <algorithm>
#include <cmath>

namespace kp::workbook::biff {
namespace {

void Header(ByteSink& sink, std::uint16_t id, std::uint16_t length) {
    sink.Put_U16(id);
    sink.Put_U16(length);
}

// Text whose characters all fit one byte is stored "compressed" (the low bytes only), the rest
// as UTF-16; the option byte's bit 0 says which.
bool Fits_One_Byte(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

int Char_Size(const QString& text) { return Fits_One_Byte(text) ? 1 : 2; }

void Put_Chars(ByteSink& sink, const QString& text, bool one_byte) {
    if (one_byte)
        sink.Put_Latin1(text);
    else
        sink.Put_Utf16(text);
}

// A string with a one-byte character count (FONT, BOUNDSHEET).
void Put_Short_String(ByteSink& sink, const QString& text) {
    const bool one_byte = Fits_One_Byte(text);
    sink.Put_U8(static_cast<std::uint8_t>(text.size()));
    sink.Put_U8(one_byte ? 0x00 : 0x01);
    Put_Chars(sink, text, one_byte);
}

std::uint16_t Short_String_Size(const QString& text) {
    return static_cast<std::uint16_t>(2 + text.size() * Char_Size(text));
}

// Writes records of one id with CONTINUE records after them, each at most kMaxRecordData.
class ContinuedRecord {
public:
    ContinuedRecord(ByteSink& sink, std::uint16_t id) : sink_(sink) { Begin(id); }
    ~ContinuedRecord() { End(); }

    int Room() const { return kMaxRecordData - length_; }
    void Next() {
        End();
        sink_.Drain();  // every byte before the next record is final
        Begin(0x003C);  // CONTINUE
    }
    void Grew(int bytes) { length_ += bytes; }
    qsizetype Record_Start() const { return start_; }

private:
    void Begin(std::uint16_t id) {
        start_ = sink_.Size();
        Header(sink_, id, 0);
        length_ = 0;
    }
    void End() { sink_.Patch_U16(start_ + 2, static_cast<std::uint16_t>(length_)); }

    ByteSink& sink_;
    qsizetype start_ = 0;
    int length_ = 0;
};

}  // namespace

void Write_Bof(ByteSink& sink, Substream type) {
    Header(sink, 0x0809, 16);
    sink.Put_U16(0x0600);  // BIFF8
    sink.Put_U16(static_cast<std::uint16_t>(type));
    sink.Put_U16(0x0DBB);  // build and year of the Excel 97 that defined the format
    sink.Put_U16(0x07CC);
    sink.Put_U32(0);       // file history flags
    sink.Put_U32(0x0006);  // lowest version that reads every record: BIFF8
}

void Write_Eof(ByteSink& sink) { Header(sink, 0x000A, 0); }

void Write_Codepage(ByteSink& sink) {
    Header(sink, 0x0042, 2);
    sink.Put_U16(1200);
}

void Write_Window1(ByteSink& sink) {
    Header(sink, 0x003D, 18);
    sink.Put_U16(0x0000);  // window left, top, width, height in twips
    sink.Put_U16(0x0000);
    sink.Put_U16(0x4000);
    sink.Put_U16(0x2000);
    sink.Put_U16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
    sink.Put_U16(0);       // active sheet
    sink.Put_U16(0);       // first visible tab
    sink.Put_U16(1);       // selected sheets
    sink.Put_U16(600);     // tab bar takes 60% of the scroll bar's width
}

void Write_Font(ByteSink& sink, const QString& name, std::uint16_t height_twips,
                std::uint8_t charset) {
    Header(sink, 0x0031, static_cast<std::uint16_t>(14 + Short_String_Size(name)));
    sink.Put_U16(height_twips);
    sink.Put_U16(0x0000);  // not italic, struck out, outlined or shadowed
    sink.Put_U16(0x7FFF);  // the window text colour
    sink.Put_U16(400);     // normal weight
    sink.Put_U16(0);       // neither super- nor subscript
    sink.Put_U8(0);        // no underline
    sink.Put_U8(0);        // family unknown
    sink.Put_U8(charset);
    sink.Put_U8(0);
    Put_Short_String(sink, name);
}

void Write_Format(ByteSink& sink, std::uint16_t index, const QString& code) {
    const int char_size = Char_Size(code);
    Header(sink, 0x041E, static_cast<std::uint16_t>(5 + code.size() * char_size));
    sink.Put_U16(index);
    sink.Put_U16(static_cast<std::uint16_t>(code.size()));
    sink.Put_U8(char_size == 1 ? 0x00 : 0x01);
    Put_Chars(sink, code, char_size == 1);
}

namespace {

void Put_Xf(ByteSink& sink, std::uint16_t format_index, std::uint16_t type_and_parent,
            HorizontalAlign align, std::uint8_t used_attributes) {
    Header(sink, 0x00E0, 20);
    sink.Put_U16(0);  // font 0
    sink.Put_U16(format_index);
    sink.Put_U16(type_and_parent);
    sink.Put_U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(align) | 0x20));  // bottom
    sink.Put_U8(0);                                                                   // no rotation
    sink.Put_U8(0);  // no indent, reading order by context
    sink.Put_U8(used_attributes);
    sink.Put_U32(0);  // no borders
    sink.Put_U32(0);
    sink.Put_U16(0x20C0);  // no fill: pattern colours 64 (window text) and 65 (background)
}

}  // namespace

void Write_Style_Xf(ByteSink& sink) {
    // Locked, a style XF, no parent (0xFFF); every attribute valid.
    Put_Xf(sink, 0, 0xFFF5, HorizontalAlign::General, 0x00);
}

void Write_Cell_Xf(ByteSink& sink, std::uint16_t format_index, HorizontalAlign align) {
    // A cell XF marks the attribute groups it sets itself instead of taking the style's:
    // 0x04 number format, 0x10 alignment.
    std::uint8_t used = 0;
    if (format_index != 0) used |= 0x04;
    if (align != HorizontalAlign::General) used |= 0x10;
    Put_Xf(sink, format_index, 0x0001, align, used);  // locked, parent style XF 0
}

void Write_Style(ByteSink& sink) {
    Header(sink, 0x0293, 4);
    sink.Put_U16(0x8000);  // built in, on XF 0
    sink.Put_U8(0x00);     // "Normal"
    sink.Put_U8(0xFF);     // not an outline level style
}

qsizetype Write_Boundsheet(ByteSink& sink, const QString& name) {
    Header(sink, 0x0085, static_cast<std::uint16_t>(6 + Short_String_Size(name)));
    const qsizetype position = sink.Size();
    sink.Put_U32(0);
    sink.Put_U8(0);  // visible
    sink.Put_U8(0);  // worksheet
    Put_Short_String(sink, name);
    return position;
}

std::vector<SstBucket> Write_Sst(ByteSink& sink, const std::deque<QString>& strings,
                                 std::uint32_t total_uses, std::uint16_t strings_per_bucket) {
    std::vector<SstBucket> buckets;
    ContinuedRecord record(sink, 0x00FC);
    sink.Put_U32(total_uses);
    sink.Put_U32(static_cast<std::uint32_t>(strings.size()));
    record.Grew(8);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const QString& text = strings[i];
        const bool one_byte = Fits_One_Byte(text);
        const int char_size = one_byte ? 1 : 2;
        // The count and option byte never split from the string's first character.
        if (record.Room() < 3 + (text.isEmpty() ? 0 : char_size)) record.Next();
        if (strings_per_bucket != 0 && i % strings_per_bucket == 0)
            buckets.push_back({static_cast<std::uint32_t>(sink.Size()),
                               static_cast<std::uint16_t>(sink.Size() - record.Record_Start())});
        sink.Put_U16(static_cast<std::uint16_t>(text.size()));
        sink.Put_U8(one_byte ? 0x00 : 0x01);
        record.Grew(3);
        qsizetype done = 0;
        while (done < text.size()) {
            if (record.Room() < char_size) {
                // A string goes on in the next CONTINUE after its own option byte again.
                record.Next();
                sink.Put_U8(one_byte ? 0x00 : 0x01);
                record.Grew(1);
            }
            const qsizetype count =
                std::min<qsizetype>(text.size() - done, record.Room() / char_size);
            Put_Chars(sink, text.mid(done, count), one_byte);
            record.Grew(static_cast<int>(count * char_size));
            done += count;
        }
    }
    return buckets;
}

void Write_Extsst(ByteSink& sink, std::uint16_t strings_per_bucket,
                  std::span<const SstBucket> buckets) {
    Header(sink, 0x00FF, static_cast<std::uint16_t>(2 + 8 * buckets.size()));
    sink.Put_U16(strings_per_bucket);
    for (const SstBucket& b : buckets) {
        sink.Put_U32(b.stream_position);
        sink.Put_U16(b.offset_in_record);
        sink.Put_U16(0);
    }
}

void Write_Dimensions(ByteSink& sink, std::uint32_t first_row, std::uint32_t row_end,
                      std::uint16_t first_column, std::uint16_t column_end) {
    Header(sink, 0x0200, 14);
    sink.Put_U32(first_row);
    sink.Put_U32(row_end);
    sink.Put_U16(first_column);
    sink.Put_U16(column_end);
    sink.Put_U16(0);
}

void Write_Colinfo(ByteSink& sink, std::uint16_t column, std::uint16_t width, std::uint16_t xf) {
    Header(sink, 0x007D, 12);
    sink.Put_U16(column);
    sink.Put_U16(column);
    sink.Put_U16(width);
    sink.Put_U16(xf);
    sink.Put_U16(0);  // visible, no outline
    sink.Put_U16(0);
}

void Write_Row(ByteSink& sink, std::uint16_t row, std::uint16_t first_column,
               std::uint16_t column_end, std::uint16_t height_twips) {
    Header(sink, 0x0208, 16);
    sink.Put_U16(row);
    sink.Put_U16(first_column);
    sink.Put_U16(column_end);
    sink.Put_U16(height_twips);
    sink.Put_U16(0);
    sink.Put_U16(0);
    sink.Put_U16(0x0100);  // bit 8 is always set; no outline, height follows the font
    sink.Put_U16(0x000F);  // default cell XF (used only with formatted rows)
}

void Write_Labelsst(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                    std::uint32_t sst_index) {
    Header(sink, 0x00FD, 10);
    sink.Put_U16(row);
    sink.Put_U16(column);
    sink.Put_U16(xf);
    sink.Put_U32(sst_index);
}

void Write_Number(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                  double value) {
    Header(sink, 0x0203, 14);
    sink.Put_U16(row);
    sink.Put_U16(column);
    sink.Put_U16(xf);
    sink.Put_F64(value);
}

std::optional<std::uint32_t> Rk_Value(double value) {
    constexpr double kLimit = 1 << 29;  // 30 bits hold the signed whole number
    if (!(value >= -kLimit && value < kLimit) || value != std::floor(value)) return std::nullopt;
    const auto whole = static_cast<std::int32_t>(value);
    return (static_cast<std::uint32_t>(whole) << 2) | 0x02;
}

void Write_Rk(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
              std::uint32_t rk) {
    Header(sink, 0x027E, 10);
    sink.Put_U16(row);
    sink.Put_U16(column);
    sink.Put_U16(xf);
    sink.Put_U32(rk);
}

void Write_Mulrk(ByteSink& sink, std::uint16_t row, std::uint16_t first_column,
                 std::span<const XfRk> cells) {
    Header(sink, 0x00BD, static_cast<std::uint16_t>(6 + 6 * cells.size()));
    sink.Put_U16(row);
    sink.Put_U16(first_column);
    for (const XfRk& cell : cells) {
        sink.Put_U16(cell.xf);
        sink.Put_U32(cell.rk);
    }
    sink.Put_U16(static_cast<std::uint16_t>(first_column + cells.size() - 1));  // last column
}

void Write_Blank(ByteSink& sink, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    Header(sink, 0x0201, 6);
    sink.Put_U16(row);
    sink.Put_U16(column);
    sink.Put_U16(xf);
}

void Write_Wsbool(ByteSink& sink, bool fit_to_page) {
    Header(sink, 0x0081, 2);
    // Automatic page breaks shown, summary rows below and columns right of their details,
    // outline symbols shown; 0x0100 fits the printout to the pages of SETUP.
    sink.Put_U16(fit_to_page ? 0x05C1 : 0x04C1);
}

void Write_Setup(ByteSink& sink, bool landscape, std::uint16_t fit_width,
                 std::uint16_t fit_height) {
    Header(sink, 0x00A1, 34);
    sink.Put_U16(9);    // A4
    sink.Put_U16(100);  // scale in per cent, when not fitted
    sink.Put_U16(1);    // first page number
    sink.Put_U16(fit_width);
    sink.Put_U16(fit_height);
    // Pages down then across; bit 1 portrait; paper, scale and orientation are set (bits 2
    // and 6 clear), so a reader takes them instead of the printer's defaults.
    sink.Put_U16(landscape ? 0x0000 : 0x0002);
    sink.Put_U16(600);  // horizontal and vertical print resolution in dots per inch
    sink.Put_U16(600);
    sink.Put_F64(0.5);  // header and footer margins in inches
    sink.Put_F64(0.5);
    sink.Put_U16(1);  // copies
}

void Write_Supbook_Own_Sheets(ByteSink& sink, std::uint16_t sheet_count) {
    Header(sink, 0x01AE, 4);
    sink.Put_U16(sheet_count);
    sink.Put_U16(0x0401);  // marks the SUPBOOK of this workbook itself
}

void Write_Externsheet(ByteSink& sink, std::uint16_t sheet_index) {
    Header(sink, 0x0017, 8);
    sink.Put_U16(1);  // references
    sink.Put_U16(0);  // SUPBOOK 0, the workbook's own
    sink.Put_U16(sheet_index);
    sink.Put_U16(sheet_index);
}

void Write_Print_Titles(ByteSink& sink, std::uint16_t sheet_index, std::uint16_t first_row,
                        std::uint16_t last_row) {
    constexpr std::uint16_t kFormulaSize = 11;
    Header(sink, 0x0018, 16 + kFormulaSize);
    sink.Put_U16(0x0020);  // a built-in name
    sink.Put_U8(0);        // no keyboard shortcut
    sink.Put_U8(1);        // a built-in name is its one-character code
    sink.Put_U16(kFormulaSize);
    sink.Put_U16(0);
    sink.Put_U16(static_cast<std::uint16_t>(sheet_index + 1));  // local to the sheet, from 1
    sink.Put_U8(0);  // no menu, description, help or status texts
    sink.Put_U8(0);
    sink.Put_U8(0);
    sink.Put_U8(0);
    sink.Put_U8(0x00);  // the name, one byte a character
    sink.Put_U8(0x07);  // Print_Titles
    // tArea3d: EXTERNSHEET reference 0, the rows, columns A to IV, all absolute.
    sink.Put_U8(0x3B);
    sink.Put_U16(0);
    sink.Put_U16(first_row);
    sink.Put_U16(last_row);
    sink.Put_U16(0);
    sink.Put_U16(0x00FF);
}

void Write_Window2(ByteSink& sink) {
    Header(sink, 0x023E, 18);
    // Grid lines, row and column headings, zeros, automatic grid colour, outline symbols,
    // sheet selected and shown in the window.
    sink.Put_U16(0x06B6);
    sink.Put_U16(0);   // top row
    sink.Put_U16(0);   // left column
    sink.Put_U32(64);  // grid colour: window text
    sink.Put_U16(0);   // zoom of page-break preview and of the normal view: default
    sink.Put_U16(0);
    sink.Put_U32(0);
}

void Write_Mergedcells(ByteSink& sink, std::span<const CellRange> ranges) {
    constexpr std::size_t kPerRecord = 1026;
    for (std::size_t start = 0; start < ranges.size(); start += kPerRecord) {
        const std::size_t count = std::min(kPerRecord, ranges.size() - start);
        Header(sink, 0x00E5, static_cast<std::uint16_t>(2 + 8 * count));
        sink.Put_U16(static_cast<std::uint16_t>(count));
        for (const CellRange& r : ranges.subspan(start, count)) {
            sink.Put_U16(static_cast<std::uint16_t>(r.first_row));
            sink.Put_U16(static_cast<std::uint16_t>(r.last_row));
            sink.Put_U16(r.first_column);
            sink.Put_U16(r.last_column);
        }
    }
}

}  // namespace kp::workbook::biff
