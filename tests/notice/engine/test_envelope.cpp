// Build_Envelope_Notices: the "已繳" line in the first slot without a description, the
// totals, envelope 2's month texts and item remarks, and students with too many items.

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

// The work table of both envelopes; which envelope was built shows only in the options and the
// fields filled.
const QString kTable = QStringLiteral("WK_KP63370_2");

// Starts from the default options, clears optTYPE_4 and optTYPE_II_2, then sets a single form: 1
// chooses optTYPE_1, any other number optTYPE_5.
PrintedFormOptions Only_Envelope(int which) {
    PrintedFormOptions o;
    o.optTYPE_4 = false;
    o.optTYPE_II_2 = false;
    (which == 1 ? o.optTYPE_1 : o.optTYPE_5) = true;
    return o;
}

// Gives every test one class and one ticked student without items, set up for envelope 1. A test
// adds the items and payments it needs and may replace the options before it builds.
template <class Param = Backend>
class EnvelopeTest : public EngineTest<Param> {
protected:
    void Add_Data(EngineFixture& fx) override {
        fx.Add_Class("K1", "小班");
        fx.Add_Student("A00001", "王小明");
        // Thirteen kinds, one more than the twelve item slots, so that the test with too many
        // items has a description for each.
        for (int i = 1; i <= 13; ++i) fx.Add_Kind(Kind(i), QStringLiteral("費用%1").arg(i));
        fx.Add_Kind("NO", std::nullopt);  // a kind whose description is Null
        fx.Inputs().options = Only_Envelope(1);
        fx.Tick("K1", "小班", "A00001", "王小明");
    }
    // Expects exactly one record. When there is none it returns an empty one, for which F gives
    // "<no such field>", so the checks that follow fail readably instead of reading from an empty
    // vector.
    WorkRecordRead Build_One() {
        EXPECT_TRUE(Build_Envelope_Notices(this->f->Inputs()).built);
        const auto records = this->f->Records(kTable);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? WorkRecordRead{} : records[0];
    }
};

class Envelope : public EnvelopeTest<> {};

}  // namespace

// The payment of 400 and the prepayment of 100 are added into one line of -500, placed in slot 3
// after the two items. PAY_AMT_2 is the items' sum, 1500, and PAY_AMT_1 what is left to pay, 1000.
// Ten messages are filled, unused ones with empty text, and the eleventh stays Null.
TEST_P(Envelope, WhatWasReceivedIsANegativeItemAfterTheItems) {
    f->Add_Item("K1", "A00001", "01", "1200");
    f->Add_Item("K1", "A00001", "02", "300");
    f->Add_Payment("K1", "A00001", "400", "20240305");
    f->Add_Prepay("K1", "A00001", "100");
    f->Inputs().txtFEE_REMK_DESC[0] = QStringLiteral("第一行");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_1"), V("1200"));
    EXPECT_EQ(F(r, "AMT_DESC_2"), V("費用2"));
    EXPECT_EQ(F(r, "AMT_3"), V("-500"));
    EXPECT_EQ(F(r, "AMT_DESC_3"), V("已繳"));
    EXPECT_EQ(F(r, "AMT_4"), std::nullopt);
    EXPECT_EQ(F(r, "AMT_DESC_4"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("1000"));
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("1500"));
    EXPECT_EQ(F(r, "PAY_AMT_T"), std::nullopt);
    EXPECT_EQ(F(r, "BRANCH_DESC"), V("快樂幼稚園"));
    EXPECT_EQ(F(r, "FEE_REMK_01"), V("第一行"));
    EXPECT_EQ(F(r, "FEE_REMK_10"), V(""));
    EXPECT_EQ(F(r, "FEE_REMK_11"), std::nullopt);
}

// Unlike on the A4 form, Z2 has no total of its own here: its 300 takes slot 2 and joins the 1200
// in PAY_AMT_1.
TEST_P(Envelope, NothingReceivedMeansNoReceivedLineAndZ2IsAnOrdinaryItem) {
    f->Add_Kind("Z2", "代辦費");
    f->Add_Item("K1", "A00001", "01", "1200");
    f->Add_Item("K1", "A00001", "Z2", "300");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_2"), V("300"));
    EXPECT_EQ(F(r, "AMT_DESC_2"), V("代辦費"));
    EXPECT_EQ(F(r, "AMT_3"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("1500"));
}

// The items add up to 1200 + 70 + 30 = 1300, described or not. Slot 2 belongs to the NO item but
// has no description, so the received line takes it and the 70 isn't printed. Taking off the 500
// leaves 800.
TEST_P(Envelope, AnItemWithoutDescriptionCountsAndLendsItsSlotToTheReceivedLine) {
    f->Add_Item("K1", "A00001", "01", "1200");
    f->Add_Item("K1", "A00001", "NO", "70");
    f->Add_Item("K1", "A00001", "XX", "30");  // no KPC05 row at all
    f->Add_Payment("K1", "A00001", "500", "20240305");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_2"), V("-500"));
    EXPECT_EQ(F(r, "AMT_DESC_2"), V("已繳"));
    EXPECT_EQ(F(r, "AMT_3"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_2"), V("1300"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("800"));
}

// The 500 received is still taken off, 1200 - 500 = 700, although no slot is left to show it.
TEST_P(Envelope, TwelveDescribedItemsLeaveNoRoomForTheReceivedLine) {
    for (int i = 1; i <= 12; ++i) f->Add_Item("K1", "A00001", Kind(i), "100");
    f->Add_Payment("K1", "A00001", "500", "20240305");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_DESC_12"), V("費用12"));
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("700"));
}

// A received sum of -300 raises what is left to pay, 1200 + 300 = 1500, but prints no line: the
// line needs a sum above zero.
TEST_P(Envelope, RefundsAboveWhatWasPaidShowNoReceivedLine) {
    f->Add_Item("K1", "A00001", "01", "1200");
    f->Add_Payment("K1", "A00001", "-300", "20240305");
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "AMT_2"), std::nullopt);
    EXPECT_EQ(F(r, "PAY_AMT_1"), V("1500"));
}

