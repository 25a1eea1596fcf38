// A notice run in remote mode: the builders read the server through the data service like any
// other caller, and when the service stops or stops answering part-way through a run, the run
// ends with its message (after the client's timeout at most, 1 s here), is not built (so
// nothing is printed), and the work table keeps what it held.

#include "notice/engine/notice_builders.h"
#include "notice/engine/print_work_tables.h"
#include "shared/base/messages.h"
#include "tests/platform/workdb/sqlite_reader.h"
#include "tests/support/test_program.h"

#include <gtest/gtest.h>

using namespace kp;
using kp::test::Backend;

namespace {

// Each case builds the same notices twice over one work table: once with the service up, to fill
// the table, and once with an outage set off from the progress callback. The second run is then
// judged by its error, the captured messages and the table, which must still hold the first run's
// students. The seed gives three students one fee row each for the same month, so there is a
// second student during whose turn the service can fail.
const QString kRows = QStringLiteral(
    "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI, CLASS_TYPE, STATUS_CODE) "
    "VALUES ('A', 'K1', '小班', '1', '1');"
    "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '01', '學費');"
    "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, STATUS_CODE) VALUES ('A', 'A00001', '王小明', "
    "'1');"
    "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, STATUS_CODE) VALUES ('A', 'A00002', '林小美', "
    "'1');"
    "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, STATUS_CODE) VALUES ('A', 'A00003', '陳大同', "
    "'1');"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT) "
    "VALUES ('A', 'K1', 'A00001', '202403', '01', '2', 3000);"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT) "
    "VALUES ('A', 'K1', 'A00002', '202403', '01', '2', 3100);"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT) "
    "VALUES ('A', 'K1', 'A00003', '202403', '01', '2', 3200);");

// The cause is a plain function pointer, so only lambdas without captures fit; the service is
// handed in when the outage is due. The name becomes part of the test's name and must keep to
// letters, digits and underscores.
struct Outage {
    const char* name;
    void (*cause)(test::DataServiceProcess& service);
};

class RemoteNoticeRun : public testing::TestWithParam<std::tuple<Backend, Outage>> {
protected:
    // Prepares the installed program, the inputs and an empty work table. The inputs take their
    // paths from the program's tree, so the program must be started first and kept in the fixture
    // for the whole test.
    void SetUp() override {
        test::TestProgram::Options options;
        // Bounds the wait in the case where the service stays up but does not answer.
        options.remote_settings = {QStringLiteral("timeout = 1")};
        auto program = test::TestProgram::Start(std::get<0>(GetParam()), kRows, options);
        if (!program) GTEST_SKIP() << program.error().message.toStdString();
        program_ = std::move(program).value();
        inputs_.App_Dir = program_->Tree().Exe_Dir();
        inputs_.work_database = program_->Tree().Root() + QStringLiteral("/C/dururuvad/Data.Mdb");
        inputs_.Branch = QStringLiteral("A");
        inputs_.School_Name = QStringLiteral("快樂幼稚園");
        // A year of the Republic of China calendar: 113 + 1911 = 2024, so this is the month the
        // seed stores as 202403.
        inputs_.txtFEE_YM_ST = QStringLiteral("113/03");
        ASSERT_TRUE(notice::Recreate_Work_Tables(inputs_.work_database));
        for (const char* stud : {"A00001", "A00002", "A00003"})
            inputs_.rows.push_back({QStringLiteral("v"), QStringLiteral("K1"),
                                    QStringLiteral("小班"), QString::fromLatin1(stud),
                                    QStringLiteral("學生")});
        // Counted from the rows, so it must come after the loop that adds them.
        inputs_.Print_Count = notice::Count_Print_Rows(inputs_.rows);
    }

    // Opens the work database file directly instead of asking the notice code. Sorting by SORT_NO
    // makes a comparison with the expected list check the order as well as the students.
    QStringList Students_In_Work_Table() {
        test::SqliteReader reader(inputs_.work_database);
        QStringList students;
        for (const auto& row :
             reader.Rows(QStringLiteral("SELECT STUD_NO FROM WK_KP63370_4 ORDER BY SORT_NO")))
            students << row.at(0).value_or(QString());
        return students;
    }

    std::unique_ptr<test::TestProgram> program_;
    notice::NoticeInputs inputs_;
    MessageCapture messages_;
};

}  // namespace

TEST_P(RemoteNoticeRun, AnOutagePartWayEndsTheRunWithAMessageAndNothingToPrint) {
    ASSERT_NE(program_->Service(), nullptr);
    const notice::NoticeResult first = notice::Build_Three_Part_Notices(inputs_);
    ASSERT_TRUE(first.built) << first.built.error().message.toStdString();
    const QStringList all{QStringLiteral("A00001"), QStringLiteral("A00002"),
                          QStringLiteral("A00003")};
    ASSERT_EQ(Students_In_Work_Table(), all);
    // Leaves only the second run's messages for the check at the end.
    messages_.clear();

    // The outage comes while the second student is being collected.
    int progress = 0;
    const notice::NoticeResult second =
        notice::Build_Three_Part_Notices(inputs_, [&](const Progress&) {
            // The counter passes 2 once, so the outage is caused a single time, in the middle of
            // the build and on its own call path.
            if (++progress == 2) std::get<1>(GetParam()).cause(*program_->Service());
        });
    // Fewer than two calls would mean that the outage was never caused.
    EXPECT_GE(progress, 2);
    EXPECT_FALSE(second.built);
    // Stops the test here if the build succeeded, because error() is read next.
    ASSERT_FALSE(second.built.ok());
    const Error& failure = second.built.error();
    EXPECT_TRUE(failure.message.contains(QStringLiteral("遠端資料服務")))
        << failure.message.toStdString();
    // Told as the service out of reach, not as a query the server refused.
    EXPECT_EQ(failure.code, ErrorCode::ConnectionFailed) << Describe(failure.code);
    ASSERT_FALSE(messages_.messages().empty());
    EXPECT_EQ(Students_In_Work_Table(), all);  // the last run's notices, nothing half-written
}

// Two storages times two outages give four tests, each named after its storage and its outage.
INSTANTIATE_TEST_SUITE_P(
    Backends, RemoteNoticeRun,
    testing::Combine(
        testing::Values(Backend::RemoteSqlite, Backend::RemotePostgres),
        testing::Values(Outage{"stopped",
                               [](test::DataServiceProcess& s) { EXPECT_EQ(s.Stop(), 0); }},
                        Outage{"not_answering", [](test::DataServiceProcess& s) { s.Freeze(); }})),
    [](const auto& info) {
        return test::Backend_Text(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });
