// Build_Three_Part_Notices on a server database over ODBC: the Z2 rule, payments before and
// on the last payment date, advance payments, merged and separate collection, REMK.TXT, and
// what happens to students who do not fit and to runs that fail.

#include "notice/engine/notice_builders.h"
#include "shared/base/messages.h"
#include "shared/base/text_files.h"
#include "tests/notice/engine/engine_test.h"
#include "tests/notice/engine/record_fields.h"

#include <gtest/gtest.h>

#include <optional>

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

// Each case seeds a fixture with classes, students, items and payments, ticks rows, runs the
// builder once through Build and reads the finished work table back field by field. Data, ticks
// and form inputs must be in place before Build, because it works from the fixture's Inputs as
// they stand at the call. The suites share one base, whose parameter is either a backend or a pair
// of backend and fee-way case. The failure suite differs in that it completes a good run during
// set-up, so that a later failing run has earlier records to preserve.
const QString kTable = QStringLiteral("WK_KP63370_4");

// Common ground for the suites here. The kind names come back in the AMT_DESC fields, so the
// expected texts below depend on them. Cases that need more classes or students add them on top;
// class K9 is left without a row on purpose in one of them.
void Three_Part_Data(EngineFixture& fx) {
    fx.Add_Class("K1", "小班");
    fx.Add_Class("K2", "才藝班", "2");  // a current class of type 2
    fx.Add_Student("A00001", "王小明");
    fx.Add_Kind("01", "學費");
    fx.Add_Kind("02", "餐費");
    fx.Add_Kind("03", "雜費");
    fx.Add_Kind("Z2", "代辦費");
}

// Param is Backend for the plain suites and a tuple for the fee-way suite, so both share the same
// seed data and the same Build.
template <class Param = Backend>
class ThreePartTest : public EngineTest<Param> {
protected:
    void Add_Data(EngineFixture& fx) override { Three_Part_Data(fx); }
    // The this-> is required: EngineTest<Param> is a dependent base, so a bare f would not be
    // looked up there. The plain classes derived below can write f directly.
    NoticeResult Build() { return Build_Three_Part_Notices(this->f->Inputs()); }
};

// TEST_P pastes the suite name into identifiers, so it needs a single plain name and cannot take
// ThreePartTest<> itself.
class ThreePart : public ThreePartTest<> {};

}  // namespace

// Only the Z2 amount above zero moves to PAY_AMT_2. Z2 rows of zero or less stay among the
// ordinary items, with a slot and a description of their own, and count in PAY_AMT_1.
TEST_P(ThreePart, Z2RowsAboveZeroMakeTheirOwnTotal) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K1", "A00001", "02", "500");
    f->Add_Item("K1", "A00001", "Z2", "300");
    f->Add_Class("K3", "大班");
    f->Add_Class("K4", "課後班");
    // Z2 rows of 0 and -50 in further classes come after, ordered by class and kind.
    f->Add_Item("K3", "A00001", "Z2", "0");
    f->Add_Item("K3", "A00001", "03", "200");
    f->Add_Item("K4", "A00001", "Z2", "-50");
    // One ticked row is enough to bring in the items of K3 and K4 as well, since collection is
    // merged here.
    f->Tick("K1", "小班", "A00001", "王小明");

    const NoticeResult result = Build();
    ASSERT_TRUE(result.built);
    const auto records = f->Records(kTable);
    ASSERT_EQ(records.size(), 1u);
    const WorkRecordRead& r = records[0];
    // Slots: 學費, 餐費, then Z2 300 is taken out and its slot reused: 雜費 (K3 03 sorts
    // before K3 Z2), Z2 0, Z2 -50.
    EXPECT_EQ(F(r, "AMT_DESC_1"), V("學費"));
    EXPECT_EQ(F(r, "AMT_DESC_2"), V("餐費"));
    EXPECT_EQ(F(r, "AMT_3"), V("200"));
    EXPECT_EQ(F(r, "AMT_DESC_3"), V("雜費"));
    EXPECT_EQ(F(r, "AMT_4"), V("0"));
    EXPECT_EQ(F(r, "AMT_DESC_4"), V("代辦費"));
    EXPECT_EQ(F(r, "AMT_5"), V("-50"));
    // A slot that was not reached is Null, which is different from the "0" that the Z2 row of zero
    // writes into slot 4.
    EXPECT_EQ(F(r, "AMT_6"), std::nullopt);
    // 3000 + 500 + 200 + 0 − 50 = 3650. The 300 is kept apart in PAY_AMT_2, and with nothing paid
    // the amount due is 3650 + 300 = 3950.
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("3650"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("300"));
    EXPECT_EQ(F(r, "PAY_AMT_4"), V("3950"));
}

