#include "statement_allow_list.h"

#include "shared/data/schema/server_schema.h"

#include <QRegularExpression>
#include <QSet>

namespace kp::service {
namespace {

struct SchemaNames {
    QSet<QString> tables;   // upper case
    QSet<QString> columns;  // upper case
};

// Read once from the compiled-in schema: "CREATE TABLE NAME (" and its "COLUMN TYPE" lines.
const SchemaNames& Schema_Names() {
    static const SchemaNames names = [] {
        SchemaNames found;
        static const QRegularExpression table(
            QStringLiteral(R"(CREATE\s+TABLE\s+(\w+)\s*\((.*?)\n\);)"),
            QRegularExpression::DotMatchesEverythingOption |
                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression column(QStringLiteral(R"(^\s*(\w+)\s+\w)"),
                                               QRegularExpression::MultilineOption);
        for (const auto& t : table.globalMatch(schema::Server_Schema_Sql())) {
            found.tables.insert(t.captured(1).toUpper());
            for (const auto& c : column.globalMatch(t.captured(2))) {
                const QString name = c.captured(1).toUpper();
                if (name != QLatin1String("PRIMARY")) found.columns.insert(name);
            }
        }
        return found;
    }();
    return names;
}

bool Is_Blank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

}  // namespace

bool Is_Schema_Table(const QString& name) { return Schema_Names().tables.contains(name.toUpper()); }

bool Is_Schema_Column(const QString& name) {
    return Schema_Names().columns.contains(name.toUpper());
}

bool Is_Allowed_Function(const QString& name) {
    // Aggregates, COALESCE, the text function behind {fn substring(...)} (psqlODBC sends it as
    // substr) and LIKE, which SQLite runs as a function: all the programs' queries call.
    static const QSet<QString> functions{QStringLiteral("COUNT"),    QStringLiteral("SUM"),
                                         QStringLiteral("MIN"),      QStringLiteral("MAX"),
                                         QStringLiteral("COALESCE"), QStringLiteral("SUBSTRING"),
                                         QStringLiteral("SUBSTR"),   QStringLiteral("LIKE")};
    return functions.contains(name.toUpper());
}

std::optional<QString> Without_Odbc_Escapes(const QString& sql) {
    if (!sql.contains(QLatin1Char('{')) && !sql.contains(QLatin1Char('}'))) return sql;
    QString out;
    out.reserve(sql.size());
    int open_escapes = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto copy_until = [&](qsizetype end) {
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = i + 1;
            while (end < n) {
                if (sql[end] == c && !(end + 1 < n && sql[end + 1] == c)) break;
                end += sql[end] == c ? 2 : 1;
            }
            copy_until(std::min(end + 1, n));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype end = i + 2;
            while (end < n && sql[end] != QLatin1Char('\n') && sql[end] != QLatin1Char('\r')) ++end;
            copy_until(end);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copy_until(end < 0 ? n : end + 2);
        } else if (c == QLatin1Char('{')) {
            qsizetype w = i + 1;
            while (w < n && Is_Blank(sql[w])) ++w;
            if (sql.mid(w, 2).toLower() != QLatin1String("fn") || w + 2 >= n ||
                !Is_Blank(sql[w + 2]))
                return std::nullopt;
            ++open_escapes;
            i = w + 3;
        } else if (c == QLatin1Char('}')) {
            if (open_escapes == 0) return std::nullopt;
            --open_escapes;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    if (open_escapes != 0) return std::nullopt;
    return out;
}

}  // namespace kp::service
