#pragma once
// The world of the money oracles: the demo database that tools/demo-db writes (60 students on
// campus A, the other campuses as always), its amount columns widened to decimals so that
// halves can reach the programs, a few students of campus A added in the current month whose
// rows reach the corners of the fee rules, and the program started on it as the demo's ADMIN
// of campus A, directly or through the data service. The oracles read the same file with plain
// libsqlite3, never through the gateway, and work out from it what every notice and export row must
// say.

#include "platform/core/expected.h"
#include "tests/platform/workdb/sqlite_reader.h"
#include "tests/service/support/data_service_process.h"
#include "tests/support/installed_tree.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>

namespace kp::test {

inline const QString kCampus = QStringLiteral("A");
inline const QString kSchoolName = QStringLiteral("快樂幼稚園");

class DemoWorld {
public:
    // Writes the world and runs the start-up of program_id ("KP63370" or "KP64480") on it,
    // over ODBC or, remote, through a data service started on loopback for it.
    static Expected<std::unique_ptr<DemoWorld>> Start(const QString& program_id, bool remote);
    ~DemoWorld();
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    // The server database, read directly.
    SqliteReader& Server() { return *server_; }
    const InstalledTree& Tree() const { return tree_; }

    QString Work_Database() const { return tree_.Root() + QStringLiteral("/C/dururuvad/Data.Mdb"); }

    // Western months of the oracles: the current month (where the added students are), the
    // month when the second semester starts (semester fees, many items) and the first month
    // (students since gone off the roll still had fees).
    const QStringList& Months() const { return months_; }

    // Campus A's first current class of type 1 and of type 2.
    const QString& Regular_Class() const { return regular_class_; }
    const QString& Talent_Class() const { return talent_class_; }

private:
    DemoWorld() = default;
    Status Write_Database();
    Status Add_Corner_Students();

    QTemporaryDir folder_;
    InstalledTree tree_;
    QString server_file_;
    std::unique_ptr<SqliteReader> server_;
    std::unique_ptr<DataServiceProcess> service_;
    QStringList months_;
    QString regular_class_;
    QString talent_class_;
};

// A text as an SQL literal for the oracles' own SQL: quotes doubled; Null for nullopt.
QString Literal(const std::optional<QString>& text);

// The whole number nearest to an amount read from the server, halves to even, worked out
// apart from the programs' own rounding.
std::int64_t Whole_Amount(const std::optional<QString>& text);

}  // namespace kp::test
