#pragma once
// A server database for the engine tests, reached over ODBC as the programs reach theirs, a
// work database in a temporary folder, and the notice inputs of a ticked grid. Test data is
// added row by row with the few columns each test cares about.

#include "notice/engine/notice_inputs.h"
#include "notice/engine/print_work_tables.h"
#include "tests/platform/workdb/sqlite_reader.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace kp::test {

using WorkRecordRead = QMap<QString, std::optional<QString>>;  // upper-case field → value

class EngineFixture {
public:
    EngineFixture();
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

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

    // Inputs for the month 113/03 of campus A ("快樂幼稚園"), with the work database here and
    // its tables made; rows are added with Tick.
    notice::NoticeInputs& Inputs() { return inputs_; }
    void Tick(const QString& class_no, const QString& class_name, const QString& stud_no,
              const QString& stud_name);

    const QString& Work_Database() const { return inputs_.work_database; }
    QString App_Dir() const { return inputs_.App_Dir; }

    // The records of a work table in SORT_NO order.
    std::vector<WorkRecordRead> Records(const QString& table);

private:
    QTemporaryDir dir_;
    QString server_path_;
    notice::NoticeInputs inputs_;
};

}  // namespace kp::test
