#pragma once
// The bounds of one answer, counted while its rows are read: the rows and the bytes the
// encoded answer would have (docs/remote-protocol.md). A session asks before it copies a value
// and adds each row as it comes, and stops reading at the first bound passed, so that a result
// far over max_answer is never held, whatever each engine would give.

#include "platform/db/result_set.h"
#include "platform/remote/wire_protocol.h"

#include <QStringList>

namespace kp::service {

// The most an answer may hold; a larger one is refused as too_large, never cut.
struct AnswerBounds {
    int max_rows = 200000;
    qsizetype max_bytes = 64 << 20;  // of the encoded answer
};

class AnswerMeter {
public:
    AnswerMeter(const AnswerBounds& bounds, const QStringList& columns);

    // Whether the answer so far (at first its column names alone) is within the bounds.
    bool Fits() const { return bytes_ <= bounds_.max_bytes; }

    // Whether a text of text_bytes bytes in UTF-8 may still join the row being read (its
    // encoded form is never shorter); asked before the text is copied out of the engine.
    bool Has_Room_For_Text(qsizetype text_bytes);

    // Counts a whole row; false once the answer is over either bound (then stop reading).
    bool Add_Row(const platform::Row& row);

    // Why the answer was refused, once Has_Room_For_Text or Add_Row said no.
    platform::Refusal Refusal() const;

private:
    AnswerBounds bounds_;
    qsizetype bytes_ = 0;
    qsizetype pending_ = 0;  // the lower bound of the row being read, until it is added
    int rows_ = 0;
    bool too_many_rows_ = false;
};

}  // namespace kp::service
