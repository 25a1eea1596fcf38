#include "platform/remote/remote_settings.h"

#include <gtest/gtest.h>

using namespace kp::platform;

TEST(KeyValues, ReadsKeysWithoutRegardToCaseAndSkipsCommentsAndBlanks) {
    const auto values = Parse_Key_Values(
        {QStringLiteral("# a comment"), QString(), QStringLiteral("  Listen = 127.0.0.1:9 "),
         QStringLiteral("connect=DRIVER=SQLite3;Database=a b.db")},
        {QStringLiteral("listen"), QStringLiteral("connect")});
    ASSERT_TRUE(values.ok()) << values.error().message.toStdString();
    EXPECT_EQ(values->at(QStringLiteral("listen")), QStringLiteral("127.0.0.1:9"));
    EXPECT_EQ(values->at(QStringLiteral("connect")),
              QStringLiteral("DRIVER=SQLite3;Database=a b.db"));
}

TEST(KeyValues, RefusesMalformedLinesWithoutQuotingValues) {
    const QStringList known{QStringLiteral("connect")};
    const QStringList bad[] = {
        {QStringLiteral("PWD-secret")},           // no "="
        {QStringLiteral("conect = PWD=secret")},  // unknown key
        {QStringLiteral("connect = PWD=secret"), QStringLiteral("connect = PWD=secret")},
    };
    for (const QStringList& lines : bad) {
        const auto values = Parse_Key_Values(lines, known);
        ASSERT_FALSE(values.ok());
        EXPECT_FALSE(values.error().message.contains(QStringLiteral("secret")));
        EXPECT_TRUE(values.error().message.contains(QStringLiteral("第")));
    }
}

TEST(RemoteSettings, DefaultsWhenNothingIsSet) {
    const auto settings = Parse_Remote_Settings({});
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings->rule.weights, Default_Sign_Rule().weights);
    EXPECT_EQ(settings->rule.fold, SignFold::Unsigned);
    EXPECT_EQ(settings->timeout, std::chrono::seconds(30));
    EXPECT_TRUE(settings->ca_file.isEmpty());
}

TEST(RemoteSettings, ReadsEveryKey) {
    const auto settings = Parse_Remote_Settings(
        {QStringLiteral("sign_weights = 1, 2 3,4 5 6 7 -8"), QStringLiteral("sign_fold = Low15"),
         QStringLiteral("timeout = 5"), QStringLiteral("ca_file = /etc/school-ca.pem")});
    ASSERT_TRUE(settings.ok()) << settings.error().message.toStdString();
    EXPECT_EQ(settings->rule.weights, (SignWeights{1, 2, 3, 4, 5, 6, 7, -8}));
    EXPECT_EQ(settings->rule.fold, SignFold::Low15);
    EXPECT_EQ(settings->timeout, std::chrono::seconds(5));
    EXPECT_EQ(settings->ca_file, QStringLiteral("/etc/school-ca.pem"));
}

class BadRemoteSetting : public testing::TestWithParam<const char*> {};

TEST_P(BadRemoteSetting, IsRefused) {
    EXPECT_FALSE(Parse_Remote_Settings({QString::fromUtf8(GetParam())}).ok()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(RemoteSettings, BadRemoteSetting,
                         testing::Values("sign_weights = 1 2 3 4 5 6 7",
                                         "sign_weights = 1 2 3 4 5 6 7 8 9",
                                         "sign_weights = 1 2 3 4 5 6 7 x",
                                         "sign_weights = 1 2 3 4 5 6 7 2147483648",
                                         "sign_fold = rot13", "timeout = 0", "timeout = 3601",
                                         "timeout = 2.5", "timeout =", "keys = 1"));
