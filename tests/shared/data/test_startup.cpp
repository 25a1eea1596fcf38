/*
 * Tests the start-up sequence that a program runs before its window: reading the command line into
 * the context, finding and reading connect.TXT, connecting, probing the database and checking the
 * user's permission. Each database test builds an installed folder tree and a database, writes the
 * connect string that links the two, then runs the start-up and compares its outcome, the context
 * it left and the messages it showed. The context is shared by the whole process, so it is reset
 * around the tests.
 */
#include "shared/base/messages.h"
#include "shared/data/program_context.h"
#include "shared/data/startup.h"
#include "tests/support/test_program.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kp;
using kp::test::Backend;
using kp::test::InstalledTree;
using kp::test::TestDatabase;

namespace {

TEST(ReadCommandLine, TakesFourTokensAtSingleBlanks) {
    struct Case {
        const char* arguments;
        const char *user, *name, *branch, *school;
    };
    // Each single blank ends a token, so two blanks in a row leave the name empty and move "A" on
    // to the branch, and a leading blank leaves the user empty.
    for (const Case& c : {
             Case{"U01 王小華 A 禾穗幼稚園", "U01", "王小華", "A", "禾穗幼稚園"},
             Case{"U01", "U01", "", "", ""},                      // one token
             Case{"U01  A 幼稚園", "U01", "", "A", "幼稚園"},     // two blanks: empty name
             Case{"U01 N A S extra more", "U01", "N", "A", "S"},  // after the fourth: ignored
             Case{" U01 N", "", "U01", "N", ""},
         }) {
        // Clears what the previous case stored, so that the empty fields expected here cannot be
        // hidden or faked by old values.
        Reset_Context();
        Read_Command_Line(QString::fromUtf8(c.arguments));
        const ProgramContext& context = Context();
        EXPECT_EQ(context.User_Id.toStdString(), c.user) << c.arguments;
        EXPECT_EQ(context.User_Name.toStdString(), c.name) << c.arguments;
        EXPECT_EQ(context.Branch.toStdString(), c.branch) << c.arguments;
        EXPECT_EQ(context.School_Name.toStdString(), c.school) << c.arguments;
    }
    Reset_Context();
    Read_Command_Line(QString());
    EXPECT_TRUE(Context().User_Id.isEmpty());
}

// Permission needs an unbroken chain: the user in PMC01, a group for that user in PMT03, and the
// program listed for that group in PMT01. ONLY70 reaches KP63370 through NOTICE but not KP64480,
// which is listed only for ADMIN. The single ZTM00 row is what the connection probe looks for.
const char* const kPermissionRows =
    "INSERT INTO ZTM00 (SYS_ID, SYS_NAME) VALUES ('KP', '幼稚園');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('BOTH', '王');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('O''NEIL', '歐');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('NOGROUP', '林');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('ONLY70', '陳');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('BOTH', 'ADMIN');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('O''NEIL', 'ADMIN');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('ONLY70', 'NOTICE');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('林𠀋😀', '林');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('林𠀋😀', 'NOTICE');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('GHOST', 'ADMIN');"  // not in PMC01
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('ADMIN', 'KP10000');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('ADMIN', 'KP63370');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('ADMIN', 'KP64480');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('NOTICE', 'KP63370');";

// Holds one installed tree and one database per test; a database that cannot be created skips the
// test.
class StartupTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        auto db = TestDatabase::Create(GetParam(), kPermissionRows);
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        // Comes last because the connect string exists only once the database has been created.
        ASSERT_TRUE(tree_.Write_Connect(db_->Connect_String()));
    }
    // Runs before the members are destroyed, so the context lets go of its connection while the
    // database and the folder tree still exist.
    void TearDown() override { Reset_Context(); }

    // The arguments stand in command-line order: user, name, branch, school. Only the user and the
    // program vary between tests.
    StartupOutcome Start(const QString& user, const QString& program = QStringLiteral("KP63370")) {
        return test::Run_Startup_In(
            tree_, program,
            {user, QStringLiteral("名"), QStringLiteral("A"), QStringLiteral("禾穗幼稚園")});
    }

    InstalledTree tree_;
    std::unique_ptr<TestDatabase> db_;
    // Collects messages from the construction of the fixture on and keeps them across starts, so a
    // test that starts more than once has to clear it in between.
    MessageCapture messages_;
};

// Expects exactly one message since the last clear. The ASSERT also guards the indexing below, but
// on failure it leaves only this helper, not the calling test.
void Expect_Message(const MessageCapture& capture, const char* text, MessageIcon icon) {
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text.toStdString(), text);
    EXPECT_EQ(capture.messages()[0].title, QStringLiteral("檢查"));
    EXPECT_EQ(capture.messages()[0].icon, icon);
}

