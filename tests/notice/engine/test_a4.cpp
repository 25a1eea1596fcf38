// Build_A4_Notices: three students to a record and the SORT_NO of each record, empty notice
// slots, ten printed items, the Z2 total and each student's own last payment.

#include "notice/engine/notice_builders.h"
#include "tests/notice/engine/engine_test.h"
#include "tests/notice/engine/record_fields.h"

#include <gtest/gtest.h>

using namespace kp;
using namespace kp::notice;
using kp::test::Backend;
using kp::test::EngineFixture;
using kp::test::EngineTest;
using kp::test::F;
using kp::test::Kind;
using kp::test::V;
using kp::test::WorkRecordRead;

namespace {

// The work table that Build reads back after each run.
const QString kTable = QStringLiteral("WK_KP63370_3");

// The base is a template that depends on Param, so its members are reached through this->; the
// plain name f would not be found in here.
template <class Param = Backend>
class A4Test : public EngineTest<Param> {
protected:
    // Kinds 01 to 12 get descriptions, two more than the ten items a notice prints, and Z2 gets
    // its own. No student is added here, so each test decides who is ticked and with which items.
    void Add_Data(EngineFixture& fx) override {
        fx.Add_Class("K1", "小班");
        fx.Add_Class("K2", "中班");
        for (int i = 1; i <= 12; ++i) fx.Add_Kind(Kind(i), QStringLiteral("費用%1").arg(i));
        fx.Add_Kind("Z2", "代辦費");
        fx.Inputs().options.optTYPE_4 = false;
        fx.Inputs().options.optTYPE_2 = true;
        fx.Inputs().txtFEE_DUE_DATE = QStringLiteral("113/03/31");
        fx.Inputs().txtFEE_REMK_DESC[0] = QStringLiteral("訊息");
    }
    // Student i: S0000i with one item of i × 100 in class K1.
    void Tick_Students(int count) {
        // Each student's amount differs, 100, 200, 300 and so on, so a value that lands in the
        // wrong slot or record shows up at once. The number is padded to five digits: student 4 is
        // S00004.
        EngineFixture& fx = *this->f;
        for (int i = 1; i <= count; ++i) {
            const QString no = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
            fx.Add_Student(no, QStringLiteral("學生%1").arg(i));
            fx.Add_Item("K1", no, "01", QString::number(i * 100));
            fx.Tick("K1", "小班", no, QStringLiteral("學生%1").arg(i));
        }
    }
    // EXPECT rather than ASSERT, since a method that returns a value can't use ASSERT. After a
    // failed build the records are still read, and the test goes on with whatever is there.
    std::vector<WorkRecordRead> Build() {
        EXPECT_TRUE(Build_A4_Notices(this->f->Inputs()).built);
        return this->f->Records(kTable);
    }
};

class A4 : public A4Test<> {};

// An unused slot isn't uniformly Null: its name texts are empty, its totals are "0", and its item
// amounts and messages are Null. The slot's suffix comes twice, in upper case for texts and items
// and in lower case for totals, following the field names.
void Expect_Empty_Slot(const WorkRecordRead& r, const QString& s, const QString& t) {
    SCOPED_TRACE(s.toStdString());
    for (const char* text : {"STUD_NO", "NAME_CHI", "CLASS_NAME_CHI"})
        EXPECT_EQ(F(r, QString::fromLatin1(text) + s), V(""));
    for (const char* total :
         {"PAY_AMT_1", "PAY_AMT_2", "PAY_AMT_3", "PAY_AMT_4", "PAY_AMT_5", "PAY_AMT_T"})
        EXPECT_EQ(F(r, QString::fromLatin1(total) + t), V("0"));
    EXPECT_EQ(F(r, QStringLiteral("AMT_1") + s), std::nullopt);
    EXPECT_EQ(F(r, QStringLiteral("FEE_REMK_01") + s), std::nullopt);
}

}  // namespace

// One row of the table: how many students are ticked and the SORT_NO expected of each record, in
// order. The length of sort_nos is also the expected number of records.
struct DealCase {
    const char* name;
    int ticked;
    std::vector<const char*> sort_nos;
};

