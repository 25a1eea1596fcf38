/*
 * Collects rows as SQL text and sends them in multi-row INSERT statements. Add appends a row and
 * calls Flush when the batch is full; the caller must call Flush once more after the last row, or
 * the remainder is lost.
 */
#include "row_batch.h"

#include "platform/db/secret_mask.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kp::demo {
namespace {
// Stays below the 1000 rows that SQL Server takes in one VALUES list.
constexpr int kRowsPerStatement = 400;
}

SqlLiteral::SqlLiteral(const QString& text) {
    QString quoted = text;
    // O'Neil becomes 'O''Neil'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    text_ = QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

RowBatch::RowBatch(QSqlDatabase& db, QString table, const QStringList& columns)
    : db_(db),
      head_(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ")) {}

Status RowBatch::Add(std::initializer_list<SqlLiteral> values) {
    values_ += pending_ == 0 ? QStringLiteral("(") : QStringLiteral(",(");
    bool first = true;
    for (const SqlLiteral& value : values) {
        if (!first) values_ += QLatin1Char(',');
        values_ += value.text();
        first = false;
    }
    values_ += QLatin1Char(')');
    ++count_;
    if (++pending_ >= kRowsPerStatement) return Flush();
    return {};
}

Status RowBatch::Flush() {
    if (pending_ == 0) return {};
    QSqlQuery query(db_);
    const bool ok = query.exec(head_ + values_);
    // Cleared after a failure too, so the failed rows are not sent again.
    values_.clear();
    pending_ = 0;
    if (!ok) return Error{ErrorCode::QueryFailed, platform::Mask_Secrets(query.lastError().text())};
    return {};
}

}  // namespace kp::demo
