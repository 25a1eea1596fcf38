#pragma once
// Start-up against test fixtures, for tests of anything that reads through the gateway:
//
//   auto program = kp::test::TestProgram::Start(GetParam(), "INSERT INTO KPM01 ...;");
//   if (!program) GTEST_SKIP() << program.error().message.toStdString();
//   ... Open_Query(...) reads the fixture; Context().Branch is "A" ...
//
// The program context is reset when the TestProgram ends.

#include "shared/data/startup.h"
#include "tests/service/support/data_service_process.h"
#include "tests/support/installed_tree.h"
#include "tests/support/test_database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kp::test {

// The user of Startup_Rows(), allowed to run KP63370 and KP64480.
inline const QString kTestUser = QStringLiteral("TESTER");

// Rows that let start-up pass: one row in ZTM00 and in FNC01, and kTestUser in group "G1",
// which may run KP63370 and KP64480.
QString Startup_Rows();

// Resets the program context, then runs the shared start-up as if the program lay in the
// EXEFILE folder of tree.
StartupOutcome Run_Startup_In(const InstalledTree& tree, const QString& program_id,
                              const QStringList& arguments);

// Points the connect.TXT of tree at database: its connection string, or for a Remote kind the
// address of a data service started here in front of it, with the service's keys in
// Report/Enc.rpt and remote_settings (when given) in Report/Remote.txt; the service logs in as
// a SELECT-only role on PostgreSQL. Returns the service, null for a direct kind; fails when the
// service does not start or a file cannot be written.
Expected<std::unique_ptr<DataServiceProcess>> Connect_Tree(const InstalledTree& tree,
                                                           TestDatabase& database,
                                                           const QStringList& remote_settings = {});

class TestProgram {
public:
    struct Options {
        QString branch = QStringLiteral("A");
        QString user_name = QStringLiteral("測試員");  // the command line's; PMC01 keeps 測試員
        QString school_name = QStringLiteral("測試幼稚園");
        QString program_id = QStringLiteral("KP63370");
        QStringList remote_settings;  // Report/Remote.txt of a Remote kind ("timeout = 1")
    };

    // A database with Startup_Rows() and rows_sql, a tree whose connect.TXT names it, and
    // start-up run there as kTestUser of options.branch. For a Remote kind the data service
    // runs in front of the database (Connect_Tree). Fails when the database cannot be made (no
    // PostgreSQL server: skip) or start-up does not reach Ready.
    static Expected<std::unique_ptr<TestProgram>> Start(Backend backend, const QString& rows_sql,
                                                        const Options& options);
    static Expected<std::unique_ptr<TestProgram>> Start(Backend backend, const QString& rows_sql) {
        return Start(backend, rows_sql, Options{});
    }
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    TestDatabase& Database() { return *database_; }
    const InstalledTree& Tree() const { return tree_; }

    // Null unless remote.
    DataServiceProcess* Service() { return service_.get(); }

private:
    TestProgram() = default;

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<DataServiceProcess> service_;
    InstalledTree tree_;
};

}  // namespace kp::test
