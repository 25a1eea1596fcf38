#pragma once
// The service's reader of a PostgreSQL database, through libpq: the text admitted by
// Check_Postgres_Select, then sent with the extended protocol (which refuses a second statement
// by itself) between BEGIN READ ONLY and ROLLBACK in one round trip. The session's settings are
// fixed when it connects (read-only transactions, the statement timeout, standard strings), and
// whatever a statement changed is rolled back with it. A broken connection (the server
// restarted) is opened anew once before the request is answered.

#include "service/engine_session.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

struct pg_conn;
struct pg_cancel;

namespace kp::service {

struct PostgresLogin {
    std::map<QString, QString> parameters;  // libpq's keywords: host, port, dbname, user, ...
};

class PostgresSession final : public EngineSession {
public:
    static Expected<std::unique_ptr<PostgresSession>, platform::Refusal> Open(
        PostgresLogin login, std::chrono::seconds timeout, StopSignal* stop);
    ~PostgresSession() override;
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    RunOutcome Run(const QString& sql, const AnswerBounds& bounds) override;
    bool Broken() const override;
    void Interrupt() override;

private:
    PostgresSession(PostgresLogin login, std::chrono::seconds timeout, StopSignal* stop);
    Expected<void, platform::Refusal> Connect();
    void Disconnect();
    RunOutcome Run_Once(const QByteArray& sql, const AnswerBounds& bounds);

    PostgresLogin login_;
    std::chrono::seconds timeout_;
    StopSignal* stop_;
    pg_conn* conn_ = nullptr;
    std::mutex cancel_mutex_;  // guards cancel_ against Interrupt from the stop signal
    pg_cancel* cancel_ = nullptr;
};

// The libpq login of an ODBC connection string naming a PostgreSQL driver (Server, Port,
// Database, Uid, Pwd, SSLmode, as psqlODBC reads them).
PostgresLogin Postgres_Login_Of(const class ConnectString& connect);

}  // namespace kp::service
