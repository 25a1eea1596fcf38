#pragma once
// The OLE2 compound file (version 3, 512-byte sectors) that holds a workbook stream, the
// container an .xls file is. One stream, "Workbook", under the root entry. Streams shorter
// than the 4096-byte cut-off would have to live in the mini stream, so the workbook stream is
// padded with zero bytes to that size instead: readers stop at the last sheet's EOF record.

#include <QByteArray>
#include <QString>

namespace kp::workbook {

inline constexpr int kMiniStreamCutoff = 4096;
// The header's size, one sector: the stream begins after it.
inline constexpr qsizetype kCompoundHeaderSize = 512;

// The whole file: header, the stream's sectors, the directory, the FAT and, for streams of
// more than about 7 MB, the DIFAT sectors that list the FAT sectors beyond the first 109.
QByteArray Compound_File(QByteArray stream,
                         const QString& stream_name = QStringLiteral("Workbook"));

// The same file in the parts around a stream of stream_size bytes: head + stream + tail is
// Compound_File(stream), so a large stream can be written out without a copy.
struct CompoundParts {
    QByteArray head;  // the header, kCompoundHeaderSize bytes
    QByteArray tail;  // the stream's padding, the directory, the FAT and the DIFAT
};
CompoundParts Compound_File_Parts(qsizetype stream_size,
                                  const QString& stream_name = QStringLiteral("Workbook"));

}  // namespace kp::workbook
