#pragma once
// The service's reader of an SQLite database, through libsqlite3 itself rather than the ODBC
// driver (which adds functions that read and write files of the host): the file opened
// read-only and never created, extensions off, and every text prepared by the engine under an
// authorizer that allows one SELECT reading the schema's tables with the allowed functions.
// A progress handler ends a statement at the timeout or when the service stops. Prepared
// statements are kept per connection by their shape (service/sql_shape.h), so that a text asked
// again, or again with other literals, is not parsed again; the literals are bound as values.
// Values are answered as the SQLite ODBC driver reads them in direct mode.

#include "service/engine_session.h"

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kp::service {

class SqliteSession final : public EngineSession {
public:
    // Fails (DatabaseError) when the file is missing or cannot be read as a database.
    static Expected<std::unique_ptr<SqliteSession>, platform::Refusal> Open(
        const QString& path, std::chrono::seconds timeout, StopSignal* stop);
    ~SqliteSession() override;
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    RunOutcome Run(const QString& sql, const AnswerBounds& bounds) override;
    bool Broken() const override { return false; }
    void Interrupt() override;

private:
    SqliteSession(sqlite3* db, std::chrono::seconds timeout, StopSignal* stop);
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    // The kept statement of text, prepared (and kept) now if it is not. For a shape (a text with
    // literals lifted out), nullptr when the shape cannot stand for its texts: each of them is
    // then prepared as it is.
    Expected<sqlite3_stmt*, platform::Refusal> Prepared(const std::string& text,
                                                        std::size_t literals);
    Expected<Statement, platform::Refusal> Prepare_Admitted(const std::string& text);
    sqlite3_stmt* Keep(const std::string& text, Statement statement);
    void Forget(const std::string& text);  // finalizes the kept statement of text
    static int Authorize(void* self, int action, const char* a, const char* b, const char* c,
                         const char* d);
    static int Progress(void* self);

    sqlite3* db_;
    std::chrono::seconds timeout_;
    StopSignal* stop_;
    std::chrono::steady_clock::time_point deadline_{};
    QString denied_;  // why the authorizer refused the text being prepared

    // The most recently used statements by their text or shape, newest first.
    struct Kept {
        std::string text;
        Statement statement;  // null: a shape whose texts are prepared as they are
    };
    std::list<Kept> statements_;
    std::unordered_map<std::string_view, std::list<Kept>::iterator> by_text_;  // views of text
};

}  // namespace kp::service
