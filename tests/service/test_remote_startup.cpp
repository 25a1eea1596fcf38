// Start-up and the gateway in remote mode: connect.TXT names the data service, Enc.rpt holds
// the keys, the probe reads FNC01, and every way the service can be missing, wrong or gone
// ends in "連線失敗！" or a query error, never in a hang.

#include "platform/remote/remote_settings.h"
#include "shared/base/messages.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"
#include "shared/data/remote_mode.h"
#include "shared/data/startup.h"
#include "tests/support/test_program.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace kp;
using kp::test::Backend;
using kp::test::DataServiceProcess;
using kp::test::InstalledTree;
using kp::test::TestDatabase;

namespace {

// Each test runs the real start-up in an installed tree whose connect file points at a data
// service process over a seeded database, then judges the outcome, the process-wide context and
// the captured messages. The tree and the service must hold the same keys and the same signing
// rule, so most failures are made by changing one side only. Queries after start-up use the
// context it left behind, which is why Start comes before them. In the seed a user reaches a
// program through PMC01, PMT03 and PMT01 together.
const char* const kRows =
    "INSERT INTO ZTM00 (SYS_ID, SYS_NAME) VALUES ('KP', '幼稚園');"
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', '學生繳費通知單列印');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('BOTH', '王');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('O''NEIL', '歐');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('NOGROUP', '林');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('ONLY70', '陳');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('BOTH', 'ADMIN');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('O''NEIL', 'ADMIN');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('ONLY70', 'NOTICE');"
    "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('林𠀋😀', '林');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('林𠀋😀', 'NOTICE');"
    "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('GHOST', 'ADMIN');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('ADMIN', 'KP10000');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('ADMIN', 'KP63370');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('ADMIN', 'KP64480');"
    "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('NOTICE', 'KP63370');";

// The storage is the parameter; the program always reaches it through the service.
class RemoteStartupTest : public testing::TestWithParam<Backend> {
protected:
    // The order matters: the service needs the database's connect string, so the database comes
    // first. A storage that cannot be created skips the test instead of failing it.
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        auto db = TestDatabase::Create(GetParam(), kRows);
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        Start_Service({});
        Write_Keys({test::kTestSignKey, test::kTestAccessKey});
    }
    // The context outlives the fixture, so without this the next test would begin with this one's
    // mode and keys.
    void TearDown() override { Reset_Context(); }

    // Replaces the running service, if there is one, with a new process over the same database,
    // and points the tree at its address. The old one is let go first. The extra lines go to the
    // service's configuration only; a test that changes the signing rule must write the tree's
    // Remote.txt as well.
    void Start_Service(const QStringList& more_config) {
        service_.reset();
        auto service = DataServiceProcess::Start(
            {db_->Connect_String(), {test::kTestSignKey, test::kTestAccessKey}, more_config});
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        service_ = std::move(service).value();
        ASSERT_TRUE(tree_.Write_Connect(service_->Address()));
    }
    // The order of the lines carries the meaning: the signing key is first and the access key
    // second. A list with one entry therefore leaves out the access key.
    void Write_Keys(const QStringList& enc_lines) {
        ASSERT_TRUE(tree_.Write_Lines(QStringLiteral("Report/Enc.rpt"), enc_lines));
    }

    StartupOutcome Start(const QString& user, const QString& program = QStringLiteral("KP63370")) {
        return test::Run_Startup_In(
            tree_, program,
            {user, QStringLiteral("名"), QStringLiteral("A"), QStringLiteral("禾穗幼稚園")});
    }

    // Members are destroyed in reverse order, so the service goes before the database it reads,
    // and the tree goes after both.
    InstalledTree tree_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<DataServiceProcess> service_;
    MessageCapture messages_;
};

