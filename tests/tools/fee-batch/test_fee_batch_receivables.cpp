// fee-batch receivables run as a process against a fixture database over ODBC, directly and
// through the data service: the workbook's path on standard output, the exit statuses, and
// the messages on standard error.

#include "terminal_run.h"
#include "tests/query/receivable_fixture.h"
#include "xls_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kp::test::Backend;
using kp::test::InstalledTree;
using kp::test::TestDatabase;

namespace {

// An exit_code of -1 stands for a run that did not end normally. The tool's own statuses in these
// tests run from 0 to 5, so a crash can't pass for one of them.
struct BatchRun {
    int exit_code = -1;
    QString out, err;
};

// Each test runs once per backend, and SetUp builds a new database and installed tree every time.
// A test may therefore damage its data, as the one that drops a table does, without touching the
// others.
class FeeBatchReceivables : public testing::TestWithParam<Backend> {
protected:
    // The order matters: the database has to exist before Connect_Tree can join the tree to it,
    // and both must be ready before Start passes the tree's folder as --app-dir. A fatal assertion
    // or a skip here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        auto db = TestDatabase::Create(GetParam(),
                                       kp::test::Startup_Rows() + kp::test::Receivable_Rows());
        // A backend whose database can't be created is skipped with its reason, not failed. From
        // here on db_ is not null.
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        auto service = kp::test::Connect_Tree(tree_, *db_);
        ASSERT_TRUE(service) << service.error().message.toStdString();
        service_ = std::move(service).value();
    }

    // Runs the tool to its end with both output streams piped. The caller's options come after the
    // tree's --app-dir, so a second --app-dir among them follows the first; the case without
    // connect.TXT counts on the later one winning.
    BatchRun Start(const QStringList& options) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Drive C becomes a temporary folder, so a run without --out writes there and not into a
        // real export folder.
        environment.insert(QStringLiteral("KP_DRIVE_C"), drive_c_.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KP_FEE_BATCH),
                      QStringList{QStringLiteral("receivables"), QStringLiteral("--app-dir"),
                                  tree_.Exe_Dir()} +
                          options);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Tests cut this list by position, so the order of the pairs must stay: user at 0 and 1,
    // branch at 2 and 3, month at 4 and 5, out at 6 and 7. For example, mid(0, 6) drops --out, and
    // mid(0, 2) + mid(4) drops only --branch.
    QStringList Criteria(const QString& month = QStringLiteral("113/03")) const {
        return {QStringLiteral("--user"),   kp::test::kTestUser,
                QStringLiteral("--branch"), QStringLiteral("A"),
                QStringLiteral("--month"),  month,
                QStringLiteral("--out"),    out_.path()};
    }

    // Members are destroyed in reverse order, so the service goes before the database it was
    // connected to, and the tree goes last.
    InstalledTree tree_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<kp::test::DataServiceProcess> service_;  // remote kinds
    QTemporaryDir out_;
    QTemporaryDir drive_c_;
};

TEST_P(FeeBatchReceivables, SavesTheWorkbookAndPrintsItsPath) {
    const BatchRun run =
        Start(Criteria() + QStringList{QStringLiteral("--classes"), QStringLiteral("C01"),
                                       QStringLiteral("--user-name"), QStringLiteral("王 大明"),
                                       QStringLiteral("--school"), QStringLiteral("測試 幼稚園")});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty())
        << "the connection closes without a word: " << run.err.toStdString();
    const QString path = QDir(out_.path()).filePath(QStringLiteral("KP64480.xls"));
    EXPECT_EQ(run.out.trimmed(), QDir::toNativeSeparators(path));
    // The workbook must be the only file left, so a leftover temporary file would fail here.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList{QStringLiteral("KP64480.xls")});
    QString warnings;
    const auto book = kp::test::Read_Xls(path, &warnings);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject sheet = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(sheet[QStringLiteral("nrows")].toInt(), 5) << "title, headings and C01's three rows";

    // Without --out the workbook goes to the export folder under drive C.
    const QStringList without_out = Criteria().mid(0, 6);
    const BatchRun default_folder = Start(without_out);
    ASSERT_EQ(default_folder.exit_code, 0) << default_folder.err.toStdString();
    EXPECT_EQ(default_folder.out.trimmed(),
              QDir::toNativeSeparators(QDir(drive_c_.filePath(QStringLiteral("QOV_wk")))
                                           .filePath(QStringLiteral("KP64480.xls"))));
}

