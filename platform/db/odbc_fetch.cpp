#include "odbc_fetch.h"

#include "platform/db/odbc_diagnostics.h"

#include <QString>

#include <algorithm>
#include <type_traits>

#include <sql.h>
#include <sqlext.h>

namespace kp::platform {
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");
static_assert(std::is_same_v<SQLLEN, long>, "FetchBuffers keeps indicators as SQLLEN");

// Wide enough for the codes, names and amounts of this system's tables, so a second read is
// rare; small enough that the buffers of a wide row stay in the cache.
constexpr SQLLEN kBoundChars = 128;
constexpr SQLLEN kBoundBytes = 256;  // the same in UTF-8, Chinese taking three bytes

// The same in UTF-8: the pieces are joined before they are decoded, as a piece may end
// inside a character.
Status Read_Whole_Field_Utf8(SQLHSTMT statement, SQLUSMALLINT column, QString& text, bool& null) {
    null = false;
    QByteArray bytes;
    char buffer[4096];
    constexpr SQLLEN kBufferBytes = sizeof(buffer);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r =
            SQLGetData(statement, column, SQL_C_CHAR, buffer, kBufferBytes, &indicator);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
        if (indicator == SQL_NULL_DATA) {
            null = true;
            text.clear();
            return {};
        }
        const bool whole = indicator != SQL_NO_TOTAL && indicator < kBufferBytes;
        bytes.append(buffer, whole ? qsizetype(indicator) : qsizetype(kBufferBytes - 1));
        if (whole) break;
    }
    text = QString::fromUtf8(bytes);
    return {};
}

// A bound field's UTF-8 as UTF-16: most fields (codes, numbers) are ASCII and are widened
// into room, as long as the bound buffer; any other is decoded into text.
QStringView Decoded(const char* bytes, qsizetype size, char16_t* room, QString& text) {
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            text = QString::fromUtf8(bytes, size);
            return text;
        }
        room[i] = byte;
    }
    return QStringView(room, size);
}

bool Is_Space(QChar c) { return c.isSpace(); }

// "1500.00" -> "1500", "12.50" -> "12.5": exact decimals as the database's own number. A
// value that is all zeros after the point keeps one digit before it ("-.0" -> "-0").
QStringView Number_Text(QStringView text) {
    // Nearly every number is whole: digits after an optional minus, as they are.
    const qsizetype sign = !text.isEmpty() && text.front() == u'-' ? 1 : 0;
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (text.size() > sign && std::all_of(text.begin() + sign, text.end(), digit)) return text;
    while (!text.isEmpty() && Is_Space(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && Is_Space(text.back())) text.chop(1);
    if (!text.contains(u'.') || text.contains(u'e', Qt::CaseInsensitive)) return text;
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    static const QString zero = QStringLiteral("0");
    static const QString minus_zero = QStringLiteral("-0");
    if (text.isEmpty()) return zero;
    if (text == u"-") return minus_zero;
    return text;
}

// Unbinds the columns however the reading ends, so QODBC finds the statement as it left it.
class BoundColumns {
public:
    explicit BoundColumns(SQLHSTMT statement) : statement_(statement) {}
    ~BoundColumns() { SQLFreeStmt(statement_, SQL_UNBIND); }
    BoundColumns(const BoundColumns&) = delete;
    BoundColumns& operator=(const BoundColumns&) = delete;

private:
    SQLHSTMT statement_;
};

}  // namespace

Status Read_Whole_Field(SQLHSTMT statement, SQLUSMALLINT column, QString& text, bool& null) {
    text.clear();
    null = false;
    SQLWCHAR buffer[2048];
    constexpr SQLLEN kBufferBytes = sizeof(buffer);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r =
            SQLGetData(statement, column, SQL_C_WCHAR, buffer, kBufferBytes, &indicator);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
        if (indicator == SQL_NULL_DATA) {
            null = true;
            return {};
        }
        const bool whole = indicator != SQL_NO_TOTAL && indicator < kBufferBytes;
        const qsizetype chars = whole ? qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)))
                                      : qsizetype(std::size(buffer) - 1);  // less its NUL
        text.append(QStringView(reinterpret_cast<const char16_t*>(buffer), chars));
        if (whole) break;
    }
    return {};
}

Status Fetch_Rows(void* handle, const std::vector<bool>& numeric_columns, bool rereads_bound,
                  FieldEncoding encoding, FetchBuffers& room, const RowSink& take) {
    const auto statement = static_cast<SQLHSTMT>(handle);
    const bool utf8 = encoding == FieldEncoding::Utf8;
    const SQLLEN bound_bytes = utf8 ? kBoundBytes : kBoundChars * SQLLEN(sizeof(SQLWCHAR));
    const std::size_t columns = numeric_columns.size();
    // Grown to the widest result so far and never shrunk: the room of the next statement.
    const std::size_t bound_size = rereads_bound ? columns * std::size_t(bound_bytes) : 0;
    if (room.bound.size() < bound_size) room.bound.resize(bound_size);
    if (room.indicators.size() < columns) room.indicators.resize(columns);
    if (room.texts.size() < columns) room.texts.resize(columns);
    if (utf8 && room.widened.size() < bound_size) room.widened.resize(bound_size);
    room.fields.assign(columns, FieldView{});
    char* const buffers = room.bound.data();
    SQLLEN* const indicators = room.indicators.data();

    BoundColumns bound(statement);
    if (rereads_bound) {
        for (std::size_t c = 0; c < columns; ++c)
            if (!SQL_SUCCEEDED(SQLBindCol(
                    statement, SQLUSMALLINT(c + 1), utf8 ? SQL_C_CHAR : SQL_C_WCHAR,
                    buffers + c * std::size_t(bound_bytes), bound_bytes, &indicators[c])))
                return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
    }
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(fetched))
            return Error{ErrorCode::QueryFailed, Statement_Words(statement)};
        for (std::size_t c = 0; c < columns; ++c) {
            FieldView& field = room.fields[c];
            const SQLLEN indicator = rereads_bound ? indicators[c] : SQL_NO_TOTAL;
            if (indicator == SQL_NULL_DATA) {
                field = FieldView{{}, true};
                continue;
            }
            const char* buffer = rereads_bound ? buffers + c * std::size_t(bound_bytes) : nullptr;
            QString& text = room.texts[c];
            if (indicator != SQL_NO_TOTAL && indicator < bound_bytes) {
                field =
                    FieldView{utf8 ? Decoded(buffer, qsizetype(indicator),
                                             &room.widened[c * std::size_t(bound_bytes)], text)
                                   : QStringView(reinterpret_cast<const char16_t*>(buffer),
                                                 qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)))),
                              false};
            } else {
                bool null = false;
                const SQLUSMALLINT column = SQLUSMALLINT(c + 1);
                if (Status read = utf8 ? Read_Whole_Field_Utf8(statement, column, text, null)
                                       : Read_Whole_Field(statement, column, text, null);
                    !read)
                    return read;
                field = FieldView{null ? QStringView() : QStringView(text), null};
            }
            if (!field.null && numeric_columns[c]) field.text = Number_Text(field.text);
        }
        if (Status taken = take(RowView(room.fields.data(), columns)); !taken) return taken;
    }
    return {};
}

}  // namespace kp::platform
