// The service's HTTP: what it reads of a request (the method, whether the client keeps the
// connection, the body) and the head it answers with, then the built program on loopback
// answering what clients other than ours may send: other methods, HTTP/1.0, closing clients,
// requests sent back to back in one piece or in any pieces, and the connection a worker goes
// on with after an answer; and our client going on after the service closed its connection.

#include "platform/remote/http_client.h"
#include "platform/remote/remote_settings.h"
#include "platform/remote/signature.h"
#include "platform/remote/wire_protocol.h"
#include "service/http_exchange.h"
#include "tests/service/support/data_service_process.h"
#include "tests/service/support/raw_connection.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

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

// The service on a database with one FNC01 row, with the settings of Settings().
class HttpFront : public testing::Test {
protected:
    virtual QStringList Settings() const { return {}; }

    void SetUp() override {
        auto db = test::TestDatabase::Create(
            test::Backend::Sqlite,
            QStringLiteral("INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', 'x');"));
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
        db_ = std::move(db).value();
        auto service = test::DataServiceProcess::Start(
            {db_->Connect_String(), {test::kTestSignKey, test::kTestAccessKey}, Settings()});
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        service_ = std::move(service).value();
    }

    // The body of the real client's request for the count of FNC01.
    static QByteArray Body() {
        return platform::Encode_Request(
            {platform::Sign_Text(QStringLiteral("select Count(*) from FNC01"),
                                 platform::Make_Sign_Key(test::kTestSignKey),
                                 platform::Default_Sign_Rule()),
             test::kTestAccessKey});
    }

    // A whole request of the real client's body, with the request line and headers given.
    static QByteArray Request(const QByteArray& line, const QByteArray& headers = {}) {
        const QByteArray body = Body();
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

    static void Expect_Counted(const QByteArray& answer) {
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.constData();
        EXPECT_TRUE(answer.endsWith("\"rows\":[[\"1\"]]}")) << answer.constData();
    }

    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<test::DataServiceProcess> service_;
};

// One worker, and connections idle for a second closed: whatever holds the worker keeps every
// other client waiting, and a kept connection ends soon.
class HttpFrontOneWorker : public HttpFront {
protected:
    QStringList Settings() const override {
        return {QStringLiteral("workers = 1"), QStringLiteral("idle_timeout = 1")};
    }
};

// When the next request on a kept connection comes: the worker that answered the first may
// still hold the connection, or it has gone back to the gate, or the request is split between.
struct NextRequestCase {
    const char* name;
    std::chrono::milliseconds after_first;  // sent this long after the first request
    bool after_answer;                      // ... and only once the first is answered
    qsizetype sent_early;                   // bytes of it sent right behind the first; if
                                            // negative, all of it but that many
};

void PrintTo(const NextRequestCase& c, std::ostream* os) { *os << c.name; }

class HttpFrontNextRequest : public HttpFront,
                             public testing::WithParamInterface<NextRequestCase> {};

}  // namespace

TEST_P(HttpFrontNextRequest, IsAnsweredInTurn) {
    const NextRequestCase& when = GetParam();
    const QByteArray second = Request("POST /second HTTP/1.1");
    const qsizetype early = when.sent_early < 0 ? second.size() + when.sent_early : when.sent_early;
    RawConnection c(service_->Port());
    ASSERT_TRUE(c.Send(Request("POST / HTTP/1.1") + second.left(early)));
    QList<QByteArray> answers;
    if (when.after_answer) answers = Answers(c, 1);
    std::this_thread::sleep_for(when.after_first);
    ASSERT_TRUE(c.Send(second.mid(early)));
    answers += Answers(c, 2 - int(answers.size()));
    ASSERT_EQ(answers.size(), 2);
    for (const QByteArray& answer : answers) Expect_Counted(answer);
    EXPECT_FALSE(c.Closed_By_Service(std::chrono::milliseconds(100)));
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpFrontNextRequest,
                         testing::Values(NextRequestCase{"RightBehindTheFirst",
                                                         std::chrono::milliseconds(0), false, 0},
                                         NextRequestCase{"AsSoonAsTheFirstIsAnswered",
                                                         std::chrono::milliseconds(0), true, 0},
                                         NextRequestCase{"WhenTheConnectionIsBackAtTheGate",
                                                         std::chrono::milliseconds(50), true, 0},
                                         NextRequestCase{"HeadRightBehindTheFirstBodyLater",
                                                         std::chrono::milliseconds(50), false, 40},
                                         NextRequestCase{"AllButItsLastByteRightBehindTheFirst",
                                                         std::chrono::milliseconds(50), false, -1}),
                         [](const testing::TestParamInfo<NextRequestCase>& info) {
                             return std::string(info.param.name);
                         });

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

