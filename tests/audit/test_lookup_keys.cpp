// The single-value lookups of the fee collection (advance payment, paid amount, last payment)
// with codes that hold ";", the separator of Get_Field_Value's keys. Mended: such a student
// or class number cut its quoted value in two, so the SQL broke and no notice of the run was
// printed; now it is compared as the whole text it is.

#include "notice/engine/notice_builders.h"
#include "shared/base/messages.h"
#include "tests/notice/engine/engine_test.h"
#include "tests/notice/engine/record_fields.h"

#include <gtest/gtest.h>

namespace kp::test {
namespace {

struct KeyCase {
    const char* name;
    const char* stud_no;
    const char* class_no;
    bool merged;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class LookupKeys : public EngineTest<std::tuple<Backend, KeyCase>> {
protected:
    void Add_Data(EngineFixture& fx) override {
        const QString stud = QString::fromUtf8(Case().stud_no);
        const QString klass = QString::fromUtf8(Case().class_no);
        fx.Add_Class(klass, QStringLiteral("小班"));
        fx.Add_Kind(QStringLiteral("01"), QStringLiteral("學費"));
        fx.Add_Student(stud, QStringLiteral("王小明"));
        fx.Add_Item(klass, stud, QStringLiteral("01"), QStringLiteral("6500"));
        fx.Add_Payment(klass, stud, QStringLiteral("1000"), QStringLiteral("20240305"));
        fx.Add_Payment(klass, stud, QStringLiteral("400"), QStringLiteral("20240320"));
        fx.Add_Prepay(klass, stud, QStringLiteral("300"));
        // Payments of the texts on either side of a ";" must not count.
        if (stud.contains(QLatin1Char(';')))
            for (const QString& other : stud.split(QLatin1Char(';')))
                fx.Add_Payment(klass, other, QStringLiteral("70000"), QStringLiteral("20240325"));
        if (klass.contains(QLatin1Char(';')))
            for (const QString& other : klass.split(QLatin1Char(';')))
                fx.Add_Payment(other, stud, QStringLiteral("70000"), QStringLiteral("20240325"));
        fx.Inputs().optTOGETHER_Y = Case().merged;
        fx.Tick(klass, QStringLiteral("小班"), stud, QStringLiteral("王小明"));
    }
};

TEST_P(LookupKeys, CompareTheWholeCode) {
    MessageCapture shown;
    const notice::NoticeResult result = notice::Build_Three_Part_Notices(f->Inputs());
    ASSERT_TRUE(result.built) << result.built.error().message.toStdString();
    const auto records = f->Records(QStringLiteral("WK_KP63370_4"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(F(records[0], "PAY_AMT_1"), V("6500"));
    EXPECT_EQ(F(records[0], "PAY_AMT_3"), V("1300"));  // 300 in advance + 1,000 before the last
    EXPECT_EQ(F(records[0], "PAY_AMT_4"), V("4800"));  // 6,500 − 1,400 − 300
    EXPECT_EQ(F(records[0], "PAY_AMT_5"), V("400"));
    EXPECT_TRUE(shown.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LookupKeys,
    testing::Combine(All_Backends(),
                     testing::Values(KeyCase{"StudentMerged", "A;1", "K1", true},
                                     KeyCase{"StudentSeparate", "A;1", "K1", false},
                                     KeyCase{"ClassSeparate", "A00001", "K;1", false},
                                     KeyCase{"QuoteAndSemicolon", "A';1", "K';1", false})),
    Case_Test_Name<KeyCase>);

}  // namespace
}  // namespace kp::test
