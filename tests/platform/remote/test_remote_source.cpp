#include "platform/remote/remote_source.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>

using namespace kp::platform;

namespace {

std::shared_ptr<HttpClient> Client(std::chrono::milliseconds timeout) {
    return std::make_shared<HttpClient>(HttpOptions{timeout, QString()});
}

QString Address(quint16 port) { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }

}  // namespace

TEST(RemoteSource, NothingListeningIsAnErrorNamingTheAddressWithoutPassword) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    RemoteSource source(Client(std::chrono::seconds(30)),
                        QStringLiteral("http://clerk:pw123@127.0.0.1:%1/q").arg(port), QString());
    const auto result = source.Run(QStringLiteral("0000000000select 1"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("127.0.0.1:%1").arg(port)));
    EXPECT_FALSE(result.error().message.contains(QStringLiteral("pw123")));
}

TEST(RemoteSource, ServiceThatNeverAnswersTimesOut) {
    // The kernel completes the connection for the backlog; nothing ever reads or answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    RemoteSource source(Client(std::chrono::milliseconds(500)), Address(silent.serverPort()),
                        QStringLiteral("key"));
    const auto result = source.Run(QStringLiteral("0000000000select 1"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("沒有回應")))
        << result.error().message.toStdString();
}

TEST(RemoteSource, OnlyHttpAndHttpsAreSpoken) {
    RemoteSource source(Client(std::chrono::seconds(2)), QStringLiteral("file:///etc/passwd"),
                        QString());
    EXPECT_FALSE(source.Run(QStringLiteral("0000000000select 1")).ok());
}
