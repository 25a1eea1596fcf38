#pragma once
// The check a query text passes on engines the service does not read by their own rules (SQL
// Server, through ODBC; SQLite and PostgreSQL have their own admission): exactly one SELECT, with
// no second statement and no word that writes, changes the schema, runs code or leaves the
// transaction, outside string literals and comments. The tokenizer is deliberately narrow:
// whatever it cannot read the way every engine reads it (dollar quotes, bracket or backtick
// names, ODBC escapes other than {fn}, {d}, {t}, {ts} and {oj}, a backslash before a quote)
// is refused rather than guessed at. It is not the engine's reading of the text: the login that
// may only read is the guard that counts there.

#include "platform/core/expected.h"

#include <QString>

namespace kp::service {

// Ok when sql is one read-only SELECT (optionally ended by one ";"); otherwise an error that
// names the reason (and the word or character that caused it).
Status Check_Read_Only_Select(const QString& sql);

}  // namespace kp::service
