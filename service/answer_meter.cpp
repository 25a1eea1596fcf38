/*
 * Keeps a running size of the encoded answer, starting from its column names: each text asked
 * about raises a provisional minimum for the current row, which Add_Row then replaces with the
 * row's encoded size.
 */
#include "answer_meter.h"

namespace kp::service {

using platform::WireError;

AnswerMeter::AnswerMeter(const AnswerBounds& bounds, const QStringList& columns)
    : bounds_(bounds), bytes_(platform::Encoded_Result_Size(columns)) {}

bool AnswerMeter::Has_Room_For_Text(qsizetype text_bytes) {
    pending_ += 2 + text_bytes;  // the quotes, and each byte at least once
    return bytes_ + pending_ <= bounds_.max_bytes;
}

bool AnswerMeter::Add_Row(const platform::Row& row) {
    pending_ = 0;
    if (++rows_ > bounds_.max_rows) {
        too_many_rows_ = true;
        return false;
    }
    // Each row after the first costs one more byte, for the separator: three rows add two.
    bytes_ += platform::Encoded_Row_Size(row) + (rows_ > 1 ? 1 : 0);
    return Fits();
}

platform::Refusal AnswerMeter::Refusal() const {
    if (too_many_rows_)
        return {WireError::TooLarge,
                QStringLiteral("查詢結果超過 %1 筆的上限").arg(bounds_.max_rows)};
    return {WireError::TooLarge,
            QStringLiteral("查詢結果超過 %1 位元組的上限").arg(bounds_.max_bytes)};
}

}  // namespace kp::service
