// The service refuses to start, with a message and a non-zero exit status, on every setting
// it cannot work with, and prints no secret while doing so.

#include "tests/service/support/data_service_process.h"
#include "tests/support/test_database.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp::test;

TEST(ServiceStartup, BadSettingsEndTheServiceWithAMessage) {
    QTemporaryDir dir;
    // Holds a port for the port_in_use case. It has to stay open until the loop is done, or the
    // service could bind that port and start.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    auto db = TestDatabase::Create(Backend::Sqlite);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    const QString connect = (*db)->Connect_String();
    // Nothing is created at this path; the last check of the test looks for it again.
    const QString missing_file = dir.filePath(QStringLiteral("missing.db"));
    const QStringList enc{kTestSignKey};
    // Each case breaks one thing, so that its message can be traced to that setting. The name
    // labels failures, and enc holds the lines of the secrets file. The PostgreSQL case points at
    // port 1 on loopback, where no server is expected, and sets a timeout to keep the wait short;
    // it is also the case whose connect string holds the password searched for below.
    const struct {
        const char* name;
        QStringList config;
        QStringList enc;
        const char* message;
    } cases[] = {
        {"no_connect", {QStringLiteral("enc = Enc.rpt")}, enc, "connect"},
        {"no_enc_file",
         {QStringLiteral("connect = ") + connect, QStringLiteral("enc = Missing.rpt")},
         {},
         "enc"},
        {"unknown_key",
         {QStringLiteral("connect = ") + connect, QStringLiteral("enc = Enc.rpt"),
          QStringLiteral("max_row = 5")},
         enc,
         "max_row"},
        {"unreachable_database",
         {QStringLiteral("connect = DRIVER=PostgreSQL Unicode;Server=127.0.0.1;Port=1;"
                         "Database=x;Uid=u;PWD=hunter2;"),
          QStringLiteral("enc = Enc.rpt"), QStringLiteral("timeout = 5")},
         enc,
         "資料庫連線失敗"},
        {"missing_sqlite_file",
         {QStringLiteral("connect = DRIVER=SQLite3;Database=") + missing_file,
          QStringLiteral("enc = Enc.rpt")},
         enc,
         "無法唯讀開啟 SQLite 資料庫"},
        {"missing_tls_files",
         {QStringLiteral("connect = ") + connect, QStringLiteral("enc = Enc.rpt"),
          QStringLiteral("listen = 127.0.0.1:0"), QStringLiteral("tls_cert = none.pem"),
          QStringLiteral("tls_key = none.key")},
         enc,
         "TLS"},
        {"port_in_use",
         {QStringLiteral("connect = ") + connect, QStringLiteral("enc = Enc.rpt"),
          QStringLiteral("listen = 127.0.0.1:%1").arg(taken.serverPort())},
         enc,
         "無法在"},
    };
    for (const auto& c : cases) {
        const ServiceExit result = Run_Service_To_End(c.config, c.enc);
        // Exactly 1 is asked for, not just non-zero, so that a crash does not pass for an orderly
        // refusal.
        EXPECT_EQ(result.exit_code, 1) << c.name << ": " << result.output.toStdString();
        // The expected words are UTF-8 in the table, some of them Chinese, and need decoding
        // before the comparison.
        EXPECT_TRUE(result.output.contains(QString::fromUtf8(c.message)))
            << c.name << ": " << result.output.toStdString();
        EXPECT_FALSE(result.output.contains(QStringLiteral("hunter2"))) << c.name;
        EXPECT_FALSE(result.output.contains(kTestSignKey)) << c.name;
    }
    // SQLite creates a missing file when it is opened in its default mode, so the error message
    // alone would not show that the disk was left untouched.
    EXPECT_FALSE(QFileInfo::exists(missing_file)) << "a missing database must not be created";
}

// Secrets under which every text gets the same signature, or whose key anyone knows.
TEST(ServiceStartup, SecretsThatProtectNothingEndTheServiceWithAMessage) {
    auto db = TestDatabase::Create(Backend::Sqlite);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    // Complete and workable settings, with port 0 letting the system pick a free one, so that what
    // stops the service is the secret or the weights of the case.
    const QStringList config{QStringLiteral("connect = ") + (*db)->Connect_String(),
                             QStringLiteral("enc = Enc.rpt"),
                             QStringLiteral("listen = 127.0.0.1:0")};
    // In zero_products neither the key nor the weights are all zero. The key alternates NUL and
    // 'a' over 20 characters and the weights alternate 7 and 0, so the pairs give 0 * 7 = 0 and 97
    // * 0 = 0 all the way along. Checking key and weights separately would miss this.
    const struct {
        const char* name;
        QStringList enc;
        QStringList more_config;
    } cases[] = {
        {"empty_key", {QString()}, {}},
        {"blank_key", {QStringLiteral("      "), kTestAccessKey}, {}},
        {"nul_key", {QString(20, QChar(0)), kTestAccessKey}, {}},
        {"zero_weights", {kTestSignKey}, {QStringLiteral("sign_weights = 0 0 0 0 0 0 0 0")}},
        {"zero_products",
         {QString(QStringLiteral("\u0000a")).repeated(10)},
         {QStringLiteral("sign_weights = 7 0 7 0 7 0 7 0")}},
    };
    for (const auto& c : cases) {
        const ServiceExit result = Run_Service_To_End(config + c.more_config, c.enc);
        EXPECT_EQ(result.exit_code, 1) << c.name << ": " << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("無法保護")))
            << c.name << ": " << result.output.toStdString();
        // The refusal has to come before the service reports that it is listening, not after a
        // short time of serving.
        EXPECT_FALSE(result.output.contains(QStringLiteral("listening"))) << c.name;
    }
}
