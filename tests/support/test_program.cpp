/*
 * Brings a program through its start-up against a test database. Start works in a fixed order,
 * since each step needs the one before: folder tree, database with the start-up rows, connect.TXT,
 * then the start-up itself. For a remote backend, connect.TXT holds the address of a data service
 * process started in front of the database instead of the database's own connection string. The
 * program context is reset before each start-up and again when a TestProgram ends.
 */
#include "test_program.h"

#include "shared/data/program_context.h"

namespace kp::test {

// The rows hang together by their keys: the user is in group G1, and G1 is given the programs
// KP63370 and KP64480. arg() fills both places of %1 with the same user.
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

// A local backend succeeds with a null pointer, so callers must test the Expected for failure and
// the pointer for whether a service runs.
Expected<std::unique_ptr<DataServiceProcess>> Connect_Tree(const InstalledTree& tree,
                                                           TestDatabase& database,
                                                           const QStringList& remote_settings) {
    if (!Is_Remote(database.Kind())) {
        if (Status s = tree.Write_Connect(database.Connect_String()); !s) return s.error();
        return std::unique_ptr<DataServiceProcess>();
    }
    const auto reader = database.Reader_Connect_String();
    if (!reader) return reader.error();
    DataServiceOptions options;
    options.connect = *reader;
    auto service = DataServiceProcess::Start(options);
    if (!service) return service.error();
    // The lines come from the same options the service was started with, so the tree and the
    // service share one set.
    if (Status s = tree.Write_Lines(QStringLiteral("Report/Enc.rpt"), options.enc_lines); !s)
        return s.error();
    if (!remote_settings.isEmpty()) {
        if (Status s = tree.Write_Lines(QStringLiteral("Report/Remote.txt"), remote_settings); !s)
            return s.error();
    }
    // The address is known only once the service has started, so this file is written last.
    if (Status s = tree.Write_Connect((*service)->Address()); !s) return s.error();
    return service;
}

Expected<std::unique_ptr<TestProgram>> TestProgram::Start(Backend backend, const QString& rows_sql,
                                                          const Options& options) {
    std::unique_ptr<TestProgram> program(new TestProgram);
    if (!program->tree_.ok())
        return Error{ErrorCode::QueryFailed, QStringLiteral("no temporary folder")};
    // The start-up rows go in first, so rows_sql can build on them or change them.
    auto database = TestDatabase::Create(backend, Startup_Rows() + rows_sql);
    if (!database) return database.error();
    program->database_ = std::move(database).value();
    auto service = Connect_Tree(program->tree_, *program->database_, options.remote_settings);
    if (!service) return service.error();
    program->service_ = std::move(service).value();
    const StartupOutcome outcome =
        Run_Startup_In(program->tree_, options.program_id,
                       {kTestUser, options.user_name, options.branch, options.school_name});
    if (outcome != StartupOutcome::Ready)
        return Error{ErrorCode::QueryFailed, QStringLiteral("start-up did not reach Ready")};
    return program;
}

// The body runs before the members are destroyed, so the context is reset while the service,
// database and folders still exist.
TestProgram::~TestProgram() { Reset_Context(); }

}  // namespace kp::test
