// Every builder ends a failed run the same way: its message shown, nothing built, and its
// work table as the last run left it, whether the server or the work database failed and
// whether records of this run were already written.

#include "notice/engine/notice_builders.h"
#include "shared/base/messages.h"
#include "tests/notice/engine/engine_test.h"
#include "tests/notice/engine/record_fields.h"

#include <gtest/gtest.h>

using namespace kp;
using namespace kp::notice;
using kp::test::Backend;
using kp::test::EngineFixture;
using kp::test::EngineTest;

namespace {

struct BuilderCase {
    const char* name;
    NoticeResult (*build)(const NoticeInputs&, const ProgressReporter&);
    const char* table;
    void (*choose)(PrintedFormOptions&);
};

struct FailureCase {
    const char* name;
    void (*break_it)(EngineFixture&);
    const char* message;
};

const FailureCase kFailures[] = {
    // The fourth student's name is too long for NAME_CHI: the A4 builder has stored a record
    // of this run by then, the others three.
    {"work_database",
     [](EngineFixture& f) { f.Inputs().rows[3].stud_name = QStringLiteral("長").repeated(31); },
     "寫入暫存檔時發生錯誤："},
    // Last: the server stays broken.
    {"server", [](EngineFixture& f) { f.Server_Exec("DROP TABLE KPT09"); }, "查詢資料時發生錯誤："},
};

class RunFailure : public EngineTest<std::tuple<Backend, BuilderCase>> {
protected:
    void Add_Data(EngineFixture& fx) override {
        fx.Add_Class("K1", "小班");
        fx.Add_Kind("01", "學費");
        for (int i = 1; i <= 5; ++i) {
            const QString no = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
            fx.Add_Student(no, QStringLiteral("學生%1").arg(i));
            fx.Add_Item("K1", no, "01", "1000");
        }
        fx.Inputs().options = PrintedFormOptions{};
        fx.Inputs().options.optTYPE_4 = false;
        fx.Inputs().options.optTYPE_II_2 = false;
        std::get<1>(GetParam()).choose(fx.Inputs().options);
    }
};

TEST_P(RunFailure, LeavesTheTableAsTheLastRunLeftIt) {
    const BuilderCase& b = Case();
    const QString table = QString::fromLatin1(b.table);
    f->Tick("K1", "小班", "A00001", "學生1");
    ASSERT_TRUE(b.build(f->Inputs(), {}).built);
    const auto before = f->Records(table);
    ASSERT_EQ(before.size(), 1u);

    for (const FailureCase& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        f->Inputs().rows.clear();
        for (int i = 1; i <= 5; ++i) {
            const QString no = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
            f->Tick("K1", "小班", no, QStringLiteral("學生%1").arg(i));
        }
        failure.break_it(*f);
        MessageCapture shown;
        const NoticeResult result = b.build(f->Inputs(), {});
        EXPECT_FALSE(result.built);
        ASSERT_EQ(shown.messages().size(), 1u);
        EXPECT_TRUE(shown.messages()[0].text.startsWith(QString::fromUtf8(failure.message)))
            << shown.messages()[0].text.toStdString();
        EXPECT_EQ(f->Records(table), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builders, RunFailure,
    testing::Combine(
        kp::test::All_Backends_And_Remote(),
        testing::Values(BuilderCase{"three_part", Build_Three_Part_Notices, "WK_KP63370_4",
                                    [](PrintedFormOptions& o) { o.optTYPE_4 = true; }},
                        BuilderCase{"envelope", Build_Envelope_Notices, "WK_KP63370_2",
                                    [](PrintedFormOptions& o) { o.optTYPE_1 = true; }},
                        BuilderCase{"a4", Build_A4_Notices, "WK_KP63370_3",
                                    [](PrintedFormOptions& o) { o.optTYPE_2 = true; }},
                        BuilderCase{"special", Build_Special_Notices, "WK_KP63370_2",
                                    [](PrintedFormOptions& o) { o.optTYPE_II_2 = true; }})),
    kp::test::Case_Test_Name<BuilderCase>);

}  // namespace
