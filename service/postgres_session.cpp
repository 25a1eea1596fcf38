/*
 * Runs admitted queries on PostgreSQL through libpq in pipeline mode, reading rows one at a time
 * under the caller's bounds. Run translates and checks the text, connects if needed and calls
 * Run_Once, which sends BEGIN READ ONLY, the query and ROLLBACK together and reads their answers
 * in that order. Connect fixes the session's settings and confirms them before pipeline mode
 * starts. The worker thread alone uses conn_, while the cancel handle is shared with Interrupt and
 * is touched only under cancel_mutex_.
 */
#include "postgres_session.h"

#include "platform/db/odbc_values.h"
#include "platform/db/secret_mask.h"
#include "service/connect_string.h"
#include "service/postgres_statement_check.h"
#include "service/statement_allow_list.h"

#include <libpq-fe.h>

#include <optional>
#include <vector>

namespace kp::service {
namespace {

using platform::Refusal;
using platform::WireError;

// Type numbers of pg_type that psqlODBC describes as numbers.
bool Is_Numeric_Type(Oid type) {
    switch (type) {
        case 20:
        case 21:
        case 23:
        case 26:
        case 700:
        case 701:
        case 1700:
            return true;
        default:
            return false;
    }
}

constexpr Oid kBoolType = 16;

QString Server_Words(const PGconn* conn) {
    return platform::Mask_Secrets(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

QString Result_Words(const PGresult* result) {
    return platform::Mask_Secrets(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The results of one query of the pipeline: the first one, then up to its end (a null).
Result Next_Result(PGconn* conn) {
    Result first(PQgetResult(conn));
    // A query's results end with a null, which must be read before the next query's results can
    // come. A sync has no such null of its own, so it is returned without reading on.
    if (first && PQresultStatus(first.get()) != PGRES_PIPELINE_SYNC) {
        while (PGresult* more = PQgetResult(conn)) PQclear(more);
    }
    return first;
}

bool Send(PGconn* conn, const char* sql) {
    // The extended protocol behind this call takes one statement per text, so the server itself
    // rejects a second one after a semicolon. The last 0 asks for values as text, which Run_Once
    // relies on.
    return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

}  // namespace

PostgresLogin Postgres_Login_Of(const ConnectString& connect) {
    PostgresLogin login;
    const auto put = [&](const char* keyword, const QString& value) {
        // A part that is empty is left out, and libpq then falls back on its own default for it.
        if (!value.isEmpty()) login.parameters[QString::fromLatin1(keyword)] = value;
    };
    put("host", connect.First_Of({"Server", "Servername", "Host"}));
    put("port", connect.First_Of({"Port"}));
    put("dbname", connect.First_Of({"Database"}));
    put("user", connect.First_Of({"Uid", "Username", "UserName", "User"}));
    put("password", connect.First_Of({"Pwd", "Password"}));
    put("sslmode", connect.First_Of({"SSLmode", "SSLMode", "sslmode"}));
    return login;
}

Expected<std::unique_ptr<PostgresSession>, Refusal> PostgresSession::Open(
    PostgresLogin login, std::chrono::seconds timeout, StopSignal* stop) {
    std::unique_ptr<PostgresSession> session(new PostgresSession(std::move(login), timeout, stop));
    // On failure the session is destroyed here, which takes it off the stop signal and closes
    // whatever was opened.
    if (const auto connected = session->Connect(); !connected) return connected.error();
    return session;
}

PostgresSession::PostgresSession(PostgresLogin login, std::chrono::seconds timeout,
                                 StopSignal* stop)
    : login_(std::move(login)), timeout_(timeout), stop_(stop) {
    if (stop_) stop_->Add(this);
}

PostgresSession::~PostgresSession() {
    // Comes first, while the object is still whole, since the stop signal may call Interrupt from
    // another thread.
    if (stop_) stop_->Remove(this);
    Disconnect();
}

void PostgresSession::Disconnect() {
    {
        // Interrupt may be using the handle at this moment; the lock keeps it from being freed
        // under a running PQcancel, and the null makes a later Interrupt do nothing.
        std::lock_guard lock(cancel_mutex_);
        if (cancel_) PQfreeCancel(cancel_);
        cancel_ = nullptr;
    }
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

Expected<void, Refusal> PostgresSession::Connect() {
    Disconnect();
    const qint64 ms = std::chrono::milliseconds(timeout_).count();
    // Fixed for the session: a statement cannot change them for later requests (the functions
    // that could are not admitted, and a change inside a request is rolled back with it).
    std::map<QString, QString> parameters = login_.parameters;
    // Set after the copy, so these values win over a login parameter of the same name. Both %1 are
    // filled: a timeout of 30 s gives 30000 ms here, while connect_timeout below takes 30 as
    // seconds. With standard_conforming_strings on, a backslash in a plain literal is an ordinary
    // character and cannot shift the literal's end.
    parameters[QStringLiteral("options")] =
        QStringLiteral(
            "-c default_transaction_read_only=on -c statement_timeout=%1 "
            "-c idle_in_transaction_session_timeout=%1 -c standard_conforming_strings=on")
            .arg(ms);
    parameters[QStringLiteral("client_encoding")] = QStringLiteral("UTF8");
    parameters[QStringLiteral("application_name")] = QStringLiteral("fee-data-service");
    parameters[QStringLiteral("connect_timeout")] = QString::number(timeout_.count());
    // Holds the bytes that keywords and values point into, key and value by turns, so it must live
    // until PQconnectdbParams returns.
    std::vector<QByteArray> texts;
    for (const auto& [key, value] : parameters)
        texts.push_back(key.toUtf8()), texts.push_back(value.toUtf8());
    std::vector<const char*> keywords, values;
    for (std::size_t i = 0; i < texts.size(); i += 2) {
        keywords.push_back(texts[i].constData());
        values.push_back(texts[i + 1].constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The null pair ends both lists. The 0 keeps dbname a plain name instead of a connection
    // string to be expanded.
    conn_ = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString words = conn_ ? Server_Words(conn_) : QStringLiteral("out of memory");
        Disconnect();
        return Refusal{WireError::DatabaseError, QStringLiteral("資料庫連線失敗：") + words};
    }
    const char* standard = PQparameterStatus(conn_, "standard_conforming_strings");
    // PQexec is not allowed in pipeline mode, so this must run before PQenterPipelineMode. A null
    // result reads as a fatal error and stops the chain below before a value is fetched.
    Result read_only(PQexec(conn_, "SHOW default_transaction_read_only"));
    const bool is_read_only = PQresultStatus(read_only.get()) == PGRES_TUPLES_OK &&
                              PQntuples(read_only.get()) == 1 &&
                              QByteArray(PQgetvalue(read_only.get(), 0, 0)) == "on";
    if (!standard || QByteArray(standard) != "on" || !is_read_only || !PQenterPipelineMode(conn_)) {
        Disconnect();
        return Refusal{WireError::DatabaseError,
                       QStringLiteral("資料庫連線無法設為唯讀（PostgreSQL）")};
    }
    std::lock_guard lock(cancel_mutex_);
    cancel_ = PQgetCancel(conn_);
    return {};
}

// PQstatus tells what libpq has noticed so far without asking the server, so a connection lost
// while idle can look good until Run_Once uses it.
bool PostgresSession::Broken() const { return !conn_ || PQstatus(conn_) != CONNECTION_OK; }

void PostgresSession::Interrupt() {
    std::lock_guard lock(cancel_mutex_);
    char words[256];
    if (cancel_) PQcancel(cancel_, words, int(sizeof words));
}

RunOutcome PostgresSession::Run(const QString& sql, const AnswerBounds& bounds) {
    if (stop_ && stop_->Raised())
        return Refusal{WireError::DatabaseError, QStringLiteral("資料服務正在停止")};
    // libpq would end the text at a NUL.
    const auto translated = sql.contains(QChar(0)) ? std::nullopt : Without_Odbc_Escapes(sql);
    if (!translated)
        return Refusal{WireError::RefusedStatement,
                       QStringLiteral("不接受的查詢：只接受 ODBC 的 {fn ...}，不接受 NUL 字元")};
    // The check reads the translated text because that is the one sent; checking sql instead would
    // leave the two free to differ.
    if (const Status check = Check_Postgres_Select(*translated); !check)
        return Refusal{WireError::RefusedStatement, check.error().message};
    const QByteArray text = translated->toUtf8();
    if (Broken()) {
        if (const auto connected = Connect(); !connected) return connected.error();
    }
    RunOutcome outcome = Run_Once(text, bounds);
    // A repeat changes no data, since the query runs read-only and is rolled back. A statement
    // that merely failed leaves the connection good and is not repeated, nor is one cut off by a
    // stop.
    if (Broken() && !(stop_ && stop_->Raised())) {
        // The server went away since the last request (restarted): once more, anew.
        if (const auto connected = Connect(); !connected) return connected.error();
        outcome = Run_Once(text, bounds);
    }
    return outcome;
}

RunOutcome PostgresSession::Run_Once(const QByteArray& sql, const AnswerBounds& bounds) {
    // All three statements go out before any answer is read, and the sync closes the batch. If one
    // fails, the server skips the rest up to the sync.
    if (!Send(conn_, "BEGIN READ ONLY") || !Send(conn_, sql.constData()) ||
        !Send(conn_, "ROLLBACK") || !PQpipelineSync(conn_))
        return Refusal{WireError::DatabaseError, Server_Words(conn_)};
    // Reading BEGIN to its closing null makes the query the current one. PQsetSingleRowMode
    // applies to that one and must be called before its first result is taken.
    const Result begun = Next_Result(conn_);

    // Row by row, so that a result over a bound is never held: a value is measured before it is
    // copied, and after the first bound passed the rest is read and dropped (a cancel could
    // reach the next statement instead; the statement timeout bounds the time).
    const bool single_rows = PQsetSingleRowMode(conn_) == 1;
    QStringList names;
    std::vector<Oid> types;
    std::vector<platform::Row> rows;
    std::optional<AnswerMeter> meter;
    std::optional<Refusal> failed;
    bool over = false;
    while (PGresult* raw = PQgetResult(conn_)) {
        const Result r(raw);
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            // The first failure is kept, and one that follows a passed bound is dropped, so the
            // caller hears of the bound. Reading goes on either way, because leftover results
            // would be taken for those of the ROLLBACK and the sync.
            if (!failed && !over) failed = Refusal{WireError::DatabaseError, Result_Words(r.get())};
            continue;
        }
        // Columns are taken from the first result with rows or, for an empty answer, from the
        // closing PGRES_TUPLES_OK, so names are known then too.
        if (!meter) {
            for (int c = 0; c < PQnfields(r.get()); ++c) {
                names.append(QString::fromUtf8(PQfname(r.get(), c)));
                types.push_back(PQftype(r.get(), c));
            }
            meter.emplace(bounds, names);
            over = !meter->Fits();
        }
        for (int i = 0; i < PQntuples(r.get()) && !over; ++i) {
            platform::Row row;
            row.reserve(types.size());
            for (int c = 0; c < int(types.size()); ++c) {
                // PQgetvalue gives an empty string for a null, so nulls have to be told apart
                // before the value is read.
                if (PQgetisnull(r.get(), i, c)) {
                    row.push_back(std::nullopt);
                    continue;
                }
                const Oid type = types[std::size_t(c)];
                const bool number = Is_Numeric_Type(type);
                // Numbers and booleans skip this early test because their text may still change
                // below; Add_Row measures them with the finished row.
                if (!number && type != kBoolType &&
                    !meter->Has_Room_For_Text(PQgetlength(r.get(), i, c))) {
                    over = true;
                    break;
                }
                QString value =
                    QString::fromUtf8(PQgetvalue(r.get(), i, c), PQgetlength(r.get(), i, c));
                // As psqlODBC reads them: numbers without trailing zeros, booleans as 1 and 0.
                if (number)
                    value = platform::Without_Trailing_Zeros(value.trimmed());
                else if (type == kBoolType)
                    value = value == QLatin1String("t") ? QStringLiteral("1") : QStringLiteral("0");
                row.push_back(std::move(value));
            }
            over = over || !meter->Add_Row(row);
            if (!over) rows.push_back(std::move(row));
        }
    }
    const Result rolled_back = Next_Result(conn_);
    const Result synced = Next_Result(conn_);
    // A missing result means the connection failed on the way; Run then looks at Broken and may
    // connect and try once more.
    if (!begun || !rolled_back || !synced)
        return Refusal{WireError::DatabaseError, Server_Words(conn_)};
    // In the block below, one Next_Result takes the ROLLBACK's answer and the other its sync, so
    // that neither is left to be read as the next request's BEGIN.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        // The statement failed, so its ROLLBACK was skipped: end the failed transaction.
        (void)(Send(conn_, "ROLLBACK") && PQpipelineSync(conn_));
        (void)Next_Result(conn_);
        (void)Next_Result(conn_);
    }
    // Looked at before failed: when BEGIN fails the query is skipped as well, and the cause is in
    // BEGIN's message.
    if (PQresultStatus(begun.get()) != PGRES_COMMAND_OK)
        return Refusal{WireError::DatabaseError, Result_Words(begun.get())};
    if (over) return meter->Refusal();
    if (failed) return *failed;
    if (!single_rows)
        return Refusal{WireError::DatabaseError, QStringLiteral("無法逐筆讀取查詢結果")};
    return platform::ResultSet(std::move(names), std::move(rows));
}

}  // namespace kp::service
