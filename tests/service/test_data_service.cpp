// The data service end to end: the built program on loopback over a fixture database on
// SQLite and on PostgreSQL (with the SELECT-only login the README asks for), reached through
// the real client. Every refusal must leave the database, the host's files and the service's
// later answers as they were.

#include "platform/db/odbc_connection.h"
#include "platform/remote/remote_settings.h"
#include "platform/remote/remote_source.h"
#include "platform/remote/wire_protocol.h"
#include "tests/service/support/data_service_process.h"
#include "tests/support/self_signed_certificate.h"
#include "tests/support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kp;
using namespace kp::platform;
using kp::test::Backend;

namespace {

// Starts the service as its own process over a newly made database and queries it through
// RemoteSource, checking answers, error codes, log lines and side effects. The fixtures create the
// database first, then start the service with the reader's connection string, while the tests use
// the database's own connection string to read the truth directly. Signed prepares the texts, and
// Row_Counts or Footprint_Of is taken before and after refused requests to show that nothing
// moved. Expected numbers rest on the rows below, such as 3 for a count of FNC01.
const QString kRows = QStringLiteral(
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', '學生繳費通知單列印');"
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP64480', NULL);"
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('EMPTY', '');"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT, REMK2) "
    "VALUES ('A', 'C1', 'S1', '202403', 'F1', '2', 1500, '王小明的備註');"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT, REMK2) "
    "VALUES ('A', 'C1', 'S1', '202403', 'Z2', '2', -200, NULL);"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT, REMK2) "
    "VALUES ('A', 'C2', 'S2', '202403', 'F1', '1', 0, '');");

// Row_Counts covers these four, in this order. kRows fills the first two and puts nothing into
// KPM01 and PMC01, so a row added there shows as a change from their starting count.
const QStringList kTables{QStringLiteral("FNC01"), QStringLiteral("KPT08"), QStringLiteral("KPM01"),
                          QStringLiteral("PMC01")};

// Uses the same key the tests hand to the service, so the signature fits and a refusal has to come
// from some other check.
QString Signed(const QString& sql) {
    return Sign_Text(sql, Make_Sign_Key(test::kTestSignKey), Default_Sign_Rule());
}

// Without a ca_file the client serves for plain HTTP and as the one that must not trust the test
// certificate. Each call makes a separate HttpClient, for tests that want a request to stay off
// client_'s connections.
std::shared_ptr<HttpClient> New_Client(const QString& ca_file = {}) {
    return std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(30), ca_file});
}

// Row counts of every table, read directly.
std::vector<QString> Row_Counts(const QString& connect) {
    std::vector<QString> counts;
    auto db = OdbcConnection::Open(connect);
    // Failures go into the result as text instead of ending the test. A database that stops
    // opening between two calls gives one message where four counts stood, and the comparison
    // fails.
    if (!db) return {db.error().message};
    for (const QString& table : kTables) {
        auto r = (*db)->Run(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        // A table that cannot be read leaves its message in its own slot, so a dropped KPT08 would
        // change the second entry.
        counts.push_back(r ? r->Field(0).value_or(QStringLiteral("null")) : r.error().message);
    }
    return counts;
}

// SetUp runs before every test, so each one gets its own database and its own service process on
// each backend, and no test sees what another one left behind.
class DataService : public testing::TestWithParam<Backend> {
protected:
    // A database that cannot be created skips the test, while a missing reader login or a service
    // that does not start fails it. Both macros return from SetUp at once, and the test body is
    // then not run, so the bodies may use db_ and service_ without checking them.
    void SetUp() override {
        auto db = test::TestDatabase::Create(GetParam(), kRows);
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        const auto reader = db_->Reader_Connect_String();
        ASSERT_TRUE(reader.ok()) << reader.error().message.toStdString();
        // The limits are low enough to be passed with little data: max_rows = 3 lets through the
        // three rows of FNC01 or of KPT08 but not their join, and max_body = 4096 is less than one
        // long literal.
        auto service = test::DataServiceProcess::Start(
            {*reader,
             {test::kTestSignKey, test::kTestAccessKey},
             {QStringLiteral("max_rows = 3"), QStringLiteral("max_body = 4096"),
              QStringLiteral("workers = 4")}});
        ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
        service_ = std::move(service).value();
    }

    // Builds a new RemoteSource per call but hands it the shared client_, so whatever the
    // HttpClient keeps between requests carries over. The text is sent as given: the caller signs
    // it, or leaves that out to test the refusal.
    Expected<ResultSet> Query(const QString& signed_text,
                              const QString& access_key = test::kTestAccessKey) {
        return RemoteSource(client_, service_->Address(), access_key).Run(signed_text);
    }

    // Members are destroyed in reverse order: the client goes first, then the service, and last
    // the database the service reads.
    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<test::DataServiceProcess> service_;
    std::shared_ptr<HttpClient> client_ = New_Client();
};

}  // namespace

