// Every money field of every notice, for every student of campus A in three months, in merged
// and separate collection and under each way-of-collection setting, read directly and through
// the data service, against what the oracle works out from the same server database with its
// own SQL.

#include "notice/engine/notice_builders.h"
#include "notice/engine/print_work_tables.h"
#include "notice/engine/student_query.h"
#include "shared/base/messages.h"
#include "tests/audit/demo_world.h"
#include "tests/audit/notice_oracle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace kp::test {
namespace {

using notice::GridRow;

// The two flags go unchanged to the oracle, the student query and the builders; the name only ends
// the test's name.
struct WaySetting {
    const char* name;
    bool way_1;
    bool way_2;
};
// The way index of Param picks an entry here, so the last Range of the instantiation must span
// exactly this array.
constexpr std::array<WaySetting, 4> kWays{{{"BothWays", true, true},
                                           {"SemesterOnly", true, false},
                                           {"MonthlyOnly", false, true},
                                           {"NeitherWay", false, false}}};
// The month index of Param picks both a name here and an entry of world_->Months(), so the two
// lists must keep the same order for the test names to tell the truth.
constexpr std::array<const char*, 3> kMonthNames{"CurrentMonth", "SemesterStart", "FirstMonth"};

// Ties a form of the oracle to the work table its builder fills. Three forms share WK_KP63370_2,
// so a table's content says nothing of which form wrote it.
struct Form {
    OracleForm form;
    const char* name;
    const char* table;
};
constexpr std::array<Form, 5> kForms{{{OracleForm::ThreePart, "three-part", "WK_KP63370_4"},
                                      {OracleForm::Envelope1, "envelope 1", "WK_KP63370_2"},
                                      {OracleForm::Envelope2, "envelope 2", "WK_KP63370_2"},
                                      {OracleForm::A4, "A4", "WK_KP63370_3"},
                                      {OracleForm::Special, "special", "WK_KP63370_2"}}};

// Each comparison overwrites the default of its flag, so at most one of the four is true.
notice::PrintedFormOptions Options_For(OracleForm form) {
    notice::PrintedFormOptions o;
    o.optTYPE_4 = form == OracleForm::ThreePart;
    o.optTYPE_1 = form == OracleForm::Envelope1;
    o.optTYPE_5 = form == OracleForm::Envelope2;
    o.optTYPE_2 = form == OracleForm::A4;
    return o;  // none of the five: the special edition's 收據 stays chosen
}

// "202612" → "115/12"
QString Roc_Month_Text(const QString& western) {
    // The month is cut out as text and keeps its leading zero: "202603" gives "115/03".
    return QStringLiteral("%1/%2").arg(western.left(4).toInt() - 1911).arg(western.mid(4, 2));
}

// The quotes tell an empty text, shown as "", from a field that was not written.
QString Show(const std::optional<QString>& value) {
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("(not written)");
}

using Param = std::tuple<bool, int, bool, int>;  // remote, month, merged, way setting

// The tests of one road share a world, while settings_ is set anew for each test and feeds the
// oracle, the query and the builders alike.
class NoticeOracleTest : public testing::TestWithParam<Param> {
protected:
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override {
        const auto [remote, month, merged, way] = GetParam();
        // One world at a time: the program context is the process's own. The tests of one
        // road follow each other, so a whole run makes two.
        if (!world_ || world_remote_ != remote) {
            // The old world must be gone before the next one starts; assigning the new one over it
            // would destroy the old one too late.
            world_.reset();
            auto started = DemoWorld::Start(QStringLiteral("KP63370"), remote);
            // A failure here ends SetUp with world_ empty: GoogleTest skips the test's body, and
            // the next test tries to start a world again.
            ASSERT_TRUE(started) << started.error().message.toStdString();
            world_ = std::move(started).value();
            world_remote_ = remote;
        }
        settings_ = {world_->Months().at(month), merged, kWays[static_cast<std::size_t>(way)].way_1,
                     kWays[static_cast<std::size_t>(way)].way_2};
    }

