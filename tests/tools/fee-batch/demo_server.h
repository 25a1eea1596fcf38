#pragma once
// The demo data set written into an SQLite server database through the SQLite ODBC driver,
// as demo-db writes it, for tests that run fee-batch on it.

#include "platform/core/expected.h"
#include "tools/demo-db/demo_data.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace kp::test {

inline Status Write_Demo_Server(const QString& path, const demo::DemoOptions& options) {
    const QString name = QUuid::createUuid().toString();
    Status written;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QStringLiteral("DRIVER=SQLite3;Database=") + path);
        if (!db.open()) {
            written = Error{ErrorCode::QueryFailed, db.lastError().text()};
        } else {
            const auto counts = demo::Write_Demo_Database(db, options);
            if (!counts) written = counts.error();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

}  // namespace kp::test
