/*
 * Fills new databases with the demo data and checks them from outside, mostly with COUNT queries
 * whose answer shows whether a rule holds or a combination occurs. The parameterised tests share
 * DemoDataTest, whose SetUp writes one database per test and then opens a second connection to
 * read it; a test body runs just when both steps worked. The seed test compares table contents as
 * text on SQLite, and the last two tests start the demo-db program as a process and look at its
 * exit status, its standard error and the database it leaves. The expected months and head counts
 * depend on kOptions.
 */
#include "platform/db/odbc_connection.h"
#include "shared/base/messages.h"
#include "shared/data/program_context.h"
#include "tests/support/test_program.h"
#include "tools/demo-db/demo_data.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using kp::demo::DemoOptions;
using kp::platform::OdbcConnection;
using kp::test::Backend;
using kp::test::TestDatabase;

namespace {

// 40 students for campus A, seed 7 and a fixed today. The literals in the tests follow from these
// values: seven months on either side of 2024/03 give 202308 to 202410, so a new date here means
// new months there.
const DemoOptions kOptions{40, 7, QDate(2024, 3, 15)};

// Writes the demo data through a connection of its own, as demo-db does.
kp::Status Write_Demo(const QString& connect_string, const DemoOptions& options) {
    // Qt keeps its connections in one registry under their names, and adding a name twice replaces
    // the first connection. A fresh UUID keeps this one apart from the others of the process.
    const QString name = QUuid::createUuid().toString();
    kp::Status status;
    {
        // db must be gone before removeDatabase is called below, because Qt warns and invalidates
        // queries when a connection is removed while a QSqlDatabase still refers to it. The inner
        // block ends its life in time, and status, declared outside, carries the result out.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connect_string);
        if (!db.open())
            status = kp::Error{kp::ErrorCode::QueryFailed, db.lastError().text()};
        else if (auto counts = kp::demo::Write_Demo_Database(db, options); !counts)
            status = counts.error();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return status;
}

// Answers the first field of the first row as text: "NULL" for a Null and an empty string when
// there is no row or the query fails. A failed query is also recorded as a test failure, but the
// caller runs on; its comparison with "0", or toInt() giving 0, then fails as well.
QString Scalar(OdbcConnection& connection, const QString& sql) {
    auto rows = connection.Run(sql);
    EXPECT_TRUE(rows) << sql.toStdString() << ": " << rows.error().message.toStdString();
    return rows && !rows->Eof() ? rows->Field(0).value_or(QStringLiteral("NULL")) : QString();
}

// Every row of the tables the notices and the export read, in a fixed order.
QString Content(OdbcConnection& connection) {
    QString content;
    // The ORDER BY lists make the text independent of the order in which a database happens to
    // return its rows. Without them two equal databases could compare as different.
    for (const char* sql : {
             "SELECT * FROM KPM01 ORDER BY BRANCH, STUD_NO",
             "SELECT * FROM KPT08 ORDER BY BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND",
             "SELECT * FROM KPT09 ORDER BY BRANCH, STUD_NO, FEE_YM, PAY_DATE, CLASS_NO, FEE_WAY, "
             "PAY_AMT",
             "SELECT * FROM KPM06 ORDER BY BRANCH, STUD_NO, PREPAY_DATE",
         }) {
        auto rows = connection.Run(QString::fromUtf8(sql));
        // Two failed reads would give equal texts, so a caller that compares contents must also
        // check their length.
        if (!rows) return QStringLiteral("error");
        // A Null becomes "~" and so differs from an empty string, and the bar after a field keeps
        // "ab", "c" apart from "a", "bc".
        for (const auto& row : rows->Rows())
            for (const auto& field : row)
                content += field.value_or(QStringLiteral("~")) + QLatin1Char('|');
    }
    return content;
}

// Every test gets a database of its own, so a test may change rows without disturbing the next.
// The writing connection is closed again before connection_ is opened, and the tests therefore see
// what was stored, not what one session holds.
class DemoDataTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        auto db = TestDatabase::Create_Empty(GetParam());
        // A skip in SetUp also keeps the test body from running, so the tests may use connection_
        // without checking it for null.
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        const kp::Status written = Write_Demo(db_->Connect_String(), kOptions);
        ASSERT_TRUE(written) << written.error().message.toStdString();
        auto connection = OdbcConnection::Open(db_->Connect_String());
        ASSERT_TRUE(connection);
        connection_ = std::move(connection).value();
    }

    // Members are destroyed in reverse order: connection_ closes before the database under it goes
    // away. Keep db_ declared first.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<OdbcConnection> connection_;
};

