#include "access_log.h"

#include <cstdio>
#include <mutex>

namespace kp::service {

QString Access_Log_Line(const QDateTime& when, const QString& client, const QString& outcome,
                        int rows, qint64 milliseconds) {
    return QStringLiteral("%1 client=%2 outcome=%3 rows=%4 ms=%5")
        .arg(when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")), client, outcome)
        .arg(rows)
        .arg(milliseconds);
}

void Write_Log_Line(const QString& line) {
    static std::mutex mutex;
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace kp::service
