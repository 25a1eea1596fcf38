// What a client can make the data service spend, tried on the built program on loopback:
// without a key, memory through a compressed body and workers through idle and trickling
// connections; with one, memory through answers far over the byte limit. After each, a clerk's
// query must be answered.

#include "platform/db/odbc_connection.h"
#include "platform/remote/remote_settings.h"
#include "platform/remote/remote_source.h"
#include "platform/remote/signature.h"
#include "platform/remote/wire_protocol.h"
#include "tests/service/support/data_service_process.h"
#include "tests/service/support/raw_connection.h"
#include "tests/support/test_database.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace kp;
using namespace kp::platform;
using kp::test::Backend;
using kp::test::RawConnection;

namespace {

QString Fnc01_Rows() {
    QString sql;
    for (int i = 0; i < 60; ++i)
        sql += QStringLiteral("INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('F%1', '%2');")
                   .arg(i, 3, 10, QLatin1Char('0'))
                   .arg(QString(50, QChar(0x540d)));
    return sql;
}

QString Signed(const QString& sql) {
    return Sign_Text(sql, Make_Sign_Key(test::kTestSignKey), Default_Sign_Rule());
}

const QString kClerkQuery = QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID='F007'");

QByteArray Post_Head(qsizetype body_size, const QByteArray& more_headers = {}) {
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           more_headers + "Content-Length: " + QByteArray::number(body_size) + "\r\n\r\n";
}

class ServiceBounds : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        auto db = test::TestDatabase::Create(GetParam(), Fnc01_Rows());
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
    }

    void Start(const QStringList& settings) {
        auto service = test::DataServiceProcess::Start(
            {db_->Connect_String(), {test::kTestSignKey, test::kTestAccessKey}, settings});
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        service_ = std::move(service).value();
    }

    // The clerk's query, with a timeout that only guards against a hang.
    void Expect_Clerk_Answered() {
        auto client =
            std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(20), QString()});
        const auto r = RemoteSource(client, service_->Address(), test::kTestAccessKey)
                           .Run(Signed(kClerkQuery));
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
        ASSERT_EQ(r->RecordCount(), 1);
        EXPECT_EQ(r->Field(0), QStringLiteral("F007"));
    }

    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<test::DataServiceProcess> service_;
};

// A deflated body inflates to far more than max_body; it must be refused as it is sent,
// whatever it would inflate to, and never reach the handler.
TEST_P(ServiceBounds, CompressedBodiesAreRefusedBeforeTheyInflate) {
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("max_body = 4096")}));
    QByteArray inflated = Encode_Request({Signed(kClerkQuery), test::kTestAccessKey});
    inflated.append(QByteArray(200'000, ' '));
    const QByteArray deflated = qCompress(inflated, 9).mid(4);  // zlib stream without Qt's prefix
    ASSERT_LT(deflated.size(), 4096);
    for (const QByteArray& encoding : {QByteArray("deflate"), QByteArray("gzip")}) {
        RawConnection c(service_->Port());
        ASSERT_TRUE(c.Connected());
        ASSERT_TRUE(c.Send(Post_Head(deflated.size(), "Content-Encoding: " + encoding + "\r\n") +
                           deflated));
        const QByteArray answer = c.Read_To_End();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400"))
            << encoding.constData() << ": " << answer.left(200).constData();
        EXPECT_TRUE(answer.contains("\"malformed\"")) << answer.constData();
    }
    // Chunked bodies have no length to check in advance either.
    RawConnection chunked(service_->Port());
    ASSERT_TRUE(chunked.Connected());
    ASSERT_TRUE(
        chunked.Send("POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "5\r\nhello\r\n0\r\n\r\n"));
    EXPECT_TRUE(chunked.Read_To_End().startsWith("HTTP/1.1 400"));
    // A stated length over the limit is refused before the body is sent.
    RawConnection huge(service_->Port());
    ASSERT_TRUE(huge.Connected());
    ASSERT_TRUE(huge.Send(Post_Head(1'000'000'000)));
    EXPECT_TRUE(huge.Read_To_End().startsWith("HTTP/1.1 413"));
    Expect_Clerk_Answered();
}

// Hundreds of connections that send nothing, or half a request, on a service with two workers.
TEST_P(ServiceBounds, IdleAndHalfSentConnectionsKeepNoClerkOut) {
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("workers = 2")}));
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawConnection>(service_->Port()));
        ASSERT_TRUE(idle.back()->Connected());
        if (i % 10 == 0) {
            ASSERT_TRUE(idle.back()->Send(Post_Head(100) + "{\"version\":"));
        }
    }
    Expect_Clerk_Answered();
    Expect_Clerk_Answered();
}

// Bodies sent all but their last bytes, on hundreds of connections: what the service gathers
// for requests not yet whole is bounded in all, not by connections times max_body.
TEST_P(ServiceBounds, PartlySentBodiesHoldBoundedMemoryInAll) {
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("workers = 2")}));
    const QByteArray almost = Post_Head(1 << 20) + QByteArray((1 << 20) - 1, ' ');
    std::vector<std::unique_ptr<RawConnection>> senders;
    for (int i = 0; i < 300; ++i) {
        senders.push_back(std::make_unique<RawConnection>(service_->Port()));
        ASSERT_TRUE(senders.back()->Connected());
        ASSERT_TRUE(senders.back()->Send(almost));
    }
    Expect_Clerk_Answered();
    const qint64 peak = service_->Peak_Memory_Kib();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 160 * 1024) << "peak resident size of the service: " << peak << " KiB";
    // The service reads on and closes the largest until what it holds is within the bound.
    std::vector<bool> closed(senders.size(), false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::count(closed.begin(), closed.end(), true) < 200 &&
           std::chrono::steady_clock::now() < until) {
        for (std::size_t i = 0; i < senders.size(); ++i)
            closed[i] = closed[i] || senders[i]->Closed_By_Service(std::chrono::milliseconds(1));
    }
    EXPECT_GE(std::count(closed.begin(), closed.end(), true), 200);
    EXPECT_LT(service_->Peak_Memory_Kib(), 160 * 1024);
    Expect_Clerk_Answered();
}

