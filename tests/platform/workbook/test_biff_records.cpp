// Every BIFF8 record the writer emits, byte for byte, against layouts worked out by hand from
// the format's record descriptions.

#include "platform/workbook/biff_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kp::workbook;
using namespace kp::workbook::biff;

namespace {

// Runs the record writers into a ByteSink and compares the bytes with hex strings. The records
// that fit one short layout are rows of one table, all checked by the same parameterised test.
// Separate tests cover what a single row cannot show: which numbers fit an RK value, and how long
// string tables and long lists of merged ranges are split over several records. Hex drops the
// spaces, so the expected bytes can be grouped by field.
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Each call has a fresh sink, so the result is exactly what the given writer put out, record
// header included.
QByteArray Written(const std::function<void(ByteSink&)>& write) {
    ByteSink sink;
    write(sink);
    return sink.Take();
}

// The first two groups of each hex text are the record's id and the length of its body, low byte
// first: "0908 1000" is id 0x0809 with 16 bytes to follow. The length leaves out these 4 header
// bytes, so a changed body needs a changed length too.
struct RecordCase {
    const char* name;
    std::function<void(ByteSink&)> write;
    const char* hex;
};
// GoogleTest finds this by its name and signature and prints the case's name in messages, where it
// would otherwise dump the struct's raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class Record : public testing::TestWithParam<RecordCase> {};

TEST_P(Record, HasExactBytes) {
    // Both sides are turned into spaced hex, so a failure shows readable bytes and the grouping in
    // the table does not matter.
    EXPECT_EQ(Written(GetParam().write).toHex(' '), Hex(GetParam().hex).toHex(' '));
}

// The last argument names each test after its case. GoogleTest wants these names unique and made
// of letters, digits and underscores, so a new case needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(
    Biff8, Record,
    testing::Values(
        RecordCase{"BofGlobals", [](ByteSink& s) { Write_Bof(s, Substream::Globals); },
                   "0908 1000 0006 0500 BB0D CC07 00000000 06000000"},
        RecordCase{"BofWorksheet", [](ByteSink& s) { Write_Bof(s, Substream::Worksheet); },
                   "0908 1000 0006 1000 BB0D CC07 00000000 06000000"},
        RecordCase{"Eof", [](ByteSink& s) { Write_Eof(s); }, "0A00 0000"},
        RecordCase{"Codepage", [](ByteSink& s) { Write_Codepage(s); }, "4200 0200 B004"},
        RecordCase{"Window1", [](ByteSink& s) { Write_Window1(s); },
                   "3D00 1200 0000 0000 0040 0020 3800 0000 0000 0100 5802"},
        RecordCase{"FontLatin", [](ByteSink& s) { Write_Font(s, QStringLiteral("Arial"), 200, 0); },
                   "3100 1500 C800 0000 FF7F 9001 0000 00 00 00 00 05 00 417269616C"},
        RecordCase{"FontChinese",
                   [](ByteSink& s) { Write_Font(s, QStringLiteral("新細明體"), 240, 136); },
                   "3100 1800 F000 0000 FF7F 9001 0000 00 00 88 00 04 01 B065 307D 0E66 D49A"},
        RecordCase{"Format", [](ByteSink& s) { Write_Format(s, 164, QStringLiteral("#,##0")); },
                   "1E04 0A00 A400 0500 00 232C232330"},
        RecordCase{"StyleXf", [](ByteSink& s) { Write_Style_Xf(s); },
                   "E000 1400 0000 0000 F5FF 20 00 00 00 00000000 00000000 C020"},
        RecordCase{"CellXfGeneral",
                   [](ByteSink& s) { Write_Cell_Xf(s, 0, HorizontalAlign::General); },
                   "E000 1400 0000 0000 0100 20 00 00 00 00000000 00000000 C020"},
        RecordCase{"CellXfTextCentred",
                   [](ByteSink& s) { Write_Cell_Xf(s, 49, HorizontalAlign::Centre); },
                   "E000 1400 0000 3100 0100 22 00 00 14 00000000 00000000 C020"},
        RecordCase{"CellXfThousands",
                   [](ByteSink& s) { Write_Cell_Xf(s, 164, HorizontalAlign::General); },
                   "E000 1400 0000 A400 0100 20 00 00 04 00000000 00000000 C020"},
        RecordCase{"Style", [](ByteSink& s) { Write_Style(s); }, "9302 0400 0080 00 FF"},
        RecordCase{"Boundsheet",
                   [](ByteSink& s) { Write_Boundsheet(s, QStringLiteral("KP64480")); },
                   "8500 0F00 00000000 00 00 07 00 4B5036343438 30"},
        RecordCase{"SstMixed",
                   [](ByteSink& s) {
                       // The 3 is the count of all uses in cells and comes before the count of
                       // different strings, 2. "A" is stored with option byte 00 and one byte, 學
                       // with option byte 01 and two bytes, 78 5B for U+5B78. The 8 is the number
                       // of strings to a bucket and does not show in these bytes.
                       Write_Sst(s, {QStringLiteral("A"), QStringLiteral("學")}, 3, 8);
                   },
                   "FC00 1100 03000000 02000000 0100 00 41 0100 01 785B"},
        RecordCase{"Extsst",
                   [](ByteSink& s) {
                       // Each bucket becomes 8 bytes: the stream position in 4, the offset within
                       // the record in 2, and 2 zero bytes. So {0x2030, 4} gives 30200000 0400
                       // 0000.
                       const SstBucket buckets[] = {{12, 12}, {0x2030, 4}};
                       Write_Extsst(s, 8, buckets);
                   },
                   "FF00 1200 0800 0C000000 0C00 0000 30200000 0400 0000"},
        RecordCase{"Dimensions", [](ByteSink& s) { Write_Dimensions(s, 0, 22, 0, 9); },
                   "0002 0E00 00000000 16000000 0000 0900 0000"},
        RecordCase{"Colinfo", [](ByteSink& s) { Write_Colinfo(s, 2, 0x0A00, 15); },
                   "7D00 0C00 0200 0200 000A 0F00 0000 0000"},
        RecordCase{"Row", [](ByteSink& s) { Write_Row(s, 1, 0, 8, 330); },
                   "0802 1000 0100 0000 0800 4A01 0000 0000 0001 0F00"},
        RecordCase{"Labelsst", [](ByteSink& s) { Write_Labelsst(s, 1, 2, 16, 7); },
                   "FD00 0A00 0100 0200 1000 07000000"},
        RecordCase{"Number", [](ByteSink& s) { Write_Number(s, 3, 4, 17, 1.5); },
                   "0302 0E00 0300 0400 1100 000000000000F83F"},
        RecordCase{"Rk", [](ByteSink& s) { Write_Rk(s, 3, 4, 17, 0xFFFFE892); },
                   "7E02 0A00 0300 0400 1100 92E8FFFF"},
        RecordCase{"Mulrk",
                   [](ByteSink& s) {
                       // Two cells from column 7 on: each is written as its format index and RK
                       // value, and the record closes with the last column, 8, which the writer
                       // works out from the count.
                       const XfRk cells[] = {{17, 0x00001772}, {16, 0xFFFFE892}};
                       Write_Mulrk(s, 3, 7, cells);
                   },
                   "BD00 1200 0300 0700 1100 72170000 1000 92E8FFFF 0800"},
        RecordCase{"WsboolFitToPage", [](ByteSink& s) { Write_Wsbool(s, true); }, "8100 0200 C105"},
        RecordCase{"WsboolPlain", [](ByteSink& s) { Write_Wsbool(s, false); }, "8100 0200 C104"},
        RecordCase{"SetupLandscapeOnePageWide", [](ByteSink& s) { Write_Setup(s, true, 1, 0); },
                   "A100 2200 0900 6400 0100 0100 0000 0000 5802 5802"
                   " 000000000000E03F 000000000000E03F 0100"},
        RecordCase{"SetupPortrait", [](ByteSink& s) { Write_Setup(s, false, 0, 0); },
                   "A100 2200 0900 6400 0100 0000 0000 0200 5802 5802"
                   " 000000000000E03F 000000000000E03F 0100"},
        RecordCase{"SupbookOwnSheets", [](ByteSink& s) { Write_Supbook_Own_Sheets(s, 1); },
                   "AE01 0400 0100 0104"},
        RecordCase{"Externsheet", [](ByteSink& s) { Write_Externsheet(s, 0); },
                   "1700 0800 0100 0000 0000 0000"},
        RecordCase{"PrintTitlesRowsOneAndTwo", [](ByteSink& s) { Write_Print_Titles(s, 0, 0, 1); },
                   "1800 1B00 2000 00 01 0B00 0000 0100 00 00 00 00 00 07"
                   " 3B 0000 0000 0100 0000 FF00"},
        RecordCase{"Blank", [](ByteSink& s) { Write_Blank(s, 0, 1, 18); },
                   "0102 0600 0000 0100 1200"},
        RecordCase{"Window2", [](ByteSink& s) { Write_Window2(s); },
                   "3E02 1200 B606 0000 0000 40000000 0000 0000 00000000"},
        RecordCase{"Mergedcells",
                   [](ByteSink& s) {
                       // The order is first row, last row, first column, last column, so this is
                       // row 0 over columns 0 to 26 (0x1A).
                       const CellRange title[] = {{0, 0, 0, 26}};
                       Write_Mergedcells(s, title);
                   },
                   "E500 0A00 0100 0000 0000 0000 1A00"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// The whole number is shifted left by two bits and bit 1 is set to mark it as an integer: 1500 * 4
// + 2 = 6002 = 0x1772. That leaves 30 signed bits, from -2^29 to 2^29 - 1. Numbers outside that
// range, fractions, NaN and infinity give no value.
TEST(Rk, HoldsWholeNumbersOfThirtyBitsOnly) {
    const struct {
        double value;
        std::optional<std::uint32_t> rk;
    } cases[] = {
        {0, 0x00000002},
        {1500, 0x00001772},
        {-1500, 0xFFFFE892},
        {536870911, 0x7FFFFFFE},  // 2^29 - 1
        {-536870912, 0x80000002},
        {536870912, std::nullopt},
        {-536870913, std::nullopt},
        {1.5, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Rk_Value(c.value), c.rk) << c.value;
}

// Builds the 4 header bytes for the long expected records below, where the length is easier to
// check as a decimal number.
QByteArray Record_Header(std::uint16_t id, std::uint16_t length) {
    ByteSink s;
    s.Put_U16(id);
    s.Put_U16(length);
    return s.Take();
}

// A string table longer than one record goes on in CONTINUE records. A string never starts
// without room for its first character; a split string repeats its option byte, and a
// two-byte character is never cut in half.
TEST(Sst, ContinuesLongTables) {
    // A record body holds at most 8224 bytes. The counts take 8 and the string's header 3, which
    // leaves 8213 of the 8300 characters; the other 87 follow in the CONTINUE after the repeated
    // option byte, 88 bytes in all.
    const QString latin(8300, QLatin1Char('x'));
    EXPECT_EQ(Written([&](ByteSink& s) { Write_Sst(s, {latin}, 1, 8); }),
              Record_Header(0x00FC, 8224) + Hex("01000000 01000000 6C20 00") +
                  QByteArray(8213, 'x') + Record_Header(0x003C, 88) + Hex("00") +
                  QByteArray(87, 'x'));

    // Room for the count, option byte and one character, then one byte left: the second
    // character goes to the CONTINUE, after the option byte.
    const QString chinese = QString(10, QChar(0x5B78));
    // The counts, the first string and the start of the second take 8 + 3 + 8207 + 3 + 2 = 8223
    // bytes. The 8224th stays unused, so the nine characters left over make a CONTINUE of 1 + 18 =
    // 19 bytes.
    QByteArray nine_chars;
    for (int i = 0; i < 9; ++i) nine_chars += Hex("785B");
    EXPECT_EQ(Written([&](ByteSink& s) {
                  Write_Sst(s, {QString(8207, QLatin1Char('x')), chinese}, 2, 8);
              }),
              Record_Header(0x00FC, 8223) + Hex("02000000 02000000 0F20 00") +
                  QByteArray(8207, 'x') + Hex("0A00 01 785B") + Record_Header(0x003C, 19) +
                  Hex("01") + nine_chars);

    // No room for the first character: the string starts the CONTINUE, with its own header.
    ByteSink sink;
    // The first string ends at 8 + 3 + 8210 = 8221, and the 3 bytes left would hold the second
    // string's header but no character. With one string to a bucket, each string gets its own
    // entry, which shows where both begin.
    const auto buckets = Write_Sst(sink, {QString(8210, QLatin1Char('x')), chinese}, 2, 1);
    QByteArray ten_chars = nine_chars + Hex("785B");
    EXPECT_EQ(sink.Bytes(), Record_Header(0x00FC, 8221) + Hex("02000000 02000000 1220 00") +
                                QByteArray(8210, 'x') + Record_Header(0x003C, 23) + Hex("0A00 01") +
                                ten_chars);
    ASSERT_EQ(buckets.size(), 2u);
    // The first string comes after the 4 header bytes and the 8 bytes of counts.
    EXPECT_EQ(buckets[0].stream_position, 12u);
    EXPECT_EQ(buckets[0].offset_in_record, 12);
    // The second string lies behind the whole first record, 4 + 8221 bytes, and the 4 header bytes
    // of the CONTINUE. Its offset starts afresh at that CONTINUE and counts its header, hence 4.
    EXPECT_EQ(buckets[1].stream_position, 4u + 8221u + 4u);
    EXPECT_EQ(buckets[1].offset_in_record, 4);
}

// The split goes by the number of ranges, not by the record's size: 1027 ranges would take 2 + 8 *
// 1027 = 8218 bytes, still within 8224.
TEST(Mergedcells, SplitsAfter1026Ranges) {
    const std::vector<CellRange> ranges(1027, CellRange{1, 1, 0, 1});
    const QByteArray bytes = Written([&](ByteSink& s) { Write_Mergedcells(s, ranges); });
    ASSERT_EQ(bytes.size(), 4 + 2 + 8 * 1026 + 4 + 2 + 8);
    // Length 0x2012 = 8210 = 2 + 8 * 1026, then the count 0x0402 = 1026.
    EXPECT_EQ(bytes.left(6), Hex("E500 1220 0204"));
    // The range left over gets a full record of its own, with the same id and a count of 1, not a
    // CONTINUE.
    EXPECT_EQ(bytes.mid(4 + 2 + 8 * 1026, 6), Hex("E500 0A00 0100"));
}

}  // namespace
