#pragma once
// The check a text passes before it reaches PostgreSQL: read the way PostgreSQL reads it
// ("--" comments end only at a line end, "/* */" comments nest, a backslash is an ordinary
// character of a standard string), it must be one SELECT made only of the words, names and
// functions of service/statement_allow_list.h: the schema's tables (and only those after
// FROM), their columns, aliases it defines itself, the allowed functions and the keywords the
// programs' queries use. Whatever PostgreSQL could read otherwise - E'', U&'', B'', dollar
// quotes, quoted names, parameters, "::" casts, characters outside ASCII outside literals -
// is refused rather than interpreted. The extended protocol behind it refuses a second
// statement by itself, and the login and the read-only transaction are the lines after it.

#include "platform/core/expected.h"

#include <QString>

namespace kp::service {

Status Check_Postgres_Select(const QString& sql);

}  // namespace kp::service