TEST_P(DemoDataTest, SummariesAgreeWithItemsPaymentsAndAdvancePayments) {
    // Counts the summaries that disagree, so "0" means agreement. COLL_AMT has to equal the sum of
    // the ADJ_AMT of the items with the same branch, month, class and student.
    EXPECT_EQ(
        Scalar(
            *connection_,
            "SELECT COUNT(*) FROM KPM05 M WHERE M.COLL_AMT <> (SELECT SUM(T.ADJ_AMT) FROM KPT08 T"
            " WHERE T.BRANCH=M.BRANCH AND T.FEE_YM=M.FEE_YM AND T.CLASS_NO=M.CLASS_NO"
            " AND T.STUD_NO=M.STUD_NO)"),
        "0");
    // PAY_AMT is made of two sources, payments and advance payments. SUM over no rows is Null, and
    // a comparison with Null is never true, so without COALESCE an unpaid summary would drop out
    // of the count whatever its PAY_AMT. The {fn ...} form is the ODBC escape that a driver
    // translates to its own substring; a PREPAY_DATE beginning with 202403 counts toward FEE_YM
    // 202403.
    EXPECT_EQ(Scalar(*connection_,
                     "SELECT COUNT(*) FROM KPM05 M WHERE M.PAY_AMT <>"
                     " COALESCE((SELECT SUM(P.PAY_AMT) FROM KPT09 P WHERE P.BRANCH=M.BRANCH"
                     " AND P.FEE_YM=M.FEE_YM AND P.CLASS_NO=M.CLASS_NO AND P.STUD_NO=M.STUD_NO), 0)"
                     " + COALESCE((SELECT SUM(A.PREPAY_AMT) FROM KPM06 A WHERE A.BRANCH=M.BRANCH"
                     " AND A.CLASS_NO=M.CLASS_NO AND A.STUD_NO=M.STUD_NO"
                     " AND {fn substring(A.PREPAY_DATE,1,6)}=M.FEE_YM), 0)"),
              "0");
    // The checks above start from KPM05 and cannot notice an item that has no summary at all; this
    // one looks from the items' side.
    EXPECT_EQ(Scalar(*connection_,
                     "SELECT COUNT(*) FROM KPT08 T WHERE NOT EXISTS (SELECT 1 FROM KPM05 M"
                     " WHERE M.BRANCH=T.BRANCH AND M.FEE_YM=T.FEE_YM AND M.CLASS_NO=T.CLASS_NO"
                     " AND M.STUD_NO=T.STUD_NO)"),
              "0");
    // A payment must also match its item in FEE_WAY, which the sums above do not compare.
    EXPECT_EQ(Scalar(*connection_,
                     "SELECT COUNT(*) FROM KPT09 P WHERE NOT EXISTS (SELECT 1 FROM KPT08 T"
                     " WHERE T.BRANCH=P.BRANCH AND T.FEE_YM=P.FEE_YM AND T.CLASS_NO=P.CLASS_NO"
                     " AND T.STUD_NO=P.STUD_NO AND T.FEE_WAY=P.FEE_WAY)"),
              "0");
}

TEST_P(DemoDataTest, CoversFifteenMonthsAroundTodayAndEveryCampus) {
    // August to December 2023 are five months and January to October 2024 ten, together the
    // fifteen. The three checks jointly exclude a gap: with these ends, a missing month would
    // leave 14.
    EXPECT_EQ(Scalar(*connection_, "SELECT COUNT(DISTINCT FEE_YM) FROM KPT08"), "15");
    EXPECT_EQ(Scalar(*connection_, "SELECT MIN(FEE_YM) FROM KPT08"), "202308");
    EXPECT_EQ(Scalar(*connection_, "SELECT MAX(FEE_YM) FROM KPT08"), "202410");
    EXPECT_EQ(Scalar(*connection_, "SELECT COUNT(*) FROM KPM01 WHERE BRANCH='A'"), "40");
    EXPECT_EQ(Scalar(*connection_, "SELECT COUNT(*) FROM KPM01 WHERE BRANCH='B'"), "300");
    EXPECT_EQ(Scalar(*connection_, "SELECT COUNT(DISTINCT BRANCH) FROM KPM02"), "3");
    // Items reach into the future but payments do not. FEE_YM is compared as text, which sorts
    // like the date because year and month have fixed widths.
    EXPECT_EQ(Scalar(*connection_, "SELECT COUNT(*) FROM KPT09 WHERE FEE_YM > '202403'"), "0");
}

