#pragma once
// The data service's connection to the server database: Qt SQL over ODBC, opened on first use
// in the thread that uses it (Qt SQL connections belong to one thread) and kept for the next
// request. It is made read-only the way its engine allows (SQLite: query_only; PostgreSQL:
// read-only transactions by default and a statement timeout), and every query runs inside a
// transaction that is always rolled back, so a write that slipped past the statement check
// still changes nothing. The engine differences live here and nowhere else.

#include "platform/db/odbc_text_entry.h"
#include "platform/db/result_set.h"
#include "platform/remote/wire_protocol.h"

#include <QString>

#include <chrono>
#include <variant>

namespace kp::service {

enum class Engine { Sqlite, Postgresql, Other };

class ReadOnlyDatabase {
public:
    ReadOnlyDatabase(QString connect_string, std::chrono::seconds timeout);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    // Opens the connection if it is not open. Fails (DatabaseError) with the driver's words,
    // the connection string's password masked, or when the session cannot be made read-only.
    std::variant<Engine, platform::Refusal> Open();

    // Runs sql and returns its rows: DatabaseError when the engine refuses it, TooLarge when
    // it has more than max_rows rows. A failed query closes the connection, so that a database
    // that went away is reconnected on the next request.
    std::variant<platform::ResultSet, platform::Refusal> Run(const QString& sql, int max_rows);

private:
    void Close();

    QString connect_string_;
    std::chrono::seconds timeout_;
    QString name_;  // the Qt SQL connection name, unique to this object
    bool open_ = false;
    Engine engine_ = Engine::Other;
    platform::TextEntry text_entry_ = platform::TextEntry::Wide;
};

// The name an engine is reported by in the log ("SQLite", "PostgreSQL", "other").
QString Engine_Name(Engine engine);

}  // namespace kp::service