TEST_P(FeeBatchReceivables, ExitStatusTellsHowTheRunEnded) {
    // A plain file stands where a parent folder would be needed, so blocker/x can't be created
    // whatever rights the test runs with.
    QFile blocker(out_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Each message is a fragment looked for in standard error, not the whole text; "--month"
    // matches any complaint that names the option. The expected statuses are 1 for an output
    // folder that can't be made, 2 for bad options, 3 for no data, 4 for a failed connection and 5
    // for a refused user.
    const struct {
        const char* why;
        QStringList options;
        int exit_code;
        const char* message;
    } cases[] = {
        {"no data in the month", Criteria(QStringLiteral("112/01")), 3, "無資料！"},
        {"a user without the right",
         QStringList{QStringLiteral("--user"), QStringLiteral("NOBODY"), QStringLiteral("--branch"),
                     QStringLiteral("A"), QStringLiteral("--month"), QStringLiteral("113/03")},
         5, "您沒有使用本程式的權限！"},
        {"a mistyped month", Criteria(QStringLiteral("113/3")), 2, "--month"},
        {"a month with a hyphen", Criteria(QStringLiteral("115-12")), 2, "--month"},
        {"no campus", Criteria().mid(0, 2) + Criteria().mid(4), 2, "--branch is required"},
        {"an unknown option", Criteria() + QStringList{QStringLiteral("--open")}, 2, "'open'"},
        {"an output folder that cannot be made",
         Criteria().mid(0, 6) +
             QStringList{QStringLiteral("--out"), out_.filePath(QStringLiteral("blocker/x"))},
         1, "blocker"},
        {"no connect.TXT", Criteria() + QStringList{QStringLiteral("--app-dir"), out_.path()}, 4,
         "連線失敗！"},
    };
    for (const auto& c : cases) {
        const BatchRun run = Start(c.options);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.why << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << c.why << "\n"
                                                                    << run.err.toStdString();
        // Standard output carries nothing but the path of a saved workbook, so a caller reading it
        // gets an empty string after a failure.
        EXPECT_TRUE(run.out.isEmpty()) << c.why;
    }
    // Checked once after all the cases: none of the failed runs may have left a file beside the
    // blocker.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});
}

// On a terminal the export's steps rewrite one line of standard error, which a message ends
// before it is printed; through a pipe, as the other tests here read it, nothing of it.
TEST_P(FeeBatchReceivables, ProgressShowsOnATerminalOnly) {
    // Start pipes standard error, which would hide the progress, so the environment and leading
    // arguments are built again here. Keep them in step with Start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KP_DRIVE_C"), drive_c_.path());
    const QStringList command{QStringLiteral("receivables"), QStringLiteral("--app-dir"),
                              tree_.Exe_Dir()};
    const kp::test::TerminalRun saved =
        kp::test::Run_With_Terminal_Stderr(QStringLiteral(KP_FEE_BATCH), command + Criteria(), env);
    const QString terminal = QString::fromUtf8(saved.terminal);
    ASSERT_EQ(saved.exit_code, 0) << terminal.toStdString();
    EXPECT_EQ(saved.out.trimmed(),
              QDir::toNativeSeparators(QDir(out_.path()).filePath(QStringLiteral("KP64480.xls"))));
    // Each step begins with a carriage return and so overwrites the one before. The line feed
    // comes only after the last step, and the three spaces before it are part of the match.
    EXPECT_TRUE(terminal.contains(QStringLiteral("\r資料查詢中...\r產生 Excel 檔案...   \n")))
        << terminal.toStdString();

    const kp::test::TerminalRun no_data = kp::test::Run_With_Terminal_Stderr(
        QStringLiteral(KP_FEE_BATCH), command + Criteria(QStringLiteral("112/01")), env);
    EXPECT_EQ(no_data.exit_code, 3);
    // The line feed directly after the query step shows that the run stopped before producing a
    // workbook, and that the message starts on a line of its own.
    EXPECT_TRUE(QString::fromUtf8(no_data.terminal)
                    .contains(QStringLiteral("\r資料查詢中...\n學生應收費用查詢：無資料！\n")))
        << no_data.terminal.toStdString();

    // One month that saves a workbook and one that ends with no data, so both endings are checked
    // for stray progress text.
    for (const QString& month : {QStringLiteral("113/03"), QStringLiteral("112/01")}) {
        const BatchRun piped = Start(Criteria(month));
        EXPECT_FALSE(piped.err.contains(u'\r')) << piped.err.toStdString();
        EXPECT_FALSE(piped.err.contains(QStringLiteral("資料查詢中"))) << piped.err.toStdString();
    }
}

// A permission query that fails is a failed connection, as for notices; 5 is only a refusal.
TEST_P(FeeBatchReceivables, APermissionQueryThatFailsIsAFailedConnection) {
    // Dropped after SetUp has connected everything, so the connection settings are still good and
    // it is the permission query that fails.
    ASSERT_TRUE(db_->Execute(QStringLiteral("DROP TABLE PMT01")));
    const BatchRun run = Start(Criteria());
    EXPECT_EQ(run.exit_code, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("連線失敗！"))) << run.err.toStdString();
    // Status and text must agree: a broken query must not tell users that they lack the right.
    EXPECT_FALSE(run.err.contains(QStringLiteral("您沒有使用本程式的權限！")));
    EXPECT_TRUE(run.out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, FeeBatchReceivables, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);

}  // namespace