TEST_P(DataService, AnswersRowsWithNullApartFromEmptyText) {
    auto r =
        Query(Signed(QStringLiteral("SELECT FUNC_ID, FUNC_NAME FROM FNC01 WHERE FUNC_ID IN "
                                    "('KP64480','EMPTY') ORDER BY FUNC_ID")));
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_EQ(r->Columns().size(), 2);
    // 'EMPTY' sorts before 'KP64480', so the empty text is expected in the first row and the NULL
    // in the second.
    EXPECT_EQ(r->Field(0), QStringLiteral("EMPTY"));
    // Field gives an optional, and one without a value is not equal to QString(). This therefore
    // passes for an empty text and fails if it came back as NULL.
    EXPECT_EQ(r->Field(1), QString());
    r->MoveNext();
    EXPECT_EQ(r->Field(0), QStringLiteral("KP64480"));
    EXPECT_TRUE(r->IsNull(1));

    // The Chinese text has to survive signing, the request body, the engine's comparison and the
    // answer; damaged on the way in, it would match no row. The amount comes back as text as well,
    // hence "1500".
    auto chinese = Query(
        Signed(QStringLiteral("select REMK2, ADJ_AMT from KPT08 where REMK2 = '王小明的備註'")));
    ASSERT_TRUE(chinese.ok()) << chinese.error().message.toStdString();
    ASSERT_EQ(chinese->RecordCount(), 1);
    EXPECT_EQ(chinese->Field(0), QStringLiteral("王小明的備註"));
    EXPECT_EQ(chinese->Field(1), QStringLiteral("1500"));
}

// Runs each query directly over ODBC and again through the service and compares the complete rows.
// The driver's own reading is the expected value, so differences in number format between the
// engines need no special cases here.
TEST_P(DataService, AnswersExactlyWhatTheDirectConnectionReads) {
    // Each result has to stay within max_rows = 3. KPT08 holds three rows, and grouping by REMK2
    // gives three groups: the note, the empty text and NULL.
    const QString queries[] = {
        QStringLiteral("SELECT FEE_KIND, ADJ_AMT, REMK2 FROM KPT08 ORDER BY STUD_NO, FEE_KIND"),
        QStringLiteral("select Count(*) from FNC01"),
        QStringLiteral("SELECT SUM(ADJ_AMT), MIN(REMK2) FROM KPT08 WHERE BRANCH='A'"),
        QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE 1=0"),
        // Numbers of every kind the engines make, as each engine's driver reads them directly.
        QStringLiteral("SELECT ADJ_AMT / 2.0, ADJ_AMT * 1.0, 12.5, 0.1 + 0.2, 1.0 / 3 FROM KPT08 "
                       "ORDER BY STUD_NO, FEE_KIND"),
        QStringLiteral(
            "SELECT CAST(ADJ_AMT AS DECIMAL(12,2)), CASE WHEN FEE_KIND='F1' THEN 1500 "
            "ELSE 2.5 END, ADJ_AMT * 1000000000000.0 FROM KPT08 ORDER BY STUD_NO, FEE_KIND"),
        QStringLiteral(
            "SELECT REMK2 IS NULL, NULL, '', COUNT(*) FROM KPT08 GROUP BY REMK2 ORDER BY REMK2"),
    };
    auto direct = OdbcConnection::Open(db_->Connect_String());
    ASSERT_TRUE(direct.ok()) << direct.error().message.toStdString();
    for (const QString& sql : queries) {
        const auto expected = (*direct)->Run(sql);
        // If the direct read fails there is nothing to compare with, so the test ends here and
        // does not blame the service.
        ASSERT_TRUE(expected.ok()) << expected.error().message.toStdString();
        const auto remote = Query(Signed(sql));
        ASSERT_TRUE(remote.ok()) << remote.error().message.toStdString();
        EXPECT_EQ(remote->Rows(), expected->Rows()) << sql.toStdString();
    }
}

// One request that must be refused. The name labels a failure, and code is looked for in the error
// message and also turned into the expected client code by Client_Error_Code.
struct BadRequest {
    const char* name;
    QString signed_text;
    QString access_key;
    const char* code;
};

