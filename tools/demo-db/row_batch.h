#pragma once
// Rows for one table, sent as multi-row INSERT statements (a few hundred rows each), which
// SQLite, PostgreSQL and SQL Server all take and which keeps a 100,000-student run short.

#include "platform/core/expected.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace kp::demo {

// One value of a row: text (quoted), a number, or NULL.
class SqlLiteral {
public:
    SqlLiteral(const QString& text);
    SqlLiteral(const char* text) : SqlLiteral(QString::fromUtf8(text)) {}
    SqlLiteral(qint64 number) : text_(QString::number(number)) {}
    SqlLiteral(int number) : text_(QString::number(number)) {}
    SqlLiteral(std::nullopt_t) : text_(QStringLiteral("NULL")) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class RowBatch {
public:
    RowBatch(QSqlDatabase& db, QString table, const QStringList& columns);

    // Adds a row; sends the batch when it is full. Fails with the driver's words.
    Status Add(std::initializer_list<SqlLiteral> values);
    // Sends what is left.
    Status Flush();
    qint64 Count() const { return count_; }

private:
    QSqlDatabase& db_;
    QString head_;
    QString values_;
    int pending_ = 0;
    qint64 count_ = 0;
};

}  // namespace kp::demo