class A4Deal : public A4Test<std::tuple<Backend, DealCase>> {};

TEST_P(A4Deal, ThreeStudentsToARecord) {
    Tick_Students(Case().ticked);
    const auto records = Build();
    // Must be an ASSERT: the loop below indexes sort_nos by record, so a surplus record would read
    // past its end.
    ASSERT_EQ(records.size(), Case().sort_nos.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(F(records[i], "SORT_NO"), V(Case().sort_nos[i]));
}

// A full record is numbered by its last student, 3 or 6. A last record that isn't full gets the
// number of ticked students plus one: one student gives 2, four give 5, seven give 8. Two and
// three students therefore both end at 3.
INSTANTIATE_TEST_SUITE_P(
    A4, A4Deal,
    testing::Combine(kp::test::All_Backends_And_Remote(),
                     testing::Values(DealCase{"one", 1, {"2"}}, DealCase{"two", 2, {"3"}},
                                     DealCase{"three", 3, {"3"}}, DealCase{"four", 4, {"3", "5"}},
                                     DealCase{"five", 5, {"3", "6"}},
                                     DealCase{"seven", 7, {"3", "6", "8"}})),
    kp::test::Case_Test_Name<DealCase>);

// The first slot's fields have no suffix; the second and third slots add X and Y. The school name
// and the fee month are joined in BRANCH_DESC, and FEE_YM stays Null on this form.
TEST_P(A4, OneStudentLeavesTheOtherTwoSlotsEmpty) {
    Tick_Students(1);
    // at(0) throws on an empty result, so a build without records fails the test instead of
    // reading beyond the vector.
    const WorkRecordRead r = Build().at(0);
    EXPECT_EQ(F(r, "STUD_NO"), V("S00001"));
    EXPECT_EQ(F(r, "NAME_CHI"), V("學生1"));
    EXPECT_EQ(F(r, "CLASS_NAME_CHI"), V("小班"));
    EXPECT_EQ(F(r, "AMT_1"), V("100"));
    EXPECT_EQ(F(r, "PAY_AMT_T"), V("100"));
    EXPECT_EQ(F(r, "BRANCH_DESC"), V("快樂幼稚園 113/03"));
    EXPECT_EQ(F(r, "PAY_DATE"), V("113/03/31"));
    EXPECT_EQ(F(r, "FEE_REMK_01"), V("訊息"));
    EXPECT_EQ(F(r, "FEE_YM"), std::nullopt);
    Expect_Empty_Slot(r, "X", "x");
    Expect_Empty_Slot(r, "Y", "y");
}

// Student 4 opens a second record in the slot without suffix. Its X and Y slots must be back to
// their empty values and not still hold the 200 and 300 of students 2 and 3.
TEST_P(A4, TheFourthStudentsRecordCarriesNothingOfTheFirstRecord) {
    Tick_Students(4);
    const auto records = Build();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(F(records[0], "STUD_NOX"), V("S00002"));
    EXPECT_EQ(F(records[0], "AMT_1X"), V("200"));
    EXPECT_EQ(F(records[0], "PAY_AMT_1x"), V("200"));
    EXPECT_EQ(F(records[0], "STUD_NOY"), V("S00003"));
    EXPECT_EQ(F(records[0], "PAY_AMT_Ty"), V("300"));
    EXPECT_EQ(F(records[1], "STUD_NO"), V("S00004"));
    EXPECT_EQ(F(records[1], "PAY_AMT_4"), V("400"));
    Expect_Empty_Slot(records[1], "X", "x");
    Expect_Empty_Slot(records[1], "Y", "y");
}

TEST_P(A4, ARowWithoutClassNumberIsSkippedWithoutTakingASlot) {
    // Pushed in directly because the row needs a null class number; the ticks that follow bring
    // Print_Count up to date. SORT_NO is 3, as for two students alone, so the skipped row isn't
    // counted.
    f->Inputs().rows.push_back({QStringLiteral("v"), QString(), {}, {}, {}});
    Tick_Students(2);
    const auto records = Build();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(F(records[0], "SORT_NO"), V("3"));
    EXPECT_EQ(F(records[0], "STUD_NO"), V("S00001"));
    EXPECT_EQ(F(records[0], "STUD_NOX"), V("S00002"));
}

// Eleven items of 100 and the 7 from class K2 make 1107 in PAY_AMT_1, though only ten are printed.
// Z2's 500 is kept apart in PAY_AMT_2, and together they give 1607. Nothing has been paid, so
// PAY_AMT_4 is 1607 too.
TEST_P(A4, TenItemsArePrintedAndAllCount) {
    f->Add_Student("S00001", "學生1");
    for (int i = 1; i <= 11; ++i) f->Add_Item("K1", "S00001", Kind(i), "100");
    f->Add_Item("K1", "S00001", "Z2", "500");  // after the tenth, still its own total
    f->Add_Item("K2", "S00001", "12", "7");    // merged: the other class's item counts too
    f->Tick("K1", "小班", "S00001", "學生1");
    const WorkRecordRead r = Build().at(0);
    EXPECT_EQ(F(r, "AMT_DESC_10"), V("費用10"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("1107"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("500"));
    EXPECT_EQ(F(r, "PAY_AMT_T"), V("1607"));
    EXPECT_EQ(F(r, "PAY_AMT_4"), V("1607"));
    EXPECT_EQ(F(r, "CLASS_NAME_CHI"), V("小班,中班"));
}

// The -500 row of Z2 is printed as the third item and counted with the others: 1000 + 40 - 500 =
// 540. The 500 row isn't printed as an item but makes up PAY_AMT_2, so the total is 1040. Position
// 2 stays Null for the item without description, and later items don't move up.
TEST_P(A4, Z2RowsAndItemsWithoutDescription) {
    f->Add_Student("S00001", "學生1");
    f->Add_Item("K1", "S00001", "01", "1000");
    f->Add_Item("K1", "S00001", "NO", "40");  // no description: counted, position left empty
    f->Add_Item("K1", "S00001", "Z2", "-500");
    f->Add_Item("K2", "S00001", "Z2", "500");
    f->Tick("K1", "小班", "S00001", "學生1");
    const WorkRecordRead r = Build().at(0);
    EXPECT_EQ(F(r, "AMT_1"), V("1000"));
    EXPECT_EQ(F(r, "AMT_2"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_DESC_2"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_3"), V("-500"));
    EXPECT_EQ(F(r, "AMT_DESC_3"), V("代辦費"));
    EXPECT_EQ(F(r, "AMT_4"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("540"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("500"));
    EXPECT_EQ(F(r, "PAY_AMT_T"), V("1040"));
}

// PAY_AMT_5 is the payment with the latest date and PAY_AMT_3 what was received besides it.
// Student 2 owes 200 and paid 30 and then 40, which leaves 130 in PAY_AMT_4x. Student 3 has only a
// prepayment: it counts as 5 in PAY_AMT_3y, while the last payment stays 0.
TEST_P(A4, EachSlotHasItsOwnStudentsLastPayment) {
    Tick_Students(3);
    f->Add_Payment("K1", "S00001", "10", "20240301");
    f->Add_Payment("K1", "S00001", "20", "20240302");
    f->Add_Payment("K1", "S00002", "30", "20240305");
    f->Add_Payment("K2", "S00002", "40", "20240306");  // merged: another class counts
    f->Add_Prepay("K1", "S00003", "5");
    const WorkRecordRead r = Build().at(0);
    EXPECT_EQ(F(r, "PAY_AMT_5"), V("20"));
    EXPECT_EQ(F(r, "PAY_AMT_3"), V("10"));
    EXPECT_EQ(F(r, "PAY_AMT_5x"), V("40"));
    EXPECT_EQ(F(r, "PAY_AMT_3x"), V("30"));
    EXPECT_EQ(F(r, "PAY_AMT_4x"), V("130"));
    EXPECT_EQ(F(r, "PAY_AMT_5y"), V("0"));
    EXPECT_EQ(F(r, "PAY_AMT_3y"), V("5"));
}

INSTANTIATE_TEST_SUITE_P(Backends, A4, kp::test::All_Backends_And_Remote(), kp::test::Backend_Name);
