// Build_Special_Notices: six charge lines and two deduction lines, the received line, the
// amount in words, the single class name of merged collection, and the students who do not
// fit, named once at the end while the others keep SORT_NO without gaps.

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
using kp::test::F;
using kp::test::Kind;
using kp::test::V;
using kp::test::WorkRecordRead;

namespace {

// The envelope builder writes to this same table, so a column that stays empty here may well be
// filled by the other form.
const QString kTable = QStringLiteral("WK_KP63370_2");

// Takes the parameter as a template argument so that the plain tests run on a Backend and the
// left-out tests on a pair of Backend and case. Members of the base need this-> inside it, since
// the base depends on Param.
template <class Param = Backend>
class SpecialTest : public EngineTest<Param> {
protected:
    // Gives each test twelve numbered kinds, enough to go past the six charge lines, and three
    // deduction kinds, one more than the two deduction lines. Clearing optTYPE_4 leaves the
    // receipt, on from the start, as the chosen form.
    void Add_Data(EngineFixture& fx) override {
        fx.Add_Class("K1", "幼幼班");
        fx.Add_Class("K2", "才藝班");
        fx.Add_Student("A00001", "王小明");
        fx.Add_Kind("01", "學費");
        fx.Add_Kind("02", "餐費");
        fx.Add_Kind("D1", "折扣");
        fx.Add_Kind("D2", "兄弟優待");
        fx.Add_Kind("D3", "早鳥優待");
        for (int i = 3; i <= 12; ++i) fx.Add_Kind(Kind(i), QStringLiteral("費用%1").arg(i));
        fx.Inputs().options.optTYPE_4 = false;
        fx.Inputs().School_Name = QStringLiteral("禾穗幼稚園");
        fx.Inputs().txtFEE_DUE_DATE = QStringLiteral("113/03/10");
        // The array counts from 0 and the columns from 1: element 1 is printed as FEE_REMK_02.
        fx.Inputs().txtFEE_REMK_DESC[1] = QStringLiteral("第二行");
    }
    NoticeResult Build() { return Build_Special_Notices(this->f->Inputs()); }
    // Uses EXPECT throughout, as gtest's ASSERT macros return without a value and do not compile
    // in a function that returns one. With no record it hands back an empty one instead of reading
    // records[0].
    WorkRecordRead Build_One() {
        EXPECT_TRUE(Build().built);
        const auto records = this->f->Records(kTable);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? WorkRecordRead{} : records[0];
    }
    // Being left out is not a failure: the run still counts as built, its table is merely empty,
    // and the student is named in a single message.
    void Expect_Left_Out() {
        MessageCapture shown;
        EXPECT_TRUE(Build().built);
        EXPECT_TRUE(this->f->Records(kTable).empty());
        ASSERT_EQ(shown.messages().size(), 1u);
        EXPECT_EQ(shown.messages()[0].text,
                  QStringLiteral("以下學生收費項目過多不予列印：\r\nA00001 王小明\r\n"));
    }
};

class Special : public SpecialTest<> {};

}  // namespace