TEST_P(RemoteStartupTest, ConnectsThroughTheServiceAndLoadsTheKeys) {
    ASSERT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    const ProgramContext& context = Context();
    EXPECT_EQ(context.Connect_Mode, ConnectMode::Remote);
    EXPECT_EQ(context.Connect_String, service_->Address());
    // In remote mode the program holds no database connection of its own; the service's address
    // stands in the connect string instead.
    EXPECT_FALSE(context.Db_Connection);
    // The signing key is kept in the form that Make_Sign_Key gives it, while the access key is
    // kept as the text of its line.
    EXPECT_EQ(context.Sign_Key, platform::Make_Sign_Key(test::kTestSignKey));
    EXPECT_EQ(context.Access_Key, test::kTestAccessKey);
    // No Remote.txt has been written here, so the default weights must apply.
    EXPECT_EQ(context.Sign_Rule.weights, platform::Default_Sign_Rule().weights);
    EXPECT_TRUE(messages_.messages().empty());
}

TEST_P(RemoteStartupTest, ChecksThePermissionOfTheProgram) {
    struct Case {
        const char* user;
        const char* program;
        bool allowed;
    };
    // A user needs both a PMC01 row and a group that holds the program. NOGROUP has the first
    // without a group, GHOST has a group without the first, and ONLY70 is in NOTICE, which grants
    // KP63370 but not KP64480. The names with quotes must be compared as plain text: one matches a
    // stored user, while the ones that contain SQL match nobody and are simply refused.
    for (const Case& c : {
             Case{"BOTH", "KP64480", true},
             Case{"O'NEIL", "KP63370", true},
             Case{"ONLY70", "KP63370", true},
             Case{"ONLY70", "KP64480", false},
             Case{"NOGROUP", "KP63370", false},
             Case{"GHOST", "KP63370", false},
             Case{"x' OR '1'='1", "KP63370", false},
             Case{"林𠀋😀", "KP63370", true},  // outside the BMP: reaches the query whole
             Case{"😀", "KP63370", false},
             Case{"x'; DELETE FROM PMC01; --", "KP63370", false},
         }) {
        // Every case shares the fixture's capture, so the count below would otherwise include
        // earlier refusals.
        messages_.clear();
        const StartupOutcome outcome =
            Start(QString::fromUtf8(c.user), QString::fromUtf8(c.program));
        EXPECT_EQ(outcome, c.allowed ? StartupOutcome::Ready : StartupOutcome::Refused)
            << c.user << " " << c.program;
        // A refusal is told exactly once, and a permitted start says nothing.
        EXPECT_EQ(messages_.messages().size(), c.allowed ? 0u : 1u) << c.user;
    }
}

// The two deletions add up: with ZTM00 empty the start still succeeds, and only emptying FNC01 as
// well makes it fail. A service that answers with a count of 0 is thus treated as a failed
// connection.
TEST_P(RemoteStartupTest, ProbesFnc01NotZtm00) {
    ASSERT_TRUE(db_->Execute("DELETE FROM ZTM00"));
    EXPECT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    ASSERT_TRUE(db_->Execute("DELETE FROM FNC01"));
    EXPECT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::ConnectionFailed);
}

