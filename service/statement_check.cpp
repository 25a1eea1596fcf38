#include "statement_check.h"

#include <QSet>

#include <vector>

namespace kp::service {
namespace {

enum class TokenKind { Word, Semicolon, OpenParen, Other };

struct Token {
    TokenKind kind;
    QString text;  // words only, upper case
};

// Words that write, change the schema or rights, run other code, load files or end the
// read-only transaction, across the engines a school may run (SQLite, PostgreSQL, SQL Server,
// MySQL). The programs' own queries use none of them.
const QSet<QString>& Forbidden_Words() {
    static const QSet<QString> words{
        // writes and schema changes
        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),
        QStringLiteral("UPSERT"),
        QStringLiteral("REPLACE"),
        QStringLiteral("TRUNCATE"),
        QStringLiteral("DROP"),
        QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),
        QStringLiteral("RENAME"),
        QStringLiteral("COMMENT"),
        QStringLiteral("INTO"),
        QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),
        QStringLiteral("DENY"),
        QStringLiteral("ATTACH"),
        QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"),
        QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"),
        QStringLiteral("ANALYZE"),
        QStringLiteral("CLUSTER"),
        QStringLiteral("REFRESH"),
        QStringLiteral("COPY"),
        QStringLiteral("LOAD"),
        QStringLiteral("IMPORT"),
        QStringLiteral("BULK"),
        QStringLiteral("WRITETEXT"),
        QStringLiteral("UPDATETEXT"),
        QStringLiteral("OUTFILE"),
        QStringLiteral("DUMPFILE"),
        QStringLiteral("BACKUP"),
        QStringLiteral("RESTORE"),
        QStringLiteral("CHECKPOINT"),
        // running code, sessions and transactions
        QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),
        QStringLiteral("CALL"),
        QStringLiteral("DO"),
        QStringLiteral("DECLARE"),
        QStringLiteral("PREPARE"),
        QStringLiteral("DEALLOCATE"),
        QStringLiteral("HANDLER"),
        QStringLiteral("SET"),
        QStringLiteral("RESET"),
        QStringLiteral("DISCARD"),
        QStringLiteral("USE"),
        QStringLiteral("LOCK"),
        QStringLiteral("UNLOCK"),
        QStringLiteral("BEGIN"),
        QStringLiteral("START"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVEPOINT"),
        QStringLiteral("RELEASE"),
        QStringLiteral("LISTEN"),
        QStringLiteral("UNLISTEN"),
        QStringLiteral("NOTIFY"),
        QStringLiteral("KILL"),
        QStringLiteral("SHUTDOWN"),
        QStringLiteral("DBCC"),
        QStringLiteral("OPENROWSET"),
        QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("OPENXML"),
        // functions that change state from inside a SELECT
        QStringLiteral("LOAD_EXTENSION"),
        QStringLiteral("SET_CONFIG"),
        QStringLiteral("NEXTVAL"),
        QStringLiteral("SETVAL"),
        QStringLiteral("LO_IMPORT"),
        QStringLiteral("LO_EXPORT"),
        QStringLiteral("LO_UNLINK"),
        QStringLiteral("LO_CREATE"),
        QStringLiteral("LO_PUT"),
        QStringLiteral("LO_FROM_BYTEA"),
        QStringLiteral("DBLINK"),
        QStringLiteral("DBLINK_EXEC"),
        QStringLiteral("PG_TERMINATE_BACKEND"),
        QStringLiteral("PG_CANCEL_BACKEND"),
        QStringLiteral("PG_RELOAD_CONF"),
    };
    return words;
}

bool Is_Word_Char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

bool Is_Blank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

// Ends a "--" comment. Any character some engine takes as a line end counts, so that the
// check never reads as comment what an engine reads as the next line.
bool Is_Line_End(QChar c) {
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == '\f' || u == '\v' || u == 0x85 || u == 0x2028 ||
           u == 0x2029;
}

bool Is_Allowed_Punctuation(QChar c) {
    static const QString allowed = QStringLiteral(",.*=<>+-/%|!)");
    return allowed.contains(c);
}

Error Refused(const QString& why) {
    return Error{ErrorCode::Refused, QStringLiteral("不接受的查詢：") + why};
}

// A run of word characters. One that starts with a digit may be read by an engine as a
// number followed by a word ("1INTO" as "1 INTO"), so each such tail is checked as well.
Status Check_Word(const QString& run) {
    const QString word = run.toUpper();
    if (Forbidden_Words().contains(word))
        return Refused(QStringLiteral("含有不允許的字「%1」").arg(word));
    if (!word.isEmpty() && word[0].isDigit()) {
        for (qsizetype j = 1; j < word.size(); ++j) {
            if (word[j - 1].isDigit() && !word[j].isDigit() &&
                Forbidden_Words().contains(word.mid(j)))
                return Refused(QStringLiteral("含有不允許的字「%1」").arg(word.mid(j)));
        }
    }
    return {};
}

