#pragma once
// The service's log: one line per request on standard error, with the time (UTC), the
// client's address, the outcome, the number of rows and the duration. Lines never carry SQL
// text or values, keys or the connection string: only what is passed here.

#include <QString>

#include <chrono>
#include <string>
#include <string_view>

namespace kp::service {

// "2024-03-05T02:11:12.345Z client=127.0.0.1:51234 outcome=ok rows=12 ms=3"; built without
// Qt's date formatting, which parses its pattern anew on every call.
std::string Access_Log_Line(std::chrono::system_clock::time_point when, std::string_view client_ip,
                            int client_port, std::string_view outcome, int rows,
                            long long milliseconds);

// Writes one whole line (UTF-8, without its end) to standard error; lines of concurrent
// requests never interleave.
void Write_Log_Line(std::string_view line);
void Write_Log_Line(const QString& line);

}  // namespace kp::service
