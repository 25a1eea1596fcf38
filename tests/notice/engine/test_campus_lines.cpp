// REMK.TXT, the one model of the campus's lines: what is read from files of every length, and
// the three outcomes of a save told by their codes.

#include "notice/engine/campus_lines.h"
#include "platform/core/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kp::notice {
namespace {

// Every line ends in CR LF, the last one too, so an empty last line still shows as two bytes in a
// comparison.
QByteArray Cp950_Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += codepage::To_Cp950(line) + "\r\n";
    return bytes;
}

// The marker makes a file that can't be opened differ from an empty one.
QByteArray Read_Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each test gets its own temporary folder as the program's folder, removed with the fixture
// object.
class CampusLinesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString App_Dir() const { return dir_.path() + QLatin1Char('/'); }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(App_Dir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir_;
};

TEST_F(CampusLinesTest, ReadsWhatTheFileHoldsAndNoMore) {
    // The expected lines stand beside the file's content; a line the file is too short to hold is
    // expected empty, or absent in the title's case.
    struct Case {
        const char* name;
        std::optional<QStringList> file;  // none: no REMK.TXT
        CampusLines read;
    };
    const QStringList remarks = {"請準時繳費", "逾期加收", "謝謝合作"};
    // The fourth header has spaces around it and is expected back with them, so reading must not
    // trim.
    const QStringList nine = {"r1", "r2", "r3", "h1", "h2", "h3", " h4 ", "標題", "extra"};
    const std::array<QString, 3> read_remarks{"r1", "r2", "r3"};
    const std::array<QString, 4> read_headers{"h1", "h2", "h3", " h4 "};
    const Case cases[] = {
        {"no file: every line empty", std::nullopt, {}},
        {"three lines: the remarks only", remarks, {{remarks[0], remarks[1], remarks[2]}, {}, {}}},
        {"seven lines: no title", nine.mid(0, 7), {read_remarks, read_headers, std::nullopt}},
        {"nine lines: the ninth ignored", nine, {read_remarks, read_headers, QString("標題")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the file of the case before is removed first. The
        // lower-case name also shows that the file is found whatever its case.
        QFile::remove(App_Dir() + "remk.txt");
        if (c.file) Write("remk.txt", Cp950_Lines(*c.file));
        const Expected<CampusLines> campus = Read_Campus_Lines(App_Dir());
        ASSERT_TRUE(campus) << campus.error().message.toStdString();
        EXPECT_EQ(campus->remarks, c.read.remarks);
        EXPECT_EQ(campus->headers, c.read.headers);
        EXPECT_EQ(campus->title, c.read.title);
    }
}

// Three remarks, four headers and the title make the eight lines. Empty lines are written too, as
// each line's position tells what it is, and an absent title becomes an empty eighth line.
TEST_F(CampusLinesTest, ASaveWritesEightLinesIntoTheFileOfAnyCase) {
    Write("Remk.txt", Cp950_Lines({"old"}));
    const CampusLines campus{{"附註一", "", "附註三"}, {"", "地址", "電話", "帳號"}, std::nullopt};
    ASSERT_TRUE(Save_Campus_Lines(App_Dir(), campus));
    // The whole listing is compared, so a second file under another spelling, or a leftover beside
    // it, would fail the test.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"Remk.txt"});
    EXPECT_EQ(Read_Bytes(App_Dir() + "Remk.txt"),
              Cp950_Lines({"附註一", "", "附註三", "", "地址", "電話", "帳號", ""}));
}

TEST_F(CampusLinesTest, WithoutTheFileASaveWritesNothingAndSaysSo) {
    const Status saved = Save_Campus_Lines(App_Dir(), CampusLines{{"typed"}, {}, QString("t")});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::NothingToDo);
    EXPECT_EQ(saved.error().message, QStringLiteral("找不到 REMK.TXT，園所資訊未存檔。"));
    // Hidden files are listed as well, so a temporary file left behind would be noticed.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// REMK.TXT standing for a file of /proc, beside which nothing can be made, not even by root.
TEST_F(CampusLinesTest, AFailedWriteIsAFileFailureAndLeavesTheFileAsItWas) {
    // Reading through the link works, which gives the bytes to compare with afterwards.
    ASSERT_TRUE(QFile::link("/proc/version", App_Dir() + "REMK.TXT"));
    const QByteArray before = Read_Bytes(App_Dir() + "REMK.TXT");
    const Status saved = Save_Campus_Lines(App_Dir(), CampusLines{{"typed"}, {}, QString("t")});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::FileFailed);
    EXPECT_EQ(Read_Bytes(App_Dir() + "REMK.TXT"), before);
    // A save that put a new file in place of the link would pass the comparison of bytes if the
    // content matched, but not this check.
    EXPECT_TRUE(QFileInfo(App_Dir() + "REMK.TXT").isSymLink());
}

}  // namespace
}  // namespace kp::notice
