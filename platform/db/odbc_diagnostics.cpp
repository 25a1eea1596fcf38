/*
 * Joins the diagnostic records of a statement handle into one masked text. ODBC discards the
 * records at the next call on the handle, so this has to directly follow the call that failed.
 */
#include "odbc_diagnostics.h"

#include "platform/db/secret_mask.h"

#include <sql.h>
#include <sqlext.h>

#include <iterator>

namespace kp::platform {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

QString Statement_Words(void* statement) {
    QString words;
    for (SQLSMALLINT record = 1; record <= 16; ++record) {  // a driver that never ends stops here
        SQLWCHAR state[6] = {};
        SQLWCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(statement), record,
                                          state, &native, message, SQLSMALLINT(std::size(message)),
                                          &length)))
            break;
        // length is that of the full message, even when it was cut to fit, so it is capped at the
        // 1023 characters the buffer holds before its NUL.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(message),
                                                std::min<qsizetype>(length, std::size(message) - 1))
                                 .trimmed();
        // Skips a message already contained in the words so far.
        if (text.isEmpty() || words.contains(text)) continue;
        if (!words.isEmpty()) words += QLatin1Char(' ');
        words += text;
    }
    if (words.isEmpty()) return QStringLiteral("未知的資料庫錯誤");
    return Mask_Secrets(words);
}

}  // namespace kp::platform