    notice::StudentCriteria Criteria(bool off_roll) const {
        notice::StudentCriteria c;
        c.Branch = kCampus;
        c.cboFEE_YM_ST = Roc_Month_Text(settings_.fee_ym);
        c.chkFEE_WAY_1 = settings_.way_1;
        c.chkFEE_WAY_2 = settings_.way_2;
        c.optTOGETHER_Y = settings_.merged;
        c.chkOFF_DUTY = off_roll;
        return c;
    }

    // Print_Count is taken from the same rows that are handed over, so it always fits their ticks.
    notice::NoticeInputs Inputs(OracleForm form, const std::vector<GridRow>& rows) const {
        notice::NoticeInputs in;
        in.rows = rows;
        in.Print_Count = notice::Count_Print_Rows(rows);
        in.txtFEE_YM_ST = Roc_Month_Text(settings_.fee_ym);
        in.txtFEE_DUE_DATE = QStringLiteral("115/01/10");
        // Each remark gets a text of its own, numbered from 1: index 0 holds 訊息1.
        for (std::size_t i = 0; i < in.txtFEE_REMK_DESC.size(); ++i)
            in.txtFEE_REMK_DESC[i] = QStringLiteral("訊息%1").arg(i + 1);
        in.cboHEAD = QStringLiteral("月費");
        in.chkFEE_WAY_1 = settings_.way_1;
        in.chkFEE_WAY_2 = settings_.way_2;
        in.optTOGETHER_Y = settings_.merged;
        in.options = Options_For(form);
        in.Branch = kCampus;
        in.School_Name = kSchoolName;
        in.App_Dir = world_->Tree().Exe_Dir();
        in.work_database = world_->Work_Database();
        return in;
    }

    // Reads the table back in SORT_NO order, the order of the oracle's records, with upper-case
    // field names as keys so that both sides can be matched by name.
    std::vector<OracleRecord> Work_Table(const QString& table) const {
        SqliteReader reader(world_->Work_Database());
        // Column 1 of table_info is the field's name. SELECT * returns the fields in this same
        // order, which lets the loop below pair names and values by index.
        const QStringList fields =
            reader.Column(QStringLiteral("PRAGMA table_info(%1)").arg(table), 1);
        std::vector<OracleRecord> records;
        for (const auto& row :
             reader.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY SORT_NO").arg(table))) {
            OracleRecord record;
            for (qsizetype i = 0; i < fields.size(); ++i)
                record.insert(fields[i].toUpper(), row[static_cast<std::size_t>(i)]);
            records.push_back(record);
        }
        return records;
    }

    static std::unique_ptr<DemoWorld> world_;
    static bool world_remote_;
    OracleSettings settings_;
};

std::unique_ptr<DemoWorld> NoticeOracleTest::world_;
// Means something only while world_ is set; SetUp tests world_ first.
bool NoticeOracleTest::world_remote_ = false;

TEST_P(NoticeOracleTest, EveryMoneyFieldOfEveryNotice) {
    NoticeOracle oracle(world_->Server(), kCampus, settings_);

    // The grid: the student query on and off the roll, against the oracle's own.
    std::vector<GridRow> grid;
    // Students on the roll come first in the grid, those off it after them.
    for (const bool off_roll : {false, true}) {
        const auto queried = notice::Query_Students(Criteria(off_roll));
        ASSERT_TRUE(queried) << queried.error().message.toStdString();
        const std::vector<GridRow> expected = oracle.Grid(off_roll);
        // The loop below indexes both lists, so a difference in length must stop the test here.
        ASSERT_EQ(queried->size(), expected.size()) << "off the roll: " << off_roll;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const GridRow& a = (*queried)[i];
            const GridRow& e = expected[i];
            // The mark is not compared, as the test sets it itself further down.
            EXPECT_EQ(std::tie(a.class_no, a.class_name, a.stud_no, a.stud_name),
                      std::tie(e.class_no, e.class_name, e.stud_no, e.stud_name))
                << "grid row " << i + 1 << ": " << a.stud_no.toStdString() << " / "
                << e.stud_no.toStdString();
        }
        grid.insert(grid.end(), queried->begin(), queried->end());
    }