// The Z2 amount is taken out of slot 2, but no later item comes to reuse the slot. It therefore
// stays as 0 with an empty description, while slot 3, not reached at all, is Null.
TEST_P(ThreePart, AZ2RowThatComesLastLeavesItsClearedSlot) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K1", "A00001", "Z2", "300");
    f->Tick("K1", "小班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "AMT_1"), V("3000"));
    EXPECT_EQ(F(r, "AMT_2"), V("0"));
    EXPECT_EQ(F(r, "AMT_DESC_2"), V(""));
    EXPECT_EQ(F(r, "AMT_3"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("300"));
}

// Payments are split by the last payment date of the month: those on that date go to PAY_AMT_5,
// earlier ones join the advance payment in PAY_AMT_3.
TEST_P(ThreePart, PaymentsOnTwoDatesAndAnAdvancePayment) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K1", "A00001", "Z2", "300");
    f->Add_Payment("K1", "A00001", "1000", "20240305");
    f->Add_Payment("K1", "A00001", "200", "20240310");
    f->Add_Payment("K1", "A00001", "300", "20240310");
    // Were this payment counted, its date would become the last one: PAY_AMT_5 would be 999, and
    // the 500 of 10 March would move to the earlier payments.
    f->Add_Payment("K1", "A00001", "999", "20240410", "2", "202404");  // another month
    f->Add_Prepay("K1", "A00001", "400", "20240301");
    f->Add_Prepay("K1", "A00001", "777", "20240201");  // another month
    f->Tick("K1", "小班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("3000"));
    EXPECT_EQ(F(r, "PAY_AMT_3"), V("1400"));  // 400 advance + 1000 before the last date
    EXPECT_EQ(F(r, "PAY_AMT_5"), V("500"));   // both payments of the last date
    // PAY_AMT_3 and PAY_AMT_5 together hold all the money received, 1400 + 500 = 1900, and 3300 −
    // 1900 leaves 1400. The advance is subtracted once, although it is also shown within
    // PAY_AMT_3.
    EXPECT_EQ(F(r, "PAY_AMT_4"), V("1400"));  // 3000 + 300 − 1500 − 400
}

// A ticked student gets a record even when there is nothing to charge. The total is then "0" and
// not Null, the item slots stay Null, and the money received makes the balance negative: 0 − 700 −
// 100 = −800.
TEST_P(ThreePart, AStudentWithoutItemsStillGetsHisNotice) {
    f->Add_Payment("K1", "A00001", "700", "20240305");
    f->Add_Prepay("K1", "A00001", "100");
    f->Tick("K1", "小班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "AMT_1"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_DESC_1"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("0"));
    EXPECT_EQ(F(r, "PAY_AMT_4"), V("-800"));
}

TEST_P(ThreePart, TheRecordCarriesTheFormsTextsAndTheCampusLines) {
    // Written in lower case here and in capitals in the next case, so the file has to be found
    // whatever the case of its name.
    ASSERT_TRUE(Write_Text_Lines(f->App_Dir() + "remk.txt", {"附註一", "附註二", "附註三"}));
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Tick("K1", "小班", "A00001", "王小明");
    f->Inputs().cboHEAD = QStringLiteral("月費");
    f->Inputs().txtFEE_DUE_DATE = QStringLiteral("113/03/31");
    f->Inputs().txtFEE_REMK_DESC[0] = QStringLiteral("請於期限內繳費");
    // The ten remark boxes have indexes 0 to 9 and go to FEE_REMK_01 to FEE_REMK_10, so index 9 is
    // checked as field 10.
    f->Inputs().txtFEE_REMK_DESC[9] = QStringLiteral("謝謝");
    // With merged collection off, CLASS_NAME_CHI holds the ticked row's class alone.
    f->Inputs().optTOGETHER_Y = false;

    const NoticeResult result = Build();
    ASSERT_TRUE(result.built);
    EXPECT_EQ(result.notice_title, std::nullopt);  // three lines: the title stays
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "SORT_NO"), V("1"));
    EXPECT_EQ(F(r, "HEAD"), V("月費"));
    EXPECT_EQ(F(r, "BRANCH_DESC"), V("快樂幼稚園 113/03"));
    EXPECT_EQ(F(r, "FEE_YY"), V("113"));
    EXPECT_EQ(F(r, "FEE_MM"), V("03"));
    EXPECT_EQ(F(r, "CLASS_NAME_CHI"), V("小班"));
    EXPECT_EQ(F(r, "PAY_DATE"), V("113/03/31"));
    EXPECT_EQ(F(r, "STUD_NO"), V("A00001"));
    EXPECT_EQ(F(r, "NAME_CHI"), V("王小明"));
    EXPECT_EQ(F(r, "REMK_01"), V("附註一"));
    EXPECT_EQ(F(r, "REMK_03"), V("附註三"));
    // The file has only three lines. The heading lines it lacks arrive as empty text, not as Null.
    EXPECT_EQ(F(r, "HEAD_01"), V(""));
    EXPECT_EQ(F(r, "HEAD_04"), V(""));
    EXPECT_EQ(F(r, "FEE_REMK_01"), V("請於期限內繳費"));
    // A remark box left blank is likewise stored as empty text.
    EXPECT_EQ(F(r, "FEE_REMK_02"), V(""));
    EXPECT_EQ(F(r, "FEE_REMK_10"), V("謝謝"));
}

