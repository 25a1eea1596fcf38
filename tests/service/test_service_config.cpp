/*
 * Passes lists of setting lines straight to Parse_Service_Config and checks either the
 * configuration that comes back or the message of the error. The second argument is the directory
 * from which relative paths are resolved. The tests that expect success build on kRequired, which
 * holds the two settings parsing cannot do without. The refusal cases use a pair of their own
 * whose connect string carries a password, so that each message can be searched for it.
 */
#include "service/service_config.h"

#include <gtest/gtest.h>

using namespace kp::service;

namespace {
// The connect value has '=' signs of its own, and enc climbs out of the base directory; both
// shapes are relied on by the expectations below.
const QStringList kRequired{QStringLiteral("connect = DRIVER=SQLite3;Database=/srv/kp.db"),
                            QStringLiteral("enc = ../Report/Enc.rpt")};
}

TEST(ServiceConfig, DefaultsAndRelativePaths) {
    const auto config = Parse_Service_Config(kRequired, QStringLiteral("/etc/fee"));
    ASSERT_TRUE(config.ok()) << config.error().message.toStdString();
    EXPECT_EQ(config->listen_host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(config->listen_port, 8088);
    // Only the first '=' of the line divides key from value, so the later ones and the ';' stay in
    // the connect string.
    EXPECT_EQ(config->connect, QStringLiteral("DRIVER=SQLite3;Database=/srv/kp.db"));
    // "/etc/fee" joined with "../Report/Enc.rpt" is expected with the ".." already resolved.
    EXPECT_EQ(config->enc, QStringLiteral("/etc/Report/Enc.rpt"));
    EXPECT_TRUE(config->tls_cert.isEmpty());
    EXPECT_EQ(config->max_rows, 200000);
    // 1 << 20 is 1048576 bytes; the answer limit on the next line, 64 << 20, is 67108864.
    EXPECT_EQ(config->max_body, 1 << 20);
    EXPECT_EQ(config->max_answer, 64 << 20);
    EXPECT_EQ(config->timeout, std::chrono::seconds(30));
    EXPECT_EQ(config->idle_timeout, std::chrono::seconds(15));
    EXPECT_EQ(config->max_connections, 512);
    EXPECT_EQ(config->rule.weights, (kp::platform::SignWeights{7, 3, 11, 5, 13, 2, 17, 19}));
}

TEST(ServiceConfig, EveryKeyIsRead) {
    QStringList lines = kRequired;
    lines << QStringLiteral("listen = [::1]:9443") << QStringLiteral("tls_cert = cert.pem")
          << QStringLiteral("tls_key = /keys/key.pem") << QStringLiteral("max_rows = 50")
          << QStringLiteral("max_body = 4096") << QStringLiteral("timeout = 7")
          << QStringLiteral("workers = 3") << QStringLiteral("max_answer = 5000")
          << QStringLiteral("idle_timeout = 4") << QStringLiteral("max_connections = 77")
          << QStringLiteral("sign_weights = 1 1 1 1 1 1 1 1")
          << QStringLiteral("sign_fold = absolute");
    const auto config = Parse_Service_Config(lines, QStringLiteral("/etc/fee"));
    ASSERT_TRUE(config.ok()) << config.error().message.toStdString();
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // not part of the host.
    EXPECT_EQ(config->listen_host, QStringLiteral("::1"));
    EXPECT_EQ(config->listen_port, 9443);
    // A relative path is taken from the base directory, while the absolute tls_key below stays as
    // written.
    EXPECT_EQ(config->tls_cert, QStringLiteral("/etc/fee/cert.pem"));
    EXPECT_EQ(config->tls_key, QStringLiteral("/keys/key.pem"));
    EXPECT_EQ(config->max_rows, 50);
    EXPECT_EQ(config->max_body, 4096);
    EXPECT_EQ(config->timeout, std::chrono::seconds(7));
    EXPECT_EQ(config->workers, 3);
    EXPECT_EQ(config->max_answer, 5000);
    EXPECT_EQ(config->idle_timeout, std::chrono::seconds(4));
    EXPECT_EQ(config->max_connections, 77);
    EXPECT_EQ(config->rule.fold, kp::platform::SignFold::Absolute);

    // A port with nothing before the colon means every IPv4 address, unlike a missing listen line,
    // which gives 127.0.0.1.
    const auto all_addresses =
        Parse_Service_Config(kRequired + QStringList{QStringLiteral("listen = :8088")}, QString());
    ASSERT_TRUE(all_addresses.ok());
    EXPECT_EQ(all_addresses->listen_host, QStringLiteral("0.0.0.0"));
}

// Each pair is one setting line and the word its error message has to contain.
class BadServiceConfig : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(BadServiceConfig, IsRefusedNamingTheKeyAndNoSecret) {
    const auto [line, named] = GetParam();
    // These two lines are enough for parsing to succeed, so a refusal comes from the line appended
    // next.
    QStringList lines{QStringLiteral("connect = DRIVER=X;PWD=hunter2"), QStringLiteral("enc = e")};
    lines.append(QString::fromUtf8(line));
    const auto config = Parse_Service_Config(lines, QString());
    ASSERT_FALSE(config.ok()) << line;
    EXPECT_TRUE(config.error().message.contains(QString::fromUtf8(named)))
        << config.error().message.toStdString();
    EXPECT_FALSE(config.error().message.contains(QStringLiteral("hunter2")));
}

// 99999 is above the highest port, 65535. A certificate without its key is reported by the key
// that is absent. The last case repeats connect, so a second value is refused rather than
// replacing the first.
INSTANTIATE_TEST_SUITE_P(ServiceConfig, BadServiceConfig,
                         testing::Values(std::make_pair("listen = 127.0.0.1", "listen"),
                                         std::make_pair("listen = host:99999", "listen"),
                                         std::make_pair("tls_cert = c.pem", "tls_key"),
                                         std::make_pair("max_rows = 0", "max_rows"),
                                         std::make_pair("max_body = 10", "max_body"),
                                         std::make_pair("workers = many", "workers"),
                                         std::make_pair("timeout = 0", "timeout"),
                                         std::make_pair("sign_fold = xor", "sign_fold"),
                                         std::make_pair("conect = x", "conect"),
                                         std::make_pair("connect = DRIVER=Y;PWD=hunter2",
                                                        "connect")));

// Each list leaves out one of the two required settings and keeps the other.
TEST(ServiceConfig, ConnectAndEncAreRequired) {
    EXPECT_FALSE(Parse_Service_Config({QStringLiteral("enc = e")}, QString()).ok());
    EXPECT_FALSE(Parse_Service_Config({QStringLiteral("connect = x")}, QString()).ok());
}
