#include "test_program.h"

#include "shared/data/program_context.h"

namespace kp::test {

QString Startup_Rows() {
    return QStringLiteral(
               "INSERT INTO ZTM00 (SYS_ID, SYS_NAME) VALUES ('KP', '幼稚園管理系統');"
               "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', '學生繳費通知單列印');"
               "INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('%1', '測試員');"
               "INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('%1', 'G1');"
               "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('G1', 'KP63370');"
               "INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('G1', 'KP64480');")
        .arg(kTestUser);
}

StartupOutcome Run_Startup_In(const InstalledTree& tree, const QString& program_id,
                              const QStringList& arguments) {
    Reset_Context();
    return Run_Startup(program_id, arguments, tree.Exe_Dir());
}

Expected<std::unique_ptr<TestProgram>> TestProgram::Start(Backend backend, const QString& rows_sql,
                                                          const Options& options) {
    std::unique_ptr<TestProgram> program(new TestProgram);
    if (!program->tree_.ok()) return Error{QStringLiteral("no temporary folder")};
    auto database = TestDatabase::Create(backend, Startup_Rows() + rows_sql);
    if (!database) return database.error();
    program->database_ = std::move(database).value();
    QString connect = program->database_->Connect_String();
    if (Is_Remote(backend)) {
        DataServiceOptions service_options;
        service_options.connect = connect;
        auto service = DataServiceProcess::Start(service_options);
        if (!service) return service.error();
        program->service_ = std::move(service).value();
        connect = program->service_->Address();
        if (Status s = program->tree_.Write_Lines(QStringLiteral("Report/Enc.rpt"),
                                                  {kTestSignKey, kTestAccessKey});
            !s)
            return s.error();
    }
    if (Status s = program->tree_.Write_Connect(connect); !s) return s.error();
    const StartupOutcome outcome =
        Run_Startup_In(program->tree_, options.program_id,
                       {kTestUser, QStringLiteral("測試員"), options.branch, options.school_name});
    if (outcome != StartupOutcome::Ready)
        return Error{QStringLiteral("start-up did not reach Ready")};
    return program;
}

TestProgram::~TestProgram() { Reset_Context(); }

}  // namespace kp::test
