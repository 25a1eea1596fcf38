// The service's HTTP: what it reads of a request (the method, whether the client keeps the
// connection, the body) and the head it answers with, then the built program on loopback
// answering what clients other than ours may send: other methods, HTTP/1.0, closing clients,
// requests sent back to back in one piece.

#include "platform/remote/remote_settings.h"
#include "platform/remote/signature.h"
#include "platform/remote/wire_protocol.h"
#include "service/http_exchange.h"
#include "tests/service/support/data_service_process.h"
#include "tests/service/support/raw_connection.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace kp;
using kp::service::HttpRequest;
using kp::service::KeepAlive;
using kp::test::RawConnection;

namespace {

struct RequestCase {
    const char* name;
    std::string framed;
    std::optional<std::string> method;  // nullopt: not a request
    bool keep_alive;
    std::string body;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class HttpRequestLine : public testing::TestWithParam<RequestCase> {};

TEST_P(HttpRequestLine, ReadsMethodConnectionAndBody) {
    const RequestCase& c = GetParam();
    const auto request = service::Read_Http_Request(c.framed);
    ASSERT_EQ(request.has_value(), c.method.has_value());
    if (!request) return;
    EXPECT_EQ(request->method, *c.method);
    EXPECT_EQ(request->keep_alive, c.keep_alive);
    EXPECT_EQ(request->body, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestLine,
    testing::Values(
        RequestCase{"Post", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", "POST",
                    true, "{}"},
        RequestCase{"AnyPath", "POST /fee/q?x=1 HTTP/1.1\r\n\r\n", "POST", true, ""},
        RequestCase{"Close", "POST / HTTP/1.1\r\nConnection: close\r\n\r\n", "POST", false, ""},
        RequestCase{"CloseAmongOptions", "POST / HTTP/1.1\r\nconnection:Keep-Alive , CLOSE\r\n\r\n",
                    "POST", false, ""},
        RequestCase{"OtherHeaderNamedLikeIt", "POST / HTTP/1.1\r\nX-Connection: close\r\n\r\n",
                    "POST", true, ""},
        RequestCase{"OldHttp", "POST / HTTP/1.0\r\n\r\n", "POST", false, ""},
        RequestCase{"OldHttpKeptAlive", "POST / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "POST",
                    true, ""},
        RequestCase{"Get", "GET / HTTP/1.1\r\n\r\n", "GET", true, ""},
        RequestCase{"UnknownMethod", "BREW / HTTP/1.1\r\n\r\n", std::nullopt, false, ""},
        RequestCase{"MethodInLowerCase", "post / HTTP/1.1\r\n\r\n", std::nullopt, false, ""},
        RequestCase{"OtherVersion", "POST / HTTP/2.0\r\n\r\n", std::nullopt, false, ""},
        RequestCase{"NoTarget", "POST HTTP/1.1\r\n\r\n", std::nullopt, false, ""},
        RequestCase{"TwoBlanks", "POST /  HTTP/1.1\r\n\r\n", std::nullopt, false, ""},
        RequestCase{"MoreAfterVersion", "POST / HTTP/1.1 x\r\n\r\n", std::nullopt, false, ""},
        RequestCase{"EmptyLine", "\r\n\r\n", std::nullopt, false, ""}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(HttpAnswerHead, SaysStatusLengthAndWhatBecomesOfTheConnection) {
    EXPECT_EQ(service::Http_Answer_Head(200, 59, KeepAlive{true, std::chrono::seconds(15), 100000}),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 59\r\nKeep-Alive: timeout=15, max=100000\r\n\r\n");
    EXPECT_EQ(service::Http_Answer_Head(413, 7, KeepAlive{false}),
              "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 7\r\nConnection: close\r\n\r\n");
}

// The service on a database with one FNC01 row.
class HttpFront : public testing::Test {
protected:
    void SetUp() override {
        auto db = test::TestDatabase::Create(
            test::Backend::Sqlite,
            QStringLiteral("INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', 'x');"));
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
        db_ = std::move(db).value();
        auto service = test::DataServiceProcess::Start(
            {db_->Connect_String(), {test::kTestSignKey, test::kTestAccessKey}, {}});
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        service_ = std::move(service).value();
    }

    // A whole request of the real client's body, with the request line and headers given.
    static QByteArray Request(const QByteArray& line, const QByteArray& headers = {}) {
        const QByteArray body = platform::Encode_Request(
            {platform::Sign_Text(QStringLiteral("select Count(*) from FNC01"),
                                 platform::Make_Sign_Key(test::kTestSignKey),
                                 platform::Default_Sign_Rule()),
             test::kTestAccessKey});
        return line + "\r\nHost: 127.0.0.1\r\n" + headers +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // The next count answers on c, whole: each head and as many bytes as it says follow.
    static QList<QByteArray> Answers(RawConnection& c, int count) {
        QList<QByteArray> answers;
        QByteArray got;
        for (int waits = 0; answers.size() < count && waits < 200;) {
            const qsizetype head_end = got.indexOf("\r\n\r\n");
            const qsizetype length_at = got.indexOf("Content-Length: ");
            if (head_end >= 0 && length_at >= 0 && length_at < head_end) {
                const qsizetype length_end = got.indexOf("\r\n", length_at);
                const qsizetype length =
                    got.mid(length_at + 16, length_end - length_at - 16).toLongLong();
                const qsizetype whole = head_end + 4 + length;
                if (got.size() >= whole) {
                    answers.append(got.left(whole));
                    got.remove(0, whole);
                    continue;
                }
            }
            const QByteArray more = c.Receive(std::chrono::milliseconds(100));
            if (more.isEmpty()) ++waits;
            got += more;
        }
        return answers;
    }

    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<test::DataServiceProcess> service_;
};

}  // namespace

TEST_F(HttpFront, RequestsSentTogetherAreAnsweredInTurnOnTheSameConnection) {
    RawConnection c(service_->Port());
    ASSERT_TRUE(c.Send(Request("POST / HTTP/1.1") + Request("POST /other HTTP/1.1")));
    const auto answers = Answers(c, 2);
    ASSERT_EQ(answers.size(), 2);
    for (const QByteArray& answer : answers) {
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.constData();
        EXPECT_TRUE(answer.contains("Keep-Alive: timeout=15, max=100000\r\n"))
            << answer.constData();
        EXPECT_TRUE(answer.endsWith("\"rows\":[[\"1\"]]}")) << answer.constData();
    }
    EXPECT_FALSE(c.Closed_By_Service(std::chrono::milliseconds(200)));
}

TEST_F(HttpFront, OtherMethodsAndLinesAreRefusedAndTheConnectionGoesOn) {
    RawConnection c(service_->Port());
    ASSERT_TRUE(c.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    auto answers = Answers(c, 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].startsWith("HTTP/1.1 404 Not Found\r\n")) << answers[0].constData();
    EXPECT_TRUE(answers[0].contains("\"code\":\"malformed\"")) << answers[0].constData();

    ASSERT_TRUE(c.Send("BREW / HTTP/1.1\r\nHost: x\r\n\r\n"));
    answers = Answers(c, 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].startsWith("HTTP/1.1 400 Bad Request\r\n")) << answers[0].constData();
    EXPECT_TRUE(answers[0].contains("\"code\":\"malformed\"")) << answers[0].constData();

    ASSERT_TRUE(c.Send(Request("POST / HTTP/1.1")));
    answers = Answers(c, 1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].startsWith("HTTP/1.1 200 OK\r\n")) << answers[0].constData();
}

// The answer to HEAD is a head alone: the answer after it follows the head at once.
TEST_F(HttpFront, HeadIsAnsweredWithoutABody) {
    RawConnection c(service_->Port());
    ASSERT_TRUE(c.Send("HEAD / HTTP/1.1\r\nHost: x\r\n\r\n" + Request("POST / HTTP/1.1")));
    QByteArray got;
    for (int waits = 0; !got.contains("\"rows\"") && waits < 100;) {
        const QByteArray more = c.Receive(std::chrono::milliseconds(100));
        if (more.isEmpty()) ++waits;
        got += more;
    }
    ASSERT_TRUE(got.startsWith("HTTP/1.1 404 Not Found\r\n")) << got.constData();
    const qsizetype head_end = got.indexOf("\r\n\r\n");
    EXPECT_TRUE(got.mid(head_end + 4).startsWith("HTTP/1.1 200 OK\r\n")) << got.constData();
}

TEST_F(HttpFront, ClientsThatCloseAreAnsweredThenClosed) {
    const QByteArray closing[] = {Request("POST / HTTP/1.1", "Connection: close\r\n"),
                                  Request("POST / HTTP/1.0")};
    for (const QByteArray& request : closing) {
        RawConnection c(service_->Port());
        ASSERT_TRUE(c.Send(request));
        const QByteArray answer = c.Read_To_End();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.constData();
        EXPECT_TRUE(answer.contains("\r\nConnection: close\r\n")) << answer.constData();
        EXPECT_TRUE(answer.endsWith("\"rows\":[[\"1\"]]}")) << answer.constData();
    }
}
