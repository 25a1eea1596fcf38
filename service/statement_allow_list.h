#pragma once
// What a query of the programs may use: the tables (and their columns) of the server schema
// (shared/data/schema/server_schema.sql) and the few functions the programs call. Everything
// else - other tables, the engines' catalogs, functions that read files, run text, take locks,
// change settings or write - is refused. tests/service/data/program_statements.json holds the
// statements the programs were seen to send; the admission test proves each is admitted.

#include <QString>
#include <QStringList>

#include <optional>

namespace kp::service {

// Whether name (any case) is a table of the server schema.
bool Is_Schema_Table(const QString& name);

// Whether name (any case) is a column of some table of the server schema.
bool Is_Schema_Column(const QString& name);

// Whether name (any case) is a function the programs' queries may call.
bool Is_Allowed_Function(const QString& name);

// A query text with the ODBC scalar-function escapes the programs send ("{fn substring(a,1,6)}")
// replaced by their contents, as the ODBC drivers do; empty when the text holds any other brace
// outside literals and comments (dates, outer joins and calls are not sent, so not admitted).
// Quotes and comments are read as both engines read them; where they differ the text is left
// to the engine's own check, which sees the result.
std::optional<QString> Without_Odbc_Escapes(const QString& sql);

}  // namespace kp::service