// The only worker has just answered this client when its next request starts to come in
// pieces: another client is answered meanwhile, and the request once whole is answered right.
TEST_F(HttpFrontOneWorker, ARequestComingInPiecesHoldsNoWorker) {
    const QByteArray next = Request("POST / HTTP/1.1");
    RawConnection slow(service_->Port());
    ASSERT_TRUE(slow.Send(next));
    const auto first = Answers(slow, 1);
    ASSERT_EQ(first.size(), 1);
    ASSERT_TRUE(slow.Send(next.left(5)));

    RawConnection other(service_->Port());
    ASSERT_TRUE(other.Send(Request("POST / HTTP/1.1")));
    const auto others = Answers(other, 1);
    ASSERT_EQ(others.size(), 1);
    Expect_Counted(others[0]);

    for (qsizetype at = 5; at < next.size(); at += 40) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(slow.Send(next.mid(at, 40)));
    }
    const auto answers = Answers(slow, 1);
    ASSERT_EQ(answers.size(), 1);
    Expect_Counted(answers[0]);
}

// A client that goes quiet after an answer is closed at the idle timeout, whoever held its
// connection last, and holds the only worker from no one in the meantime.
TEST_F(HttpFrontOneWorker, AQuietConnectionIsClosedAtTheIdleTimeout) {
    RawConnection quiet(service_->Port());
    ASSERT_TRUE(quiet.Send(Request("POST / HTTP/1.1")));
    const auto first = Answers(quiet, 1);
    ASSERT_EQ(first.size(), 1);
    const auto answered = std::chrono::steady_clock::now();

    RawConnection other(service_->Port());
    ASSERT_TRUE(other.Send(Request("POST / HTTP/1.1")));
    const auto others = Answers(other, 1);
    ASSERT_EQ(others.size(), 1);
    Expect_Counted(others[0]);

    ASSERT_TRUE(quiet.Closed_By_Service(std::chrono::seconds(10)));
    EXPECT_GE(std::chrono::steady_clock::now() - answered, std::chrono::milliseconds(900));
}

// The real client's kept connection outlives the idle timeout: the service has closed it, and
// the next query is sent on a new one and answered.
TEST_F(HttpFrontOneWorker, TheClientGoesOnAfterTheIdleTimeoutClosedItsConnection) {
    platform::HttpClient client(platform::HttpOptions{std::chrono::seconds(5), QString()});
    for (int query = 0; query < 2; ++query) {
        if (query > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto answer = client.Post(service_->Address(), Body());
        ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
        EXPECT_EQ(answer->status, 200);
        EXPECT_TRUE(answer->body.endsWith("\"rows\":[[\"1\"]]}")) << answer->body.constData();
    }
}

// SIGTERM while a client sends query after query, so that a worker holds its connection
// nearly all the time: the service stops within a few seconds, and cleanly.
TEST_F(HttpFront, StopsWhileAClientSendsBackToBack) {
    std::atomic<int> answered{0};
    std::atomic<bool> ended{false};
    std::thread client([&] {
        RawConnection c(service_->Port());
        while (c.Send(Request("POST / HTTP/1.1")) && Answers(c, 1).size() == 1) ++answered;
        ended = true;
    });
    while (answered < 50 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(answered, 50);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(service_->Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    client.join();
}

// Two clients sending query after query to the only worker take turns: neither waits until
// the other is done.
TEST_F(HttpFrontOneWorker, ClientsSendingBackToBackTakeTurns) {
    constexpr int kEach = 200;
    const QByteArray request = Request("POST / HTTP/1.1");
    using Clock = std::chrono::steady_clock;
    struct Run {
        Clock::time_point first, last;
        int answered = 0;
    };
    Run runs[2];
    std::atomic<int> ready{0};
    const auto send_back_to_back = [&](Run& run) {
        RawConnection c(service_->Port());
        ++ready;
        while (ready < 2) std::this_thread::yield();
        while (run.answered < kEach && c.Send(request) && Answers(c, 1).size() == 1) {
            run.last = Clock::now();
            if (run.answered++ == 0) run.first = run.last;
        }
    };
    std::thread one(send_back_to_back, std::ref(runs[0]));
    std::thread other(send_back_to_back, std::ref(runs[1]));
    one.join();
    other.join();
    ASSERT_EQ(runs[0].answered, kEach);
    ASSERT_EQ(runs[1].answered, kEach);
    EXPECT_LT(runs[0].first, runs[1].last);
    EXPECT_LT(runs[1].first, runs[0].last);
}
