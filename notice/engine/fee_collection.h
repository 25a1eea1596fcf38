#pragma once
// The common fee collection: one student's fee items of the month, the class names, the
// advance payment and the payments received, read through the data gateway.
// Collect_Student_Figures combines these steps with each builder's rules (room for items, the
// Z2 rule, item remarks).
// Every read can fail; the error then carries "查詢資料時發生錯誤：" and the gateway's words.

#include "notice/engine/fee_sql.h"
#include "platform/core/expected.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kp::notice {

// One item slot of a notice.
struct FeeItem {
    QString kind;
    QString description;
    std::int64_t amount = 0;
    QString remark;  // envelope 2: REMK2
};

struct ItemRules {
    int room = 12;                    // slots with room for a description and an amount
    bool z2_rule = false;             // a positive Z2 row goes to the Z2 total, not a slot
    bool with_remark = false;         // read REMK2 into each slot (envelope 2)
    bool overflow_leaves_out = true;  // a row for slot room + 1 leaves the student out;
                                      // otherwise it is counted but not kept
};

struct StudentItems {
    // The slots in use, slot n at index n − 1. A positive Z2 row that came last leaves its
    // cleared slot here (empty description, amount 0), as the printed forms show it.
    std::vector<FeeItem> slot_list;
    std::int64_t fee_total = 0;  // every amount kept in or counted beside the slot_list
    std::int64_t z2_total = 0;   // positive Z2 amounts (z2_rule only)
    bool too_many = false;       // a row would need slot room + 1: the student is left out
};

// The item query and the item list (C4 to C6). Stops reading at the row that would need a
// slot beyond the room when overflow_leaves_out is set.
Expected<StudentItems> Collect_Items(const ItemQuery& query, const ItemRules& rules);

// The advance payment of the month (C7), always limited to the row's class.
Expected<std::int64_t> Advance_Payment(const QString& branch, const QString& class_no,
                                       const QString& stud_no, const QString& fee_ym);

// Merged collection: the names of the student's classes joined by "," (a Null name leaves a
// bare ","), or, first_only, the first name that is neither Null nor empty.
Expected<QString> Class_Names(const QString& branch, const QString& stud_no, const QString& fee_ym,
                              bool first_only);

// What was paid in the month under the payment condition (C9).
Expected<std::int64_t> Paid_Amount(const QString& payment_condition, const QString& fee_ym);

// What was paid on the last payment date of the month (C10); 0 without payments.
Expected<std::int64_t> Last_Payment_Amount(const QString& payment_condition, const QString& fee_ym);

}  // namespace kp::notice
