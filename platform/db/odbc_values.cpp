#include "odbc_values.h"

#include <QLocale>
#include <QSqlField>
#include <QVariant>

namespace kp::platform {
namespace {

// "1500.00" -> "1500", "12.50" -> "12.5": exact decimals as the database's own number.
QString Without_Trailing_Zeros(QString text) {
    if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text.isEmpty() || text == QLatin1String("-")) text += QLatin1Char('0');
    return text;
}

QString Double_Text(double value) {
    return Without_Trailing_Zeros(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

}  // namespace

// QODBC prefixes "DSN=" to any text that names neither DRIVER= nor SERVER=; a string that
// already begins with "DSN=" would reach ODBC as "DSN=DSN=...". Dropping our copy of the
// keyword makes ODBC receive the site's text as written.
QString Qodbc_Database_Name(const QString& connect_string) {
    const bool names_driver = connect_string.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
                              connect_string.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
    if (!names_driver && connect_string.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connect_string.mid(4);
    return connect_string;
}

bool Is_Decimal_Column(const QSqlRecord& record, int column) {
    return record.field(column).metaType().id() == QMetaType::Double;
}

FieldValue Field_Text(const QSqlQuery& query, int column, bool decimal_column) {
    if (query.isNull(column)) return std::nullopt;
    const QVariant value = query.value(column);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Double_Text(value.toDouble());
    case QMetaType::QString:
        // Under high precision, decimal columns arrive as the driver's text.
        if (decimal_column)
            return Without_Trailing_Zeros(value.toString().trimmed());
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

}  // namespace kp::platform
