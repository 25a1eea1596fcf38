/*
 * Parses a connection string into a map once, on construction; lookups then read that map alone.
 * Keys are lower-cased both when stored and when looked up, so their case never matters. The
 * system's odbc.ini is read last, and only for a string that gives a DSN but no driver, so its
 * entries fill gaps and never replace what the string says.
 */
#include "connect_string.h"

#include <odbcinst.h>

namespace kp::service {
namespace {

// The attributes of a DSN from odbc.ini, for the keys the service reads.
void Add_Dsn_Attributes(const QString& dsn, std::map<QString, QString>& values) {
    static const char* const keys[] = {"Driver",   "Database", "Servername", "Server", "Port",
                                       "Username", "UID",      "Password",   "PWD",    "SSLmode"};
    const QByteArray section = dsn.toUtf8();
    for (const char* key : keys) {
        char buffer[1024] = {};
        const int length = SQLGetPrivateProfileString(section.constData(), key, "", buffer,
                                                      int(sizeof buffer), "odbc.ini");
        const QString lower = QString::fromLatin1(key).toLower();
        // Empty or absent entries are not stored, and a key from the string wins: with
        // "DSN=a;UID=x" a UID in odbc.ini is ignored.
        if (length > 0 && !values.contains(lower))
            values[lower] = QString::fromUtf8(buffer, length);
    }
}

}  // namespace

ConnectString::ConnectString(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == QLatin1Char(';') || text[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        // Trailing text without "=" ends the parse; the pairs read before it stay.
        if (equals < 0) break;
        const QString key = text.mid(i, equals - i).trimmed().toLower();
        QString value;
        i = equals + 1;
        // Braces keep spaces and ";" as they are: "{a}}b;c}" yields "a}b;c", since "}}" adds one
        // "}" and the single "}" ends the value. Without a closing brace the value runs to the end
        // of the text.
        if (i < n && text[i] == QLatin1Char('{')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('}')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Anything between the closing brace and the next ";" is dropped.
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
            i = semicolon < 0 ? n : semicolon + 1;
        } else {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
            const qsizetype end = semicolon < 0 ? n : semicolon;
            value = text.mid(i, end - i).trimmed();
            i = end + 1;
        }
        if (!key.isEmpty() && !values_.contains(key)) values_[key] = value;
    }
    if (!values_.contains(QStringLiteral("driver")) && values_.contains(QStringLiteral("dsn")))
        Add_Dsn_Attributes(values_[QStringLiteral("dsn")], values_);
}

QString ConnectString::Value(const QString& key) const {
    const auto it = values_.find(key.toLower());
    return it == values_.end() ? QString() : it->second;
}

QString ConnectString::First_Of(std::initializer_list<const char*> keys) const {
    for (const char* key : keys) {
        const QString value = Value(QString::fromLatin1(key));
        if (!value.isEmpty()) return value;
    }
    return {};
}

Engine ConnectString::Engine_Named() const {
    // With no driver, even after odbc.ini, the name is empty and the result is Other.
    const QString driver = Value(QStringLiteral("driver")).toLower();
    if (driver.contains(QLatin1String("sqlite"))) return Engine::Sqlite;
    if (driver.contains(QLatin1String("postgres")) || driver.contains(QLatin1String("psqlodbc")))
        return Engine::Postgresql;
    return Engine::Other;
}

}  // namespace kp::service
