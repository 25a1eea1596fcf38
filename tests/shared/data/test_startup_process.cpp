// Start-up as a real process: the probe (the programs' start-up alone) and KP63370 and KP64480
// themselves end with a non-zero status and the message on standard error for every failure,
// without a window and without showing the password of the connection string.

#include "tests/support/test_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <tuple>

using kp::test::Backend;
using kp::test::InstalledTree;
using kp::test::TestDatabase;

namespace {

struct ProgramRun {
    int exit_code = -1;
    QString standard_error;
};

// The probe runs the programs' start-up and ends when it passes; the real programs would then
// open their window, so they are started only where start-up fails.
constexpr const char* kProbe = "startup_probe";

class StartupProcessTest : public testing::TestWithParam<std::tuple<Backend, const char*>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        auto db = TestDatabase::Create(std::get<0>(GetParam()), kp::test::Startup_Rows());
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        ASSERT_TRUE(tree_.Write_Connect(db_->Connect_String()));
        // The program finds connect.TXT beside itself, so it runs from the tree.
        const QString name = QString::fromLatin1(std::get<1>(GetParam()));
        const bool probe = name == QLatin1String(kProbe);
        program_ = tree_.Exe_Dir() + (probe ? QStringLiteral("KP63370") : name);
        ASSERT_TRUE(QFile::copy(
            probe ? QStringLiteral(KP_STARTUP_PROBE) : QStringLiteral(KP_EXEFILE_DIR "/") + name,
            program_));
    }

    ProgramRun Start(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A desktop session has one; without it Qt would print a warning of its own.
        const QString runtime = tree_.Root() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(environment);
        process.start(program_, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    InstalledTree tree_;
    std::unique_ptr<TestDatabase> db_;
    QString program_;
};

const QStringList kArguments = {kp::test::kTestUser, QStringLiteral("測試員"), QStringLiteral("A"),
                                QStringLiteral("幼稚園")};

class ProbeStartupTest : public StartupProcessTest {};

TEST_P(ProbeStartupTest, EndsWithZeroWhenStartUpPasses) {
    const ProgramRun run = Start(kArguments);
    EXPECT_EQ(run.exit_code, 0) << run.standard_error.toStdString();
}

TEST_P(StartupProcessTest, EndsNonZeroOnEveryStartUpFailure) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
        QStringList arguments;
        const char* message;  // nullptr: nothing is shown
    };
    const Case cases[] = {
        {"no arguments", [] {}, {}, nullptr},
        {"refused", [] {}, {QStringLiteral("STRANGER")}, "您沒有使用本程式的權限！"},
        {"probe table empty", [this] { ASSERT_TRUE(db_->Execute("DELETE FROM ZTM00")); },
         kArguments, "連線失敗！"},
        {"connect.TXT missing",
         [this] { ASSERT_TRUE(QFile::remove(tree_.Exe_Dir() + "connect.TXT")); }, kArguments,
         "連線失敗！"},
    };
    for (const Case& c : cases) {
        c.arrange();
        const ProgramRun run = Start(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << c.why;
        if (c.message)
            EXPECT_TRUE(run.standard_error.contains(QString::fromUtf8(c.message)))
                << c.why << ": " << run.standard_error.toStdString();
        else
            EXPECT_TRUE(run.standard_error.isEmpty()) << c.why;
    }
}

TEST_P(StartupProcessTest, NeverShowsThePasswordOfTheConnectionString) {
    ASSERT_TRUE(tree_.Write_Connect(
        "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Uid=nobody;PWD=Hunter2"));
    const ProgramRun unreachable = Start(kArguments);
    ASSERT_TRUE(tree_.Write_Connect("DRIVER={No Such Driver};PWD=Hunter2"));
    const ProgramRun no_driver = Start(kArguments);
    for (const ProgramRun& run : {unreachable, no_driver}) {
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.standard_error.contains(QStringLiteral("連線失敗！")));
        EXPECT_FALSE(run.standard_error.contains(QStringLiteral("Hunter2")))
            << run.standard_error.toStdString();
    }
}

std::string Case_Name(const testing::TestParamInfo<StartupProcessTest::ParamType>& info) {
    return kp::test::Backend_Text(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(Backends, StartupProcessTest,
                         testing::Combine(kp::test::All_Backends(),
                                          testing::Values(kProbe, "KP63370", "KP64480")),
                         Case_Name);
INSTANTIATE_TEST_SUITE_P(Backends, ProbeStartupTest,
                         testing::Combine(kp::test::All_Backends(), testing::Values(kProbe)),
                         Case_Name);

}  // namespace