    // Every fifth row of the demo's own students unticked, and a ticked row without a class
    // number, which never counts.
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // Indexes 4, 9, 14 and so on lose their tick, counted over the whole grid; a student whose
        // number starts with A9 keeps it even there.
        const bool added = grid[i].stud_no.startsWith(QLatin1String("A9"));
        grid[i].mark = i % 5 == 4 && !added ? QString() : QStringLiteral("v");
    }
    // Inserted after the ticking, so it does not shift which rows are unticked. It becomes the
    // third row, or the last when the grid has fewer than two.
    grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, grid.size())),
                GridRow{QStringLiteral("v"), QString(), QStringLiteral("?"),
                        QStringLiteral("A99999"), QStringLiteral("無班級")});

    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        // Every builder starts from newly made tables, because several forms write to the same
        // one.
        ASSERT_TRUE(notice::Recreate_Work_Tables(world_->Work_Database()));
        const OracleTable expected = oracle.Expected(form.form, grid);
        // Made anew for each form, so the checks below see only the messages of this builder's
        // run.
        MessageCapture messages;
        const notice::NoticeResult result = notice::Run_Notice_Builder(Inputs(form.form, grid));
        ASSERT_TRUE(result.built) << result.built.error().message.toStdString();
        EXPECT_EQ(result.built->left_out, expected.left_out);
        if (expected.left_out.isEmpty()) {
            EXPECT_TRUE(messages.messages().empty());
        } else {
            // All students left out share one message, each on a line of its own; join sets breaks
            // only between them, hence the extra one at the end.
            ASSERT_EQ(messages.messages().size(), 1u);
            EXPECT_EQ(messages.messages()[0].text,
                      QStringLiteral("以下學生收費項目過多不予列印：\r\n") +
                          expected.left_out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        }

        const std::vector<OracleRecord> actual = Work_Table(QString::fromLatin1(form.table));
        // Guards the loop below, which uses the index of an actual record on the expected ones.
        ASSERT_EQ(actual.size(), expected.records.size());
        EXPECT_EQ(result.built->records, static_cast<int>(expected.records.size()));
        QStringList differences;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            const OracleRecord& want = expected.records[i];
            // Goes through the oracle's fields only; other columns of the work table are not
            // compared.
            for (auto field = want.cbegin(); field != want.cend(); ++field) {
                // A key the record lacks yields nullopt, so a column missing from the table equals
                // an expected "not written".
                const std::optional<QString> got = actual[i].value(field.key());
                if (got != field.value())
                    differences
                        << QStringLiteral("record %1 (%2) %3: %4, expected %5")
                               .arg(i + 1)
                               .arg(want.value(QStringLiteral("STUD_NO")).value_or(QString()),
                                    field.key(), Show(got), Show(field.value()));
            }
        }
        // Differences are gathered over all records and reported together, at most the first 40 of
        // them.
        EXPECT_TRUE(differences.isEmpty())
            << differences.mid(0, 40).join(QLatin1Char('\n')).toStdString();
    }
}

// GoogleTest allows only letters, digits and underscores here. The parameters (true, 1, false, 2)
// give "Remote_SemesterStart_Separate_MonthlyOnly".
std::string Param_Name(const testing::TestParamInfo<Param>& info) {
    const auto [remote, month, merged, way] = info.param;
    return std::string(remote ? "Remote_" : "Direct_") +
           kMonthNames[static_cast<std::size_t>(month)] + (merged ? "_Merged_" : "_Separate_") +
           kWays[static_cast<std::size_t>(way)].name;
}

// Makes 2 × 3 × 2 × 4 = 48 tests. Combine varies its last parameter fastest and Bool yields false
// first, so the 24 direct tests run before the 24 remote ones and SetUp changes worlds just once.
INSTANTIATE_TEST_SUITE_P(DemoCampus, NoticeOracleTest,
                         testing::Combine(testing::Bool(), testing::Range(0, 3), testing::Bool(),
                                          testing::Range(0, 4)),
                         Param_Name);

}  // namespace
}  // namespace kp::test