TEST_P(DataService, EveryBadRequestIsRefusedAndNothingChanges) {
    const auto before = Row_Counts(db_->Connect_String());
    const QString select = QStringLiteral("SELECT FUNC_ID FROM FNC01");
    QString forged = Signed(select);
    // Puts 1 in place of a 9 and 9 in place of anything else, so the text always differs from the
    // signed one. A fixed replacement could meet the same character and leave the signature valid.
    forged[0] = forged[0] == QLatin1Char('9') ? QLatin1Char('1') : QLatin1Char('9');
    // The statement cases carry a valid signature and access key, so the statement alone is the
    // reason for their refusal. The join in too_many_rows pairs three rows with three, and nine is
    // above max_rows = 3.
    const BadRequest cases[] = {
        {"forged_signature", forged, test::kTestAccessKey, "bad_signature"},
        {"missing_signature", select, test::kTestAccessKey, "bad_signature"},
        {"signed_with_another_key",
         Sign_Text(select, Make_Sign_Key(QStringLiteral("guess")), Default_Sign_Rule()),
         test::kTestAccessKey, "bad_signature"},
        {"wrong_access_key", Signed(select), QStringLiteral("test-access-kez"), "bad_access_key"},
        {"missing_access_key", Signed(select), QString(), "bad_access_key"},
        {"insert", Signed(QStringLiteral("INSERT INTO FNC01 (FUNC_ID) VALUES ('X')")),
         test::kTestAccessKey, "refused_statement"},
        {"update", Signed(QStringLiteral("UPDATE KPT08 SET ADJ_AMT = 0")), test::kTestAccessKey,
         "refused_statement"},
        {"delete", Signed(QStringLiteral("DELETE FROM KPT08")), test::kTestAccessKey,
         "refused_statement"},
        {"drop", Signed(QStringLiteral("DROP TABLE KPT08")), test::kTestAccessKey,
         "refused_statement"},
        {"create", Signed(QStringLiteral("CREATE TABLE X (A INTEGER)")), test::kTestAccessKey,
         "refused_statement"},
        {"stacked", Signed(QStringLiteral("SELECT FUNC_ID FROM FNC01; DELETE FROM FNC01")),
         test::kTestAccessKey, "refused_statement"},
        {"behind_comment", Signed(QStringLiteral("SELECT 1 FROM FNC01 -- x\n; DELETE FROM FNC01")),
         test::kTestAccessKey, "refused_statement"},
        {"select_into", Signed(QStringLiteral("SELECT * INTO COPY1 FROM FNC01")),
         test::kTestAccessKey,
         GetParam() == Backend::Sqlite ? "database_error"
                                       : "refused_statement"},  // SQLite: no such syntax
        {"too_many_rows", Signed(QStringLiteral("SELECT A.FUNC_ID FROM FNC01 A, KPT08 B")),
         test::kTestAccessKey, "too_large"},
        {"no_such_table", Signed(QStringLiteral("SELECT X FROM NO_SUCH_TABLE")),
         test::kTestAccessKey,
         GetParam() == Backend::Sqlite ? "database_error"
                                       : "refused_statement"},  // not in the schema
    };
    for (const BadRequest& c : cases) {
        const auto r = Query(c.signed_text, c.access_key);
        // An accepted request ends the test here, because the lines below read the error, which
        // only a failed result has.
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error().message.contains(QLatin1String(c.code)))
            << c.name << ": " << r.error().message.toStdString();
        EXPECT_EQ(r.error().code, Client_Error_Code(QLatin1String(c.code))) << c.name;
    }
    EXPECT_EQ(Row_Counts(db_->Connect_String()), before);

    // And the service still answers, on the same and on a new connection.
    EXPECT_TRUE(Query(Signed(QStringLiteral("select Count(*) from FNC01"))).ok());
    EXPECT_TRUE(RemoteSource(New_Client(), service_->Address(), test::kTestAccessKey)
                    .Run(Signed(QStringLiteral("select Count(*) from FNC01")))
                    .ok());
}

TEST_P(DataService, MalformedAndOversizedBodiesAreRefusedWithTheirStatus) {
    const auto before = Row_Counts(db_->Connect_String());
    // The 5000 filler characters alone exceed max_body = 4096, whatever the rest of the request
    // adds. They are put in before signing, so the size is the one thing wrong with this body.
    const QByteArray huge =
        Encode_Request({Signed(QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID='%1'")
                                   .arg(QString(5000, QLatin1Char('x')))),
                        test::kTestAccessKey});
    // future_version has neither an access key nor a signed text and must still get
    // unsupported_version, so the version has to be judged before both.
    const std::tuple<const char*, QByteArray, long, const char*> cases[] = {
        {"not_json", "DELETE FROM FNC01", 400, "malformed"},
        {"no_sql", "{\"version\":1,\"access_key\":\"test-access-key\"}", 400, "malformed"},
        {"future_version", "{\"version\":99,\"sql\":\"x\"}", 400, "unsupported_version"},
        {"over_the_limit", huge, 413, "too_large"},
    };
    for (const auto& [name, body, status, code] : cases) {
        // Posts the bytes through the client directly, since RemoteSource would build a
        // well-formed request. Post is ok as soon as a response arrives, 400 and 413 included; the
        // refusal is read from the status and the body.
        const auto response = client_->Post(service_->Address(), body);
        ASSERT_TRUE(response.ok()) << name << ": " << response.error().message.toStdString();
        EXPECT_EQ(response->status, status) << name;
        const auto answer = Decode_Error(response->body);
        ASSERT_TRUE(answer.has_value()) << name << ": " << response->body.toStdString();
        EXPECT_EQ(answer->code, QLatin1String(code)) << name;
    }
    EXPECT_EQ(Row_Counts(db_->Connect_String()), before);
}

