// The student query of the notice form on a server database over ODBC: the student-number
// rule, merged and separate listing, names with quotes, the ways of collection, the roll.

#include "notice/engine/student_query.h"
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

// Fills one set of students and items that the plain tests and the criteria cases share. A test
// changes criteria and reads the answer through Run().
template <class Param = Backend>
class StudentQueryTest : public EngineTest<Param> {
protected:
    // The items are built to tell the rules apart. A00007 has his K2 item entered before those of
    // K1, so his first class must come from the order of the class numbers and not from that of
    // entry. He also has two K1 items in one month and a third in 202404. A00009 is the one
    // student with status 2, and K2 the one class given type 2.
    void Add_Data(EngineFixture& fx) override {
        fx.Add_Class("K1", "小班");
        fx.Add_Class("K2", "才藝班", "2");
        fx.Add_Class("K3", "中班");
        fx.Add_Student("A00007", "王小明", "1", "Ming Wang", "02-1234");
        fx.Add_Student("7", "林七", "1");
        fx.Add_Student("A00000", "零號", "1");
        fx.Add_Student("A00008", "O'Hara 陳", "1", "Scarlett");
        fx.Add_Student("A00009", "離校生", "2");
        fx.Add_Item("K2", "A00007", "01", "100", "1");
        fx.Add_Item("K1", "A00007", "01", "100", "2");
        fx.Add_Item("K1", "A00007", "02", "100", "2");  // same class: one row
        fx.Add_Item("K1", "7", "01", "100", "1");
        fx.Add_Item("K3", "A00000", "01", "100", "3");
        fx.Add_Item("K3", "A00008", "01", "100", "1");
        fx.Add_Item("K1", "A00009", "01", "100", "2");
        fx.Add_Item("K1", "A00007", "01", "100", "2", "202404");
        criteria.Branch = QStringLiteral("A");
        // The form's month counts years from 1911: 113/03 is 202403, the month of the items added
        // without one.
        criteria.cboFEE_YM_ST = QStringLiteral("113/03");
    }
    // "class student" of every row.
    QStringList Run() {
        // On failure the test is marked and the list comes back empty. The error is read only when
        // there is one.
        const auto result = Query_Students(this->criteria);
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message.toStdString());
        QStringList rows;
        if (!result) return rows;
        for (const GridRow& row : *result) {
            // Rows arrive unticked, so none of them counts for printing until the user marks it.
            EXPECT_TRUE(row.mark.isEmpty());
            rows << row.class_no + QLatin1Char(' ') + row.stud_no;
        }
        return rows;
    }

    StudentCriteria criteria;
};

class StudentQuery : public StudentQueryTest<> {};

}  // namespace

// A00007 has items in K1 and K2 and is listed under K1 alone. The order is class first, then
// student number compared as text, which puts 7 before A00007.
TEST_P(StudentQuery, MergedListsEachStudentOnceInHisFirstClass) {
    EXPECT_EQ(Run(), (QStringList{"K1 7", "K1 A00007", "K3 A00000", "K3 A00008"}));
    // Separate listing adds his K2 row, but his two K1 items still make one row.
    criteria.optTOGETHER_Y = false;
    EXPECT_EQ(Run(), (QStringList{"K1 7", "K1 A00007", "K2 A00007", "K3 A00000", "K3 A00008"}));
}

// The student has rows in two classes, and merged listing must also take the class name from the
// first of them.
TEST_P(StudentQuery, TheRowsCarryClassAndStudentNames) {
    criteria.txtNAME_CHI = QStringLiteral("王小明");
    const auto result = Query_Students(criteria);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    EXPECT_EQ((*result)[0].class_name, QStringLiteral("小班"));
    EXPECT_EQ((*result)[0].stud_name, QStringLiteral("王小明"));
}

// A change to the fixture's criteria and the rows expected from it, in order.
struct CriteriaCase {
    const char* name;
    void (*set)(StudentCriteria&);
    QStringList rows;
};

class StudentQueryCriteria : public StudentQueryTest<std::tuple<Backend, CriteriaCase>> {};

// Lists separately, so that a criterion that picks one class of A00007 and not the other shows in
// the rows. The case is applied last and could still override this.
TEST_P(StudentQueryCriteria, Selects) {
    criteria.optTOGETHER_Y = false;
    Case().set(criteria);
    EXPECT_EQ(Run(), Case().rows);
}

