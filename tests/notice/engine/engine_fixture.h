#pragma once
// The engine tests' world: the program started on a fixture server database (SQLite or
// PostgreSQL over ODBC, from tests/support), a work database in the installed tree's folder,
// and the notice inputs of a ticked grid. Test data is added row by row with the few columns
// each test cares about.

#include "notice/engine/notice_inputs.h"
#include "tests/platform/workdb/sqlite_reader.h"
#include "tests/support/test_program.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kp::test {

using WorkRecordRead = QMap<QString, std::optional<QString>>;  // upper-case field → value

class EngineFixture {
public:
    // Fails when the backend is not there (no PostgreSQL server: the test skips).
    static Expected<std::unique_ptr<EngineFixture>> Start(Backend backend);

    // Runs SQL on the server database (setting up data; never through the programs' road).
    void Server_Exec(const QString& sql);

    void Add_Class(const QString& key, const QString& name, const QString& type = "1",
                   const QString& status = "1");
    void Add_Student(const QString& stud_no, const QString& name, const QString& status = "1",
                     const QString& name_eng = {}, const QString& tel = {});
    void Add_Kind(const QString& kind, const std::optional<QString>& description);
    void Add_Item(const QString& class_no, const QString& stud_no, const QString& kind,
                  const QString& amount, const QString& fee_way = "2",
                  const QString& fee_ym = "202403", const std::optional<QString>& remk2 = {});
    void Add_Payment(const QString& class_no, const QString& stud_no, const QString& amount,
                     const QString& pay_date, const QString& fee_way = "2",
                     const QString& fee_ym = "202403");
    void Add_Prepay(const QString& class_no, const QString& stud_no, const QString& amount,
                    const QString& prepay_date = "20240301");

    // Inputs for the month 113/03 of campus A ("快樂幼稚園"), with the work database in the
    // tree and its tables made; rows are added with Tick.
    notice::NoticeInputs& Inputs() { return inputs_; }
    void Tick(const QString& class_no, const QString& class_name, const QString& stud_no,
              const QString& stud_name);

    const QString& Work_Database() const { return inputs_.work_database; }
    QString App_Dir() const { return inputs_.App_Dir; }
    Backend Kind() const { return program_->Database().Kind(); }

    // The records of a work table in SORT_NO order.
    std::vector<WorkRecordRead> Records(const QString& table);

private:
    EngineFixture() = default;

    std::unique_ptr<TestProgram> program_;
    notice::NoticeInputs inputs_;
};

// The fixture of a test's backend, or a skip when it is not there. Use in SetUp.
#define KP_START_ENGINE_FIXTURE(fixture, backend)                            \
    do {                                                                     \
        auto started = ::kp::test::EngineFixture::Start(backend);            \
        if (!started) GTEST_SKIP() << started.error().message.toStdString(); \
        fixture = std::move(started).value();                                \
    } while (false)

}  // namespace kp::test