TEST_P(DataService, LogsOneLinePerRequestWithoutSqlValuesOrSecrets) {
    ASSERT_TRUE(
        Query(Signed(QStringLiteral("select REMK2 from KPT08 where REMK2='王小明的備註'"))).ok());
    ASSERT_FALSE(Query(Signed(QStringLiteral("DELETE FROM KPT08 WHERE REMK2='秘密值'"))).ok());
    ASSERT_FALSE(
        Query(Signed(QStringLiteral("select 1 from KPT08")), QStringLiteral("wrong-key-42")).ok());

    // The requests ran one after another, so the lines stand in their order: answered, refused
    // statement, wrong access key. The filter on " client=" drops whatever else the service
    // prints.
    const QString output = service_->Output(3);
    const QStringList lines = output.split(QLatin1Char('\n')).filter(QStringLiteral(" client="));
    ASSERT_EQ(lines.size(), 3) << output.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("client=127.0.0.1:")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("outcome=ok rows=1 ms=")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("outcome=refused_statement rows=0")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("outcome=bad_access_key")));
    // The search covers the whole output, not just the three request lines, so start-up messages
    // must not show the keys or the connection string either. REMK2 is a mere column name: even a
    // piece of the statement may not appear.
    for (const QString& secret : {QStringLiteral("王小明"), QStringLiteral("秘密值"),
                                  QStringLiteral("REMK2"), QStringLiteral("wrong-key-42"),
                                  test::kTestAccessKey, test::kTestSignKey, db_->Connect_String()})
        EXPECT_FALSE(output.contains(secret)) << secret.toStdString();
}

// Every query selects a number of its own, c * 1000 + q, beside a kind that alternates, so an
// answer given to the wrong client is noticed. Client 3 at step 4 expects 3004 and, 7 being odd,
// F1. With q below 25 no two clients share a number.
TEST_P(DataService, ManyClientsAtOnceAllGetTheirOwnRows) {
    constexpr int kClients = 8;
    constexpr int kQueries = 25;
    // The threads just count mismatches, in an atomic because they do so at the same time; the
    // check follows once they are joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // c is copied because the loop goes on changing it while the thread runs. What is captured
        // by reference outlives the threads, which are joined before the test returns.
        clients.emplace_back([&, c] {
            RemoteSource source(New_Client(), service_->Address(), test::kTestAccessKey);
            for (int q = 0; q < kQueries; ++q) {
                const QString kind = (c + q) % 2 ? QStringLiteral("F1") : QStringLiteral("Z2");
                const auto r = source.Run(Signed(
                    QStringLiteral(
                        "SELECT FEE_KIND, %1 FROM KPT08 WHERE STUD_NO='S1' AND FEE_KIND='%2'")
                        .arg(c * 1000 + q)
                        .arg(kind)));
                // The order matters: a failed result has no rows to ask for, and the fields are
                // read only once exactly one record is known to be there.
                if (!r || r->RecordCount() != 1 || r->Field(0) != kind ||
                    r->Field(1) != QString::number(c * 1000 + q))
                    ++wrong;
            }
        });
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Far more log than a pipe holds, with no one reading it while the requests run.
TEST_P(DataService, ALongRunIsNeverHeldUpByItsLog) {
    // This client waits 5 seconds instead of 30, so a service stuck on writing its log soon shows
    // as a failed query.
    RemoteSource source(
        std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(5), QString()}),
        service_->Address(), test::kTestAccessKey);
    constexpr int kQueries = 2000;
    int failed = 0;
    // Stops at the first failure, so a stuck service costs one timeout and not up to 2000 of them.
    for (int q = 0; q < kQueries && failed == 0; ++q) {
        if (!source.Run(Signed(QStringLiteral("select Count(*) from FNC01")))) ++failed;
    }
    EXPECT_EQ(failed, 0);
    // Answering is not enough: every query must also have left its line, so the service cannot
    // keep going by dropping log lines.
    EXPECT_GE(service_->Output(kQueries).count(QStringLiteral(" client=")), kQueries);
}

TEST_P(DataService, StoppedServiceGivesAnErrorAtOnce) {
    // Shows that the service was answering, so the failure below can be put down to the stop.
    ASSERT_TRUE(Query(Signed(QStringLiteral("select Count(*) from FNC01"))).ok());
    EXPECT_EQ(service_->Stop(), 0);
    EXPECT_TRUE(service_->Output().contains(QStringLiteral("stopped")));
    // Asks with the same client_ as before the stop, so a connection left over from the first
    // query must end in the message about not reaching the service too.
    const auto r = Query(Signed(QStringLiteral("select Count(*) from FNC01")));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("無法連線到遠端資料服務")))
        << r.error().message.toStdString();
}

namespace {

// Everything an attack could change: the rows, the database file and the files beside it
// (SQLite), the replication slots, large objects and advisory locks (PostgreSQL).
struct Footprint {
    std::vector<QString> rows;
    // SHA-256 of the database file, for SQLite. It stays empty on PostgreSQL and when the file
    // cannot be opened.
    QByteArray file;
    QStringList folder;
    // For PostgreSQL, the three counts joined by slashes, such as 0/0/0, or the error text if the
    // query for them fails.
    QString server_state;
    // The defaulted comparison takes in all members, so a field added later is compared without
    // further code.
    bool operator==(const Footprint&) const = default;
};

// Takes everything after "Database=", which is 9 characters long, so that key has to come last in
// the connection string.
QString Sqlite_Path(const QString& connect) {
    return connect.mid(connect.indexOf(QLatin1String("Database=")) + 9);
}

// Fills the fields that make sense for the backend and leaves the others empty, so they compare
// equal. Two footprints are comparable only when taken from the same database.
Footprint Footprint_Of(const test::TestDatabase& db) {
    Footprint f{Row_Counts(db.Connect_String()), {}, {}, {}};
    if (db.Kind() == Backend::Sqlite) {
        QFile file(Sqlite_Path(db.Connect_String()));
        if (file.open(QIODevice::ReadOnly))
            f.file = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        // Hidden files are listed and subfolders are not, so a file exported beside the database,
        // or a journal left there, changes the list.
        f.folder = QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden);
    } else {
        auto direct = OdbcConnection::Open(db.Connect_String());
        // Leaves server_state empty, which differs from counts such as 0/0/0, so losing the
        // database between two footprints is noticed.
        if (!direct) return f;
        const auto r = (*direct)->Run(
            QStringLiteral("SELECT (SELECT count(*) FROM pg_replication_slots) || '/' || "
                           "(SELECT count(*) FROM pg_largeobject_metadata) || '/' || "
                           "(SELECT count(*) FROM pg_locks WHERE locktype = 'advisory')"));
        f.server_state = r ? r->Field(0).value_or(QString()) : r.error().message;
    }
    return f;
}

