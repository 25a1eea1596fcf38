/*
 * Chooses the session class for the engine named in the connection string and keeps one open
 * session behind the EngineSession interface. Run goes through Open each time, which reuses a
 * working session and replaces a broken one, so callers need not open anything first.
 */
#include "read_only_database.h"

#include "service/odbc_session.h"
#include "service/postgres_session.h"
#include "service/sqlite_session.h"

namespace kp::service {
namespace {

using OpenedSession = Expected<std::unique_ptr<EngineSession>, platform::Refusal>;

// Each engine's Open returns its own session type; this moves the ownership to the base type so
// that all branches of the switch return the same thing.
template <typename Session>
OpenedSession As_Engine_Session(Expected<std::unique_ptr<Session>, platform::Refusal> opened) {
    if (!opened) return opened.error();
    return std::unique_ptr<EngineSession>(std::move(opened).value());
}

}  // namespace

QString Engine_Name(Engine engine) {
    switch (engine) {
        case Engine::Sqlite:
            return QStringLiteral("SQLite");
        case Engine::Postgresql:
            return QStringLiteral("PostgreSQL");
        case Engine::Other:
            return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

// engine_ is read from the member, not the parameter, which has been moved from by then. This
// relies on connect_string_ being declared first.
ReadOnlyDatabase::ReadOnlyDatabase(QString connect_string, std::chrono::seconds timeout,
                                   StopSignal* stop)
    : connect_string_(std::move(connect_string)),
      timeout_(timeout),
      stop_(stop),
      engine_(ConnectString(connect_string_).Engine_Named()) {}

// Defined here because EngineSession is only forward-declared in the header, and unique_ptr needs
// the full type to delete it.
ReadOnlyDatabase::~ReadOnlyDatabase() = default;

Expected<Engine, platform::Refusal> ReadOnlyDatabase::Open() {
    if (session_ && !session_->Broken()) return engine_;
    // The old session goes before the new one is opened. If opening fails, session_ stays empty
    // and the next call tries again.
    session_.reset();
    const ConnectString connect(connect_string_);
    OpenedSession opened = [&]() -> OpenedSession {
        switch (engine_) {
            case Engine::Sqlite:
                return As_Engine_Session(SqliteSession::Open(
                    connect.Value(QStringLiteral("Database")), timeout_, stop_));
            case Engine::Postgresql:
                return As_Engine_Session(
                    PostgresSession::Open(Postgres_Login_Of(connect), timeout_, stop_));
            case Engine::Other:
                break;
        }
        return As_Engine_Session(OdbcSession::Open(connect_string_, timeout_));
    }();
    if (!opened) return opened.error();
    session_ = std::move(opened).value();
    return engine_;
}

Expected<platform::ResultSet, platform::Refusal> ReadOnlyDatabase::Run(const QString& sql,
                                                                       const AnswerBounds& bounds) {
    if (const auto opened = Open(); !opened) return opened.error();
    return session_->Run(sql, bounds);
}

}  // namespace kp::service
