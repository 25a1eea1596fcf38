#pragma once
// The parts of the ODBC connection string that the service reads itself, because it opens
// SQLite (libsqlite3) and PostgreSQL (libpq) without ODBC: "key=value" pairs separated by ";",
// a value in braces may hold ";" ("}}" stands for "}"), keys in any case, the first of a
// repeated key counts. A "DSN=" without "DRIVER=" is completed from the system's odbc.ini, as
// the driver manager would.

#include <QString>

#include <map>

namespace kp::service {

enum class Engine { Sqlite, Postgresql, Other };

class ConnectString {
public:
    explicit ConnectString(const QString& text);

    // The value of a key (any case), empty when absent.
    QString Value(const QString& key) const;
    // The first non-empty value among the keys, in their order.
    QString First_Of(std::initializer_list<const char*> keys) const;

    // Which engine the driver named serves: SQLite and PostgreSQL by the driver's name.
    Engine Engine_Named() const;

private:
    std::map<QString, QString> values_;  // keys in lower case
};

}  // namespace kp::service
