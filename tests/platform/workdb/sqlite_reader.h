#pragma once
// Reads a work database back with plain libsqlite3, apart from the code under test.

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace kp::test {

class SqliteReader {
public:
    explicit SqliteReader(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~SqliteReader() { sqlite3_close(db_); }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    // Every row as texts; a Null field is std::nullopt. An error gives no rows and sets error().
    std::vector<std::vector<std::optional<QString>>> Rows(const QString& sql) {
        std::vector<std::vector<std::optional<QString>>> rows;
        error_.clear();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return rows;
        }
        int step;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::optional<QString>> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    row.push_back(std::nullopt);
                else
                    row.push_back(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
            }
            rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        return rows;
    }

    // Runs a statement; true when it succeeded, else error() says why.
    bool Exec(const QString& sql) {
        char* message = nullptr;
        const bool ok =
            sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
        error_ = ok ? QString() : QString::fromUtf8(message);
        sqlite3_free(message);
        return ok;
    }

    // One column of every row.
    QStringList Column(const QString& sql, int column = 0) {
        QStringList values;
        for (const auto& row : Rows(sql))
            values.push_back(
                row.at(static_cast<std::size_t>(column)).value_or(QStringLiteral("<null>")));
        return values;
    }

    const QString& error() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    QString error_;
};

}  // namespace kp::test
