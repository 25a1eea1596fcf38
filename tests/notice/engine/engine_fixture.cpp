#include "engine_fixture.h"

#include "shared/data/program_context.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kp::scratch {
std::unique_ptr<platform::QuerySource> Connect(const QString& cs);
}

namespace kp::test {
namespace {

QString Literal(const std::optional<QString>& value) {
    if (!value) return QStringLiteral("NULL");
    QString v = *value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

const char* const kSchema = R"(
CREATE TABLE KPM01 (BRANCH VARCHAR(10), STUD_NO VARCHAR(20), NAME_CHI VARCHAR(30),
  NAME_ENG VARCHAR(60), CONT_TEL_H_1 VARCHAR(20), STATUS_CODE VARCHAR(1));
CREATE TABLE KPM02 (BRANCH VARCHAR(10), CLASS_KEY VARCHAR(10), CLASS_NAME_CHI VARCHAR(50),
  CLASS_TYPE VARCHAR(1), STATUS_CODE VARCHAR(1));
CREATE TABLE KPC05 (BRANCH VARCHAR(10), FEE_KIND VARCHAR(4), FEE_KIND_DESC VARCHAR(50));
CREATE TABLE KPT08 (BRANCH VARCHAR(10), CLASS_NO VARCHAR(10), STUD_NO VARCHAR(20),
  FEE_YM VARCHAR(6), FEE_KIND VARCHAR(4), ADJ_AMT NUMERIC, FEE_WAY VARCHAR(1), REMK2 VARCHAR(50));
CREATE TABLE KPT09 (BRANCH VARCHAR(10), STUD_NO VARCHAR(20), CLASS_NO VARCHAR(10),
  FEE_WAY VARCHAR(1), FEE_YM VARCHAR(6), PAY_AMT NUMERIC, PAY_DATE VARCHAR(8));
CREATE TABLE KPM06 (BRANCH VARCHAR(10), CLASS_NO VARCHAR(10), STUD_NO VARCHAR(20),
  PREPAY_AMT NUMERIC, prepay_date VARCHAR(8));
)";

}  // namespace

EngineFixture::EngineFixture() {
    server_path_ = dir_.filePath(QStringLiteral("server.db"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(server_path_.toUtf8().constData(), &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    Reset_Context();
    Context().Connect_Mode = kModeDirect;
    Context().Db_Connection =
        scratch::Connect(QStringLiteral("DRIVER=SQLite3;Database=") + server_path_);

    QDir(dir_.path()).mkpath(QStringLiteral("EXEFILE"));
    inputs_.App_Dir = dir_.filePath(QStringLiteral("EXEFILE")) + QLatin1Char('/');
    inputs_.work_database = dir_.filePath(QStringLiteral("dururuvad/Data.Mdb"));
    inputs_.Branch = QStringLiteral("A");
    inputs_.School_Name = QStringLiteral("快樂幼稚園");
    inputs_.txtFEE_YM_ST = QStringLiteral("113/03");
    EXPECT_TRUE(notice::Recreate_Work_Tables(inputs_.work_database));
}

EngineFixture::~EngineFixture() { Reset_Context(); }

void EngineFixture::Server_Exec(const QString& sql) {
    SqliteReader server(server_path_);
    ASSERT_TRUE(server.Exec(sql)) << server.error().toStdString() << "\n" << sql.toStdString();
}

void EngineFixture::Add_Class(const QString& key, const QString& name, const QString& type,
                              const QString& status) {
    Server_Exec(QStringLiteral("INSERT INTO KPM02 VALUES ('A', %1, %2, %3, %4)")
                    .arg(Literal(key), Literal(name), Literal(type), Literal(status)));
}

void EngineFixture::Add_Student(const QString& stud_no, const QString& name,
                                const QString& status, const QString& name_eng,
                                const QString& tel) {
    Server_Exec(QStringLiteral("INSERT INTO KPM01 VALUES ('A', %1, %2, %3, %4, %5)")
                    .arg(Literal(stud_no), Literal(name), Literal(name_eng), Literal(tel),
                         Literal(status)));
}

void EngineFixture::Add_Kind(const QString& kind, const std::optional<QString>& description) {
    Server_Exec(QStringLiteral("INSERT INTO KPC05 VALUES ('A', %1, %2)")
                    .arg(Literal(kind), Literal(description)));
}

void EngineFixture::Add_Item(const QString& class_no, const QString& stud_no,
                             const QString& kind, const QString& amount, const QString& fee_way,
                             const QString& fee_ym, const std::optional<QString>& remk2) {
    Server_Exec(QStringLiteral("INSERT INTO KPT08 VALUES ('A', %1, %2, %3, %4, %5, %6, %7)")
                    .arg(Literal(class_no), Literal(stud_no), Literal(fee_ym), Literal(kind),
                         amount, Literal(fee_way), Literal(remk2)));
}

void EngineFixture::Add_Payment(const QString& class_no, const QString& stud_no,
                                const QString& amount, const QString& pay_date,
                                const QString& fee_way, const QString& fee_ym) {
    Server_Exec(QStringLiteral("INSERT INTO KPT09 VALUES ('A', %1, %2, %3, %4, %5, %6)")
                    .arg(Literal(stud_no), Literal(class_no), Literal(fee_way), Literal(fee_ym),
                         amount, Literal(pay_date)));
}

void EngineFixture::Add_Prepay(const QString& class_no, const QString& stud_no,
                               const QString& amount, const QString& prepay_date) {
    Server_Exec(QStringLiteral("INSERT INTO KPM06 VALUES ('A', %1, %2, %3, %4)")
                    .arg(Literal(class_no), Literal(stud_no), amount, Literal(prepay_date)));
}

void EngineFixture::Tick(const QString& class_no, const QString& class_name,
                         const QString& stud_no, const QString& stud_name) {
    inputs_.rows.push_back({QStringLiteral("v"), class_no, class_name, stud_no, stud_name});
    inputs_.Print_Count = notice::Count_Print_Rows(inputs_.rows);
}

std::vector<WorkRecordRead> EngineFixture::Records(const QString& table) {
    SqliteReader reader(inputs_.work_database);
    const QStringList fields =
        reader.Column(QStringLiteral("PRAGMA table_info(%1)").arg(table), 1);
    std::vector<WorkRecordRead> records;
    for (const auto& row :
         reader.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY SORT_NO").arg(table))) {
        WorkRecordRead record;
        for (qsizetype i = 0; i < fields.size(); ++i)
            record.insert(fields[i].toUpper(), row[static_cast<std::size_t>(i)]);
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace kp::test
