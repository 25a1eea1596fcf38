// The SQL texts of the fee collection, compared in full: piece order, blanks and quoting.

#include "notice/engine/fee_sql.h"

#include <gtest/gtest.h>

using namespace kp::notice;

namespace {

// The text with monthly collection alone: ways 2 and 3 pass outright, way 1 passes when its class
// is of type 2 with status 1. The outer brackets keep the ORs from widening the conditions joined
// before and after it.
const QString kMonthly =
    " AND (FEE_WAY='2' OR FEE_WAY='3'  OR (FEE_WAY='1' AND CLASS_NO IN (SELECT CLASS_KEY FROM "
    "KPM02 WHERE CLASS_TYPE='2'  AND BRANCH='A' AND STATUS_CODE='1'))) ";

}  // namespace

// Choosing both ways or neither gives no filter at all, so clearing both boxes lists everything
// instead of nothing.
TEST(FeeSql, FeeWayFilter) {
    EXPECT_EQ(Fee_Way_Sql({true, false}, "A"), " AND FEE_WAY='1' ");
    EXPECT_EQ(Fee_Way_Sql({false, true}, "A"), kMonthly);
    EXPECT_EQ(Fee_Way_Sql({true, true}, "A"), "");
    EXPECT_EQ(Fee_Way_Sql({false, false}, "A"), "");
}

TEST(FeeSql, ItemQueryMergedAndSeparate) {
    // With merged set the class condition is left out, so K'1 does not show up in the first text.
    ItemQuery q{"A", "K'1", "A00001", "202403", {true, true}, true, false};
    EXPECT_EQ(Item_Query_Sql(q),
              " Select FEE_KIND,(SELECT FEE_KIND_DESC FROM KPC05 WHERE BRANCH='A'  AND "
              "FEE_KIND=KPT08.FEE_KIND),ADJ_AMT,0  From KPT08  Where 1 =1  AND BRANCH = 'A'  "
              "AND STUD_NO = 'A00001'  AND FEE_YM = '202403'  Order By CLASS_NO,FEE_KIND ");
    // Separate collection adds CLASS_NO, its quote doubled to 'K''1', and the remark flag adds
    // REMK2 after the constant 0. The way filter stands between the campus and the class.
    q.merged = false;
    q.with_remark = true;
    q.fee_way = {false, true};
    EXPECT_EQ(Item_Query_Sql(q),
              " Select FEE_KIND,(SELECT FEE_KIND_DESC FROM KPC05 WHERE BRANCH='A'  AND "
              "FEE_KIND=KPT08.FEE_KIND),ADJ_AMT,0 ,REMK2 From KPT08  Where 1 =1  AND BRANCH = "
              "'A' " +
                  kMonthly +
                  " AND CLASS_NO = 'K''1'  AND STUD_NO = 'A00001'  AND FEE_YM "
                  "= '202403'  Order By CLASS_NO,FEE_KIND ");
}

TEST(FeeSql, ClassNameQuery) {
    EXPECT_EQ(Class_Name_Query_Sql("A", "O'Neil", "202403"),
              " Select (SELECT CLASS_NAME_CHI FROM KPM02 WHERE BRANCH='A'  AND "
              "CLASS_KEY=KPT08.CLASS_NO)  From KPT08  Where 1 =1  AND BRANCH = 'A'  AND STUD_NO "
              "= 'O''Neil'  AND FEE_YM = '202403'  GROUP By BRANCH,CLASS_NO  ORDER By "
              "BRANCH,CLASS_NO ");
}

TEST(FeeSql, PaymentConditionsAndLookupKeys) {
    // The condition stops at a bare FEE_YM, so that the comparison can be added behind it. Merged
    // collection drops the class here too, though K1 is passed.
    EXPECT_EQ(Payment_Condition("A", "A00001", "K1", {true, false}, true),
              "BRANCH='A' AND STUD_NO='A00001'  AND FEE_WAY='1'  AND FEE_YM");
    EXPECT_EQ(Payment_Condition("A", "A00001", "K1", {true, true}, false),
              "BRANCH='A' AND STUD_NO='A00001'  and CLASS_NO = 'K1'                 AND FEE_YM");
    // The first six characters of a date such as 20240305 give the month 202403. The {fn ...} form
    // is ODBC's escape for scalar functions.
    EXPECT_EQ(Advance_Payment_Key("A", "K1", "202403"),
              "BRANCH='A' AND CLASS_NO='K1' AND {fn substring(prepay_date,1,6)}='202403' AND "
              "STUD_NO");
    // Completes the open FEE_YM with the month and leaves PAY_DATE open in its turn.
    EXPECT_EQ(Last_Payment_Key("BRANCH='A' AND STUD_NO='A00001'  AND FEE_YM", "202403"),
              "BRANCH='A' AND STUD_NO='A00001'  AND FEE_YM='202403' AND PAY_DATE");
}
