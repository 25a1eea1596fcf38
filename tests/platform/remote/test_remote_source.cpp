#include "platform/remote/remote_source.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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

namespace {

// The proxy variables of one case, set for the life of the object and put back after it.
class ProxyVariables {
public:
    explicit ProxyVariables(const std::vector<std::pair<const char*, QByteArray>>& values) {
        for (const char* name : kNames) {
            saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
        for (const auto& [name, value] : values) qputenv(name, value);
    }
    ~ProxyVariables() {
        for (const auto& [name, value, was_set] : saved_)
            was_set ? void(qputenv(name, value)) : void(qunsetenv(name));
    }
    ProxyVariables(const ProxyVariables&) = delete;
    ProxyVariables& operator=(const ProxyVariables&) = delete;

private:
    static constexpr const char* kNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                             "no_proxy",    "NO_PROXY"};
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

struct ProxyCase {
    const char* name;
    const char* scheme;
    std::vector<std::pair<const char*, const char*>> variables;  // "PROXY": the listener
    bool through_proxy;
};

void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class ProxyFromEnvironment : public testing::TestWithParam<ProxyCase> {};

}  // namespace

// The query goes to the proxy the environment names for its scheme, as libcurl picks it, and
// straight to the service for a host the environment exempts. The proxy here takes the
// connection and never answers; the service's address has nothing listening.
TEST_P(ProxyFromEnvironment, IsUsedAsLibcurlChoosesIt) {
    const ProxyCase& c = GetParam();
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 nothing_there = closed.serverPort();
    closed.close();
    const QByteArray proxy_address = "127.0.0.1:" + QByteArray::number(proxy.serverPort());

    std::vector<std::pair<const char*, QByteArray>> values;
    for (const auto& [name, value] : c.variables)
        values.emplace_back(name,
                            value == std::string_view("PROXY") ? proxy_address : QByteArray(value));
    const ProxyVariables set(values);
    RemoteSource source(
        Client(std::chrono::milliseconds(700)),
        QStringLiteral("%1://127.0.0.1:%2/").arg(QLatin1String(c.scheme)).arg(nothing_there),
        QString());
    const auto result = source.Run(QStringLiteral("0000000000select 1"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(proxy.waitForNewConnection(0), c.through_proxy)
        << result.error().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    RemoteSource, ProxyFromEnvironment,
    testing::Values(
        ProxyCase{"HttpProxyForHttp", "http", {{"http_proxy", "PROXY"}}, true},
        ProxyCase{"UpperCaseHttpProxyIsNotRead", "http", {{"HTTP_PROXY", "PROXY"}}, false},
        ProxyCase{"HttpsProxyForHttps", "https", {{"https_proxy", "PROXY"}}, true},
        ProxyCase{"UpperCaseHttpsProxyForHttps", "https", {{"HTTPS_PROXY", "PROXY"}}, true},
        ProxyCase{"HttpsProxyIsNotForHttp", "http", {{"https_proxy", "PROXY"}}, false},
        ProxyCase{"AllProxyForEither", "http", {{"ALL_PROXY", "PROXY"}}, true},
        ProxyCase{"EmptyOwnVariableFallsToAllProxy",
                  "https",
                  {{"https_proxy", ""}, {"all_proxy", "PROXY"}},
                  true},
        ProxyCase{"NoProxyExemptsTheHost",
                  "http",
                  {{"http_proxy", "PROXY"}, {"no_proxy", "127.0.0.1"}},
                  false},
        ProxyCase{"UpperCaseNoProxyExemptsTheHost",
                  "https",
                  {{"https_proxy", "PROXY"}, {"NO_PROXY", "*"}},
                  false}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });
