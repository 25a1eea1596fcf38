#include "odbc_text_entry.h"

#include "platform/db/odbc_diagnostics.h"
#include "platform/db/secret_mask.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace kp::platform {
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

// Outside the BMP as the clerks meet it (CJK Extension B in names, an emoji), and inside it.
const QString kProbeText = QStringLiteral("𠀋😀王");

template <class Handle>
std::optional<Handle> Odbc_Handle(const QVariant& handle) {
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>()) return std::nullopt;
    return static_cast<Handle>(*static_cast<void* const*>(handle.constData()));
}

class ProbeStatement {
public:
    explicit ProbeStatement(SQLHDBC connection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_)))
            handle_ = nullptr;
    }
    ~ProbeStatement() {
        if (handle_) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
    ProbeStatement(const ProbeStatement&) = delete;
    ProbeStatement& operator=(const ProbeStatement&) = delete;

    SQLHSTMT handle() const { return handle_; }

private:
    SQLHSTMT handle_ = nullptr;
};

// Sends SELECT of the probe text through entry and reads its field back as UTF-16.
bool Reads_Back_Whole(SQLHDBC connection, TextEntry entry) {
    const ProbeStatement statement(connection);
    if (!statement.handle()) return false;
    QString sql = QStringLiteral("SELECT '") + kProbeText + QLatin1Char('\'');
    SQLRETURN r;
    if (entry == TextEntry::Wide) {
        r = SQLExecDirectW(statement.handle(), reinterpret_cast<SQLWCHAR*>(sql.data()),
                           SQLINTEGER(sql.size()));
    } else {
        QByteArray utf8 = sql.toUtf8();
        r = SQLExecDirect(statement.handle(), reinterpret_cast<SQLCHAR*>(utf8.data()),
                          SQLINTEGER(utf8.size()));
    }
    if (!SQL_SUCCEEDED(r) || !SQL_SUCCEEDED(SQLFetch(statement.handle()))) return false;
    SQLWCHAR buffer[16] = {};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(
            SQLGetData(statement.handle(), 1, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator)) ||
        indicator < 0 || indicator >= SQLLEN(sizeof(buffer)))
        return false;
    return QStringView(reinterpret_cast<const char16_t*>(buffer),
                       qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)))) == kProbeText;
}

// Sends SELECT of the probe text the narrow way and reads its field back as SQL_C_CHAR.
bool Reads_Back_Utf8(SQLHDBC connection) {
    const ProbeStatement statement(connection);
    if (!statement.handle()) return false;
    QByteArray sql = (QStringLiteral("SELECT '") + kProbeText + QLatin1Char('\'')).toUtf8();
    if (!SQL_SUCCEEDED(SQLExecDirect(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()),
                                     SQLINTEGER(sql.size()))) ||
        !SQL_SUCCEEDED(SQLFetch(statement.handle())))
        return false;
    char buffer[32] = {};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(
            SQLGetData(statement.handle(), 1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator)) ||
        indicator < 0 || indicator >= SQLLEN(sizeof(buffer)))
        return false;
    return QByteArrayView(buffer, qsizetype(indicator)) == kProbeText.toUtf8();
}

// With Narrow_Utf8 only a text holding a character outside the BMP: the driver manager
// narrows every other text whole.
bool Takes_Narrow_Way(const QString& sql, TextEntry entry) {
    return entry == TextEntry::Narrow_Utf8 &&
           std::any_of(sql.cbegin(), sql.cend(), [](QChar c) { return c.isSurrogate(); });
}

QString Query_Words(const QSqlQuery& query) {
    QString words = query.lastError().text().trimmed();
    if (words.isEmpty()) words = QStringLiteral("未知的資料庫錯誤");
    return Mask_Secrets(words);
}

// Qt prepares only through SQLPrepareW. It prepares a text every driver reads whole, which
// gives the statement handle the query's settings; the real text is then prepared on that
// handle through the narrow entry point, and Qt executes it and reads its rows as its own.
Status Execute_Narrow(QSqlQuery& query, const QString& sql) {
    if (!query.prepare(QStringLiteral("SELECT 1")))
        return Error{ErrorCode::QueryFailed, Query_Words(query)};
    const auto statement = Odbc_Handle<SQLHSTMT>(query.result()->handle());
    if (!statement) return Error{ErrorCode::QueryFailed, QStringLiteral("無法準備資料庫指令")};
    QByteArray utf8 = sql.toUtf8();
    if (!SQL_SUCCEEDED(SQLPrepare(*statement, reinterpret_cast<SQLCHAR*>(utf8.data()),
                                  SQLINTEGER(utf8.size()))))
        return Error{ErrorCode::QueryFailed, Statement_Words(*statement)};
    if (!query.exec()) return Error{ErrorCode::QueryFailed, Query_Words(query)};
    return {};
}

}  // namespace

TextEntry Whole_Text_Entry(const QSqlDatabase& db) {
    const auto connection = Odbc_Handle<SQLHDBC>(db.driver()->handle());
    if (!connection || Reads_Back_Whole(*connection, TextEntry::Wide)) return TextEntry::Wide;
    return Reads_Back_Whole(*connection, TextEntry::Narrow_Utf8) ? TextEntry::Narrow_Utf8
                                                                 : TextEntry::Wide;
}

bool Reads_Utf8_Narrowly(const QSqlDatabase& db) {
    const auto connection = Odbc_Handle<SQLHDBC>(db.driver()->handle());
    return connection && Reads_Back_Utf8(*connection);
}

Status Execute_Whole(QSqlQuery& query, const QString& sql, TextEntry entry) {
    if (Takes_Narrow_Way(sql, entry)) return Execute_Narrow(query, sql);
    if (!query.exec(sql)) return Error{ErrorCode::QueryFailed, Query_Words(query)};
    return {};
}

Status Execute_Whole(void* handle, const QString& sql, TextEntry entry) {
    const auto statement = static_cast<SQLHSTMT>(handle);
    SQLRETURN r;
    if (entry == TextEntry::Narrow_Utf8) {
        QByteArray utf8 = sql.toUtf8();
        r = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(utf8.data()),
                          SQLINTEGER(utf8.size()));
    } else {
        r = SQLExecDirectW(statement,
                           reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(sql.constData())),
                           SQLINTEGER(sql.size()));
    }
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
    return {};
}

}  // namespace kp::platform
