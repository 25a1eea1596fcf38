#pragma once
// One row of a result as it arrives, for readers that take rows one at a time instead of
// holding the whole result: every field a view of its text (numbers in their decimal form),
// Null kept apart from empty text. The views are valid only until the next row arrives.

#include "platform/core/expected.h"

#include <QStringView>

#include <functional>
#include <span>

namespace kp::platform {

struct FieldView {
    QStringView text;  // empty for Null
    bool null = false;
};

using RowView = std::span<const FieldView>;

// Takes each row in order; a returned error stops the reading and is passed on.
using RowSink = std::function<Status(RowView row)>;

}  // namespace kp::platform
