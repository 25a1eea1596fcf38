/*
 * Splits the text into tokens as PostgreSQL's own lexer would and judges the tokens, not the raw
 * text. Check_Postgres_Select runs the passes in turn: Tokenize drops comments and marks literals,
 * Check_From_Lists checks table positions and gathers the aliases the text defines, Check_Casts
 * checks the types, and a last loop looks at each word with its neighbours. The passes share
 * nothing but the token vector and the alias set, and the first refusal ends the check. It works
 * by admission: a word no rule knows is refused.
 */
#include "postgres_statement_check.h"

#include "service/statement_allow_list.h"

#include <QSet>

#include <vector>

namespace kp::service {
namespace {

// The passes test the kind before the text, so a literal 'FROM' or ';' is never taken for a
// keyword or a separator.
enum class Kind { Word, Number, String, Symbol };

struct Token {
    Kind kind;
    QString text;  // words in upper case; symbols as written
};

Error Refused(const QString& why) {
    return Error{ErrorCode::Refused, QStringLiteral("不接受的查詢：") + why};
}

// The words of the programs' queries, besides names and functions.
const QSet<QString>& Keywords() {
    // A word added here is let through in several places at once: on its own, before "(" and
    // before a literal. It also stops being usable as an alias, both after AS and in a FROM list.
    static const QSet<QString> words{
        QStringLiteral("SELECT"),   QStringLiteral("FROM"),    QStringLiteral("WHERE"),
        QStringLiteral("AND"),      QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("IN"),       QStringLiteral("EXISTS"),  QStringLiteral("LIKE"),
        QStringLiteral("IS"),       QStringLiteral("NULL"),    QStringLiteral("AS"),
        QStringLiteral("ORDER"),    QStringLiteral("GROUP"),   QStringLiteral("BY"),
        QStringLiteral("HAVING"),   QStringLiteral("ASC"),     QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"), QStringLiteral("CASE"),    QStringLiteral("WHEN"),
        QStringLiteral("THEN"),     QStringLiteral("ELSE"),    QStringLiteral("END"),
        QStringLiteral("BETWEEN"),  QStringLiteral("CAST"),    QStringLiteral("INTEGER"),
        QStringLiteral("BIGINT"),   QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC"),
        QStringLiteral("VARCHAR"),
    };
    return words;
}

// The types a CAST may name: the programs' own.
bool Is_Cast_Type(const QString& word) {
    // These words are in Keywords() as well, which keeps a type named after AS in a CAST from
    // being collected as an alias.
    return word == QLatin1String("INTEGER") || word == QLatin1String("BIGINT") ||
           word == QLatin1String("DECIMAL") || word == QLatin1String("NUMERIC") ||
           word == QLatin1String("VARCHAR");
}

// Words PostgreSQL reads as a value of the session wherever a name may stand, even where the
// text has made them an alias.
bool Is_Session_Value(const QString& word) {
    static const QSet<QString> words{
        QStringLiteral("CURRENT_CATALOG"), QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_ROLE"),    QStringLiteral("CURRENT_SCHEMA"),
        QStringLiteral("CURRENT_TIME"),    QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("CURRENT_USER"),    QStringLiteral("LOCALTIME"),
        QStringLiteral("LOCALTIMESTAMP"),  QStringLiteral("SESSION_USER"),
        QStringLiteral("SYSTEM_USER"),     QStringLiteral("USER")};
    return words.contains(word);
}

// Words after which a FROM list or a select list ends.
bool Ends_From_List(const QString& word) {
    // Going back to Outside makes commas ordinary again: in "FROM A ORDER BY X, Y" the comma after
    // X must not start a new FROM item.
    return word == QLatin1String("WHERE") || word == QLatin1String("GROUP") ||
           word == QLatin1String("ORDER") || word == QLatin1String("HAVING");
}

// ASCII letters only, where QChar::isLetter would take letters of other scripts too; those fall
// through to the refusals in Tokenize.
bool Is_Word_Start(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool Is_Word_Char(QChar c) {
    return Is_Word_Start(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Not QChar::isDigit, which also accepts the digits of other scripts.
bool Is_Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The four blanks the programs use; PostgreSQL's others (form feed, vertical tab) are refused.
bool Is_Blank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Cuts the text into tokens; blanks and comments leave none. Each branch either moves i forward or
// returns an error, so the loop ends. An error here means the text could be read in more than one
// way or never closes what it opened.
Expected<std::vector<Token>> Tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A null character at the end of the text, which matches neither "-" nor "*", so the tests
        // below need no bounds check of their own.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (Is_Blank(c)) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // To the end of the line, as PostgreSQL reads it: "\n" or "\r", nothing else.
            while (i < n && sql[i] != QLatin1Char('\n') && sql[i] != QLatin1Char('\r')) ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 0;
            do {
                if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (i + 1 < n && sql[i] == QLatin1Char('*') &&
                           sql[i + 1] == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (depth > 0 && i < n);
            // The loop stopped at the end of the text with a comment still open.
            if (depth > 0) return Refused(QStringLiteral("註解沒有結束"));
        } else if (c == QLatin1Char('\'')) {
            // A standard string: '' is one quote, a backslash is itself. (A prefix such as E''
            // is refused where its word ends.)
            QString text;
            ++i;
            for (;;) {
                if (i >= n) return Refused(QStringLiteral("字串沒有結束"));
                if (sql[i] == QLatin1Char('\'')) {
                    // The doubled quote is tested before the closing one: 'it''s' gives the single
                    // literal it's, not two literals side by side.
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            tokens.push_back({Kind::String, text});
        } else if (Is_Word_Start(c)) {
            const qsizetype start = i;
            while (i < n && Is_Word_Char(sql[i])) ++i;
            // Catches a prefixed literal such as E'' or U&'' at the character after the prefix. A
            // "$" or a non-ASCII letter would continue the name for PostgreSQL, so stopping the
            // word here would judge a shorter name than the one it reads.
            if (i < n && (sql[i] == QLatin1Char('$') || sql[i] == QLatin1Char('\'') ||
                          sql[i] == QLatin1Char('&') || sql[i].unicode() >= 0x80))
                return Refused(QStringLiteral("名稱後不允許的字元"));
            // Upper case makes the later comparisons blind to case, as PostgreSQL is for unquoted
            // names. Words they are compared with must therefore be written in upper case.
            tokens.push_back({Kind::Word, sql.mid(start, i - start).toUpper()});
        } else if (Is_Digit(c)) {
            const qsizetype start = i;
            while (i < n && Is_Digit(sql[i])) ++i;
            // The point belongs to the number only when a digit follows: "1.5" is one token, while
            // "1." stops before the point and is refused below.
            if (i + 1 < n && sql[i] == QLatin1Char('.') && Is_Digit(sql[i + 1])) {
                ++i;
                while (i < n && Is_Digit(sql[i])) ++i;
            }
            // Refuses "1e5", "12abc" and "1.5.2", so a number can't run straight into a word or a
            // second point.
            if (i < n &&
                (Is_Word_Char(sql[i]) || sql[i] == QLatin1Char('.') || sql[i].unicode() >= 0x80))
                return Refused(QStringLiteral("數字後不允許的字元"));
            tokens.push_back({Kind::Number, sql.mid(start, i - start)});
        } else {
            static const QStringList pairs{QStringLiteral("<>"), QStringLiteral("<="),
                                           QStringLiteral(">="), QStringLiteral("!="),
                                           QStringLiteral("||")};
            // At the last character this holds one character and so matches no pair.
            const QString two = sql.mid(i, 2);
            // Pairs go first, or "<=" would come out as "<" and "=".
            if (pairs.contains(two)) {
                tokens.push_back({Kind::Symbol, two});
                i += 2;
            } else if (QStringLiteral("(),.*=<>+-/%;").contains(c)) {
                tokens.push_back({Kind::Symbol, QString(c)});
                ++i;
            } else {
                // Double quotes, "$", ":" and anything non-ASCII outside a literal end here, which
                // is what stops quoted names, dollar quotes, parameters and "::" casts. A double
                // quote is reported as U+0022.
                return Refused(QStringLiteral("字串外不允許的字元 U+%1")
                                   .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                   .toUpper());
            }
        }
    }
    return tokens;
}

// False past the end of the tokens, so callers may ask about k + 1 without checking the size
// first.
bool Is_Symbol(const std::vector<Token>& tokens, std::size_t k, const char* symbol) {
    return k < tokens.size() && tokens[k].kind == Kind::Symbol &&
           tokens[k].text == QLatin1String(symbol);
}

bool Is_Keyword_Token(const std::vector<Token>& tokens, std::size_t k, const char* word) {
    return k < tokens.size() && tokens[k].kind == Kind::Word &&
           tokens[k].text == QLatin1String(word);
}

// Every CAST ( ... AS type ) names one of the programs' types: any other would run that
// type's reading of the text (a catalog lookup for regclass, a parser for xml).
Status Check_Casts(const std::vector<Token>& tokens) {
    // The bottom entry stands for the text outside parentheses and is never popped, so back() is
    // valid throughout.
    std::vector<bool> in_cast{false};  // one per open parenthesis
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (Is_Symbol(tokens, k, "(")) {
            // The flag belongs to this parenthesis alone. In "CAST((SELECT X AS Y FROM T) AS
            // INTEGER)" the inner "(" pushes false, so "AS Y" is left alone, and after its ")" the
            // outer true applies to "AS INTEGER".
            in_cast.push_back(k > 0 && Is_Keyword_Token(tokens, k - 1, "CAST"));
        } else if (Is_Symbol(tokens, k, ")")) {
            if (in_cast.size() > 1) in_cast.pop_back();
        } else if (in_cast.back() && Is_Keyword_Token(tokens, k, "AS")) {
            if (k + 1 >= tokens.size() || tokens[k + 1].kind != Kind::Word ||
                !Is_Cast_Type(tokens[k + 1].text))
                return Refused(
                    QStringLiteral("CAST 只接受 INTEGER、BIGINT、DECIMAL、NUMERIC、VARCHAR"));
        }
    }
    return {};
}

// The FROM lists: each item is a schema table or a parenthesised SELECT, optionally followed by
// an alias; the aliases so defined (and those after AS) are collected.
Expected<QSet<QString>> Check_From_Lists(const std::vector<Token>& tokens) {
    // ExpectItem follows FROM or a comma, AfterItem a table or subquery that may still take an
    // alias, AfterAlias an item that has one. In "FROM (SELECT ...) X, T WHERE" the outer level
    // goes ExpectItem, AfterItem, AfterAlias, ExpectItem, AfterItem, Outside.
    enum class State { Outside, ExpectItem, AfterItem, AfterAlias };
    std::vector<State> states{State::Outside};  // one per open parenthesis
    QSet<QString> aliases;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        State& state = states.back();
        if (Is_Symbol(tokens, k, "(")) {
            const bool subquery = state == State::ExpectItem;
            // Set before the push: state refers into the vector, and push_back may move its
            // elements.
            if (subquery) state = State::AfterItem;  // once its ")" comes
            states.push_back(State::Outside);
            continue;
        }
        if (Is_Symbol(tokens, k, ")")) {
            // Popping the base level would leave states.back() with nothing to refer to.
            if (states.size() == 1) return Refused(QStringLiteral("括號沒有成對"));
            states.pop_back();
            continue;
        }
        // Runs in whatever state the level is in, so select-list aliases are collected too.
        // "CAST(X AS REGCLASS)" also puts REGCLASS among the aliases, so it is Check_Casts, not
        // the word loop, that refuses such a type.
        if (t.kind == Kind::Word && t.text == QLatin1String("AS") && k + 1 < tokens.size() &&
            tokens[k + 1].kind == Kind::Word && !Keywords().contains(tokens[k + 1].text))
            aliases.insert(tokens[k + 1].text);
        switch (state) {
            case State::Outside:
                if (t.kind == Kind::Word && t.text == QLatin1String("FROM"))
                    state = State::ExpectItem;
                break;
            case State::ExpectItem:
                if (t.kind != Kind::Word || !Is_Schema_Table(t.text))
                    return Refused(QStringLiteral("FROM 後只接受結構中的資料表"));
                state = State::AfterItem;
                break;
            case State::AfterItem:
            case State::AfterAlias:
                if (Is_Symbol(tokens, k, ",")) {
                    state = State::ExpectItem;
                } else if (Is_Symbol(tokens, k, ";") ||
                           (t.kind == Kind::Word && Ends_From_List(t.text))) {
                    state = State::Outside;
                } else if (state == State::AfterItem && t.kind == Kind::Word) {
                    // The state stays AfterItem, so the next word is taken as the alias by the
                    // lines below and checked like one written without AS.
                    if (t.text == QLatin1String("AS")) break;
                    // A keyword or table name can't be an alias here, so "FROM A B" is refused
                    // when B is itself a schema table.
                    if (Keywords().contains(t.text) || Is_Schema_Table(t.text))
                        return Refused(QStringLiteral("FROM 清單中不允許「%1」").arg(t.text));
                    aliases.insert(t.text);
                    state = State::AfterAlias;
                } else {
                    // Explicit joins end here: in "FROM A JOIN B", JOIN is taken as an alias of A
                    // and B then has no place. Tables are listed with commas.
                    return Refused(QStringLiteral("FROM 清單中不允許的寫法"));
                }
                break;
        }
    }
    // A parenthesis was opened and never closed.
    if (states.size() != 1) return Refused(QStringLiteral("括號沒有成對"));
    return aliases;
}

}  // namespace

// The order of the passes matters: the word loop needs the aliases of the whole text, because a
// select list may use an alias that its FROM defines further on.
Status Check_Postgres_Select(const QString& sql) {
    const auto tokens = Tokenize(sql);
    if (!tokens) return tokens.error();
    const std::vector<Token>& t = *tokens;
    // An empty text, or one of comments only, has no tokens and is refused here as well.
    if (!Is_Keyword_Token(t, 0, "SELECT")) return Refused(QStringLiteral("只接受 SELECT 查詢"));
    for (std::size_t k = 0; k < t.size(); ++k) {
        // One ";" may close the text, and a comment may follow it since comments leave no token.
        if (Is_Symbol(t, k, ";") && k + 1 != t.size())
            return Refused(QStringLiteral("只接受一個敘述"));
    }
    const auto aliases = Check_From_Lists(t);
    if (!aliases) return aliases.error();
    if (const Status casts = Check_Casts(t); !casts) return casts;

    for (std::size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Kind::Word) continue;
        const QString& word = t[k].text;
        const bool call = Is_Symbol(t, k + 1, "(");
        const bool qualified = k > 0 && Is_Symbol(t, k - 1, ".");
        if (qualified) {
            // alias.column or table.column, nothing else after a dot.
            if (call || !Is_Schema_Column(word) || k < 2 || t[k - 2].kind != Kind::Word)
                return Refused(QStringLiteral("「.」後只接受資料表的欄位（%1）").arg(word));
            continue;
        }
        if (Is_Symbol(t, k + 1, ".") && !(Is_Schema_Table(word) || aliases->contains(word)))
            return Refused(QStringLiteral("「%1」不是資料表或別名").arg(word));
        if (call) {
            // Keywords pass because IN, AND or CAST may stand before "(". A column or alias in
            // that place is refused, since it would be read as a function call.
            if (Is_Allowed_Function(word) || Keywords().contains(word)) continue;
            return Refused(QStringLiteral("不允許的函式「%1」").arg(word));
        }
        // A name before a literal is a cast to the type of that name ("xml '<a/>'").
        if (k + 1 < t.size() && t[k + 1].kind == Kind::String && !Keywords().contains(word))
            return Refused(
                QStringLiteral("「%1」後不允許字串（PostgreSQL 讀成型別轉換）").arg(word));
        // Must come before the alias test: "AS USER" puts USER among the aliases, and a bare USER
        // would then pass as one.
        if (Is_Session_Value(word)) return Refused(QStringLiteral("不允許的字「%1」").arg(word));
        if (Keywords().contains(word) || Is_Schema_Table(word) || Is_Schema_Column(word) ||
            aliases->contains(word))
            continue;
        return Refused(QStringLiteral("不允許的字「%1」").arg(word));
    }
    return {};
}

}  // namespace kp::service
