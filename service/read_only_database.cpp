#include "read_only_database.h"

#include "service/odbc_session.h"
#include "service/postgres_session.h"
#include "service/sqlite_session.h"

namespace kp::service {
namespace {

template <typename Session>
std::variant<std::unique_ptr<EngineSession>, platform::Refusal> As_Engine_Session(
    std::variant<std::unique_ptr<Session>, platform::Refusal> opened) {
    if (auto* refusal = std::get_if<platform::Refusal>(&opened)) return *refusal;
    return std::unique_ptr<EngineSession>(std::move(std::get<std::unique_ptr<Session>>(opened)));
}

}  // namespace

QString Engine_Name(Engine engine) {
    switch (engine) {
        case Engine::Sqlite: return QStringLiteral("SQLite");
        case Engine::Postgresql: return QStringLiteral("PostgreSQL");
        case Engine::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

ReadOnlyDatabase::ReadOnlyDatabase(QString connect_string, std::chrono::seconds timeout, StopSignal* stop)
    : connect_string_(std::move(connect_string)),
      timeout_(timeout),
      stop_(stop),
      engine_(ConnectString(connect_string_).Engine_Named()) {}

ReadOnlyDatabase::~ReadOnlyDatabase() = default;

std::variant<Engine, platform::Refusal> ReadOnlyDatabase::Open() {
    if (session_ && !session_->Broken()) return engine_;
    session_.reset();
    const ConnectString connect(connect_string_);
    std::variant<std::unique_ptr<EngineSession>, platform::Refusal> opened;
    switch (engine_) {
        case Engine::Sqlite:
            opened = As_Engine_Session(
                SqliteSession::Open(connect.Value(QStringLiteral("Database")), timeout_, stop_));
            break;
        case Engine::Postgresql:
            opened = As_Engine_Session(PostgresSession::Open(Postgres_Login_Of(connect), timeout_, stop_));
            break;
        case Engine::Other:
            opened = As_Engine_Session(OdbcSession::Open(connect_string_, timeout_));
            break;
    }
    if (auto* refusal = std::get_if<platform::Refusal>(&opened)) return *refusal;
    session_ = std::move(std::get<std::unique_ptr<EngineSession>>(opened));
    return engine_;
}

std::variant<platform::ResultSet, platform::Refusal> ReadOnlyDatabase::Run(
    const QString& sql, const AnswerBounds& bounds) {
    if (const auto opened = Open(); std::holds_alternative<platform::Refusal>(opened))
        return std::get<platform::Refusal>(opened);
    return session_->Run(sql, bounds);
}

}  // namespace kp::service
