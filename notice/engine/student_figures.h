#pragma once
// One student's figures for his notice: the common fee collection for one row of the grid,
// the same steps for the four builders, each with its own rules. The items first; a student
// whose items do not fit is left out before anything else is read for him; then the advance
// payment, the class names and the payments, in the order the builder has always read them.

#include "notice/engine/fee_collection.h"
#include "notice/engine/notice_inputs.h"
#include "platform/core/expected.h"

#include <QString>

#include <cstdint>

namespace kp::notice {

struct FigureRules {
    ItemRules items;
    bool first_class_name = false;  // merged: the first class name instead of the joined list
    bool last_payment = false;      // read what was paid on the last payment date (C10)
    // The three-part form reads the advance payment after the payments, not before them.
    bool advance_last = false;
};

struct StudentFigures {
    // items.too_many: the student is left out, and nothing else was read for him.
    StudentItems items;
    std::int64_t advance = 0;
    QString class_names;  // merged: read from the server; separate: the row's class name
    std::int64_t paid = 0;
    std::int64_t last_paid = 0;  // 0 without last_payment

    bool Left_Out() const { return items.too_many; }
    std::int64_t Received() const { return advance + paid; }
};

// The figures of the row's student for the fee month, collection mode and ways of collection
// of inputs; the first read that fails ends them with its error.
Expected<StudentFigures> Collect_Student_Figures(const NoticeInputs& inputs, const GridRow& row,
                                                 const FigureRules& rules);

}  // namespace kp::notice
