#pragma once
// A query text for SQLite parted into its shape - the text with each string literal replaced
// by a parameter - and those literals, so that texts that differ only in their literals (a
// clerk's lookups, one student after another) share one prepared statement. The text is read
// by the engine's own rules for quotes, quoted names and comments. A text that cannot be read
// so with certainty - parameters of its own, a quote straight after a name or number (a blob,
// or a name and a text run together), a quote left open - has no shape.
//
// Where the engine takes a quoted text as a name (FROM 'T', AS 'X'), a parameter in its place
// fails to prepare; the caller then prepares the text as it is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp::service {

struct SqlShape {
    std::string text;                   // UTF-8, each literal replaced by "?"
    std::vector<std::string> literals;  // their values in order, quotes undone
};

std::optional<SqlShape> Sql_Shape(std::string_view sql);

}  // namespace kp::service
