#pragma once
// The service's reader of an engine other than SQLite and PostgreSQL (SQL Server): Qt SQL over
// ODBC with the ODBC read-only access mode, every text through the conservative checker
// (statement_check.h) and inside a transaction that is always rolled back. There the
// database login that may only read is the guard that counts: the checker is not the engine's
// own reading of the text.

#include "service/engine_session.h"

#include <chrono>
#include <memory>

namespace kp::service {

class OdbcSession final : public EngineSession {
public:
    // Fails when the driver cannot connect, or when the driver turns out to serve SQLite or
    // PostgreSQL, which the service reads without ODBC (the connection string must name them).
    static Expected<std::unique_ptr<OdbcSession>, platform::Refusal> Open(
        const QString& connect_string, std::chrono::seconds timeout);
    ~OdbcSession() override;
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    RunOutcome Run(const QString& sql, const AnswerBounds& bounds) override;
    bool Broken() const override { return broken_; }
    void Interrupt() override {}

private:
    explicit OdbcSession(QString name) : name_(std::move(name)) {}

    QString name_;  // the Qt SQL connection name, unique to this object
    bool broken_ = false;
};

}  // namespace kp::service