TEST_P(DemoDataTest, HoldsTheCombinationsTheNoticesAndTheExportMeet) {
    struct Case {
        const char* what;
        const char* sql;
    };
    // Each query counts the rows of one combination and passes from 1 up. The class years subtract
    // 2 first, so three different years are needed: 3 - 2 = 1. In the apostrophe pattern the
    // doubled quote is SQL for a single one inside a literal.
    const Case cases[] = {
        {"semester items", "SELECT COUNT(*) FROM KPT08 WHERE FEE_WAY='1'"},
        {"monthly items", "SELECT COUNT(*) FROM KPT08 WHERE FEE_WAY='2'"},
        {"per-period items", "SELECT COUNT(*) FROM KPT08 WHERE FEE_WAY='3'"},
        {"semester items of current talent classes",
         "SELECT COUNT(*) FROM KPT08 WHERE FEE_WAY='1' AND CLASS_NO IN (SELECT CLASS_KEY FROM KPM02"
         " WHERE CLASS_TYPE='2' AND STATUS_CODE='1')"},
        {"Z2 positive", "SELECT COUNT(*) FROM KPT08 WHERE FEE_KIND='Z2' AND ADJ_AMT > 0"},
        {"Z2 zero or negative", "SELECT COUNT(*) FROM KPT08 WHERE FEE_KIND='Z2' AND ADJ_AMT <= 0"},
        {"a kind without KPC05 row",
         "SELECT COUNT(*) FROM KPT08 T WHERE NOT EXISTS (SELECT 1 FROM KPC05 K"
         " WHERE K.BRANCH=T.BRANCH AND K.FEE_KIND=T.FEE_KIND)"},
        {"item remarks", "SELECT COUNT(*) FROM KPT08 WHERE REMK2 IS NOT NULL"},
        {"students in two classes",
         "SELECT COUNT(*) FROM (SELECT BRANCH, STUD_NO, FEE_YM FROM KPT08"
         " GROUP BY BRANCH, STUD_NO, FEE_YM HAVING COUNT(DISTINCT CLASS_NO) > 1) X"},
        {"students off the roll", "SELECT COUNT(*) FROM KPM01 WHERE STATUS_CODE='2'"},
        {"closed regular classes",
         "SELECT COUNT(*) FROM KPM02 WHERE STATUS_CODE='2' AND CLASS_TYPE='1'"},
        {"closed talent classes",
         "SELECT COUNT(*) FROM KPM02 WHERE STATUS_CODE='2' AND CLASS_TYPE='2'"},
        {"several class years", "SELECT COUNT(DISTINCT CLASS_YEAR) - 2 FROM KPM02"},
        {"apostrophes in names", "SELECT COUNT(*) FROM KPM01 WHERE NAME_ENG LIKE '%''%'"},
        {"home telephones", "SELECT COUNT(*) FROM KPM01 WHERE CONT_TEL_H_1 LIKE '02-%'"},
        {"payments on several dates of a month",
         "SELECT COUNT(*) FROM (SELECT BRANCH, STUD_NO, FEE_YM FROM KPT09"
         " GROUP BY BRANCH, STUD_NO, FEE_YM HAVING COUNT(DISTINCT PAY_DATE) > 1) X"},
        {"fully paid", "SELECT COUNT(*) FROM KPM05 WHERE PAY_AMT = COLL_AMT AND PAY_AMT > 0"},
        {"partly paid", "SELECT COUNT(*) FROM KPM05 WHERE PAY_AMT > 0 AND PAY_AMT < COLL_AMT"},
        {"overpaid", "SELECT COUNT(*) FROM KPM05 WHERE PAY_AMT > COLL_AMT"},
        {"unpaid past months",
         "SELECT COUNT(*) FROM KPM05 WHERE PAY_AMT = 0 AND FEE_YM < '202403'"},
        {"advance payments", "SELECT COUNT(*) FROM KPM06"},
        {"a message of twelve lines",
         "SELECT COUNT(*) FROM (SELECT FEE_REMK_CODE FROM KPC09 GROUP BY FEE_REMK_CODE"
         " HAVING COUNT(*) = 12) X"},
        {"a message of one line",
         "SELECT COUNT(*) FROM (SELECT FEE_REMK_CODE FROM KPC09 GROUP BY FEE_REMK_CODE"
         " HAVING COUNT(*) = 1) X"},
        {"a Null message line", "SELECT COUNT(*) FROM KPC09 WHERE FEE_REMK_DESC IS NULL"},
    };
    // EXPECT lets the loop go on, so one run names all the combinations that are absent.
    for (const Case& c : cases) {
        EXPECT_GT(Scalar(*connection_, QString::fromUtf8(c.sql)).toInt(), 0) << c.what;
    }
}

