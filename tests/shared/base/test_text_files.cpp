/*
 * Checks the text-file helpers against real files in temporary folders. Input files are written as
 * raw bytes and output is read back through QFile, so code page and line ends are compared byte
 * for byte rather than by a round trip alone.
 */
#include "shared/base/text_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp;

namespace {
// An ASSERT inside a helper leaves only the helper, so a failed open is reported but the calling
// test goes on.
void Write_Bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(TextFiles, SuitePathFindsNamesWithoutRegardToCase) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("EXEFILE")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("report")));
    Write_Bytes(root.filePath(QStringLiteral("report/ENC.RPT")), "k\r\n");
    Write_Bytes(root.filePath(QStringLiteral("EXEFILE/Connect.txt")), "x\r\n");

    const QString app = root.path() + QStringLiteral("/EXEFILE/");
    // The path needs three repairs at once: backslashes as separators, the step up out of EXEFILE,
    // and the case of both the folder (Report to report) and the file (Enc.rpt to ENC.RPT).
    EXPECT_EQ(Suite_Path(app + QStringLiteral("..\\Report\\Enc.rpt")),
              root.filePath(QStringLiteral("report/ENC.RPT")));
    EXPECT_EQ(Suite_Path(app + QStringLiteral("connect.TXT")),
              root.filePath(QStringLiteral("EXEFILE/Connect.txt")));
    // Nothing matches: the path as it would be created.
    EXPECT_EQ(Suite_Path(app + QStringLiteral("DUE_DATE.TXT")),
              root.filePath(QStringLiteral("EXEFILE/DUE_DATE.TXT")));
}

TEST(TextFiles, ReadsCp950WithCrlfOrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("REMK.TXT"));
    // The input mixes CRLF, a bare LF and a last line without any end; all three must come back as
    // lines with no stray carriage return.
    Write_Bytes(path, QByteArray("\xbe\xc7\xb6\x4f\r\nline2\nlast"));
    const auto lines = Read_Text_Lines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (QStringList{QStringLiteral("學費"), QStringLiteral("line2"),
                                   QStringLiteral("last")}));
    EXPECT_FALSE(Read_Text_Lines(dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST(TextFiles, WriteKeepsEmptyLinesAndEndsEachWithCrlf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DUE_DATE.TXT"));
    ASSERT_TRUE(
        Write_Text_Lines(path, {QStringLiteral("113/03/31"), QString(), QStringLiteral("費")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("113/03/31\r\n\r\n\xb6\x4f\r\n"));
    // The size is 3, not 4: the empty middle line counts, and the final CRLF ends the third line
    // without starting a fourth.
    EXPECT_EQ(Read_Text_Lines(path)->size(), 3);
}

TEST(TextFiles, WriteIntoMissingFolderFailsWithMessage) {
    QTemporaryDir dir;
    const Status s =
        Write_Text_Lines(dir.filePath(QStringLiteral("no/such/file")), {QStringLiteral("a")});
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().message.contains(QStringLiteral("no/such/file")));
}