TEST_P(RemoteStartupTest, EveryWrongOrMissingPieceIsAFailedConnection) {
    // Must stay in scope for the whole loop, because its port is read only when its case is
    // arranged.
    QTcpServer silent;  // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The step is a function, not a value, so that it runs inside the loop, after the working
    // state has been restored.
    struct Case {
        const char* why;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"Enc.rpt missing", [&] { ASSERT_TRUE(QFile::remove(tree_.Report_Dir() + "Enc.rpt")); }},
        {"another signing key",
         [&] {
             Write_Keys({QStringLiteral("guessed key"), test::kTestAccessKey});
         }},
        {"wrong access key",
         [&] {
             Write_Keys({test::kTestSignKey, QStringLiteral("wrong")});
         }},
        {"no access key", [&] { Write_Keys({test::kTestSignKey}); }},
        {"other weights than the service",
         [&] {
             // Only the program's side is changed; the service keeps its own weights, so the two
             // compute different signatures for the same text.
             ASSERT_TRUE(
                 tree_.Write_Lines("Report/Remote.txt", {"sign_weights = 1 2 3 4 5 6 7 8"}));
         }},
        {"malformed Remote.txt",
         [&] { ASSERT_TRUE(tree_.Write_Lines("Report/Remote.txt", {"timeout = soon"})); }},
        {"nothing at the address",
         [&] { ASSERT_TRUE(tree_.Write_Connect("http://127.0.0.1:1/")); }},
        {"service that never answers",
         [&] {
             ASSERT_TRUE(tree_.Write_Connect(
                 QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
             // Keeps the wait for the silent server to about a second.
             ASSERT_TRUE(tree_.Write_Lines("Report/Remote.txt", {"timeout = 1"}));
         }},
        {"service stopped", [&] { EXPECT_EQ(service_->Stop(), 0); }},
    };
    for (const Case& c : cases) {
        // Service, keys and settings are all put back before each case, so that the arranged fault
        // is the only one. Starting the service also rewrites the connect file, which undoes the
        // cases that point it elsewhere.
        Start_Service({});
        Write_Keys({test::kTestSignKey, test::kTestAccessKey});
        // The result is ignored because in most cases there is no such file to remove.
        QFile::remove(tree_.Report_Dir() + "Remote.txt");
        c.arrange();
        messages_.clear();
        EXPECT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::ConnectionFailed) << c.why;
        // Has to stop the test on a wrong count, since the first message is read next.
        ASSERT_EQ(messages_.messages().size(), 1u) << c.why;
        EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("連線失敗！")) << c.why;
        EXPECT_EQ(messages_.messages()[0].title, QStringLiteral("檢查"));
    }
}

// A key or rule under which every text has the same signature, or the key is known to all,
// is refused before it signs anything.
TEST_P(RemoteStartupTest, SecretsThatProtectNothingAreAFailedConnection) {
    // Shows that the tree and the service work together beforehand, so the failures below come
    // from the keys and weights alone.
    ASSERT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    // Ten repeats of NUL and "a" make 20 characters with a zero at each even index. Paired with
    // the weights 7 0 7 0, the products are 0 × 7 and 97 × 0, so neither the key nor the weights
    // are all zero and yet nothing is left of the key.
    const QString every_other_nul = QString(QStringLiteral("\u0000a")).repeated(10);
    const struct {
        const char* why;
        QStringList enc;
        QStringList remote;
    } cases[] = {
        {"empty Enc.rpt", {QString()}, {}},
        {"blank key", {QStringLiteral("     "), test::kTestAccessKey}, {}},
        {"key of NUL characters", {QString(20, QChar(0)), test::kTestAccessKey}, {}},
        {"weights all 0", {test::kTestSignKey}, {"sign_weights = 0 0 0 0 0 0 0 0"}},
        {"every product 0", {every_other_nul}, {"sign_weights = 7 0 7 0 7 0 7 0"}},
    };
    for (const auto& c : cases) {
        Write_Keys(c.enc);
        // Weights written for an earlier case would otherwise still apply to this one.
        QFile::remove(tree_.Report_Dir() + "Remote.txt");
        if (!c.remote.isEmpty()) {
            ASSERT_TRUE(tree_.Write_Lines("Report/Remote.txt", c.remote));
        }
        // Loading is called directly as well, because start-up shows only its general message and
        // the exact reason can be seen only in this status.
        const Status loaded = Load_Sign_Key();
        ASSERT_FALSE(loaded.ok()) << c.why;
        EXPECT_TRUE(loaded.error().message.contains(QStringLiteral("無法保護"))) << c.why;
        messages_.clear();
        EXPECT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::ConnectionFailed) << c.why;
        ASSERT_EQ(messages_.messages().size(), 1u) << c.why;
        EXPECT_EQ(messages_.messages()[0].text, QStringLiteral("連線失敗！")) << c.why;
    }
}