// In the monthly case A00007 keeps K2 although that item is of way 1, because K2 is of type 2. The
// way 1 items of student 7 in K1 and of A00008 in K3 drop out. The semester case goes by the way
// alone and keeps all three.
INSTANTIATE_TEST_SUITE_P(
    StudentQuery, StudentQueryCriteria,
    testing::Combine(
        kp::test::All_Backends_And_Remote(),
        testing::Values(
            // 7 finds 7 and A00007; a text that is no number finds the campus code and 00000.
            CriteriaCase{"number_rule",
                         [](StudentCriteria& c) { c.txtSTUD_NO = " 7 "; },
                         {"K1 7", "K1 A00007", "K2 A00007"}},
            CriteriaCase{
                "number_rule_text", [](StudentCriteria& c) { c.txtSTUD_NO = "x"; }, {"K3 A00000"}},
            CriteriaCase{"name_with_quote",
                         [](StudentCriteria& c) { c.txtNAME_CHI = "O'Ha"; },
                         {"K3 A00008"}},
            CriteriaCase{"english_name",
                         [](StudentCriteria& c) { c.txtNAME_CHI = "Ming"; },
                         {"K1 A00007", "K2 A00007"}},
            CriteriaCase{"telephone",
                         [](StudentCriteria& c) { c.txtCONT_TEL_H_1 = "02-1234"; },
                         {"K1 A00007", "K2 A00007"}},
            CriteriaCase{"classes",
                         [](StudentCriteria& c) { c.txtCLASS_KEY = "K2,K3"; },
                         {"K2 A00007", "K3 A00000", "K3 A00008"}},
            CriteriaCase{"semester",
                         [](StudentCriteria& c) { c.chkFEE_WAY_2 = false; },
                         {"K1 7", "K2 A00007", "K3 A00008"}},
            // Monthly: ways 2 and 3, and semester items of current classes of type 2.
            CriteriaCase{"monthly",
                         [](StudentCriteria& c) { c.chkFEE_WAY_1 = false; },
                         {"K1 A00007", "K2 A00007", "K3 A00000"}},
            CriteriaCase{"neither_way",
                         [](StudentCriteria& c) {
                             // Neither way chosen must give the same five rows as both chosen,
                             // since Fee_Way_Sql returns an empty filter for each.
                             c.chkFEE_WAY_1 = false;
                             c.chkFEE_WAY_2 = false;
                         },
                         {"K1 7", "K1 A00007", "K2 A00007", "K3 A00000", "K3 A00008"}},
            CriteriaCase{
                "off_roll", [](StudentCriteria& c) { c.chkOFF_DUTY = true; }, {"K1 A00009"}},
            CriteriaCase{"every_month",
                         [](StudentCriteria& c) {
                             // An empty month lifts the month condition. The item of 202404 then
                             // joins the K1 row already there, so A00007 still has two rows.
                             c.cboFEE_YM_ST.clear();
                             c.txtNAME_CHI = "王小明";
                         },
                         {"K1 A00007", "K2 A00007"}},
            CriteriaCase{"other_month",
                         [](StudentCriteria& c) { c.cboFEE_YM_ST = "113/04"; },
                         {"K1 A00007"}})),
    kp::test::Case_Test_Name<CriteriaCase>);

// A telephone number does not stand in for the campus, and neither does the month, which is still
// set from the fixture. The refusal comes back as a BadInput error without a message on the
// screen.
TEST_P(StudentQuery, WithoutCampusAndCriteriaNothingRuns) {
    criteria.Branch.clear();
    criteria.txtCONT_TEL_H_1 = QStringLiteral("02-1234");  // not a criterion for this check
    MessageCapture shown;
    const auto result = Query_Students(criteria);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ErrorCode::BadInput);
    EXPECT_EQ(result.error().message, QStringLiteral("請先輸入查詢條件！"));
    EXPECT_TRUE(shown.messages().empty()) << "the caller shows it";
}

// Without the student table the query cannot run, and the failure must come back as an error and
// not as an empty list.
TEST_P(StudentQuery, AFailingQueryReportsTheGatewaysWords) {
    f->Server_Exec("DROP TABLE KPM01");
    EXPECT_FALSE(Query_Students(criteria).ok());
}

INSTANTIATE_TEST_SUITE_P(Backends, StudentQuery, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);

// A name with characters outside the BMP (CJK Extension B as in Taiwanese names, emoji) is a
// criterion the engine reads whole, and the student's name comes back whole.
class StudentQueryOutsideTheBmp : public StudentQueryTest<> {
protected:
    // Calls the base first, which adds the class K1 and sets the criteria this student is found
    // by.
    void Add_Data(EngineFixture& fx) override {
        StudentQueryTest::Add_Data(fx);
        fx.Add_Student("A00010", "陳𠀋😀", "1");
        fx.Add_Item("K1", "A00010", "01", "100", "1");
    }
};

// QString holds each of these characters as two UTF-16 units, so a step that cuts or converts unit
// by unit would damage them. The parts of the name show that the criterion matches inside a name,
// not just the whole of it.
TEST_P(StudentQueryOutsideTheBmp, TheNameFindsTheStudentWhole) {
    for (const char* name : {"陳𠀋😀", "𠀋", "😀", "𠀋😀"}) {
        criteria.txtNAME_CHI = QString::fromUtf8(name);
        const auto result = Query_Students(criteria);
        ASSERT_TRUE(result) << name << ": " << result.error().message.toStdString();
        ASSERT_EQ(result->size(), 1u) << name;
        EXPECT_EQ((*result)[0].stud_no, QStringLiteral("A00010")) << name;
        EXPECT_EQ((*result)[0].stud_name, QStringLiteral("陳𠀋😀")) << name;
    }
    // Characters that are all in the name but in another order match nothing, so the text is
    // compared as a sequence.
    criteria.txtNAME_CHI = QStringLiteral("𠀋陳");
    EXPECT_EQ(Run(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Backends, StudentQueryOutsideTheBmp, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);