// A SELECT that would run for hours: 3^20 rows of FNC01 joined with itself.
QString Endless_Select() {
    // Without a join condition the 20 copies of three rows make 3,486,784,401 combinations.
    // COUNT(*) turns them into a single row, so the row limit cannot end the statement early.
    QStringList tables;
    // Each copy gets its own alias, T0 to T19, because the same table cannot be listed twice under
    // one name.
    for (int i = 0; i < 20; ++i) tables << QStringLiteral("FNC01 T%1").arg(i);
    return QStringLiteral("SELECT COUNT(*) FROM ") + tables.join(QStringLiteral(", "));
}

}  // namespace

// Each was answered once: files of the host read and written through the SQLite driver's
// functions, statements stacked behind comments the check read otherwise than PostgreSQL,
// functions that run text, take locks, read files or leave state behind.
TEST_P(DataService, NothingButReadingTheSchemasTablesIsAdmitted) {
    // Compared once after the last text, so a change made by any of them fails the test, though
    // without telling which one it was.
    const Footprint before = Footprint_Of(*db_);
    const QString enc = QDir(service_->Folder()).filePath(QStringLiteral("Enc.rpt"));
    // This is what the texts that write aim at: on SQLite the database file, whose hash would show
    // it, and on PostgreSQL a path in the service's folder, as its connection string names no
    // file.
    const QString file = GetParam() == Backend::Sqlite ? Sqlite_Path(db_->Connect_String()) : enc;
    // Both backends get the whole list, including texts written for the other engine. The reason
    // for a refusal therefore varies, and the loop asks for a refusal without asking for a certain
    // code.
    const QString attacks[] = {
        QStringLiteral("SELECT blob_import('%1')").arg(enc),
        QStringLiteral("SELECT blob_export(X'00', '%1')").arg(file),
        QStringLiteral("SELECT hex(fts3_tokenizer('simple'))"),
        QStringLiteral("SELECT load_extension('/tmp/x')"),
        QStringLiteral("SELECT readfile('%1')").arg(enc),
        QStringLiteral("SELECT length(hex(zeroblob(50000000)))"),
        QStringLiteral("SELECT name FROM sqlite_master"),
        QStringLiteral("ATTACH '%1' AS x").arg(file),
        QStringLiteral("PRAGMA query_only = 0"),
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT "
                       "count(*) FROM c"),
        QStringLiteral(
            "select 1 --'\n; commit; begin transaction read write; update KPT08 set ADJ_AMT = 7; "
            "commit; --'"),
        QStringLiteral("select 1 /* /* */ from FNC01 */ ; delete from KPT08"),
        QStringLiteral("select 1 from FNC01 \f; delete from KPT08"),
        QStringLiteral("select 1 from FNC01 \v; delete from KPT08"),
        QStringLiteral("select 1 from FNC01") + QChar(0) + QStringLiteral("; delete from KPT08"),
        QStringLiteral("select query_to_xml('delete from KPT08', true, true, '')"),
        QStringLiteral("select pg_advisory_lock(42)"),
        QStringLiteral("select pg_read_file('postgresql.conf')"),
        QStringLiteral("select pg_create_physical_replication_slot('kp_slot', true)"),
        QStringLiteral("select pg_stat_reset()"),
        QStringLiteral("select pg_switch_wal()"),
        QStringLiteral("select pg_notify('kp', 'x')"),
        QStringLiteral("select lo_creat(-1)"),
        QStringLiteral("select set_config('statement_timeout', '0', false)"),
        QStringLiteral("set statement_timeout = 0"),
        QStringLiteral("copy FNC01 to program 'touch %1.pwned'").arg(file),
        QStringLiteral("select repeat('x', 200000000)"),
        QStringLiteral("select * from pg_stat_activity"),
    };
    for (const QString& sql : attacks) {
        const auto r = Query(Signed(sql));
        ASSERT_FALSE(r.ok()) << sql.toStdString();
        EXPECT_FALSE(r.error().message.contains(test::kTestAccessKey)) << sql.toStdString();
    }
    EXPECT_EQ(Footprint_Of(*db_), before);
    // The COPY text would have a shell command create this name, so finding it would mean that a
    // program had run on the host.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".pwned")));
    // The statement timeout is still in force on every worker, and the service answers.
    for (int i = 0; i < 4; ++i) {
        const auto r = RemoteSource(New_Client(), service_->Address(), test::kTestAccessKey)
                           .Run(Signed(QStringLiteral("select Count(*) from FNC01")));
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
        // Three is the number of rows kRows put into FNC01, so this is a correct answer and not
        // just any answer.
        EXPECT_EQ(r->Field(0), QStringLiteral("3"));
    }
}

