// The typing limit as a validator: Qt validates both the clerk's edits and the program's
// setText, but refuses only edits; setText keeps what the validator calls invalid. The
// validator tells the two apart by the undo history, which setText clears before it
// validates and every edit of the clerk has just added to.

#include "platform/widgets/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace kp::platform {
namespace {

class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit* box, int max_length)
        : QValidator(box), box_(box), max_length_(max_length), before_(box->text()) {
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString& text) { before_ = text; });
    }

    int Max_Length() const { return max_length_; }

    State validate(QString& input, int& pos) const override {
        if (input.size() <= max_length_ || input.size() <= before_.size()) return Acceptable;
        if (!box_->isUndoAvailable()) return Acceptable;  // set by the program
        // What the edit kept of the text before it, at the start and at the end; the rest is
        // what it inserted.
        const qsizetype most = before_.size();
        qsizetype head = 0;
        while (head < most && input[head] == before_[head]) ++head;
        qsizetype tail = 0;
        while (tail < most - head && input[input.size() - 1 - tail] == before_[most - 1 - tail])
            ++tail;
        const QString inserted = input.mid(head, input.size() - head - tail);
        qsizetype room = std::max<qsizetype>(0, max_length_ - head - tail);
        if (room > 0 && inserted[room - 1].isHighSurrogate()) --room;  // never half a character
        if (room == 0) return Invalid;  // nothing fits: the edit is undone
        input = input.left(head) + inserted.left(room) + input.right(tail);
        pos = static_cast<int>(head + room);
        return Acceptable;
    }

private:
    QLineEdit* box_;
    int max_length_;
    QString before_;  // the box's text before the edit being validated
};

}  // namespace

void Limit_Typing(QLineEdit* box, int max_length) {
    box->setValidator(new TypingLimit(box, max_length));
}

std::optional<int> Typing_Limit(const QLineEdit* box) {
    if (const auto* limit = dynamic_cast<const TypingLimit*>(box->validator()))
        return limit->Max_Length();
    return std::nullopt;
}

}  // namespace kp::platform
