#pragma once
// The data gateway: every read of the server database goes through here. One shared result
// set (Context().Query_Result) is replaced by each Open_Query; a reader walks it to its end and
// calls Close_Query before anything runs the next query. The connection mode is hidden here.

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
// text. On error Query_Result is left empty and the error carries the layer's words.
Status Open_Query(QString& sql);

// The streaming variant of Open_Query, for a reader too large to hold: releases the last
// query, runs sql and hands its rows to take as they arrive; Query_Result stays empty and
// nothing else may query until it returns. Numbers are read by their value (a computed number
// may keep trailing zeros: "1300.0"). Remote mode receives the whole answer first and walks
// it. Fails as Open_Query does, or with take's error.
Status Stream_Query(QString& sql, const platform::RowSink& take);

// Releases Query_Result (and, in remote mode, the remote objects).
void Close_Query();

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