// At the connection cap the connections that have waited longest make room for new ones.
TEST_P(ServiceBounds, AtTheConnectionCapTheOldestIdleConnectionsMakeRoom) {
    ASSERT_NO_FATAL_FAILURE(
        Start({QStringLiteral("max_connections = 50"), QStringLiteral("workers = 2")}));
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawConnection>(service_->Port()));
        ASSERT_TRUE(idle.back()->Connected());
    }
    Expect_Clerk_Answered();
    int closed = 0;
    for (int i = 0; i < 100; ++i) closed += idle[i]->Closed_By_Service(std::chrono::seconds(5));
    EXPECT_EQ(closed, 100);  // the first half was the oldest: all of it had to go
}

// The timeout bounds the whole request, not the wait for each byte.
TEST_P(ServiceBounds, ARequestTricklingInIsCutOffAtTheTimeout) {
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("timeout = 2")}));
    RawConnection c(service_->Port());
    ASSERT_TRUE(c.Connected());
    const QByteArray request = Post_Head(4000) + QByteArray(4000, ' ');
    bool cut_off = false;
    for (qsizetype i = 0; i < 60 && !cut_off; ++i) {  // one byte each 250 ms: 15 s in all
        cut_off = !c.Send(request.mid(i, 1)) || c.Closed_By_Service(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(cut_off);
    Expect_Clerk_Answered();
}

// An answer is measured while its rows are read, so that one far over max_answer is refused
// before it is held: 60 rows of four 600 KB texts (144 MB) against a limit of 4 MB.
TEST_P(ServiceBounds, AnAnswerFarOverMaxAnswerIsRefusedBeforeItIsHeld) {
    ASSERT_NO_FATAL_FAILURE(
        Start({QStringLiteral("max_answer = 4194304"), QStringLiteral("max_body = 16777216")}));
    const auto count_rows = [&] {
        auto direct = OdbcConnection::Open(db_->Connect_String());
        if (!direct) return direct.error().message;
        const auto r = (*direct)->Run(QStringLiteral("SELECT COUNT(*) FROM FNC01"));
        return r ? r->Field(0).value_or(QString()) : r.error().message;
    };
    const QString before = count_rows();
    const QString text = QLatin1Char('\'') + QString(200'000, QChar(0x540d)) + QLatin1Char('\'');
    const QString sql = QStringLiteral("SELECT %1, %1, %1, %1, FUNC_ID FROM FNC01").arg(text);
    auto client = std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(60), QString()});
    const auto r = RemoteSource(client, service_->Address(), test::kTestAccessKey).Run(Signed(sql));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("too_large")))
        << r.error().message.toStdString();
    // A few copies of the request and of the rows within the limit; not the answer's 144 MB.
    const qint64 peak = service_->Peak_Memory_Kib();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 128 * 1024) << "peak resident size of the service: " << peak << " KiB";
    EXPECT_EQ(count_rows(), before);
    Expect_Clerk_Answered();
}