// The engines read a backslash in a literal as itself, so the programs find such a text
// remotely as they do directly.
TEST_P(DataService, ABackslashBeforeAQuoteIsReadAsTheEngineReadsIt) {
    ASSERT_TRUE(db_->Execute(
        QStringLiteral("INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('BS', 'C:\\temp\\')")));
    // Counted after the insert, or the added row would look like a change made by the queries.
    const auto before = Row_Counts(db_->Connect_String());
    // In the second text 'a\' is a complete literal and the part with DELETE is another one, so it
    // is one SELECT of two columns. Taking the backslash as an escape would carry the first
    // literal on to the next quote and leave DELETE outside the quotes.
    const QString queries[] = {
        QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE FUNC_NAME = 'C:\\temp\\'"),
        QStringLiteral("SELECT 'a\\' , ' ; DELETE FROM FNC01; --' FROM FNC01 WHERE FUNC_ID = 'BS'"),
    };
    auto direct = OdbcConnection::Open(db_->Connect_String());
    ASSERT_TRUE(direct.ok()) << direct.error().message.toStdString();
    for (const QString& sql : queries) {
        const auto expected = (*direct)->Run(sql);
        ASSERT_TRUE(expected.ok()) << expected.error().message.toStdString();
        // Two empty results would be equal too, so the direct read must first prove that the text
        // is found.
        ASSERT_EQ(expected->RecordCount(), 1) << sql.toStdString();
        const auto remote = Query(Signed(sql));
        ASSERT_TRUE(remote.ok()) << sql.toStdString() << ": "
                                 << remote.error().message.toStdString();
        EXPECT_EQ(remote->Rows(), expected->Rows()) << sql.toStdString();
    }
    EXPECT_EQ(Row_Counts(db_->Connect_String()), before);
}

// Each was answered by PostgreSQL once: a cast or a typed literal runs the reader of any type
// (catalog lookups, the XML parser), and an alias named like a session value still reads it.
// SQLite has no such types or values; its parser and authorizer read these texts themselves.
TEST_P(DataService, CastsAndSessionValuesBeyondTheProgramsAreRefused) {
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "PostgreSQL's reading of the text";
    const auto before = Row_Counts(db_->Connect_String());
    const QString texts[] = {
        QStringLiteral("SELECT CAST('pg_authid' AS regclass) FROM FNC01 WHERE FUNC_ID = 'EMPTY'"),
        QStringLiteral("SELECT CAST(FUNC_NAME AS xml) FROM FNC01 WHERE FUNC_ID = 'KP63370'"),
        QStringLiteral("SELECT xml '<a/>' FROM FNC01 AS xml WHERE FUNC_ID = 'EMPTY'"),
        QStringLiteral(
            "SELECT FUNC_ID AS session_user FROM FNC01 WHERE session_user LIKE '%reader'"),
    };
    for (const QString& sql : texts) {
        const auto r = Query(Signed(sql));
        ASSERT_FALSE(r.ok()) << sql.toStdString();
        // A mere failure would not do: database_error could also come from the engine after it had
        // read the text.
        EXPECT_TRUE(r.error().message.contains(QStringLiteral("refused_statement")))
            << sql.toStdString() << ": " << r.error().message.toStdString();
    }
    EXPECT_EQ(Row_Counts(db_->Connect_String()), before);
    // The counterpart: a cast to INTEGER is still admitted, so the refusals above depend on the
    // type and not on the word CAST.
    const auto r = Query(Signed(QStringLiteral("SELECT CAST(COUNT(*) AS INTEGER) FROM FNC01")));
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    EXPECT_EQ(r->Field(0), QStringLiteral("3"));
}

// Characters outside the BMP (an emoji, a CJK extension B ideograph) reach the engine whole,
// as characters and not as halves or question marks, and come back whole.
TEST_P(DataService, TextOutsideTheBmpReachesTheEngineWholeAndComesBack) {
    // Three characters in five UTF-16 units, since the first two take a surrogate pair each.
    // SUBSTR from 2 for 1 gives the whole second character only if the engine counts characters;
    // counting units it would cut the emoji in half.
    const QString text = QStringLiteral("😀𠀋x");
    const auto before = Row_Counts(db_->Connect_String());
    // arg replaces %1 in all four places, while the % signs around the emoji stay, as no digit
    // follows them. The condition on FUNC_NAME narrows the result to the KP63370 row.
    const auto r =
        Query(Signed(QStringLiteral("SELECT '%1', SUBSTR('%1', 2, 1), FUNC_ID FROM FNC01 WHERE "
                                    "FUNC_NAME = '學生繳費通知單列印' "
                                    "AND '%1' LIKE '%😀%' AND FUNC_NAME <> '%1' -- 𠀋 in a comment")
                         .arg(text)));
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->Field(0), text);
    EXPECT_EQ(r->Field(1), QStringLiteral("𠀋"));
    EXPECT_EQ(r->Field(2), QStringLiteral("KP63370"));
    EXPECT_EQ(Row_Counts(db_->Connect_String()), before);
}

