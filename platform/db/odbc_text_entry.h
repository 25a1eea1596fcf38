#pragma once
// How a statement's text reaches the ODBC driver whole. Qt's QODBC hands every text to ODBC
// as UTF-16 (SQLExecDirectW, SQLPrepareW). A driver that takes UTF-16 itself reads it whole.
// A driver with only the narrow entry points (Debian's SQLite ODBC driver) gets the text from
// the driver manager, whose conversion stumbles on the halves of a character outside the BMP
// and then keeps only the low byte of every UTF-16 unit of the text: 😀 ends the text there
// (its second half ends in a zero byte), 𠀋 silently becomes "@" and a control character, and
// the other Chinese characters of the same text turn into stray letters. Such a driver reads
// UTF-8 through its narrow entry point, so the statement goes there instead.

#include "platform/core/expected.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace kp::platform {

enum class TextEntry { Wide, Narrow_Utf8 };

// The entry point through which the open connection's driver reads a text with characters
// outside the BMP whole, found by sending it one and reading it back: Wide when it comes back
// whole that way (or by neither way), Narrow_Utf8 when only the narrow way brings it back
// whole. Ask outside a transaction: a text the driver refuses may end one.
TextEntry Whole_Text_Entry(const QSqlDatabase& db);

// Whether the open connection's driver gives a text back as UTF-8 through the narrow type
// (SQL_C_CHAR), found by reading back one outside and inside the BMP. Asked of a Narrow_Utf8
// driver, whose texts then come back that way without a conversion of every field.
bool Reads_Utf8_Narrowly(const QSqlDatabase& db);

// Runs sql on query (its forward-only and precision settings made) so that the driver reads it
// whole; query is then read as after QSqlQuery::exec. With Narrow_Utf8 only a text holding a
// character outside the BMP takes the narrow way (it costs Qt a second prepare): the driver
// manager narrows every other text whole. Fails with the driver's words, passwords masked.
Status Execute_Whole(QSqlQuery& query, const QString& sql, TextEntry entry);

// The same on statement (an SQLHSTMT with no open cursor), for a reader of its own: the
// statement is then read as after SQLExecDirect. Here with Narrow_Utf8 every text takes the
// narrow way: it costs nothing more, and the driver gets the same UTF-8 the driver manager
// would have made of a text inside the BMP, without that conversion.
Status Execute_Whole(void* statement, const QString& sql, TextEntry entry);

}  // namespace kp::platform
