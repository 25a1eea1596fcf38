// The compound file read back the way a reader does it: header, DIFAT (header part and
// sectors), FAT chains, directory, and the stream's bytes.

#include "platform/workbook/compound_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using namespace kp::workbook;

namespace {

// Parses the bytes made by Compound_File from scratch and checks that the stream comes back
// unchanged. Read goes from the header to the list of FAT sectors, joins those into one table,
// follows the directory's chain to the stream's entry and then the stream's own chain. The
// parameterised test runs this for several stream sizes and also checks that the FAT marks each
// sector of the file as used. Numbers are stored low byte first.
std::uint32_t U32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}
// Each char goes through an unsigned byte first, as a signed char of 0x80 or more would otherwise
// fill the high bits with ones.
std::uint16_t U16(const QByteArray& b, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      (static_cast<std::uint8_t>(b[at + 1]) << 8));
}
// The length at 0x40 is in bytes and includes the closing zero character: "Root Entry" is stored
// as 22, and 22 / 2 - 1 gives its 10 characters.
QString Entry_Name(const QByteArray& file, qsizetype entry) {
    QString name;
    for (int i = 0; i < U16(file, entry + 0x40) / 2 - 1; ++i)
        name += QChar(U16(file, entry + 2 * i));
    return name;
}
// The header fills the first 512 bytes, so sector 0 starts at 512 and sector 2 at 1536.
qsizetype Sector(std::uint32_t n) { return 512 + static_cast<qsizetype>(n) * 512; }

struct ReadBack {
    std::vector<std::uint32_t> fat_sectors;
    std::vector<std::uint32_t> fat;
    QString name;
    std::uint32_t size = 0;
    QByteArray stream;
};

// Each FAT entry holds the number of the next sector, and 0xFFFFFFFE ends the chain. A number
// beyond the table makes fat.at throw.
std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& fat, std::uint32_t start) {
    std::vector<std::uint32_t> chain;
    std::set<std::uint32_t> seen;
    for (std::uint32_t s = start; s != 0xFFFFFFFE; s = fat.at(s)) {
        EXPECT_TRUE(seen.insert(s).second) << "loop in chain";
        chain.push_back(s);
    }
    return chain;
}

ReadBack Read(const QByteArray& file) {
    ReadBack r;
    EXPECT_EQ(file.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    EXPECT_EQ(U16(file, 0x1A), 3);
    EXPECT_EQ(U16(file, 0x1C), 0xFFFE);
    EXPECT_EQ(U16(file, 0x1E), 9);
    EXPECT_EQ(U32(file, 0x38), 4096u);
    EXPECT_EQ((file.size() - 512) % 512, 0);
    const std::uint32_t fat_count = U32(file, 0x2C);
    // The header has room for 109 FAT sector numbers.
    for (int i = 0; i < 109 && r.fat_sectors.size() < fat_count; ++i)
        r.fat_sectors.push_back(U32(file, 0x4C + 4 * i));
    std::uint32_t difat = U32(file, 0x44);
    // A DIFAT sector holds 127 more numbers, and its last 4 bytes, at 508, name the next one. The
    // largest stream takes 18433 sectors, and at 128 entries to a FAT sector that needs at least
    // 145 of them, so the header's 109 are not enough.
    for (std::uint32_t d = 0; d < U32(file, 0x48); ++d) {
        for (int i = 0; i < 127 && r.fat_sectors.size() < fat_count; ++i)
            r.fat_sectors.push_back(U32(file, Sector(difat) + 4 * i));
        difat = U32(file, Sector(difat) + 508);
    }
    EXPECT_EQ(difat, 0xFFFFFFFE);
    // The FAT sectors must be joined in the order listed, as an entry's place in the table is the
    // number of the sector it describes.
    for (std::uint32_t s : r.fat_sectors)
        for (int i = 0; i < 128; ++i) r.fat.push_back(U32(file, Sector(s) + 4 * i));

    const auto dir = Chain(r.fat, U32(file, 0x30));
    EXPECT_EQ(dir.size(), 1u);
    const qsizetype root = Sector(dir[0]);
    EXPECT_EQ(Entry_Name(file, root), QStringLiteral("Root Entry"));
    EXPECT_EQ(file[root + 0x42], 5);
    const std::uint32_t child = U32(file, root + 0x4C);
    // Directory entries are 128 bytes long and the child is given by its index. Plain addition is
    // enough because the directory is one sector.
    const qsizetype entry = root + 128 * child;
    EXPECT_EQ(file[entry + 0x42], 2);
    r.name = Entry_Name(file, entry);
    r.size = U32(file, entry + 0x78);
    for (std::uint32_t s : Chain(r.fat, U32(file, entry + 0x74)))
        r.stream += file.mid(Sector(s), 512);
    // The chain yields whole sectors, so the filling after the stream's end is cut off: 4097 bytes
    // come as 9 sectors, 4608 bytes.
    r.stream.truncate(r.size);
    return r;
}

QByteArray Pattern(qsizetype size) {
    QByteArray b(size, '\0');
    // i * 7 alone repeats every 256 bytes and would make all sectors alike. Adding the sector's
    // number makes neighbours differ, so swapped sectors are noticed.
    for (qsizetype i = 0; i < size; ++i) b[i] = static_cast<char>(i * 7 + i / 512);
    return b;
}

class CompoundFile : public testing::TestWithParam<qsizetype> {};

TEST_P(CompoundFile, HoldsTheStreamInARegularSectorChain) {
    const QByteArray stream = Pattern(GetParam());
    const QByteArray file = Compound_File(stream);
    const ReadBack r = Read(file);
    EXPECT_EQ(r.name, QStringLiteral("Workbook"));
    // Below the mini-stream cut-off the stream is padded with zeros up to it.
    const qsizetype size = std::max<qsizetype>(stream.size(), 4096);
    EXPECT_EQ(r.size, static_cast<std::uint32_t>(size));
    EXPECT_EQ(r.stream.left(stream.size()), stream);
    EXPECT_EQ(r.stream.mid(stream.size()), QByteArray(size - stream.size(), '\0'));
    // The FAT's own sectors carry the mark 0xFFFFFFFD in the table.
    for (std::uint32_t s : r.fat_sectors) EXPECT_EQ(r.fat.at(s), 0xFFFFFFFDu);
    // Every sector of the file is accounted for in the FAT, and no more.
    const auto sectors = static_cast<std::size_t>((file.size() - 512) / 512);
    // The FAT grows by whole sectors of 128 entries, so the entries past the end of the file must
    // be marked free.
    for (std::size_t i = sectors; i < r.fat.size(); ++i) EXPECT_EQ(r.fat[i], 0xFFFFFFFFu);
    for (std::size_t i = 0; i < sectors; ++i) EXPECT_NE(r.fat[i], 0xFFFFFFFFu) << i;
}

// 100 bytes and exactly the cut-off; one byte over a sector; and a stream large enough
// for more than 109 FAT sectors, which need a DIFAT sector.
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFile,
                         testing::Values(100, 4096, 4097, 9 * 1024 * 1024 + 3));

}  // namespace
