/*
 * Builds the world an engine test runs in and reads back what the engine left there. Start brings
 * up the program on a server database, points the notice inputs at a work database in the same
 * tree and makes its tables. The Add_ methods then insert server rows through Server_Exec, and
 * Tick adds grid rows to the same inputs the builders are given. After a build, Records reads a
 * work table straight from the work database file. Server rows carry the branch 'A' set in Start,
 * so the two must stay equal.
 */
#include "engine_fixture.h"

#include "notice/engine/print_work_tables.h"

#include <gtest/gtest.h>

namespace kp::test {
namespace {

// An absent value becomes the bare word NULL, while an empty text stays a quoted empty text, so
// tests can tell the two apart. Quotes inside the value are doubled: O'Neil becomes 'O''Neil'.
QString Literal(const std::optional<QString>& value) {
    if (!value) return QStringLiteral("NULL");
    QString v = *value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

}  // namespace

// Each step needs the one before: the tree must exist before its paths can be read, and the work
// tables are made last, in the database just named. The object is made with plain new because its
// constructor is private, out of reach of std::make_unique.
Expected<std::unique_ptr<EngineFixture>> EngineFixture::Start(Backend backend) {
    auto program = TestProgram::Start(backend, {});
    if (!program) return program.error();
    std::unique_ptr<EngineFixture> f(new EngineFixture);
    f->program_ = std::move(program).value();
    f->inputs_.App_Dir = f->program_->Tree().Exe_Dir();
    f->inputs_.work_database = f->program_->Tree().Root() + QStringLiteral("/C/dururuvad/Data.Mdb");
    f->inputs_.Branch = QStringLiteral("A");
    f->inputs_.School_Name = QStringLiteral("快樂幼稚園");
    f->inputs_.txtFEE_YM_ST = QStringLiteral("113/03");
    if (!notice::Recreate_Work_Tables(f->inputs_.work_database))
        return Error{ErrorCode::QueryFailed, QStringLiteral("work tables not made")};
    return f;
}

// ASSERT_TRUE leaves only this function, so after a failed statement the test is marked failed but
// its caller runs on. The statement is printed with the error for that reason.
void EngineFixture::Server_Exec(const QString& sql) {
    const Status done = program_->Database().Execute(sql);
    ASSERT_TRUE(done) << done.error().message.toStdString() << "\n" << sql.toStdString();
}

void EngineFixture::Add_Class(const QString& key, const QString& name, const QString& type,
                              const QString& status) {
    Server_Exec(QStringLiteral("INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI, CLASS_TYPE, "
                               "STATUS_CODE) VALUES ('A', %1, %2, %3, %4)")
                    .arg(Literal(key), Literal(name), Literal(type), Literal(status)));
}

void EngineFixture::Add_Student(const QString& stud_no, const QString& name, const QString& status,
                                const QString& name_eng, const QString& tel) {
    // The texts go into one arg call, which fills all the places in a single pass; a value holding
    // "%2" is therefore not taken for a place of its own.
    Server_Exec(QStringLiteral("INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, NAME_ENG, "
                               "CONT_TEL_H_1, STATUS_CODE) VALUES ('A', %1, %2, %3, %4, %5)")
                    .arg(Literal(stud_no), Literal(name), Literal(name_eng), Literal(tel),
                         Literal(status)));
}

void EngineFixture::Add_Kind(const QString& kind, const std::optional<QString>& description) {
    Server_Exec(QStringLiteral("INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) "
                               "VALUES ('A', %1, %2)")
                    .arg(Literal(kind), Literal(description)));
}

void EngineFixture::Add_Item(const QString& class_no, const QString& stud_no, const QString& kind,
                             const QString& amount, const QString& fee_way, const QString& fee_ym,
                             const std::optional<QString>& remk2) {
    // The amount goes in without quotes, as a number, so it must be a valid SQL number such as
    // "-500". The other values pass through Literal.
    Server_Exec(QStringLiteral("INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, "
                               "FEE_WAY, ADJ_AMT, REMK2) VALUES ('A', %1, %2, %3, %4, %5, %6, %7)")
                    .arg(Literal(class_no), Literal(stud_no), Literal(fee_ym), Literal(kind),
                         Literal(fee_way), amount, Literal(remk2)));
}

void EngineFixture::Add_Payment(const QString& class_no, const QString& stud_no,
                                const QString& amount, const QString& pay_date,
                                const QString& fee_way, const QString& fee_ym) {
    // STUD_NO stands before CLASS_NO in this column list, the reverse of the method's parameters,
    // so the arguments below are swapped to match.
    Server_Exec(QStringLiteral("INSERT INTO KPT09 (BRANCH, STUD_NO, CLASS_NO, FEE_WAY, FEE_YM, "
                               "PAY_AMT, PAY_DATE) VALUES ('A', %1, %2, %3, %4, %5, %6)")
                    .arg(Literal(stud_no), Literal(class_no), Literal(fee_way), Literal(fee_ym),
                         amount, Literal(pay_date)));
}

void EngineFixture::Add_Prepay(const QString& class_no, const QString& stud_no,
                               const QString& amount, const QString& prepay_date) {
    Server_Exec(QStringLiteral("INSERT INTO KPM06 (BRANCH, CLASS_NO, STUD_NO, PREPAY_AMT, "
                               "PREPAY_DATE) VALUES ('A', %1, %2, %3, %4)")
                    .arg(Literal(class_no), Literal(stud_no), amount, Literal(prepay_date)));
}

void EngineFixture::Tick(const QString& class_no, const QString& class_name, const QString& stud_no,
                         const QString& stud_name) {
    // Print_Count is worked out again from all rows after each tick. A test that pushes a row into
    // the inputs itself leaves the count stale until the next Tick.
    inputs_.rows.push_back({QStringLiteral("v"), class_no, class_name, stud_no, stud_name});
    inputs_.Print_Count = notice::Count_Print_Rows(inputs_.rows);
}

std::vector<WorkRecordRead> EngineFixture::Records(const QString& table) {
    SqliteReader reader(inputs_.work_database);
    const QStringList fields = reader.Column(QStringLiteral("PRAGMA table_info(%1)").arg(table), 1);
    std::vector<WorkRecordRead> records;
    for (const auto& row :
         reader.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY SORT_NO").arg(table))) {
        WorkRecordRead record;
        // Names are stored in upper case and F raises the name it looks up, so "PAY_AMT_1x" and
        // "PAY_AMT_1X" reach the same value.
        for (qsizetype i = 0; i < fields.size(); ++i)
            record.insert(fields[i].toUpper(), row[static_cast<std::size_t>(i)]);
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace kp::test