Status Check_Words(const QString& text) {
    qsizetype i = 0;
    while (i < text.size()) {
        if (!Is_Word_Char(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && Is_Word_Char(text[i])) ++i;
        if (const Status s = Check_Word(text.mid(start, i - start)); !s) return s;
    }
    return {};
}

// Reads a quoted literal or name starting at the opening quote; returns the index after the
// closing quote. A doubled quote stands for one. A backslash right before a quote is refused:
// engines that take backslash as an escape would end the literal somewhere else.
Expected<qsizetype> Skip_Quoted(const QString& sql, qsizetype open, QString* content) {
    const QChar quote = sql[open];
    qsizetype i = open + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (sql[i - 1] == QLatin1Char('\\') && i - 1 > open)
                return Refused(QStringLiteral("引號前有反斜線"));
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                if (content) content->append(quote);
                i += 2;
                continue;
            }
            return i + 1;
        }
        if (content) content->append(sql[i]);
        ++i;
    }
    return Refused(quote == QLatin1Char('\'') ? QStringLiteral("字串沒有結束")
                                              : QStringLiteral("名稱的引號沒有結束"));
}

Expected<std::vector<Token>> Tokenize(const QString& sql) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    int open_braces = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (Is_Blank(c)) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-') &&
                   (i + 2 >= n || Is_Blank(sql[i + 2]))) {
            // Only "-- " is a comment everywhere; "--x" is read as two minus signs, which is
            // stricter than any engine that takes it for a comment.
            i += 2;
            while (i < n && !Is_Line_End(sql[i])) ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            if (i + 2 < n && sql[i + 2] == QLatin1Char('!'))
                return Refused(QStringLiteral("含有可執行的註解 /*!"));
            // Nested comments are not followed: ending at the first "*/" checks more text than
            // an engine that nests, never less.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) return Refused(QStringLiteral("註解沒有結束"));
            i = end + 2;
        } else if (c == QLatin1Char('\'')) {
            const auto after = Skip_Quoted(sql, i, nullptr);
            if (!after) return after.error();
            tokens.push_back({TokenKind::Other, {}});
            i = *after;
        } else if (c == QLatin1Char('"')) {
            // A quoted name can still call a function ("set_config"(...)), so its words count.
            QString name;
            const auto after = Skip_Quoted(sql, i, &name);
            if (!after) return after.error();
            if (const Status words = Check_Words(name); !words) return words.error();
            tokens.push_back({TokenKind::Other, {}});
            i = *after;
        } else if (Is_Word_Char(c)) {
            const qsizetype start = i;
            while (i < n && Is_Word_Char(sql[i])) ++i;
            tokens.push_back({TokenKind::Word, sql.mid(start, i - start).toUpper()});
        } else if (c == QLatin1Char(';')) {
            tokens.push_back({TokenKind::Semicolon, {}});
            ++i;
        } else if (c == QLatin1Char('(')) {
            tokens.push_back({TokenKind::OpenParen, {}});
            ++i;
        } else if (c == QLatin1Char('{')) {
            // ODBC escapes that the driver turns into the engine's own syntax: scalar functions
            // ({fn substring(...)}, which the programs send), dates, times and outer joins. Their
            // insides are checked like any other text; {call ...} and the rest are refused.
            qsizetype w = i + 1;
            while (w < n && Is_Blank(sql[w])) ++w;
            const qsizetype start = w;
            while (w < n && Is_Word_Char(sql[w])) ++w;
            static const QStringList escapes{QStringLiteral("FN"), QStringLiteral("D"),
                                             QStringLiteral("T"), QStringLiteral("TS"),
                                             QStringLiteral("OJ")};
            if (!escapes.contains(sql.mid(start, w - start).toUpper()))
                return Refused(QStringLiteral("只接受 ODBC 的 {fn}、{d}、{t}、{ts}、{oj}"));
            tokens.push_back({TokenKind::Other, {}});
            ++open_braces;
            ++i;
        } else if (c == QLatin1Char('}')) {
            if (open_braces == 0) return Refused(QStringLiteral("大括號沒有成對"));
            --open_braces;
            tokens.push_back({TokenKind::Other, {}});
            ++i;
        } else if (Is_Allowed_Punctuation(c)) {
            tokens.push_back({TokenKind::Other, {}});
            ++i;
        } else {
            return Refused(QStringLiteral("字串外不允許的字元 U+%1")
                               .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                               .toUpper());
        }
    }
    if (open_braces != 0) return Refused(QStringLiteral("大括號沒有成對"));
    return tokens;
}

}  // namespace

Status Check_Read_Only_Select(const QString& sql) {
    const auto tokens = Tokenize(sql);
    if (!tokens) return tokens.error();

    std::size_t first = 0;
    while (first < tokens->size() && (*tokens)[first].kind == TokenKind::OpenParen) ++first;
    if (first >= tokens->size() || (*tokens)[first].kind != TokenKind::Word ||
        (*tokens)[first].text != QLatin1String("SELECT"))
        return Refused(QStringLiteral("只接受 SELECT 查詢"));

    for (std::size_t k = 0; k < tokens->size(); ++k) {
        const Token& t = (*tokens)[k];
        if (t.kind == TokenKind::Semicolon && k + 1 != tokens->size())
            return Refused(QStringLiteral("只接受一個敘述"));
        if (t.kind == TokenKind::Word) {
            if (const Status s = Check_Word(t.text); !s) return s;
        }
    }
    return {};
}

}  // namespace kp::service