// The month as typed, the envelope, and the three texts expected from them. For fee_yy and fee_mm,
// std::nullopt means that the field must be Null.
struct MonthCase {
    const char* name;
    const char* month;
    int envelope;
    const char* fee_ym;
    std::optional<QString> fee_yy;
    std::optional<QString> fee_mm;
};

class EnvelopeMonth : public EnvelopeTest<std::tuple<Backend, MonthCase>> {};

// The student has no items in these cases and still gets a record, which Build_One requires. Month
// and options are set after SetUp and so replace those of the fixture.
TEST_P(EnvelopeMonth, TextsOfTheFeeMonth) {
    const MonthCase& c = Case();
    f->Inputs().txtFEE_YM_ST = QString::fromLatin1(c.month);
    f->Inputs().options = Only_Envelope(c.envelope);
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "FEE_YM"), V(c.fee_ym));
    EXPECT_EQ(F(r, "FEE_YY"), c.fee_yy);
    EXPECT_EQ(F(r, "FEE_MM"), c.fee_mm);
}

// Envelope 1 passes the month on as typed and leaves the year and month fields Null. Envelope 2
// splits it at the slash and keeps the digits as they are: 099/05 becomes 099年05月, and the
// two-digit 99/12 becomes 99年12月 with no zero added.
INSTANTIATE_TEST_SUITE_P(
    Envelope, EnvelopeMonth,
    testing::Combine(kp::test::All_Backends_And_Remote(),
                     testing::Values(MonthCase{"envelope_1", "099/05", 1, "099/05", std::nullopt,
                                               std::nullopt},
                                     MonthCase{"envelope_2", "099/05", 2, "099年05月",
                                               QStringLiteral("099"), QStringLiteral("05")},
                                     MonthCase{"three_digit_year", "100/05", 2, "100年05月",
                                               QStringLiteral("100"), QStringLiteral("05")},
                                     MonthCase{"two_digit_year", "99/12", 2, "99年12月",
                                               QStringLiteral("99"), QStringLiteral("12")})),
    kp::test::Case_Test_Name<MonthCase>);

// Remark n belongs to item n, so an item without a remark leaves an empty text and the next remark
// doesn't move up. Spaces around a remark are removed. All twelve fields are filled here, against
// ten for the messages of envelope 1, and the typed message must not appear.
TEST_P(Envelope, EnvelopeTwoPrintsEachItemsRemarkInsteadOfTheMessages) {
    f->Inputs().options = Only_Envelope(2);
    f->Inputs().txtFEE_REMK_DESC[0] = QStringLiteral("不印");
    f->Add_Item("K1", "A00001", "01", "1200", "2", "202403", QStringLiteral("三月學費"));
    f->Add_Item("K1", "A00001", "02", "300", "2", "202403", std::nullopt);
    f->Add_Item("K1", "A00001", "03", "50", "2", "202403", QStringLiteral("  教材  "));
    const WorkRecordRead r = Build_One();
    EXPECT_EQ(F(r, "FEE_REMK_01"), V("三月學費"));
    EXPECT_EQ(F(r, "FEE_REMK_02"), V(""));
    EXPECT_EQ(F(r, "FEE_REMK_03"), V("教材"));
    EXPECT_EQ(F(r, "FEE_REMK_04"), V(""));
    EXPECT_EQ(F(r, "FEE_REMK_12"), V(""));
    EXPECT_EQ(F(r, "AMT_1"), V("1200"));
}

// Mended: a 13th item row used to crash the run.
TEST_P(Envelope, ThirteenItemsLeaveTheStudentOut) {
    // A second student with one item shows that the run goes on after the first is left out.
    f->Add_Student("A00002", "李小華");
    for (int i = 1; i <= 13; ++i) f->Add_Item("K1", "A00001", Kind(i), "100");
    f->Add_Item("K1", "A00002", "01", "100");
    f->Tick("K1", "小班", "A00002", "李小華");
    // Must exist before the build, as it collects the message shown during it.
    MessageCapture shown;
    const NoticeResult result = Build_Envelope_Notices(f->Inputs());
    ASSERT_TRUE(result.built);
    EXPECT_EQ(result.built->left_out, QStringList{"A00001 王小明"});
    ASSERT_EQ(shown.messages().size(), 1u);
    // One message names all the students left out, each on a line of its own that ends in CR LF.
    EXPECT_EQ(shown.messages()[0].text,
              QStringLiteral("以下學生收費項目過多不予列印：\r\nA00001 王小明\r\n"));
    const auto records = f->Records(kTable);
    ASSERT_EQ(records.size(), 1u);
    // The student left out uses up no number: the second one ticked gets SORT_NO 1.
    EXPECT_EQ(F(records[0], "SORT_NO"), V("1"));
    EXPECT_EQ(F(records[0], "STUD_NO"), V("A00002"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Envelope, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);