TEST_P(ThreePart, LineEightOfRemkTxtIsTheTitleAndAMonthOfTwoDigitYears) {
    ASSERT_TRUE(Write_Text_Lines(
        f->App_Dir() + "REMK.TXT",
        {"1", "2", "3", "園所一", "園所二", "園所三", "園所四", "繳費收據", "ignored"}));
    // ROC year 99 is 99 + 1911 = 2010, so the item must be stored under 201005 to be found. FEE_YY
    // keeps the two digits without padding.
    f->Inputs().txtFEE_YM_ST = QStringLiteral("99/05");
    f->Add_Item("K1", "A00001", "01", "3000", "2", "201005");
    f->Tick("K1", "小班", "A00001", "王小明");
    const NoticeResult result = Build();
    ASSERT_TRUE(result.built);
    EXPECT_EQ(result.notice_title, QStringLiteral("繳費收據"));
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "HEAD_01"), V("園所一"));
    EXPECT_EQ(F(r, "HEAD_04"), V("園所四"));
    EXPECT_EQ(F(r, "FEE_YY"), V("99"));
    EXPECT_EQ(F(r, "FEE_MM"), V("05"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("3000"));
}

// Only K1 is ticked, yet the items and payments of K2 count as well. The K2 item is added first so
// that the order in the record shows sorting by class and not by insertion.
TEST_P(ThreePart, MergedCollectionTakesEveryClassOfTheStudent) {
    f->Add_Item("K2", "A00001", "02", "800");
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Payment("K1", "A00001", "1000", "20240305");
    f->Add_Payment("K2", "A00001", "800", "20240306");
    f->Add_Prepay("K1", "A00001", "100");
    f->Add_Prepay("K2", "A00001", "50");
    f->Tick("K1", "小班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "CLASS_NAME_CHI"), V("小班,才藝班"));
    EXPECT_EQ(F(r, "AMT_DESC_1"), V("學費"));  // class K1 first
    EXPECT_EQ(F(r, "AMT_DESC_2"), V("餐費"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("3800"));
    // The latest date over both classes is 6 March, which only the K2 payment has. The K1 payment
    // of 5 March is therefore an earlier one: 1000 + 100 advance = 1100 in PAY_AMT_3.
    EXPECT_EQ(F(r, "PAY_AMT_5"), V("800"));   // last date over both classes
    EXPECT_EQ(F(r, "PAY_AMT_3"), V("1100"));  // advance of the row's class only
    // The K2 advance of 50 is left out of the balance too, just as it is left out of PAY_AMT_3.
    EXPECT_EQ(F(r, "PAY_AMT_4"), V("1900"));  // 3800 − 1800 − 100
}

// The names are joined with commas, and a class that has no name still takes its place in the list
// as empty text.
TEST_P(ThreePart, AClassWithoutNameLeavesABareComma) {
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Item("K9", "A00001", "02", "800");  // K9 has no KPM02 row
    f->Tick("K1", "小班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    EXPECT_EQ(F(f->Records(kTable).at(0), "CLASS_NAME_CHI"), V("小班,"));
}

// With merged collection off, each ticked row makes a record of its own from its class alone, so
// the same student appears twice.
TEST_P(ThreePart, SeparateCollectionKeepsToTheRowsClass) {
    f->Add_Item("K2", "A00001", "02", "800");
    f->Add_Item("K1", "A00001", "01", "3000");
    f->Add_Payment("K1", "A00001", "1000", "20240305");
    f->Add_Payment("K2", "A00001", "800", "20240306");
    f->Inputs().optTOGETHER_Y = false;
    f->Tick("K1", "小班", "A00001", "王小明");
    f->Tick("K2", "才藝班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    const auto records = f->Records(kTable);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(F(records[0], "CLASS_NAME_CHI"), V("小班"));
    EXPECT_EQ(F(records[0], "PAY_AMT_1"), V("3000"));
    // The last payment date is found per class here. K1's 1000 of 5 March counts as its last
    // payment although K2 has a later one.
    EXPECT_EQ(F(records[0], "PAY_AMT_5"), V("1000"));
    EXPECT_EQ(F(records[0], "PAY_AMT_4"), V("2000"));
    EXPECT_EQ(F(records[1], "SORT_NO"), V("2"));
    EXPECT_EQ(F(records[1], "CLASS_NAME_CHI"), V("才藝班"));
    EXPECT_EQ(F(records[1], "PAY_AMT_4"), V("0"));
}

// One combination of the two fee-way boxes with the total it must give. Each item amount uses a
// different decimal place, so the digits of the total tell which items were counted: 1004 is the
// semester item of K1 plus the one of K2.
struct FeeWayCase {
    const char* name;
    bool semester;
    bool monthly;
    const char* fee_total;  // semester 1000 (class K1), monthly 200, per period 30,
                            // semester 4 of the current type-2 class K2
};

// The parameter pairs a backend with a case, so each combination of boxes runs on each engine.
class ThreePartFeeWay : public ThreePartTest<std::tuple<Backend, FeeWayCase>> {};

// Fee way "1" is semester, "2" monthly and "3" per period. The per-period item has no box of its
// own: it counts with the monthly box (200 + 30 + 4 = 234) but not with the semester box alone.
// The 4 of K2 counts in each case, even with only the monthly box ticked.
TEST_P(ThreePartFeeWay, FiltersItemsAndPayments) {
    f->Add_Item("K1", "A00001", "01", "1000", "1");
    f->Add_Item("K1", "A00001", "02", "200", "2");
    f->Add_Item("K1", "A00001", "03", "30", "3");
    f->Add_Item("K2", "A00001", "01", "4", "1");
    f->Add_Payment("K1", "A00001", "1000", "20240305", "1");
    f->Add_Payment("K1", "A00001", "200", "20240305", "2");
    f->Inputs().chkFEE_WAY_1 = Case().semester;
    f->Inputs().chkFEE_WAY_2 = Case().monthly;
    f->Tick("K1", "小班", "A00001", "王小明");
    ASSERT_TRUE(Build().built);
    const WorkRecordRead r = f->Records(kTable).at(0);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V(Case().fee_total));
    // Gives 1000 for semester, 200 for monthly and 1200 for both.
    const int paid = (Case().semester ? 1000 : 0) + (Case().monthly ? 200 : 0);
    // With neither box ticked, paid would be 0, but no choice means no filter, so 1200 is
    // expected. Both payments share one date, which is why whatever passes the filter lands in
    // PAY_AMT_5.
    EXPECT_EQ(F(r, "PAY_AMT_5"), QString::number(Case().semester == Case().monthly ? 1200 : paid));
}

INSTANTIATE_TEST_SUITE_P(
    ThreePart, ThreePartFeeWay,
    testing::Combine(kp::test::All_Backends_And_Remote(),
                     testing::Values(FeeWayCase{"both", true, true, "1234"},
                                     FeeWayCase{"neither", false, false, "1234"},
                                     FeeWayCase{"semester", true, false, "1004"},
                                     FeeWayCase{"monthly", false, true, "234"})),
    kp::test::Case_Test_Name<FeeWayCase>);

// The total and the running number count only rows that are both marked and have a class. Two of
// the four rows qualify, hence 1/2 and 2/2.
TEST_P(ThreePart, ProgressShowsTheRunningNumberOfEachTickedRow) {
    f->Add_Student("A00002", "李小華");
    // Marked, but without a class: skipped and not part of the total.
    f->Inputs().rows.push_back({QStringLiteral("v"), QString(), {}, QStringLiteral("X"), {}});
    f->Tick("K1", "小班", "A00001", "王小明");
    // Has a class but no mark: skipped as well. It stands between the two good rows, so a number
    // taken from the row's position would show up here.
    f->Inputs().rows.push_back({QString(), QStringLiteral("K1"), {}, QStringLiteral("Y"), {}});
    f->Tick("K1", "小班", "A00002", "李小華");
    QStringList shown;
    ASSERT_TRUE(Build_Three_Part_Notices(f->Inputs(), [&](const Progress& p) {
                    shown << p.Shown();
                }).built);
    EXPECT_EQ(shown, (QStringList{"資料查詢中... 1/2", "資料查詢中... 2/2"}));
    EXPECT_EQ(f->Records(kTable).size(), 2u);
}

// Mended: a 13th item slot used to crash the run; now the student is left out and named,
// and the others print.
TEST_P(ThreePart, AStudentWhoseItemsNeedAThirteenthSlotIsLeftOutAndNamed) {
    f->Add_Student("A00002", "李小華");
    f->Add_Student("A00003", "陳大同");
    // Thirteen different kinds in one class, one more than the record has slots for.
    for (int i = 1; i <= 13; ++i) f->Add_Item("K1", "A00001", Kind(i), "100");
    // Twelve items and a Z2 row: the Z2 amount needs no slot, so the notice fits.
    for (int i = 1; i <= 12; ++i) f->Add_Item("K1", "A00002", Kind(i), "10");
    // Z2 sorts after the numeric kinds, so this row arrives when all twelve slots are taken. It
    // goes straight into PAY_AMT_2: 12 × 10 = 120 in items and 300 beside them.
    f->Add_Item("K1", "A00002", "Z2", "300");
    f->Add_Item("K1", "A00003", "01", "3000");
    f->Tick("K1", "小班", "A00001", "王小明");
    f->Tick("K1", "小班", "A00002", "李小華");
    f->Tick("K1", "小班", "A00003", "陳大同");

    MessageCapture shown;
    const NoticeResult result = Build();
    // Leaving a student out does not fail the run: it still answers built, and left_out carries
    // the names.
    ASSERT_TRUE(result.built);
    EXPECT_EQ(result.built->left_out, QStringList{"A00001 王小明"});
    ASSERT_EQ(shown.messages().size(), 1u);
    EXPECT_EQ(shown.messages()[0].text,
              QStringLiteral("以下學生收費項目過多不予列印：\r\nA00001 王小明\r\n"));
    const auto records = f->Records(kTable);
    ASSERT_EQ(records.size(), 2u);
    // SORT_NO counts the notices written, not the rows ticked, so the second ticked student gets
    // number 1 and there is no gap.
    EXPECT_EQ(F(records[0], "SORT_NO"), V("1"));
    EXPECT_EQ(F(records[0], "STUD_NO"), V("A00002"));
    EXPECT_EQ(F(records[0], "AMT_12"), V("10"));
    EXPECT_EQ(F(records[0], "PAY_AMT_1"), V("120"));
    EXPECT_EQ(F(records[0], "PAY_AMT_2"), V("300"));
    EXPECT_EQ(F(records[1], "SORT_NO"), V("2"));
    EXPECT_EQ(F(records[1], "STUD_NO"), V("A00003"));
}

// Mended: a failure part-way used to leave a half-filled table behind and still print.
// Now the run stops with a message, answers not built, and the table keeps the last run.
class ThreePartFailure : public ThreePartTest<> {
protected:
    // Works through f as well as fx, since Tick and Build need the fixture's inputs; f must
    // therefore already be set when the base class calls this.
    void Add_Data(EngineFixture& fx) override {
        Three_Part_Data(fx);
        f->Add_Student("A00002", "李小華");
        f->Add_Item("K1", "A00001", "01", "3000");
        f->Add_Item("K1", "A00002", "01", "2000");
        f->Tick("K1", "小班", "A00001", "王小明");
        ASSERT_TRUE(Build().built);  // the last run: one notice
        // Ticked only after the good run. The run under test thus handles A00001 first and A00002
        // second, and a fault with A00002 strikes when one student is already done.
        f->Tick("K1", "小班", "A00002", "李小華");
    }
    // The code is checked where every road gives the same one.
    void Expect_Stopped(const char* reason, std::optional<ErrorCode> code = std::nullopt) {
        MessageCapture shown;
        const NoticeResult result = Build();
        EXPECT_FALSE(result.built);
        // Must hold before error() is read below, so it ends the helper when the result is a
        // success.
        ASSERT_FALSE(result.built.ok());
        if (code) {
            EXPECT_EQ(result.built.error().code, *code) << Describe(result.built.error().code);
        }
        ASSERT_EQ(shown.messages().size(), 1u);
        const Message& m = shown.messages()[0];
        // Only the start is compared, as the text that follows it can come from the database
        // engine and differ between backends.
        EXPECT_TRUE(m.text.startsWith(QString::fromUtf8(reason))) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("本次未產生任何通知單。")));
        EXPECT_EQ(m.icon, MessageIcon::Critical);
        EXPECT_EQ(m.text, result.built.error().message);
        const auto records = f->Records(kTable);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(F(records[0], "STUD_NO"), V("A00001"));
    }
};

// The table goes after the good run in Add_Data, which needed it; only the second run meets the
// failure.
TEST_P(ThreePartFailure, AServerQueryThatFails) {
    f->Server_Exec("DROP TABLE KPM06");
    Expect_Stopped("查詢資料時發生錯誤：\r\n");
}

// Each payment fits in 32 signed bits, whose limit is 2147483647, but their sum of 4000000000 does
// not.
TEST_P(ThreePartFailure, ASumBeyondThirtyTwoBitsForTheSecondStudent) {
    f->Add_Payment("K1", "A00002", "2000000000", "20240305");
    f->Add_Payment("K1", "A00002", "2000000000", "20240306");
    // The sum is read whole, on every engine, and refused rather than wrapped into a figure.
    Expect_Stopped("查詢資料時發生錯誤：\r\n金額超出範圍：4000000000", ErrorCode::QueryFailed);
}

TEST_P(ThreePartFailure, ARecordTheWorkTableRefuses) {
    // The last row is A00002, ticked at the end of Add_Data. Its name of 31 characters is one over
    // the column's 30, so the work table itself refuses the record.
    f->Inputs().rows.back().stud_name = QStringLiteral("名").repeated(31);
    Expect_Stopped("寫入暫存檔時發生錯誤：\r\nCHECK constraint failed: NAME_CHI Text(30)",
                   ErrorCode::FileFailed);
}

// The work table is in a SQLite file whatever the server backend, so the engine's wording can be
// compared. Expect_Stopped cannot be used, because it reads records from the very table that is
// renamed here.
TEST_P(ThreePartFailure, AWorkTableThatIsMissing) {
    kp::test::SqliteReader(f->Work_Database()).Exec("ALTER TABLE WK_KP63370_4 RENAME TO KEEP");
    MessageCapture shown;
    const NoticeResult result = Build();
    EXPECT_FALSE(result.built);
    ASSERT_EQ(shown.messages().size(), 1u);
    EXPECT_TRUE(shown.messages()[0].text.startsWith(
        QStringLiteral("寫入暫存檔時發生錯誤：\r\nno such table: WK_KP63370_4")))
        << shown.messages()[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ThreePart, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);
// The failure cases form a suite of their own and need their own instantiation. The prefix may
// repeat because the suite names differ.
INSTANTIATE_TEST_SUITE_P(Backends, ThreePartFailure, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);
