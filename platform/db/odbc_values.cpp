#include "odbc_values.h"

#include "platform/db/odbc_diagnostics.h"
#include "platform/db/odbc_fetch.h"

#include <QSqlField>
#include <QSqlResult>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace kp::platform {
namespace {

// One field as text, read in pieces so that long texts arrive whole.
Expected<FieldValue> Read_Field(SQLHSTMT statement, SQLUSMALLINT column) {
    QString text;
    bool null = false;
    if (Status read = Read_Whole_Field(statement, column, text, null); !read) return read.error();
    if (null) return FieldValue{};
    return FieldValue{std::move(text)};
}

}  // namespace

QString Without_Trailing_Zeros(QString text) {
    if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text.isEmpty() || text == QLatin1String("-")) text += QLatin1Char('0');
    return text;
}

// QODBC prefixes "DSN=" to any text that names neither DRIVER= nor SERVER=; a string that
// already begins with "DSN=" would reach ODBC as "DSN=DSN=...". Dropping our copy of the
// keyword makes ODBC receive the site's text as written.
QString Qodbc_Database_Name(const QString& connect_string) {
    const bool names_driver =
        connect_string.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        connect_string.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
    if (!names_driver && connect_string.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connect_string.mid(4);
    return connect_string;
}

std::vector<bool> Numeric_Columns(const QSqlRecord& record) {
    std::vector<bool> numeric;
    for (int c = 0; c < record.count(); ++c) {
        switch (record.field(c).metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Double:
            case QMetaType::Float:
                numeric.push_back(true);
                break;
            default:
                numeric.push_back(false);
        }
    }
    return numeric;
}

// QODBC would read a column the driver describes as INTEGER into 32 bits and cut the decimals
// of a value that is not whole (SQLite keeps any number in any column, and types an
// expression by its first row), so a sum could arrive wrapped or cut. Reading the statement's
// fields as text ourselves gives every value exactly as the database holds it.
Expected<Row> Fetch_Row_Text(const QSqlQuery& query, const std::vector<bool>& numeric_columns) {
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>())
        return Error{ErrorCode::QueryFailed, QStringLiteral("無法讀取資料庫欄位")};
    const auto statement = static_cast<SQLHSTMT>(*static_cast<void* const*>(handle.constData()));
    Row row;
    row.reserve(numeric_columns.size());
    for (std::size_t c = 0; c < numeric_columns.size(); ++c) {
        Expected<FieldValue> field = Read_Field(statement, SQLUSMALLINT(c + 1));
        if (!field) return field.error();
        FieldValue value = std::move(*field);
        if (value && numeric_columns[c]) value = Without_Trailing_Zeros(value->trimmed());
        row.push_back(std::move(value));
    }
    return row;
}

}  // namespace kp::platform
