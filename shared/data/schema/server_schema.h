#pragma once
// The server schema (server_schema.sql, compiled in) and the means to write it and rows into a
// database: for demo-db and the test fixtures, never for the programs, which only read.

#include "platform/core/expected.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kp::schema {

// The text of server_schema.sql.
const QString& Server_Schema_Sql();

// The statements of an SQL script, split at every ";" that stands outside quotes and "--"
// comments; comments and empty statements are dropped.
QStringList Split_Sql_Script(const QString& script);

// Runs every statement of the script on db in order. Stops at the first failing statement
// and returns the driver's words (password masked) with the start of the statement.
Status Execute_Script(QSqlDatabase& db, const QString& script);

}  // namespace kp::schema
