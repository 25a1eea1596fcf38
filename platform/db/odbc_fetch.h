#pragma once
// Reading the rows of an executed ODBC statement without a call per field: every column is
// bound to a text buffer, so one fetch fills the whole row; a field longer than its buffer is
// read again whole. Shared by the held and the streamed reads of the direct connection.

#include "platform/core/expected.h"
#include "platform/db/row_view.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace kp::platform {

// How the driver gives a field's text: UTF-16 (SQL_C_WCHAR), or UTF-8 through the narrow
// type (SQL_C_CHAR), which spares a driver that holds UTF-8 a conversion of every field.
enum class FieldEncoding { Utf16, Utf8 };

// The room a reading of rows works in: the bound buffers and their indicators, the texts of
// fields decoded or read again whole, and the row handed on. Kept with a statement handle and
// used by one reading at a time, so that a statement does not allocate its room again.
struct FetchBuffers {
    std::vector<char> bound;        // of every column, its bound bytes one after another
    std::vector<long> indicators;   // SQLLEN, of every bound column
    std::vector<QString> texts;     // fields decoded or read again whole
    std::vector<char16_t> widened;  // ASCII fields of a UTF-8 driver, as UTF-16
    std::vector<FieldView> fields;  // the row handed on
};

// Hands every row of the statement (an SQLHSTMT with a result) to take, fields as text:
// Null as a null field, numbers (numeric_columns, by the type the driver describes) as the
// database's decimal text without trailing zeros ("1500", "12.5"), everything else as the
// driver's text. rereads_bound: the driver can read a bound column again with SQLGetData
// (SQL_GD_BOUND); without it every field is read with SQLGetData. Fails with the driver's
// words (masked) or take's error; the columns are unbound again either way. encoding: how the
// fields are asked for; room: where the reading works, as the last one left it.
Status Fetch_Rows(void* statement, const std::vector<bool>& numeric_columns, bool rereads_bound,
                  FieldEncoding encoding, FetchBuffers& room, const RowSink& take);

// One field of the current row (statement an SQLHSTMT) through SQLGetData as UTF-16, in pieces
// so that long texts arrive whole; null is set for Null. Fails with the driver's words.
Status Read_Whole_Field(void* statement, unsigned short column, QString& text, bool& null);

}  // namespace kp::platform