TEST_P(DemoDataTest, GrantsTheDemoUsersTheirPrograms) {
    kp::test::InstalledTree tree;
    ASSERT_TRUE(tree.Write_Connect(db_->Connect_String()));
    kp::MessageCapture messages;
    struct Case {
        const char* user;
        const char* program;
        kp::StartupOutcome outcome;
    };
    // The three users differ in reach: ADMIN may start both programs, CLERK KP63370 but not
    // KP64480, and GUEST is refused for the program tried here. Run_Startup_In resets the context
    // first, so a user's rights do not carry over to the next case.
    for (const Case& c : {Case{"ADMIN", "KP63370", kp::StartupOutcome::Ready},
                          Case{"ADMIN", "KP64480", kp::StartupOutcome::Ready},
                          Case{"CLERK", "KP63370", kp::StartupOutcome::Ready},
                          Case{"CLERK", "KP64480", kp::StartupOutcome::Refused},
                          Case{"GUEST", "KP63370", kp::StartupOutcome::Refused}}) {
        EXPECT_EQ(kp::test::Run_Startup_In(tree, c.program, {c.user, "名", "A", "陽光幼稚園"}),
                  c.outcome)
            << c.user << " " << c.program;
    }
    // The last run leaves its context behind in the process, where later tests would find it.
    kp::Reset_Context();
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoDataTest, kp::test::All_Backends(), kp::test::Backend_Name);

TEST(DemoData, TheSameSeedGivesTheSameRows) {
    QString contents[3];
    // The first two runs share a seed and the third differs. Each run gets a new database, so
    // equal contents can come only from the generator and not from rows left over.
    const std::uint64_t seeds[3] = {7, 7, 8};
    for (int i = 0; i < 3; ++i) {
        auto db = TestDatabase::Create_Empty(Backend::Sqlite);
        ASSERT_TRUE(db);
        ASSERT_TRUE(Write_Demo((*db)->Connect_String(), {40, seeds[i], kOptions.today}));
        auto connection = OdbcConnection::Open((*db)->Connect_String());
        ASSERT_TRUE(connection);
        contents[i] = Content(**connection);
    }
    // Guards the equality below: two empty texts, or two "error" answers of five characters, would
    // be equal too.
    EXPECT_GT(contents[0].size(), 10000);
    EXPECT_EQ(contents[0], contents[1]);
    EXPECT_NE(contents[0], contents[2]);
}

// Answers the exit code, or -1 when the process crashed. A program that cannot be started or needs
// more than two minutes fails the calling test through the EXPECT. KP_DEMO_DB is the program's
// path, set by the build.
int Run_Demo_Db(const QStringList& arguments, QString* standard_error = nullptr) {
    QProcess process;
    process.start(QStringLiteral(KP_DEMO_DB), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    if (standard_error) *standard_error = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(DemoDbCommand, WritesAnSqliteFileAndReplacesIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    const QString connect_string = QStringLiteral("DRIVER=SQLite3;Database=") + file;
    for (const char* students : {"25", "30"}) {
        ASSERT_EQ(Run_Demo_Db({QStringLiteral("--students"), QString::fromLatin1(students), file}),
                  0);
        // The connection ends with the loop's body, so the file is not held open when the second
        // run replaces it. The second count must be 30; rows added to the first run's would make
        // it 55.
        auto connection = OdbcConnection::Open(connect_string);
        ASSERT_TRUE(connection);
        EXPECT_EQ(Scalar(**connection, "SELECT COUNT(*) FROM KPM01 WHERE BRANCH='A'"),
                  QString::fromLatin1(students));
    }
}

TEST(DemoDbCommand, RefusesBadArgumentsAndADatabaseThatHoldsTables) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.db"));
    QString standard_error;
    // A path with characters outside ASCII ends with status 1, not the 2 of a usage error, and
    // must leave no file behind, which the empty folder shows.
    EXPECT_EQ(Run_Demo_Db({dir.filePath(QStringLiteral("演示.db"))}, &standard_error), 1);
    EXPECT_TRUE(standard_error.contains(QStringLiteral("non-ASCII")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--students", "0", file},
          QStringList{"--students", "100001", file}, QStringList{"--seed", "x", file},
          QStringList{file, file}}) {
        // Status 2 covers the malformed command lines: no target, 0 or 100001 students, a seed
        // that is not a number, and two targets.
        EXPECT_EQ(Run_Demo_Db(arguments), 2) << arguments.join(' ').toStdString();
    }
    auto db = TestDatabase::Create(Backend::Sqlite, "INSERT INTO ZTM00 (SYS_ID) VALUES ('KEEP');");
    ASSERT_TRUE(db);
    EXPECT_EQ(
        Run_Demo_Db({(*db)->Connect_String() + QStringLiteral(";PWD=Hunter2")}, &standard_error),
        1);
    // The refusal must not print the connection string with its password, since standard error may
    // end up in logs.
    EXPECT_FALSE(standard_error.contains(QStringLiteral("Hunter2")));
    auto connection = OdbcConnection::Open((*db)->Connect_String());
    ASSERT_TRUE(connection);
    // Both counts are needed: the row put in beforehand is still there, and no students were added
    // next to it.
    EXPECT_EQ(Scalar(**connection, "SELECT COUNT(*) FROM ZTM00"), "1");
    EXPECT_EQ(Scalar(**connection, "SELECT COUNT(*) FROM KPM01"), "0");
}

}  // namespace
