#pragma once
// The check a query text passes before the database sees it: exactly one SELECT, with no
// second statement and no word that writes, changes the schema, runs code or leaves the
// transaction, outside string literals and comments. The tokenizer is deliberately narrow:
// whatever it cannot read the way every engine reads it (dollar quotes, bracket or backtick
// names, ODBC escapes other than {fn}, {d}, {t}, {ts} and {oj}, a backslash before a quote)
// is refused rather than guessed at. The
// read-only session behind it (read_only_database.h) is the second line, not a replacement.

#include "platform/core/expected.h"

#include <QString>

namespace kp::service {

// Ok when sql is one read-only SELECT (optionally ended by one ";"); otherwise an error that
// names the reason (and the word or character that caused it).
Status Check_Read_Only_Select(const QString& sql);

}  // namespace kp::service
