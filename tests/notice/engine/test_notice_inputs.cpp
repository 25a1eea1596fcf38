// Which rows count for printing, which builder a choice of printed form calls, and the
// recreation of the work tables at the form's load.

#include "notice/engine/notice_inputs.h"
#include "notice/engine/print_work_tables.h"
#include "shared/base/messages.h"
#include "shared/base/text_files.h"
#include "tests/platform/workdb/sqlite_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp;
using namespace kp::notice;

// Two of the five rows count, S1 and S4. The tick is compared exactly, so the capital V of S3 is
// no tick, and a ticked row without a class number is passed over.
TEST(NoticeInputs, RowsCountWhenTickedAndWithAClassNumber) {
    const std::vector<GridRow> rows = {
        {QStringLiteral("v"), QStringLiteral("C1"), {}, QStringLiteral("S1"), {}},
        {QStringLiteral("v"), {}, {}, {}, {}},  // the empty row of an empty result
        {QString(), QStringLiteral("C1"), {}, QStringLiteral("S2"), {}},
        {QStringLiteral("V"), QStringLiteral("C1"), {}, QStringLiteral("S3"), {}},
        {QStringLiteral("v"), QStringLiteral("C2"), {}, QStringLiteral("S4"), {}},
    };
    EXPECT_EQ(Count_Print_Rows(rows), 2);
}

// The name becomes the last part of the test's name, so it must be unique in the list and hold
// letters, digits and underscores only.
struct BuilderCase {
    const char* name;
    PrintedFormOptions options;
    NoticeBuilder builder;
};

class BuilderChoice : public testing::TestWithParam<BuilderCase> {};

TEST_P(BuilderChoice, FollowsThePrintRunOrder) {
    EXPECT_EQ(Builder_For(GetParam().options), GetParam().builder);
}

// Clears the two options that are on in a new PrintedFormOptions before setting the wanted one.
// Without that, Only(&PrintedFormOptions::optTYPE_II_2) would equal the start state and give
// ThreePart instead of Special.
PrintedFormOptions Only(bool PrintedFormOptions::*option) {
    PrintedFormOptions o;
    o.optTYPE_4 = false;
    o.optTYPE_II_2 = false;
    o.*option = true;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    NoticeInputs, BuilderChoice,
    testing::Values(
        // At start 三聯單(套) and 收據 are both chosen: the three-part form wins.
        BuilderCase{"start", PrintedFormOptions{}, NoticeBuilder::ThreePart},
        BuilderCase{"envelope_1", Only(&PrintedFormOptions::optTYPE_1), NoticeBuilder::Envelope},
        BuilderCase{"a4", Only(&PrintedFormOptions::optTYPE_2), NoticeBuilder::A4},
        BuilderCase{"plain", Only(&PrintedFormOptions::optTYPE_3), NoticeBuilder::ThreePart},
        BuilderCase{"envelope_2", Only(&PrintedFormOptions::optTYPE_5), NoticeBuilder::Envelope},
        BuilderCase{"special_envelope", Only(&PrintedFormOptions::optTYPE_II_1),
                    NoticeBuilder::Special},
        BuilderCase{"special_receipt", Only(&PrintedFormOptions::optTYPE_II_2),
                    NoticeBuilder::Special},
        BuilderCase{"nothing", Only(&PrintedFormOptions::chkTYPE_5), NoticeBuilder::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecreateWorkTables, MakesAllThreeSilently) {
    QTemporaryDir root;
    // The folder dururuvad does not exist yet in the temporary directory, so the call has to
    // create it along with the file.
    const QString path = root.filePath(QStringLiteral("dururuvad/Data.Mdb"));
    MessageCapture shown;
    EXPECT_TRUE(Recreate_Work_Tables(path));
    EXPECT_TRUE(shown.messages().empty());
    // Counts the tables in SQLite's own catalogue, read through a separate reader and not through
    // the code under test.
    EXPECT_EQ(kp::test::SqliteReader(path).Column(
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")),
              QStringList{QStringLiteral("3")});
}

TEST(RecreateWorkTables, AnUnusableFileShowsTheMessageForEachTable) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Data.Mdb"));
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed header text. 4096 bytes of x lack it, so the file opens
    // but the first access to it is refused.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    MessageCapture shown;
    EXPECT_FALSE(Recreate_Work_Tables(path));
    // One failing table does not end the work: the other two are still tried, and each shows its
    // own message. The check is an ASSERT because the loop below would pass without looking at
    // anything if the list were empty.
    ASSERT_EQ(shown.messages().size(), 3u);
    for (const Message& m : shown.messages()) {
        EXPECT_EQ(m.text, QStringLiteral("起始暫存檔時發生錯誤：\r\nfile is not a database"));
        EXPECT_EQ(m.title, QStringLiteral("KP63370"));
        EXPECT_EQ(m.icon, MessageIcon::None);
    }
}

// The expected path hangs on Drive_C() and not on a literal drive, so the test holds wherever that
// folder is mapped.
TEST(RecreateWorkTables, TheFileLivesUnderTheDriveCFolder) {
    EXPECT_TRUE(Work_Database_Path().endsWith(QStringLiteral("/dururuvad/Data.Mdb")));
    EXPECT_TRUE(Work_Database_Path().startsWith(Drive_C()));
}
