// KP63370 and KP64480 started as processes in remote mode without a display (offscreen): when
// nothing listens at the service's address or the service refuses the signature, the program
// says "連線失敗！" on standard error and ends non-zero before any window, never waiting on a
// message box that no one can close, and never shows a key.

#include "tests/support/test_program.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

using kp::test::Backend;
using kp::test::InstalledTree;
using kp::test::TestDatabase;

namespace {

struct ProgramRun {
    int exit_code = -1;  // -1: still running after a minute (then killed), or crashed
    QString standard_error;
};

class RemoteStartupProcess : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        auto db = TestDatabase::Create(Backend::RemoteSqlite, kp::test::Startup_Rows());
        ASSERT_TRUE(db) << db.error().message.toStdString();
        db_ = std::move(db).value();
        // The program finds connect.TXT beside itself, so it runs from the tree.
        program_ = tree_.Exe_Dir() + QString::fromLatin1(GetParam());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KP_EXEFILE_DIR "/") + GetParam(), program_));
    }

    ProgramRun Start() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program_, {kp::test::kTestUser, QStringLiteral("測試員"), QStringLiteral("A"),
                                 QStringLiteral("幼稚園")});
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {-1, QString::fromUtf8(process.readAllStandardError())};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    InstalledTree tree_;
    std::unique_ptr<TestDatabase> db_;
    QString program_;
};

TEST_P(RemoteStartupProcess, ConnectionFailedOnStandardErrorAndANonZeroEnd) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 free_port = probe.serverPort();
    probe.close();
    auto service = kp::test::Connect_Tree(tree_, *db_);
    ASSERT_TRUE(service) << service.error().message.toStdString();
    const QString guessed_key = QStringLiteral("guessed sign key");

    const struct {
        const char* why;
        QString connect;
        QStringList enc;
    } cases[] = {
        {"nothing listens at the address",
         QStringLiteral("http://127.0.0.1:%1/").arg(free_port),
         {kp::test::kTestSignKey, kp::test::kTestAccessKey}},
        {"the service refuses the signature",
         (*service)->Address(),
         {guessed_key, kp::test::kTestAccessKey}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tree_.Write_Connect(c.connect));
        ASSERT_TRUE(tree_.Write_Lines(QStringLiteral("Report/Enc.rpt"), c.enc));
        const ProgramRun run = Start();
        EXPECT_EQ(run.exit_code, 1) << c.why << ": " << run.standard_error.toStdString();
        EXPECT_TRUE(run.standard_error.contains(QStringLiteral("連線失敗！")))
            << c.why << ": " << run.standard_error.toStdString();
        for (const QString& key : c.enc) EXPECT_FALSE(run.standard_error.contains(key)) << c.why;
    }
    EXPECT_TRUE((*service)->Output(1).contains(QStringLiteral("outcome=bad_signature")))
        << (*service)->Output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, RemoteStartupProcess, testing::Values("KP63370", "KP64480"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
