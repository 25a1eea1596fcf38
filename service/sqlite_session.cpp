#include "sqlite_session.h"

#include "platform/db/odbc_values.h"
#include "service/sql_shape.h"
#include "service/sqlite_heap.h"
#include "service/statement_allow_list.h"

#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace kp::service {
namespace {

using platform::Refusal;
using platform::WireError;

constexpr std::size_t kKeptStatements = 64;
constexpr sqlite3_int64 kKeptStatementBytes = 256 << 10;  // of one kept statement
constexpr int kLongestValue = 1 << 20;  // bytes of one text or blob, also inside a statement
constexpr int kMostColumns = 100;       // of a select list (the programs ask for at most ten)
// All the memory SQLite may take in the service, every worker together: a statement that
// would need more fails (out of memory) instead of the host.
constexpr std::int64_t kMostHeap = std::int64_t(512) << 20;
constexpr int kProgressSteps = 1000;  // virtual machine steps between two looks at the clock

Refusal Not_Admitted(const QString& why) {
    return Refusal{WireError::RefusedStatement, QStringLiteral("不接受的查詢：") + why};
}

Refusal Engine_Error(sqlite3* db) {
    return Refusal{WireError::DatabaseError, QString::fromUtf8(sqlite3_errmsg(db))};
}

// Numbers by the declared type, as the ODBC driver describes a column; an expression by the
// value of its first row.
bool Is_Numeric_Column(sqlite3_stmt* statement, int column) {
    if (const char* declared = sqlite3_column_decltype(statement, column)) {
        std::string type(declared);
        for (char& c : type) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        for (const char* word : {"INT", "REAL", "FLOA", "DOUB", "NUM", "DEC"})
            if (type.find(word) != std::string::npos) return true;
        return false;
    }
    const int type = sqlite3_column_type(statement, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// One value as the ODBC driver gives it as text; numbers of numeric columns without trailing
// zeros, as the direct connection reads them.
platform::FieldValue Value_Text(sqlite3_stmt* statement, int column, bool numeric) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_column_double(statement, column));
            return QString::fromLatin1(buffer);
        }
        default: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const QString value = QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
            return numeric ? platform::Without_Trailing_Zeros(value.trimmed()) : value;
        }
    }
}

}  // namespace

void SqliteSession::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Expected<std::unique_ptr<SqliteSession>, Refusal> SqliteSession::Open(const QString& path,
                                                                      std::chrono::seconds timeout,
                                                                      StopSignal* stop) {
    static std::once_flag configured;
    std::call_once(configured, [] { Limit_Sqlite_Heap(kMostHeap); });

    if (path.isEmpty())
        return Refusal{WireError::DatabaseError,
                       QStringLiteral("連線字串沒有 Database=（SQLite 資料庫檔）")};
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const QString words =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return Refusal{WireError::DatabaseError,
                       QStringLiteral("無法唯讀開啟 SQLite 資料庫 %1：%2").arg(path, words)};
    }
    std::unique_ptr<SqliteSession> session(new SqliteSession(db, timeout, stop));
    // Reading the schema proves the file is a database now, not at the first clerk's query.
    session->deadline_ = std::chrono::steady_clock::now() + timeout;
    sqlite3_stmt* probe = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &probe, nullptr);
    const int stepped = prepared == SQLITE_OK ? sqlite3_step(probe) : prepared;
    sqlite3_finalize(probe);
    if (stepped != SQLITE_ROW)
        return Refusal{WireError::DatabaseError,
                       QStringLiteral("無法讀取 SQLite 資料庫 %1：%2")
                           .arg(path, QString::fromUtf8(sqlite3_errmsg(db)))};
    sqlite3_set_authorizer(db, &SqliteSession::Authorize, session.get());
    return session;
}

SqliteSession::SqliteSession(sqlite3* db, std::chrono::seconds timeout, StopSignal* stop)
    : db_(db), timeout_(timeout), stop_(stop) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kLongestValue);
    sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, kMostColumns);
    // Sorts and temporary tables stay in memory, within the limit above, instead of growing
    // temporary files on the host's disk.
    sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_busy_timeout(db_, int(std::chrono::milliseconds(timeout_).count()));
    sqlite3_progress_handler(db_, kProgressSteps, &SqliteSession::Progress, this);
    if (stop_) stop_->Add(this);
}