// PAY_AMT_2 is the sum of the items, 3000 + 500 = 3500, and PAY_AMT_1 what is left after the 1000
// received, 2500, which is also the amount put in words. The received money takes the first free
// deduction line, 7, with its sign turned.
TEST_P(Special, ChargesDeductionsAndTheAmountInWords) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K1", "A00001", "02", "500");
    f->Add_Payment("K1", "A00001", "1000", "20240305");
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "SORT_NO"), V("1"));
    EXPECT_EQ(F(r, "BRANCH_DESC"), V("禾穗幼稚園 113/03"));
    EXPECT_EQ(F(r, "CLASS_NAME_CHI"), V("幼幼班"));
    EXPECT_EQ(F(r, "PAY_DATE"), V("113/03/10"));
    EXPECT_EQ(F(r, "AMT_1"), V("3000"));
    EXPECT_EQ(F(r, "AMT_DESC_1"), V("學費"));
    EXPECT_EQ(F(r, "AMT_2"), V("500"));
    EXPECT_EQ(F(r, "AMT_3"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_7"), V("-1000"));
    EXPECT_EQ(F(r, "AMT_DESC_7"), V("已繳"));
    EXPECT_EQ(F(r, "AMT_8"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("2500"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("3500"));
    EXPECT_EQ(F(r, "AMT_DESC_12"), V("貳仟伍佰元"));
    EXPECT_EQ(F(r, "FEE_REMK_02"), V("第二行"));
    // From here on, columns of the shared table that this form leaves null.
    EXPECT_EQ(F(r, "FEE_REMK_11"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_T"), std::nullopt);
    EXPECT_EQ(F(r, "FEE_YM"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_DESC_9"), std::nullopt);
}

TEST_P(Special, ADiscountComesBeforeTheReceivedLine) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K1", "A00001", "02", "500");
    f->Add_Item("K1", "A00001", "D1", "-200");
    f->Add_Payment("K1", "A00001", "700", "20240305");
    f->Add_Prepay("K1", "A00001", "300");
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_7"), V("-200"));
    EXPECT_EQ(F(r, "AMT_DESC_7"), V("折扣"));
    EXPECT_EQ(F(r, "AMT_8"), V("-1000"));
    EXPECT_EQ(F(r, "AMT_DESC_8"), V("已繳"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("2300"));
    EXPECT_EQ(F(r, "AMT_DESC_12"), V("貳仟參佰元"));
}

// The sign decides the block. With -400 received the turned amount is +400, so it goes to the next
// charge line, 2, and raises the amount due to 3000 + 400 = 3400.
TEST_P(Special, ReceivedBelowZeroIsACharge) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Payment("K1", "A00001", "-400", "20240305");
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_2"), V("400"));
    EXPECT_EQ(F(r, "AMT_DESC_2"), V("已繳"));
    EXPECT_EQ(F(r, "AMT_7"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("3400"));
}

// The totals come from the items and not from the printed lines: one line of 3000 is printed, yet
// both totals are 3000 + 150 = 3150. A received sum of zero gets no line.
TEST_P(Special, NothingReceivedAndItemsThatAreNotPrinted) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K1", "A00001", "02", "0");    // amount 0: not printed
    f->Add_Item("K1", "A00001", "XX", "150");  // no description: not printed, still counted
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_1"), V("3000"));
    EXPECT_EQ(F(r, "AMT_2"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_7"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("3150"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("3150"));
}

// Only K1 is ticked, but merged collection also takes in the item of K2, hence 3000 + 500 = 3500
// under the name of K1.
TEST_P(Special, MergedCollectionNamesTheFirstClassAndNamesLoseTheirLineBreaks) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K2", "A00001", "02", "500");
    f->Tick("K1", "幼幼班", "A00001", QStringLiteral("王\r\n小明"));
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "CLASS_NAME_CHI"), V("幼幼班"));
    EXPECT_EQ(F(r, "NAME_CHI"), V("王小明"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("3500"));
}

// The upper limit just met: 6 charges, 2 deductions and 4 items of zero are 12 rows. Zero items
// take no line but do count as rows. The amount is 600 - 30 = 570.
TEST_P(Special, TwelveRowsFitWhenNothingWasReceived) {
    for (int i = 1; i <= 6; ++i) f->Add_Item("K1", "A00001", Kind(i), "100");
    f->Add_Item("K1", "A00001", "D1", "-10");
    f->Add_Item("K1", "A00001", "D2", "-20");
    for (int i = 7; i <= 10; ++i) f->Add_Item("K1", "A00001", Kind(i), "0");
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_6"), V("100"));
    EXPECT_EQ(F(r, "AMT_8"), V("-20"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("570"));
}

// A student whose items pass one of the limits: six charges, two deductions, or twelve rows with
// the received line counted in.
struct LeftOutCase {
    const char* name;
    int positive_items;
    std::vector<const char*> negative_kinds;
    int zero_items;
    const char* paid;  // nullptr: nothing paid
};

class SpecialLeftOut : public SpecialTest<std::tuple<Backend, LeftOutCase>> {};

TEST_P(SpecialLeftOut, IsNamedInsteadOfCut) {
    const LeftOutCase& c = Case();
    // Runs on through both loops, so that the zero items get kinds the charges have not used.
    int kind = 0;
    for (int i = 0; i < c.positive_items; ++i) f->Add_Item("K1", "A00001", Kind(++kind), "100");
    for (const char* negative : c.negative_kinds) f->Add_Item("K1", "A00001", negative, "-10");
    for (int i = 0; i < c.zero_items; ++i) f->Add_Item("K1", "A00001", Kind(++kind), "0");
    if (c.paid) f->Add_Payment("K1", "A00001", c.paid, "20240305");
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    Expect_Left_Out();
}

// Each case passes one limit and keeps to the others: 7 charges; 3 deductions; 2 deductions and
// the received line, again 3; 2 + 10 rows and the received line, 13; 1 + 12 rows, 13 with nothing
// received.
INSTANTIATE_TEST_SUITE_P(
    Special, SpecialLeftOut,
    testing::Combine(
        kp::test::All_Backends_And_Remote(),
        testing::Values(LeftOutCase{"seven_charges", 7, {}, 0, nullptr},
                        LeftOutCase{"three_deductions", 1, {"D1", "D2", "D3"}, 0, nullptr},
                        LeftOutCase{"two_deductions_and_received", 2, {"D1", "D2"}, 0, "100"},
                        LeftOutCase{"twelve_rows_and_received", 2, {}, 10, "100"},
                        LeftOutCase{"thirteen_rows", 1, {}, 12, nullptr})),
    kp::test::Case_Test_Name<LeftOutCase>);

// With seven charges each, A00002 and A00003 are left out between two students who fit. SORT_NO is
// therefore not the place in the ticked list: A00004, ticked fourth, gets 2.
TEST_P(Special, TwoStudentsLeftOutAndTheOthersWithoutGaps) {
    f->Add_Student("A00002", "李小華");
    f->Add_Student("A00003", "陳大同");
    f->Add_Student("A00004", "林美美");
    for (int i = 1; i <= 7; ++i) {
        f->Add_Item("K1", "A00002", Kind(i), "100");
        f->Add_Item("K1", "A00003", Kind(i), "100");
    }
    f->Add_Item("K1", "A00001", "01", "100");
    f->Add_Item("K1", "A00004", "01", "400");
    f->Tick("K1", "幼幼班", "A00001", "王小明");
    f->Tick("K1", "幼幼班", "A00002", "李小華");
    // The line break must go from the name in the message as well, or the list would show one
    // student on two lines.
    f->Tick("K1", "幼幼班", "A00003", QStringLiteral("陳\r\n大同"));
    f->Tick("K1", "幼幼班", "A00004", "林美美");
    MessageCapture shown;
    const NoticeResult result = Build();
    ASSERT_TRUE(result.built);
    ASSERT_EQ(shown.messages().size(), 1u);
    EXPECT_EQ(
        shown.messages()[0].text,
        QStringLiteral("以下學生收費項目過多不予列印：\r\nA00002 李小華\r\nA00003 陳大同\r\n"));
    EXPECT_EQ(shown.messages()[0].icon, MessageIcon::None);
    const auto records = f->Records(kTable);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(F(records[0], "SORT_NO"), V("1"));
    EXPECT_EQ(F(records[0], "STUD_NO"), V("A00001"));
    EXPECT_EQ(F(records[1], "SORT_NO"), V("2"));
    EXPECT_EQ(F(records[1], "STUD_NO"), V("A00004"));
    EXPECT_EQ(F(records[1], "AMT_DESC_12"), V("肆佰元"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Special, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);
