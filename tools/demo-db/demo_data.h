#pragma once
// The demo data set: three campuses of a kindergarten in Traditional Chinese, with classes on
// and off the roll, students, fee kinds, fee items for the fifteen months around a given
// month, payments, advance payments, monthly summaries, notice messages and permission rows.
// The same options and month always give the same rows.

#include "platform/core/expected.h"

#include <QDate>
#include <QSqlDatabase>

#include <cstdint>

namespace kp::demo {

struct DemoOptions {
    int students = 300;      // of campus A; campuses B and C always have 300
    std::uint64_t seed = 1;  // the same seed gives the same data
    QDate today;             // its month is the seventh of the fifteen fee months
};

struct DemoCounts {
    qint64 students = 0;
    qint64 fee_items = 0;
    qint64 payments = 0;
};

// Creates the server schema on db, which must hold none of its tables, and writes the demo
// rows in one transaction. Fails with the driver's words; nothing is written then.
Expected<DemoCounts> Write_Demo_Database(QSqlDatabase& db, const DemoOptions& options);

}  // namespace kp::demo