SqliteSession::~SqliteSession() {
    if (stop_) stop_->Remove(this);
    by_text_.clear();
    statements_.clear();
    sqlite3_close(db_);
}

void SqliteSession::Interrupt() { sqlite3_interrupt(db_); }

int SqliteSession::Progress(void* self) {
    const auto* session = static_cast<SqliteSession*>(self);
    if (session->stop_ && session->stop_->Raised()) return 1;
    return std::chrono::steady_clock::now() > session->deadline_ ? 1 : 0;
}

// Allows reading the schema's tables with the allowed functions, and nothing else: no write,
// no PRAGMA, no ATTACH, no catalog, no recursive query, no other function.
int SqliteSession::Authorize(void* self, int action, const char* a, const char* b, const char*,
                             const char*) {
    auto* session = static_cast<SqliteSession*>(self);
    switch (action) {
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ: {
            const QString table = QString::fromUtf8(a ? a : "");
            if (Is_Schema_Table(table)) return SQLITE_OK;
            session->denied_ = QStringLiteral("不允許讀取「%1」").arg(table);
            return SQLITE_DENY;
        }
        case SQLITE_FUNCTION: {
            const QString function = QString::fromUtf8(b ? b : "");
            if (Is_Allowed_Function(function)) return SQLITE_OK;
            session->denied_ = QStringLiteral("不允許的函式「%1」").arg(function);
            return SQLITE_DENY;
        }
        default:
            session->denied_ = QStringLiteral("只接受讀取資料表的 SELECT（動作 %1）").arg(action);
            return SQLITE_DENY;
    }
}

