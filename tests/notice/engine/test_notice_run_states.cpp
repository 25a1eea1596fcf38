// A notice run's calls come in its states: created, started, then finished or failed. A builder
// that calls out of turn (stores a record before the transaction, ends a run twice, or drops a
// started run unanswered) stops a debug build at once; release builds leave out the checks.

#include "notice/engine/notice_run.h"
#include "notice/engine/print_work_tables.h"
#include "platform/workdb/work_tables.h"
#include "shared/base/messages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kp;
using namespace kp::notice;

namespace {

class NoticeRunStates : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        inputs_.work_database = folder_.filePath(QStringLiteral("Data.Mdb"));
        ASSERT_TRUE(Recreate_Work_Tables(inputs_.work_database));
    }

    // Runs steps on a run of WK_KP63370_2, its messages kept out of the test's output.
    void Run(const std::function<void(NoticeRun&)>& steps) {
        MessageCapture quiet;
        NoticeRun run(inputs_, workdb::Layout_WK_KP63370_2(), progress_);
        steps(run);
    }

    QTemporaryDir folder_;
    NoticeInputs inputs_;
    ProgressReporter progress_;
};

const Error kBroken{ErrorCode::QueryFailed, QStringLiteral("查詢資料時發生錯誤：")};

// The first record of the run's table: the key and nothing else.
workdb::WorkRecord First_Record(const NoticeRun& run) {
    workdb::WorkRecord record = run.New_Record();
    record.Set(u"sort_NO", std::int64_t{1});
    return record;
}

TEST_F(NoticeRunStates, EveryCallInItsTurnPasses) {
    Run([](NoticeRun& run) {
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.Append(First_Record(run)));
        EXPECT_TRUE(run.Finish().built);
    });
    Run([](NoticeRun& run) {
        ASSERT_TRUE(run.Start());
        EXPECT_FALSE(run.Fail(kBroken).built);
    });
    Run([](NoticeRun& run) { EXPECT_FALSE(run.Fail(kBroken).built); });  // before it started
}

TEST_F(NoticeRunStates, ACallOutOfTurnStopsTheRun) {
#ifdef NDEBUG
    GTEST_SKIP() << "the run's states are asserted in debug builds only";
#endif
    // The run's files and Qt's objects are not made for fork alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(NoticeRun&)> steps;
    };
    const Case cases[] = {
        {"append before start", [](NoticeRun& run) { (void)run.Append(First_Record(run)); }},
        {"walk before start",
         [](NoticeRun& run) {
             (void)run.Walk_Students(
                 {}, [](const GridRow&, int, StudentFigures&) -> Status { return {}; });
         }},
        {"finish before start", [](NoticeRun& run) { (void)run.Finish(); }},
        {"start twice",
         [](NoticeRun& run) {
             (void)run.Start();
             (void)run.Start();
         }},
        {"append after finish",
         [](NoticeRun& run) {
             (void)run.Start();
             (void)run.Finish();
             (void)run.Append(First_Record(run));
         }},
        {"finish after fail",
         [](NoticeRun& run) {
             (void)run.Start();
             (void)run.Fail(kBroken);
             (void)run.Finish();
         }},
        {"fail twice",
         [](NoticeRun& run) {
             (void)run.Fail(kBroken);
             (void)run.Fail(kBroken);
         }},
        {"started and dropped unanswered", [](NoticeRun& run) { (void)run.Start(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(Run(c.steps), "state_");
    }
}

}  // namespace
