#pragma once
// The data service's connection to the server database, opened on first use in the thread
// that uses it and kept for the next request. Each engine is read its own way: SQLite through
// libsqlite3 (sqlite_session.h), PostgreSQL through libpq (postgres_session.h), others through
// ODBC (odbc_session.h). On each, a text runs only when admitted as one SELECT of the schema's
// tables with the allowed functions, in a read-only session, and nothing it does outlives its
// request. The engine differences live behind this and nowhere else.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"
#include "platform/remote/wire_protocol.h"
#include "service/answer_meter.h"
#include "service/connect_string.h"
#include "service/stop_signal.h"

#include <QString>

#include <chrono>
#include <memory>

namespace kp::service {

class EngineSession;

class ReadOnlyDatabase {
public:
    // stop, when given, ends a running statement when it is raised.
    ReadOnlyDatabase(QString connect_string, std::chrono::seconds timeout,
                     StopSignal* stop = nullptr);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    // Opens the connection if it is not open. Fails (DatabaseError) with the engine's words,
    // the connection string's password masked, or when the session cannot be made read-only.
    Expected<Engine, platform::Refusal> Open();

    // Admits and runs sql and returns its rows: RefusedStatement when it is not admitted,
    // DatabaseError when the engine refuses it, TooLarge as soon as its rows pass a bound
    // (the rest is never read). A connection found broken is opened anew on the next request.
    Expected<platform::ResultSet, platform::Refusal> Run(const QString& sql,
                                                         const AnswerBounds& bounds);

private:
    QString connect_string_;
    std::chrono::seconds timeout_;
    StopSignal* stop_;
    Engine engine_;
    std::unique_ptr<EngineSession> session_;
};

// The name an engine is reported by in the log ("SQLite", "PostgreSQL", "other").
QString Engine_Name(Engine engine);

}  // namespace kp::service