TEST_P(RemoteStartupTest, SharedSigningRuleFromRemoteTxtAndServiceConfig) {
    // The weights include a negative number, a zero and 2147483647, the largest signed 32-bit
    // value, so both sides must agree on sign and overflow too, not just on small sums.
    Start_Service({QStringLiteral("sign_weights = 101 -7 3 0 65535 2 2147483647 9"),
                   QStringLiteral("sign_fold = low15")});
    // Must state the same rule as the service's configuration and be written before Start, which
    // loads it. The first line also shows that a line beginning with # is passed over.
    ASSERT_TRUE(tree_.Write_Lines(
        "Report/Remote.txt",
        {"# the school's own rule", "sign_weights = 101 -7 3 0 65535 2 2147483647 9",
         "sign_fold = low15", "timeout = 10"}));
    ASSERT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    EXPECT_EQ(Context().Sign_Rule.fold, platform::SignFold::Low15);
    // Double-byte characters in the text are signed under the same rule on both sides.
    QString sql =
        QStringLiteral("select FUNC_NAME from FNC01 where FUNC_NAME='學生繳費通知單列印'");
    // The query succeeds only if the service computes the same signature for this text as the
    // program did.
    ASSERT_TRUE(Open_Query(sql));
    EXPECT_EQ(Query_Result().RecordCount(), 1);
    Close_Query();
}

TEST_P(RemoteStartupTest, SignSqlPutsTheSignatureBeforeTheTextInRemoteModeOnly) {
    ASSERT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    QString sql = QStringLiteral("select 1");
    EXPECT_TRUE(Sign_Sql(sql));
    // Ten characters of signature and the eight of "select 1" make 18, so the statement itself
    // begins at index 10.
    EXPECT_EQ(sql.size(), 18);
    EXPECT_EQ(sql.mid(10), QStringLiteral("select 1"));
    // Checking with the same key and rule gives back the text without its signature.
    EXPECT_EQ(platform::Verify_Signed_Text(sql, Context().Sign_Key, platform::Default_Sign_Rule()),
              QStringLiteral("select 1"));

    // Open_Query replaces the caller's text by the signed text.
    QString probe = QStringLiteral("select Count(*) from FNC01");
    ASSERT_TRUE(Open_Query(probe));
    EXPECT_EQ(probe.mid(10), QStringLiteral("select Count(*) from FNC01"));
    Close_Query();

    // Leaves remote mode, so the same call must now return false and leave the text alone.
    Reset_Context();
    QString direct = QStringLiteral("select 1");
    EXPECT_FALSE(Sign_Sql(direct));
    EXPECT_EQ(direct, QStringLiteral("select 1"));
}

TEST_P(RemoteStartupTest, AQueryAfterTheServiceStoppedFailsAndLeavesNoRows) {
    ASSERT_EQ(Start(QStringLiteral("BOTH")), StartupOutcome::Ready);
    QString sql = QStringLiteral("select FUNC_ID from FNC01");
    ASSERT_TRUE(Open_Query(sql));
    // A row must be present first, or the count of 0 after the failure would prove nothing.
    ASSERT_EQ(Query_Result().RecordCount(), 1);

    EXPECT_EQ(service_->Stop(), 0);
    // A new string is needed because the first Open_Query left its signed text in sql.
    QString next = QStringLiteral("select FUNC_ID from FNC01");
    const Status status = Open_Query(next);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("遠端資料服務")))
        << status.error().message.toStdString();
    // The failed query must also clear the earlier result, so that a caller cannot go on reading
    // old rows as if they were new.
    EXPECT_EQ(Query_Result().RecordCount(), 0);
    QString scalar = QStringLiteral("select Count(*) from FNC01");
    EXPECT_FALSE(Get_Scalar(scalar));
}

INSTANTIATE_TEST_SUITE_P(Backends, RemoteStartupTest, kp::test::All_Backends(),
                         kp::test::Backend_Name);

}  // namespace