// SQLite holds a whole row of values before the service sees it: a select list of more columns
// than the programs ever ask for (here 101 copies of a 600 KB text) is refused by the engine.
// PostgreSQL sends a row as one message; the answer's bound above applies to it.
TEST_P(ServiceBounds, ARowOfMoreColumnsThanTheProgramsAskForIsRefusedOnSqlite) {
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "SQLite's own limit";
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("max_body = 16777216")}));
    QStringList columns;
    for (int i = 0; i < 101; ++i) columns << QStringLiteral("A");
    const QString sql = QStringLiteral("SELECT %1 FROM (SELECT '%2' AS A) X")
                            .arg(columns.join(QLatin1Char(',')), QString(200'000, QChar(0x540d)));
    auto client = std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(60), QString()});
    const auto r = RemoteSource(client, service_->Address(), test::kTestAccessKey).Run(Signed(sql));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("database_error")))
        << r.error().message.toStdString();
    const qint64 peak = service_->Peak_Memory_Kib();
    EXPECT_LT(peak, 128 * 1024) << "peak resident size of the service: " << peak << " KiB";
    Expect_Clerk_Answered();
}

// A prepared statement kept for its next run once kept the values of its last row too, against
// the memory limit of all SQLite connections: after a few dozen different rows of large values
// every such statement failed (out of memory) until the kept ones were forgotten. (The
// answers are over max_answer here, which SQLite's row is not: it is read all the same.)
TEST_P(ServiceBounds, KeptStatementsHoldNoLargeValuesAfterTheirAnswer) {
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "SQLite's kept statements";
    ASSERT_NO_FATAL_FAILURE(
        Start({QStringLiteral("workers = 1"), QStringLiteral("max_answer = 1048576")}));
    // A text of 600 KB doubled up from one name, 40 times in one row: 24 MB of values.
    QString doubled = QStringLiteral("SELECT FUNC_NAME AS A0 FROM FNC01 WHERE FUNC_ID = 'F001'");
    for (int k = 1; k <= 12; ++k)
        doubled =
            QStringLiteral("SELECT A%1 || A%1 AS A%2 FROM (%3) T%2").arg(k - 1).arg(k).arg(doubled);
    QStringList columns;
    for (int i = 0; i < 40; ++i) columns << QStringLiteral("A12");
    auto client = std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(60), QString()});
    RemoteSource source(client, service_->Address(), test::kTestAccessKey);
    for (int i = 0; i < 40; ++i) {
        const QString sql = QStringLiteral("SELECT %1 FROM (%2) Z WHERE %3 = %3")
                                .arg(columns.join(QLatin1Char(',')), doubled)
                                .arg(i);
        const auto r = source.Run(Signed(sql));
        ASSERT_FALSE(r.ok());
        ASSERT_TRUE(r.error().message.contains(QStringLiteral("too_large")))
            << "answer " << i << ": " << r.error().message.toStdString();
    }
    Expect_Clerk_Answered();
}

// What the service writes to the host's disk (temporary files included), from /proc.
qint64 Written_Bytes(qint64 pid) {
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression written(QStringLiteral("write_bytes:\\s*(\\d+)"));
    const auto match = written.match(QString::fromLatin1(io.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// A sort of 13 million rows of 600 bytes once grew SQLite's temporary files on the host's disk
// by a gigabyte every two seconds, on each worker; now it stays in SQLite's bounded memory.
TEST_P(ServiceBounds, AHugeSortFillsNoDisk) {
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "PostgreSQL's own temporary files (README)";
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("timeout = 5")}));
    const qint64 before = Written_Bytes(service_->Pid());
    ASSERT_GE(before, 0);
    auto client = std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(60), QString()});
    const auto r = RemoteSource(client, service_->Address(), test::kTestAccessKey)
                       .Run(Signed(QStringLiteral(
                           "SELECT a.FUNC_ID FROM FNC01 a, FNC01 b, FNC01 c, FNC01 d "
                           "ORDER BY a.FUNC_NAME || b.FUNC_NAME || c.FUNC_NAME || d.FUNC_NAME")));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("database_error")))
        << r.error().message.toStdString();
    EXPECT_LT(Written_Bytes(service_->Pid()) - before, 16 << 20);
    EXPECT_LT(service_->Peak_Memory_Kib(), 1024 * 1024);
    Expect_Clerk_Answered();
}

// max_answer bounds the bytes of an answer as max_rows bounds its rows: refused, never cut.
TEST_P(ServiceBounds, AnAnswerOverMaxAnswerIsRefusedNotCut) {
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("max_answer = 2048")}));
    auto client = std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(20), QString()});
    const auto r = RemoteSource(client, service_->Address(), test::kTestAccessKey)
                       .Run(Signed(QStringLiteral("SELECT FUNC_ID, FUNC_NAME FROM FNC01")));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("too_large")))
        << r.error().message.toStdString();
    Expect_Clerk_Answered();
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceBounds, test::All_Backends(), test::Backend_Name);

}  // namespace
