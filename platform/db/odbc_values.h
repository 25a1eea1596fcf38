#pragma once
// How a connection string reaches QODBC and how a fetched row becomes text: shared by the
// direct connection and the data service, so both read the database the same way.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <vector>

namespace kp::platform {

// The text to give QSqlDatabase::setDatabaseName so that ODBC receives connect_string as the
// site wrote it.
QString Qodbc_Database_Name(const QString& connect_string);

// "1500.00" -> "1500", "12.50" -> "12.5": a number's exact decimal text without trailing zeros.
QString Without_Trailing_Zeros(QString text);

// Which columns of a result hold numbers, by the type the driver describes.
std::vector<bool> Numeric_Columns(const QSqlRecord& record);

// The current row of query, every field read from the ODBC statement as text: Null as
// std::nullopt, numbers as the database's own decimal text without trailing zeros ("1500",
// "12.5"), everything else as the driver's text. Fails with the driver's words (masked).
Expected<Row> Fetch_Row_Text(const QSqlQuery& query, const std::vector<bool>& numeric_columns);

}  // namespace kp::platform
