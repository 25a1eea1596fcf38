#pragma once
// How a connection string reaches QODBC and how a fetched value becomes text: shared by the
// direct connection and the data service, so both read the database the same way.

#include "platform/db/result_set.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

namespace kp::platform {

// The text to give QSqlDatabase::setDatabaseName so that ODBC receives connect_string as the
// site wrote it.
QString Qodbc_Database_Name(const QString& connect_string);

// Whether column holds decimals (which arrive as text under high precision).
bool Is_Decimal_Column(const QSqlRecord& record, int column);

// The value of column in the current row of query: Null as std::nullopt, numbers as decimal
// text without trailing zeros ("1500", "12.5"), everything else as the driver's text.
FieldValue Field_Text(const QSqlQuery& query, int column, bool decimal_column);

}  // namespace kp::platform