TEST_P(StartupTest, ConnectsDirectlyAndFillsTheContext) {
    ASSERT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    const ProgramContext& context = Context();
    EXPECT_EQ(context.Connect_Mode, ConnectMode::Direct);
    EXPECT_EQ(context.Connect_String, db_->Connect_String());
    EXPECT_EQ(context.App_Dir, tree_.Exe_Dir());
    EXPECT_EQ(context.School_Name, QStringLiteral("禾穗幼稚園"));
    EXPECT_TRUE(context.Db_Connection);
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_P(StartupTest, ChecksThePermissionOfTheProgram) {
    struct Case {
        const char* user;
        const char* program;
        bool allowed;
    };
    // The value with OR in it has its apostrophes doubled like that of O'NEIL, so it is compared
    // as one long user name and matches nobody. GHOST belongs to ADMIN, which lists KP63370, and
    // is refused only for want of a PMC01 row.
    for (const Case& c : {
             Case{"BOTH", "KP64480", true},    // a group listing several programs
             Case{"O'NEIL", "KP63370", true},  // the quote reaches the query doubled
             Case{"ONLY70", "KP63370", true},
             Case{"ONLY70", "KP64480", false},
             Case{"NOGROUP", "KP63370", false},  // in no group
             Case{"GHOST", "KP63370", false},    // in a group, not a user
             Case{"x' OR '1'='1", "KP63370", false},
             Case{"林𠀋😀", "KP63370", true},  // outside the BMP: reaches the query whole
             Case{"😀", "KP63370", false},
         }) {
        messages_.clear();
        const StartupOutcome outcome =
            Start(QString::fromUtf8(c.user), QString::fromUtf8(c.program));
        if (c.allowed) {
            EXPECT_EQ(outcome, StartupOutcome::Ready) << c.user << " " << c.program;
            EXPECT_TRUE(messages_.messages().empty());
        } else {
            EXPECT_EQ(outcome, StartupOutcome::Refused) << c.user << " " << c.program;
            Expect_Message(messages_, "您沒有使用本程式的權限！", MessageIcon::Critical);
            // The permission check needs an open connection, so a refusal comes after connecting
            // and has to undo it.
            EXPECT_FALSE(Context().Db_Connection) << "closed on refusal";
        }
    }
}

TEST_P(StartupTest, FindsConnectTxtWithoutRegardToCaseAndUsesOnlyItsFirstField) {
    // On a case-sensitive file system the new file would otherwise stand beside the old one, and
    // the start-up could read the old one and still pass.
    ASSERT_TRUE(QFile::remove(tree_.Exe_Dir() + "connect.TXT"));
    // The connect string ends at the first comma of the first line; the text behind it and the
    // second line must have no effect.
    ASSERT_TRUE(tree_.Write_Lines("EXEFILE/CONNECT.txt",
                                  {db_->Connect_String() + ",ignored text", "second line"}));
    EXPECT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    EXPECT_EQ(Context().Connect_String, db_->Connect_String());
}

TEST_P(StartupTest, FailsToConnect) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
    };
    // The order matters, since the database is not restored between cases: rows can be deleted
    // only while the table exists, so the DROP has to follow the DELETE.
    const Case cases[] = {
        {"connect.TXT missing",
         [this] { ASSERT_TRUE(QFile::remove(tree_.Exe_Dir() + "connect.TXT")); }},
        {"probe table empty", [this] { ASSERT_TRUE(db_->Execute("DELETE FROM ZTM00")); }},
        {"probe table missing", [this] { ASSERT_TRUE(db_->Execute("DROP TABLE ZTM00")); }},
        {"no such driver", [this] { ASSERT_TRUE(tree_.Write_Connect("DRIVER={No Such};PWD=x")); }},
        {"empty connect.TXT",
         [this] { ASSERT_TRUE(tree_.Write_Lines("EXEFILE/connect.TXT", {})); }},
    };
    for (const Case& c : cases) {
        // Writes a good connect.TXT again before each case, undoing the file damage of the one
        // before.
        ASSERT_TRUE(tree_.Write_Connect(db_->Connect_String()));
        c.arrange();
        messages_.clear();
        EXPECT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::ConnectionFailed) << c.why;
        // Every cause gives the same text, and with the Information icon, where a refused
        // permission shows Critical.
        Expect_Message(messages_, "連線失敗！", MessageIcon::Information);
        EXPECT_FALSE(Context().Db_Connection) << c.why;
    }
}

TEST_P(StartupTest, AnHttpAddressInAnyCaseSelectsRemoteMode) {
    ASSERT_TRUE(tree_.Write_Connect("HTTP://127.0.0.1:9/kp,more"));
    // The outcome is left unchecked: what counts is that the mode and the address are in the
    // context whether or not anything answers there.
    Start(QStringLiteral("BOTH"));
    EXPECT_EQ(Context().Connect_Mode, ConnectMode::Remote);
    // The scheme is recognised in any case but stored as written, and here too the text from the
    // comma on is cut off.
    EXPECT_EQ(Context().Connect_String, QStringLiteral("HTTP://127.0.0.1:9/kp"));
    EXPECT_FALSE(Context().Db_Connection);
}

TEST_P(StartupTest, AnEmptyUserEndsWithoutAMessage) {
    // No arguments at all and an empty first argument both count as no user, even when a name
    // follows.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QString(), QStringLiteral("名")}}) {
        Reset_Context();
        EXPECT_EQ(Run_Startup("KP63370", arguments, tree_.Exe_Dir()), StartupOutcome::NoUser);
        EXPECT_FALSE(Context().Db_Connection);
    }
    EXPECT_TRUE(messages_.messages().empty());
}

// Runs on the database backends without the remote mode, as the fixture writes a database connect
// string and expects a direct connection.
INSTANTIATE_TEST_SUITE_P(Backends, StartupTest, kp::test::All_Backends(), kp::test::Backend_Name);

}  // namespace
