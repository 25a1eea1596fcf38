#pragma once
// The service's log: one line per request on standard error, with the time (UTC), the
// client's address, the outcome, the number of rows and the duration. Lines never carry SQL
// text or values, keys or the connection string: only what is passed here.

#include <QDateTime>
#include <QString>

namespace kp::service {

// "2024-03-05T02:11:12.345Z client=127.0.0.1:51234 outcome=ok rows=12 ms=3"
QString Access_Log_Line(const QDateTime& when, const QString& client, const QString& outcome,
                        int rows, qint64 milliseconds);

// Writes one whole line to standard error; lines of concurrent requests never interleave.
void Write_Log_Line(const QString& line);

}  // namespace kp::service
