#pragma once
// The data gateway: every read of the server database goes through here, and the connection
// mode is hidden here. Its one shared result set keeps three rules, which debug builds check
// where they could break:
//
//   R1. One result set. Query_Result (in remote mode with the remote objects of its query) is
//       the only one: every open releases the last query first, and Stream_Query leaves it
//       empty.
//   R2. Nothing open after a failed open. When Open_Query or Stream_Query fails, the result
//       set and the remote objects are already released: the caller has nothing to close.
//   R3. No open while another reader walks. While a QueryReader holds the rows, or while
//       Stream_Query hands rows to its sink, nothing opens, streams or closes a query, which
//       would pull the rows from under the reader.
//
// A reader of rows goes through QueryReader, which releases the result set on every path.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"
#include "platform/db/row_view.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kp {

// The rows of the last Open_Query (an empty result set when released).
platform::ResultSet& Query_Result();

// Releases the last query, then prepares a fresh one (remote mode: makes the remote objects).
void New_Query();

// Runs sql and puts its rows into Query_Result. In remote mode sql is replaced by the signed
// text. On error nothing is left open (R2) and the error carries the layer's words.
Status Open_Query(QString& sql);

// The streaming variant of Open_Query, for a reader too large to hold: releases the last
// query, runs sql and hands its rows to take as they arrive; Query_Result stays empty and
// nothing else may query until it returns. Numbers are read by their value (a computed number
// may keep trailing zeros: "1300.0"). Remote mode receives the whole answer first and walks
// it. Fails as Open_Query does, or with take's error; either way nothing is left open.
Status Stream_Query(QString& sql, const platform::RowSink& take);

// Releases Query_Result (and, in remote mode, the remote objects).
void Close_Query();

// One reader of the shared result set: Open fills Query_Result (Open_Query), Stream hands
// the rows to a sink as they arrive (Stream_Query). Whatever path the reader leaves by, going
// out of scope releases the result set (Close_Query). One open per reader; after a failed
// open there are no rows to read.
class QueryReader {
public:
    QueryReader() = default;
    ~QueryReader();
    QueryReader(const QueryReader&) = delete;
    QueryReader& operator=(const QueryReader&) = delete;

    Status Open(QString& sql);
    Status Stream(QString& sql, const platform::RowSink& take);

    // The rows of a successful Open, walked once from the first row to the end.
    platform::ResultSet& Rows();

private:
    bool opened_ = false;   // an open was tried: the result set is released at the end
    bool holding_ = false;  // Open succeeded: the rows are this reader's until then
};

// The first field of the last row whose first field is not Null, as trimmed text; empty
// text for no rows or only Nulls.
Expected<QString> Get_Scalar(QString& sql);

// Looks up one or more columns ("A;B") of a table, optionally under key=value conditions
// (keys and values split by the delimiter, taken pairwise). Returns the values of every row
// joined by the delimiter, or the prompt text when the table or field list is empty.
Expected<QString> Get_Field_Value(const QString& fields, const QString& table,
                                  const std::optional<QString>& keys = std::nullopt,
                                  const std::optional<QString>& values = std::nullopt,
                                  const QString& delimiter = QStringLiteral(";"));

// Splits text at separator and joins the pieces with new_separator, into result when given,
// else into text. Returns the number of pieces minus 1; 0 and no change when text or
// separator is empty.
std::int16_t Join_Tokens(QString& text, const QString& separator, const QString& new_separator,
                         QString* result = nullptr);

// The value as an SQL text literal: trimmed, every "'" doubled, enclosed in "'".
QString Sql_Value(const QString& value);

// The value as trimmed text; Null gives empty text.
QString Nz_Trim(const platform::FieldValue& value);

}  // namespace kp
