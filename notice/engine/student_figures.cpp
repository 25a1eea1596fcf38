/*
 * Reads one student's figures step by step and stops at the first read that fails. The items come
 * first and decide whether anything more is read; class names and payments follow, with the
 * advance payment before or after them as the rules ask.
 */
#include "student_figures.h"

#include "notice/engine/fee_sql.h"
#include "shared/base/roc_calendar.h"

namespace kp::notice {

Expected<StudentFigures> Collect_Student_Figures(const NoticeInputs& in, const GridRow& row,
                                                 const FigureRules& rules) {
    // The lookups work on the Western month: 113/03 is 202403, since 113 + 1911 = 2024.
    const QString fee_ym = To_West_YM(in.txtFEE_YM_ST);
    const FeeWayFilter fee_way{.chkFEE_WAY_1 = in.chkFEE_WAY_1, .chkFEE_WAY_2 = in.chkFEE_WAY_2};
    const ItemQuery query{.branch = in.Branch,
                          .class_no = row.class_no,
                          .stud_no = row.stud_no,
                          .fee_ym = fee_ym,
                          .fee_way = fee_way,
                          .merged = in.optTOGETHER_Y,
                          .with_remark = rules.items.with_remark};
    auto items = Collect_Items(query, rules.items);
    if (!items) return items.error();
    StudentFigures figures;
    figures.items = std::move(*items);
    // Being left out is a success, not an error; the caller has to ask Left_Out() before using the
    // other figures, which still have their starting values.
    if (figures.Left_Out()) return figures;

    // Called from exactly one of the two advance_last tests below, so the advance payment is read
    // once. It uses the row's own class number in merged collection too.
    const auto read_advance = [&]() -> Status {
        const auto advance = Advance_Payment(in.Branch, row.class_no, row.stud_no, fee_ym);
        if (!advance) return advance.error();
        figures.advance = *advance;
        return {};
    };
    if (!rules.advance_last) {
        if (const Status read = read_advance(); !read) return read.error();
    }
    figures.class_names = row.class_name;
    if (in.optTOGETHER_Y) {
        const auto names = Class_Names(in.Branch, row.stud_no, fee_ym, rules.first_class_name);
        if (!names) return names.error();
        figures.class_names = *names;
    }
    // Both payment lookups share this condition, so the last payment is sought under the same
    // class and way-of-collection filter as the total.
    const QString condition =
        Payment_Condition(in.Branch, row.stud_no, row.class_no, fee_way, in.optTOGETHER_Y);
    const auto paid = Paid_Amount(condition, fee_ym);
    if (!paid) return paid.error();
    figures.paid = *paid;
    if (rules.last_payment) {
        const auto last = Last_Payment_Amount(condition, fee_ym);
        if (!last) return last.error();
        figures.last_paid = *last;
    }
    if (rules.advance_last) {
        if (const Status read = read_advance(); !read) return read.error();
    }
    return figures;
}

}  // namespace kp::notice
