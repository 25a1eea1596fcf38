/*
 * Cuts an SQL script into single statements in one pass over its characters and runs them one
 * after another on an open database; statements that ran before a failing one are not undone here.
 */
#include "server_schema.h"

#include "platform/db/odbc_text_entry.h"

#include <QSqlQuery>

namespace kp::schema {

QStringList Split_Sql_Script(const QString& script) {
    QStringList statements;
    QString current;
    bool in_quote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!in_quote && c == QLatin1Char('-') && i + 1 < script.size() &&
            script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n')) ++i;
            // The line end is put back so that the words around a comment do not run together:
            // "a--x", newline, "b" becomes "a", newline, "b".
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'')) in_quote = !in_quote;  // "''" toggles twice
        if (!in_quote && c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement need not end in ";".
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

Status Execute_Script(QSqlDatabase& db, const QString& script) {
    const platform::TextEntry entry = platform::Whole_Text_Entry(db);
    for (const QString& statement : Split_Sql_Script(script)) {
        QSqlQuery query(db);
        if (const Status run = platform::Execute_Whole(query, statement, entry); !run) {
            // simplified turns line breaks into blanks, which keeps the quoted statement on one
            // line.
            return Error{ErrorCode::QueryFailed, run.error().message + QStringLiteral(" [") +
                                                     statement.left(80).simplified() +
                                                     QStringLiteral("]")};
        }
    }
    return {};
}

}  // namespace kp::schema