Expected<SqliteSession::Statement, Refusal> SqliteSession::Prepare_Admitted(
    const std::string& text) {
    denied_.clear();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int prepared = sqlite3_prepare_v3(db_, text.data(), int(text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    Statement statement(raw);
    if (prepared != SQLITE_OK) {
        if (!denied_.isEmpty()) return Not_Admitted(denied_);
        return Engine_Error(db_);
    }
    if (!statement) return Not_Admitted(QStringLiteral("沒有敘述"));
    // What follows the statement may only be blanks and comments: the engine prepares nothing
    // from those. Blanks alone (the usual end) need no engine to tell.
    const std::string_view rest(tail, std::size_t(text.data() + text.size() - tail));
    if (rest.find_first_not_of(" \t\n\f\r") != std::string_view::npos) {
        sqlite3_stmt* second = nullptr;
        const int parsed = sqlite3_prepare_v2(db_, rest.data(), int(rest.size()), &second, nullptr);
        sqlite3_finalize(second);
        if (parsed != SQLITE_OK || second) return Not_Admitted(QStringLiteral("只接受一個敘述"));
    }
    if (!sqlite3_stmt_readonly(statement.get()))
        return Not_Admitted(QStringLiteral("只接受 SELECT 查詢"));
    return statement;
}

sqlite3_stmt* SqliteSession::Keep(const std::string& text, Statement statement) {
    if (statements_.size() >= kKeptStatements) {
        by_text_.erase(statements_.back().text);
        statements_.pop_back();
    }
    statements_.push_front(Kept{text, std::move(statement)});
    by_text_[statements_.front().text] = statements_.begin();
    return statements_.front().statement.get();
}

Expected<sqlite3_stmt*, Refusal> SqliteSession::Prepared(const std::string& text,
                                                         std::size_t literals) {
    if (const auto found = by_text_.find(text); found != by_text_.end()) {
        statements_.splice(statements_.begin(), statements_, found->second);
        return statements_.front().statement.get();
    }
    auto prepared = Prepare_Admitted(text);
    Statement* statement = prepared ? &*prepared : nullptr;
    if (literals == 0) {
        if (!statement) return prepared.error();
        return Keep(text, std::move(*statement));
    }
    // A shape stands for its texts only when each literal became a parameter of its own and
    // no column takes its name from one (the name of an expression is its text).
    bool stands = statement && sqlite3_bind_parameter_count(statement->get()) == int(literals);
    for (int c = 0; stands && c < sqlite3_column_count(statement->get()); ++c) {
        const char* name = sqlite3_column_name(statement->get(), c);
        stands = name && std::string_view(name).find('?') == std::string_view::npos;
    }
    return Keep(text, stands ? std::move(*statement) : Statement());
}

void SqliteSession::Forget(const std::string& text) {
    const auto found = by_text_.find(text);
    if (found == by_text_.end()) return;
    statements_.erase(found->second);
    by_text_.erase(found);
}

RunOutcome SqliteSession::Run(const QString& sql, const AnswerBounds& bounds) {
    if (stop_ && stop_->Raised())
        return Refusal{WireError::DatabaseError, QStringLiteral("資料服務正在停止")};
    // SQLite would end the text at a NUL, leaving what follows unread rather than refused.
    const auto translated = sql.contains(QChar(0)) ? std::nullopt : Without_Odbc_Escapes(sql);
    if (!translated)
        return Not_Admitted(QStringLiteral("只接受 ODBC 的 {fn ...}，不接受 NUL 字元"));
    const QByteArray utf8 = translated->toUtf8();
    std::string text(utf8.constData(), std::size_t(utf8.size()));

    // The kept statement of the text's shape with its literals bound, else that of the text.
    sqlite3_stmt* statement = nullptr;
    std::optional<SqlShape> shape = Sql_Shape(text);
    if (shape && !shape->literals.empty()) {
        const auto kept = Prepared(shape->text, shape->literals.size());
        if (kept && *kept) {
            statement = *kept;
            for (std::size_t i = 0; i < shape->literals.size() && statement; ++i) {
                const std::string& value = shape->literals[i];
                if (sqlite3_bind_text(statement, int(i + 1), value.data(), int(value.size()),
                                      SQLITE_STATIC) != SQLITE_OK) {
                    sqlite3_clear_bindings(statement);
                    statement = nullptr;
                }
            }
        }
        if (statement) text = std::move(shape->text);
    }
    if (!statement) {
        const auto prepared = Prepared(text, 0);
        if (!prepared) return prepared.error();
        statement = *prepared;
    }

    deadline_ = std::chrono::steady_clock::now() + timeout_;
    const int columns = sqlite3_column_count(statement);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
    AnswerMeter meter(bounds, names);
    std::vector<bool> numeric;
    std::vector<platform::Row> rows;
    bool over = !meter.Fits();
    int stepped = SQLITE_DONE;
    while (!over && (stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        if (numeric.empty())
            for (int c = 0; c < columns; ++c) numeric.push_back(Is_Numeric_Column(statement, c));
        platform::Row row;
        row.reserve(std::size_t(columns));
        for (int c = 0; c < columns && !over; ++c) {
            const int type = sqlite3_column_type(statement, c);
            if ((type == SQLITE_TEXT || type == SQLITE_BLOB) && !numeric[std::size_t(c)])
                over = !meter.Has_Room_For_Text(sqlite3_column_bytes(statement, c));
            if (!over) row.push_back(Value_Text(statement, c, numeric[std::size_t(c)]));
        }
        over = over || !meter.Add_Row(row);
        if (!over) rows.push_back(std::move(row));
    }
    RunOutcome outcome = [&]() -> RunOutcome {
        if (over) return meter.Refusal();
        if (stepped == SQLITE_INTERRUPT)
            return Refusal{WireError::DatabaseError,
                           stop_ && stop_->Raised()
                               ? QStringLiteral("資料服務正在停止")
                               : QStringLiteral("查詢超過 %1 秒的時間上限").arg(timeout_.count())};
        if (stepped != SQLITE_DONE) return Engine_Error(db_);
        return platform::ResultSet(std::move(names), std::move(rows));
    }();
    // Ends the statement's read transaction; the statement stays prepared for the next time,
    // unless it kept large values of its last row (it would hold them, against the limit of
    // all workers, until it is run again or forgotten).
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);  // the literals go with this request
    if (sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_MEMUSED, 0) > kKeptStatementBytes)
        Forget(text);
    return outcome;
}

}  // namespace kp::service
