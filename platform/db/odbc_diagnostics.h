#pragma once
// The driver's own words about what went wrong on an ODBC statement handle.

#include <QString>

namespace kp::platform {

// Every diagnostic record of statement (an SQLHSTMT), in order, passwords masked; a general
// message when the driver gives none.
QString Statement_Words(void* statement);

}  // namespace kp::platform