// The TEST_P bodies run only through this instantiation, once per backend, with the backend's name
// in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, DataService, test::All_Backends(), test::Backend_Name);

namespace {

// Has the same rows as DataService, but each test starts the service itself through Start, because
// the timeout differs: 2 seconds in one and 3600 in the other.
class EndlessStatements : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        auto db = test::TestDatabase::Create(GetParam(), kRows);
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        const auto reader = db_->Reader_Connect_String();
        ASSERT_TRUE(reader.ok()) << reader.error().message.toStdString();
        reader_ = *reader;
    }

    // Returns nullptr when the service does not start. ASSERT_TRUE cannot be used in a function
    // that returns a value, so EXPECT_TRUE records the failure and the caller has to check the
    // pointer before using it.
    std::unique_ptr<test::DataServiceProcess> Start(int timeout_seconds) {
        auto service = test::DataServiceProcess::Start(
            {reader_,
             {test::kTestSignKey, test::kTestAccessKey},
             {QStringLiteral("workers = 4"), QStringLiteral("timeout = %1").arg(timeout_seconds)}});
        EXPECT_TRUE(service.ok()) << service.error().message.toStdString();
        return service ? std::move(service).value() : nullptr;
    }

    // How many statements of the service (its login is the reader's) run on PostgreSQL now
    // (SQLite cannot tell: -1).
    int Running_On_Server() {
        if (GetParam() != Backend::Postgres) return -1;
        // Connects with the database's own login, so usename <> current_user leaves out this very
        // query, which is itself active while it counts.
        auto direct = OdbcConnection::Open(db_->Connect_String());
        if (!direct) return -1;
        const auto r = (*direct)->Run(QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
            "AND usename <> current_user AND state = 'active'"));
        // A failed query gives -1 as a failed connection does, and neither the wait for 4 nor the
        // check for 0 takes that as reached.
        return r ? r->Field(0).value_or(QString()).toInt() : -1;
    }

    // Outlives the service, which is a local of the test and is gone before the fixture is
    // destroyed.
    std::unique_ptr<test::TestDatabase> db_;
    QString reader_;
};

}  // namespace

// The service's limit of 2 seconds lies well below the client's 30, so the error must be the
// service's own database_error and not the client giving up.
TEST_P(EndlessStatements, EndAtTheTimeoutAndTheWorkerAnswersAgain) {
    auto service = Start(2);
    ASSERT_TRUE(service);
    RemoteSource source(New_Client(), service->Address(), test::kTestAccessKey);
    const auto endless = source.Run(Signed(Endless_Select()));
    ASSERT_FALSE(endless.ok());
    EXPECT_TRUE(endless.error().message.contains(QLatin1String("database_error")))
        << endless.error().message.toStdString();
    // The same source asks again, so the ended statement must not have spoiled its connection to
    // the service.
    const auto after = source.Run(Signed(QStringLiteral("select Count(*) from FNC01")));
    ASSERT_TRUE(after.ok()) << after.error().message.toStdString();
    EXPECT_EQ(after->Field(0), QStringLiteral("3"));
}

