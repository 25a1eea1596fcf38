// Special-edition envelope and receipt notices (optTYPE_II_1, optTYPE_II_2): one compact
// record of WK_KP63370_2 per student, six charge lines and two deduction lines, what was
// received as the deduction "已繳", and what is still owed in figures and in words. A student
// whose notice does not fit is left out and named at the end, never cut.

#include "notice/engine/fee_collection.h"
#include "notice/engine/field_names.h"
#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_run.h"
#include "shared/base/amounts.h"

namespace kp::notice {
namespace {

// Room for all items together, the "已繳" line included. It is checked apart from the two line
// limits below, because items without a description or amount take up room here but no printed
// line.
constexpr std::size_t kItemRoom = 12;
constexpr std::size_t kChargeLines = 6;
constexpr std::size_t kDeductionLines = 2;

}  // namespace

NoticeResult Build_Special_Notices(const NoticeInputs& in, const ProgressReporter& progress) {
    NoticeRun run(in, workdb::Layout_WK_KP63370_2(), progress);
    // Fail may be called on a run that did not get through Start; it shows the message and closes
    // whatever was opened.
    if (const Status started = run.Start(); !started) return run.Fail(started.error());

    // More than 12 item rows leave the student out.
    const FigureRules rules{.items = {.room = static_cast<int>(kItemRoom)},
                            .first_class_name = true};
    const Status walked =
        run.Walk_Students(rules, [&](const GridRow& row, int, StudentFigures& figures) -> Status {
            const QString name = Without_Line_Breaks(row.stud_name);
            const std::int64_t received = figures.Received();
            std::vector<FeeItem>& slot_list = figures.items.slot_list;
            // Advance payment and payments together become one negative item: 3000 received is
            // listed as -3000. With nothing received no line is added, so twelve items still pass
            // here, while twelve items and a payment would make thirteen and leave the student
            // out.
            if (received != 0) {
                if (slot_list.size() >= kItemRoom) {
                    run.Leave_Out(row.stud_no, name);
                    return {};
                }
                slot_list.push_back(FeeItem{.kind = QString(),
                                            .description = QStringLiteral("已繳"),
                                            .amount = -received,
                                            .remark = QString()});
            }
            // These point into slot_list, so nothing may be added to or removed from it from here
            // on; the "已繳" item has to be in place before.
            std::vector<const FeeItem*> charges;
            std::vector<const FeeItem*> deductions;
            for (const FeeItem& item : slot_list) {
                if (item.description.isEmpty()) continue;
                if (item.amount > 0) charges.push_back(&item);
                if (item.amount < 0) deductions.push_back(&item);
            }
            // The "已繳" line takes one of the two deduction places, so a student with a payment can
            // have only one other deduction.
            if (charges.size() > kChargeLines || deductions.size() > kDeductionLines) {
                run.Leave_Out(row.stud_no, name);
                return {};
            }

            // fee_total was worked out before the "已繳" item was added, so the payment is
            // subtracted just once: 5000 in fees and 3000 received leave 2000. The result is
            // negative when more was received than charged.
            const std::int64_t owed = figures.items.fee_total - received;
            workdb::WorkRecord record = run.New_Record();
            // Numbered by stored records, not by the walk's running number, so students left out
            // make no gaps.
            record.Set(u"sort_NO", std::int64_t{run.Records() + 1});
            record.Set(u"BRANCH_DESC", in.School_Name + QLatin1Char(' ') + in.txtFEE_YM_ST);
            record.Set(u"CLASS_NAME_CHI", figures.class_names);
            record.Set(u"PAY_DATE", in.txtFEE_DUE_DATE);
            record.Set(u"STUD_NO", row.stud_no);
            record.Set(u"NAME_CHI", name);
            for (std::size_t i = 0; i < charges.size(); ++i) {
                const int line = static_cast<int>(i) + 1;
                record.Set(Amount_Field(line), charges[i]->amount);
                record.Set(Description_Field(line), charges[i]->description);
            }
            for (std::size_t i = 0; i < deductions.size(); ++i) {
                const int line = static_cast<int>(kChargeLines + i) + 1;
                record.Set(Amount_Field(line), deductions[i]->amount);
                record.Set(Description_Field(line), deductions[i]->description);
            }
            record.Set(u"PAY_AMT_1", owed);
            record.Set(u"PAY_AMT_2", figures.items.fee_total);
            for (int i = 0; i < 10; ++i)
                record.Set(Message_Field(i + 1), in.txtFEE_REMK_DESC[static_cast<std::size_t>(i)]);
            // Item lines end at 8, so field 12 is free to hold the sum owed in words.
            record.Set(u"AMT_DESC_12", To_Chinese_Amount(static_cast<double>(owed)));
            return run.Append(record);
        });
    return walked ? run.Finish() : run.Fail(walked.error());
}

}  // namespace kp::notice
