// The answer meter counts exactly the bytes the encoder writes: an answer of exactly
// max_answer bytes is answered, one byte more is refused, whatever its texts hold.

#include "service/answer_meter.h"

#include <gtest/gtest.h>

using namespace kp;
using namespace kp::platform;
using kp::service::AnswerBounds;
using kp::service::AnswerMeter;

namespace {

// Whether the meter lets every row of result through with bounds of max_bytes.
bool Admits(const ResultSet& result, qsizetype max_bytes) {
    AnswerMeter meter(AnswerBounds{1000, max_bytes}, result.Columns());
    if (!meter.Fits()) return false;
    for (const Row& row : result.Rows()) {
        for (const FieldValue& value : row) {
            if (value && !meter.Has_Room_For_Text(value->toUtf8().size())) return false;
        }
        if (!meter.Add_Row(row)) return false;
    }
    return true;
}

TEST(AnswerMeter, CountsExactlyWhatTheEncoderWrites) {
    const std::vector<ResultSet> results{
        ResultSet({QStringLiteral("A")}, {}),
        ResultSet({}, {}),
        ResultSet({QStringLiteral("FUNC_ID"), QStringLiteral("名稱\"\\")},
                  {{QStringLiteral("KP63370"), std::nullopt},
                   {QString(), QStringLiteral("學生繳費通知單列印")},
                   {QStringLiteral("a\"b\\c"), QStringLiteral("tab\tline\ncr\r\x01")},
                   {QStringLiteral("😀𠀋"), QStringLiteral("1500")}}),
    };
    for (const ResultSet& result : results) {
        const qsizetype size = Encode_Result(result).size();
        EXPECT_TRUE(Admits(result, size)) << size;
        EXPECT_FALSE(Admits(result, size - 1)) << size;
    }
}

TEST(AnswerMeter, RefusesTheRowAfterMaxRowsAndSaysWhichBound) {
    AnswerMeter rows(AnswerBounds{2, 1 << 20}, {QStringLiteral("A")});
    EXPECT_TRUE(rows.Add_Row({QStringLiteral("1")}));
    EXPECT_TRUE(rows.Add_Row({QStringLiteral("2")}));
    EXPECT_FALSE(rows.Add_Row({QStringLiteral("3")}));
    EXPECT_EQ(rows.Refusal().code, WireError::TooLarge);
    EXPECT_TRUE(rows.Refusal().message.contains(QStringLiteral("2 筆")));

    AnswerMeter bytes(AnswerBounds{1000, 100}, {QStringLiteral("A")});
    EXPECT_FALSE(bytes.Has_Room_For_Text(200));  // asked before the text is copied
    EXPECT_TRUE(bytes.Refusal().message.contains(QStringLiteral("100 位元組")));
}

}  // namespace