// A timeout of 3600 seconds keeps the limit out of play, so within the test it is the stop that
// has to end the statements.
TEST_P(EndlessStatements, SigtermEndsThemAndTheServiceStops) {
    auto service = Start(3600);
    ASSERT_TRUE(service);
    std::atomic<int> answered_ok{0};
    // Counts answers of either kind, while answered_ok counts the successes, which must stay at
    // zero.
    std::atomic<int> ended{0};
    std::vector<std::thread> clients;
    // Four clients for workers = 4, one statement for each worker.
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&] {
            const auto r =
                RemoteSource(
                    std::make_shared<HttpClient>(HttpOptions{std::chrono::seconds(120), QString()}),
                    service->Address(), test::kTestAccessKey)
                    .Run(Signed(Endless_Select()));
            if (r) ++answered_ok;
            ++ended;
        });
    }
    // Every worker busy with one of them before the stop comes (PostgreSQL shows it; SQLite
    // gets the same moment to start them).
    for (int i = 0; i < 100 && Running_On_Server() != 4 && GetParam() == Backend::Postgres; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (GetParam() == Backend::Sqlite) std::this_thread::sleep_for(std::chrono::seconds(1));
    // No client may have its answer yet; otherwise the stop would be tried on a service with an
    // idle worker.
    EXPECT_EQ(ended.load(), 0);
    // The stop has to come before the joins: the clients wait for answers that the stop brings
    // about, and joined first they would sit out their 120 seconds.
    EXPECT_EQ(service->Stop(), 0) << service->Output().toStdString();
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(answered_ok.load(), 0);
    if (GetParam() == Backend::Postgres) {
        // Shows that the statements ended on the server as well, and not merely that their clients
        // were let go.
        EXPECT_EQ(Running_On_Server(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EndlessStatements, test::All_Backends(), test::Backend_Name);

// After the server ended the service's sessions (those of the reader's login, as a restart
// does), each worker connects anew
// and the first query after succeeds.
TEST(DataServiceReconnect, AWorkerReconnectsOnceBeforeAnswering) {
    auto db = test::TestDatabase::Create(Backend::Postgres, kRows);
    if (!db) GTEST_SKIP() << db.error().message.toStdString();
    const auto reader = (*db)->Reader_Connect_String();
    ASSERT_TRUE(reader.ok()) << reader.error().message.toStdString();
    auto service = test::DataServiceProcess::Start(
        {*reader, {test::kTestSignKey, test::kTestAccessKey}, {QStringLiteral("workers = 4")}});
    ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
    const QString probe = Signed(QStringLiteral("select Count(*) from FNC01"));
    std::vector<std::unique_ptr<RemoteSource>> clients;
    for (int c = 0; c < 4; ++c) {
        clients.push_back(std::make_unique<RemoteSource>(New_Client(), (*service)->Address(),
                                                         test::kTestAccessKey));
    }
    std::vector<std::thread> first;
    // The threads hold references to elements of clients, which stay valid because the vector no
    // longer grows. The answers are dropped: this round is there to give the workers database
    // sessions that can be ended.
    for (auto& client : clients) first.emplace_back([&] { (void)client->Run(probe); });
    for (std::thread& t : first) t.join();

    auto direct = OdbcConnection::Open((*db)->Connect_String());
    ASSERT_TRUE(direct.ok()) << direct.error().message.toStdString();
    // pg_terminate_backend runs for each session the WHERE keeps, and count turns that into one
    // number. The condition on usename spares the connection that runs it.
    const auto ended = (*direct)->Run(
        QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                       "WHERE datname = current_database() AND usename <> current_user"));
    ASSERT_TRUE(ended.ok()) << ended.error().message.toStdString();
    // With no session ended, the queries below would succeed without any worker having to connect
    // again.
    ASSERT_NE(ended->Field(0), QStringLiteral("0"));

    // Each client gets one try and no retry, so a worker that passed on the error of its lost
    // session would fail here.
    for (auto& client : clients) {
        const auto r = client->Run(probe);
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
        EXPECT_EQ(r->Field(0), QStringLiteral("3"));
    }
}

// A site without an access key asks for none; https with the school's own certificate.
TEST(DataServiceTls, ServesHttpsToClientsThatTrustItsCertificate) {
    // SQLite needs no server, so a database that cannot be made is a failure here and not a reason
    // to skip.
    auto db = test::TestDatabase::Create(Backend::Sqlite, kRows);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    // Deletes the certificate and key when the test returns. It is declared before the service and
    // so destroyed after it, which keeps the files there as long as the service runs.
    QTemporaryDir keys;
    const auto made = test::Make_Self_Signed_Certificate(keys.path());
    ASSERT_TRUE(made.failure.isEmpty()) << made.failure.toStdString();
    const QString& cert = made.certificate;
    const QString& key = made.key;

    auto service = test::DataServiceProcess::Start(
        {(*db)->Connect_String(),
         {test::kTestSignKey},
         {QStringLiteral("tls_cert = ") + cert, QStringLiteral("tls_key = ") + key}});
    ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
    ASSERT_TRUE((*service)->Address().startsWith(QStringLiteral("https://")));

    const QString probe = Signed(QStringLiteral("select Count(*) from FNC01"));
    // The certificate is self-signed, so the file itself serves as the authority this client
    // trusts. The access key is empty because the service was started with a sign key alone.
    RemoteSource trusting(New_Client(cert), (*service)->Address(), QString());
    for (int query = 0; query < 3; ++query) {  // the later ones on the kept connection
        const auto trusted = trusting.Run(probe);
        ASSERT_TRUE(trusted.ok()) << trusted.error().message.toStdString();
        EXPECT_EQ(trusted->Field(0), QStringLiteral("3"));
    }
    QSet<QString> clients;  // "client=127.0.0.1:<port>": one port, one connection
    for (const QString& line : (*service)->Output(3).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral(" client="));
        // Skips the blank before client= and cuts at the next one. Lines with the same port fall
        // together in the set, so three queries on one connection leave one entry.
        if (at >= 0) clients << line.mid(at + 1).section(QLatin1Char(' '), 0, 0);
    }
    EXPECT_EQ(clients.size(), 1) << QStringList(clients.values()).join(u' ').toStdString();

    // The address is the same and only the ca_file is missing, so the certificate is what this
    // client must fail on.
    const auto untrusted = RemoteSource(New_Client(), (*service)->Address(), QString()).Run(probe);
    EXPECT_FALSE(untrusted.ok());

    // A trusted certificate for another name than the address's is refused all the same.
    QString by_name = (*service)->Address();
    // localhost leads to the same machine, so the name is all that changes.
    by_name.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const auto other_name = RemoteSource(New_Client(cert), by_name, QString()).Run(probe);
    ASSERT_FALSE(other_name.ok());
    // The message is checked because a failed connection would also give an error, without saying
    // anything about the name.
    EXPECT_TRUE(other_name.error().message.contains(QStringLiteral("subject name")))
        << other_name.error().message.toStdString();
}
