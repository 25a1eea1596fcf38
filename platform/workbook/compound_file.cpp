/*
 * Wraps a stream of known size in a compound file by computing what goes before and after it. Plan
 * fixes the sector numbers: the stream from sector 0, then one directory sector, the FAT and the
 * DIFAT. The Put functions write those sectors from the same Layout, so their order in
 * Compound_File_Parts has to match Plan's. Sector n begins at byte (n + 1) * 512, because the
 * header takes the first 512 bytes and has no number.
 */
#include "compound_file.h"

#include "platform/workbook/byte_sink.h"

#include <algorithm>
#include <cstdint>

namespace kp::workbook {
namespace {

constexpr int kSectorSize = 512;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
// The same bits as kFreeSector, but used where a directory entry's index is expected, not a sector
// number.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kEntriesPerSector = kSectorSize / 4;
// What is left of the header after its 76 bytes of fixed fields: 436 bytes, or 109 entries of 4.
constexpr int kHeaderDifatEntries = 109;
constexpr int kDifatEntriesPerSector = kEntriesPerSector - 1;  // the last links to the next

// Rounds up, so a begun sector counts whole: 4,096 bytes take 8 sectors, 4,097 take 9.
std::uint32_t Sectors_For(qsizetype bytes) {
    return static_cast<std::uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}

struct Layout {
    std::uint32_t stream_sectors = 0;
    std::uint32_t directory_sector = 0;
    std::uint32_t first_fat_sector = 0;
    std::uint32_t fat_sectors = 0;
    std::uint32_t first_difat_sector = 0;
    std::uint32_t difat_sectors = 0;
    std::uint32_t total() const { return stream_sectors + 1 + fat_sectors + difat_sectors; }
};

// The FAT has to cover its own sectors and the DIFAT's, so their counts are found by growing
// them until they cover the whole file.
Layout Plan(qsizetype stream_size) {
    Layout l;
    l.stream_sectors = Sectors_For(stream_size);
    l.directory_sector = l.stream_sectors;
    for (;;) {
        // With 127 stream sectors the total is first 128, which one FAT sector covers; adding that
        // sector makes 129, so the next round asks for two, and at 130 two still suffice and the
        // loop ends. The counts start at 0 and only grow, so the result is the smallest that fits.
        const std::uint32_t fat = (l.total() + kEntriesPerSector - 1) / kEntriesPerSector;
        const std::uint32_t difat =
            fat > kHeaderDifatEntries
                ? (fat - kHeaderDifatEntries + kDifatEntriesPerSector - 1) / kDifatEntriesPerSector
                : 0;
        if (fat == l.fat_sectors && difat == l.difat_sectors) break;
        l.fat_sectors = fat;
        l.difat_sectors = difat;
    }
    l.first_fat_sector = l.directory_sector + 1;
    l.first_difat_sector = l.first_fat_sector + l.fat_sectors;
    return l;
}

void Put_Header(ByteSink& sink, const Layout& l) {
    sink.Put_Bytes(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    sink.Put_Zeros(16);    // class id
    sink.Put_U16(0x003E);  // minor version
    sink.Put_U16(0x0003);  // major version 3: 512-byte sectors
    sink.Put_U16(0xFFFE);  // little-endian
    sink.Put_U16(9);       // sector size 2^9
    sink.Put_U16(6);       // mini sector size 2^6
    sink.Put_Zeros(6);
    sink.Put_U32(0);  // directory sectors: not counted in version 3
    sink.Put_U32(l.fat_sectors);
    sink.Put_U32(l.directory_sector);
    sink.Put_U32(0);  // no transactions
    sink.Put_U32(kMiniStreamCutoff);
    sink.Put_U32(kEndOfChain);  // no mini FAT
    sink.Put_U32(0);
    sink.Put_U32(l.difat_sectors ? l.first_difat_sector : kEndOfChain);
    sink.Put_U32(l.difat_sectors);
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        sink.Put_U32(i < l.fat_sectors ? l.first_fat_sector + i : kFreeSector);
}

// Writes exactly 128 bytes, a quarter of a sector. The name may have at most 31 UTF-16 units,
// since its 64-byte field also holds the terminator, which the length counts: "Workbook" gives 18.
// An empty name with type 0 makes an unused entry.
void Put_Entry(ByteSink& sink, const QString& name, std::uint8_t type, std::uint32_t child,
               std::uint32_t start, std::uint32_t size) {
    const qsizetype begin = sink.Size();
    sink.Put_Utf16(name);
    sink.Put_Zeros(64 - (sink.Size() - begin));
    sink.Put_U16(name.isEmpty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    sink.Put_U8(type);
    sink.Put_U8(type == 0 ? 0 : 1);  // black: a one-node tree is a valid red-black tree
    sink.Put_U32(kNoStream);         // left and right sibling
    sink.Put_U32(kNoStream);
    sink.Put_U32(child);
    sink.Put_Zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification time
    sink.Put_U32(start);
    sink.Put_U64(size);
}

void Put_Directory(ByteSink& sink, std::uint32_t stream_size, const QString& stream_name) {
    // Child 1 is the index of the stream's entry just below. The root's own start would be the
    // mini stream, and there is none.
    Put_Entry(sink, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    Put_Entry(sink, stream_name, 2, kNoStream, 0, stream_size);
    // Two unused entries fill the directory's sector; without them the FAT would not begin on a
    // sector boundary.
    Put_Entry(sink, QString(), 0, kNoStream, 0, 0);
    Put_Entry(sink, QString(), 0, kNoStream, 0, 0);
}

// Entry i tells what follows sector i. For 8 stream sectors, entries 0 to 6 hold 1 to 7, entry 7
// ends the chain, 8 is the directory, 9 the FAT itself, and 10 to 127 are free. The stream must
// have at least one sector, which the padding to the cut-off ensures.
void Put_Fat(ByteSink& sink, const Layout& l) {
    for (std::uint32_t i = 0; i + 1 < l.stream_sectors; ++i) sink.Put_U32(i + 1);
    sink.Put_U32(kEndOfChain);  // the stream's last sector
    sink.Put_U32(kEndOfChain);  // the directory's only sector
    for (std::uint32_t i = 0; i < l.fat_sectors; ++i) sink.Put_U32(kFatSector);
    for (std::uint32_t i = 0; i < l.difat_sectors; ++i) sink.Put_U32(kDifatSector);
    for (std::uint32_t i = l.total(); i < l.fat_sectors * kEntriesPerSector; ++i)
        sink.Put_U32(kFreeSector);
}

void Put_Difat(ByteSink& sink, const Layout& l) {
    // The header already lists the first 109 FAT sectors, so the count goes on from there and runs
    // across all DIFAT sectors. When there are none, nothing is written.
    std::uint32_t fat = kHeaderDifatEntries;
    for (std::uint32_t d = 0; d < l.difat_sectors; ++d) {
        for (int i = 0; i < kDifatEntriesPerSector; ++i, ++fat)
            sink.Put_U32(fat < l.fat_sectors ? l.first_fat_sector + fat : kFreeSector);
        sink.Put_U32(d + 1 < l.difat_sectors ? l.first_difat_sector + d + 1 : kEndOfChain);
    }
}

}  // namespace

CompoundParts Compound_File_Parts(qsizetype stream_size, const QString& stream_name) {
    // Short streams are padded up to the cut-off, see the header.
    const qsizetype padded_size = std::max<qsizetype>(stream_size, kMiniStreamCutoff);
    // Planned from the padded size, which the directory entry also states: with the real size of a
    // short stream, readers would look for it in the mini stream. The size has to fit in 32 bits.
    const Layout layout = Plan(padded_size);

    ByteSink head;
    Put_Header(head, layout);
    Q_ASSERT(head.Size() == kCompoundHeaderSize);
    ByteSink tail;
    // An upper bound that spares the tail any regrowth; Take cuts off what stays unused.
    tail.Reserve(kSectorSize *
                     (1 + static_cast<qsizetype>(layout.fat_sectors + layout.difat_sectors)) +
                 padded_size - stream_size + kSectorSize);
    // Fills up both to the cut-off and to a whole sector: a stream of 1,000 bytes gets 3,096
    // zeros, one of 5,000 gets 120.
    tail.Put_Zeros(static_cast<qsizetype>(layout.stream_sectors) * kSectorSize - stream_size);
    Put_Directory(tail, static_cast<std::uint32_t>(padded_size), stream_name);
    Put_Fat(tail, layout);
    Put_Difat(tail, layout);
    return CompoundParts{head.Take(), tail.Take()};
}

QByteArray Compound_File(QByteArray stream, const QString& stream_name) {
    CompoundParts parts = Compound_File_Parts(stream.size(), stream_name);
    QByteArray file = std::move(parts.head);
    file.reserve(file.size() + stream.size() + parts.tail.size());
    file += stream;
    file += parts.tail;
    return file;
}

}  // namespace kp::workbook
