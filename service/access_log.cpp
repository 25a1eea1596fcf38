/*
 * Formats a client's outcome as one line of text and writes lines to standard error.
 * Access_Log_Line only builds and returns the string; the caller hands it to Write_Log_Line, whose
 * QString form converts to UTF-8 and ends in the other one, so both share a single lock.
 */
#include "access_log.h"

#include <charconv>
#include <cstdio>
#include <mutex>

namespace kp::service {
namespace {

// value in exactly width digits, zeros first.
void Append_Digits(std::string& out, long long value, int width) {
    // Filled from the right: 7 in width 3 gives "007". Digits beyond the width are dropped, and
    // the value must not be negative.
    char digits[24];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

void Append_Number(std::string& out, long long value) {
    // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

std::string Access_Log_Line(std::chrono::system_clock::time_point when, std::string_view client_ip,
                            int client_port, std::string_view outcome, int rows,
                            long long milliseconds) {
    using namespace std::chrono;
    // floor goes to the earlier midnight even before 1970, which keeps in_day from 0 to 86399999.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    // Qualified because the parameter milliseconds hides the type's name.
    const auto in_day = duration_cast<std::chrono::milliseconds>(when - day).count();
    std::string line;
    line.reserve(96);
    Append_Digits(line, static_cast<int>(date.year()), 4);
    line += '-';
    Append_Digits(line, static_cast<unsigned>(date.month()), 2);
    line += '-';
    Append_Digits(line, static_cast<unsigned>(date.day()), 2);
    line += 'T';
    // For example, 45296789 gives 12, 34, 56 and 789, written as 12:34:56.789.
    Append_Digits(line, in_day / 3'600'000, 2);
    line += ':';
    Append_Digits(line, in_day / 60'000 % 60, 2);
    line += ':';
    Append_Digits(line, in_day / 1000 % 60, 2);
    line += '.';
    Append_Digits(line, in_day % 1000, 3);
    line += "Z client=";
    line += client_ip;
    line += ':';
    Append_Number(line, client_port);
    line += " outcome=";
    line += outcome;
    line += " rows=";
    Append_Number(line, rows);
    line += " ms=";
    Append_Number(line, milliseconds);
    return line;
}

void Write_Log_Line(std::string_view line) {
    static std::mutex mutex;
    std::string whole;  // one write: standard error is unbuffered
    whole.reserve(line.size() + 1);
    whole.append(line).append(1, '\n');
    // Taken once the text is complete, so that threads wait only for the output.
    std::lock_guard lock(mutex);
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

void Write_Log_Line(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    Write_Log_Line(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace kp::service
