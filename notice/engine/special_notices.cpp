// Special-edition envelope and receipt notices (optTYPE_II_1, optTYPE_II_2): one compact
// record of WK_KP63370_2 per student, six charge lines and two deduction lines, what was
// received as the deduction "已繳", and what is still owed in figures and in words. A student
// whose notice does not fit is left out and named at the end, never cut.

#include "notice/engine/fee_collection.h"
#include "notice/engine/field_names.h"
#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_run.h"
#include "shared/base/amounts.h"
#include "shared/base/roc_calendar.h"

namespace kp::notice {
namespace {

constexpr std::size_t kItemRoom = 12;
constexpr std::size_t kChargeLines = 6;
constexpr std::size_t kDeductionLines = 2;

}  // namespace

NoticeResult Build_Special_Notices(const NoticeInputs& in, const ProgressReporter& progress) {
    NoticeRun run(in, workdb::Layout_WK_KP63370_2(), progress);
    if (const Status started = run.Start(); !started) return run.Fail(started.error());

    const QString fee_ym = To_West_YM(in.txtFEE_YM_ST);
    const FeeWayFilter fee_way{in.chkFEE_WAY_1, in.chkFEE_WAY_2};
    const ItemRules rules{static_cast<int>(kItemRoom), false, false, true};
    int n = 0;
    for (const GridRow& row : in.rows) {
        if (!row.Counts_For_Printing()) continue;
        run.Show_Progress(++n);
        const QString name = Without_Line_Breaks(row.stud_name);

        auto items = Collect_Items(
            {in.Branch, row.class_no, row.stud_no, fee_ym, fee_way, in.optTOGETHER_Y, false},
            rules);
        if (!items) return run.Fail(items.error());
        if (items->too_many) {  // more than 12 item rows
            run.Leave_Out(row.stud_no, name);
            continue;
        }
        const auto advance = Advance_Payment(in.Branch, row.class_no, row.stud_no, fee_ym);
        if (!advance) return run.Fail(advance.error());
        QString class_name = row.class_name;
        if (in.optTOGETHER_Y) {
            const auto first = Class_Names(in.Branch, row.stud_no, fee_ym, true);
            if (!first) return run.Fail(first.error());
            class_name = *first;
        }
        const QString condition =
            Payment_Condition(in.Branch, row.stud_no, row.class_no, fee_way, in.optTOGETHER_Y);
        const auto paid = Paid_Amount(condition, fee_ym);
        if (!paid) return run.Fail(paid.error());
        const std::int64_t received = *advance + *paid;

        std::vector<FeeItem>& slot_list = items->slot_list;
        if (received != 0) {
            if (slot_list.size() >= kItemRoom) {
                run.Leave_Out(row.stud_no, name);
                continue;
            }
            slot_list.push_back(FeeItem{QString(), QStringLiteral("已繳"), -received, QString()});
        }
        std::vector<const FeeItem*> charges;
        std::vector<const FeeItem*> deductions;
        for (const FeeItem& item : slot_list) {
            if (item.description.isEmpty()) continue;
            if (item.amount > 0) charges.push_back(&item);
            if (item.amount < 0) deductions.push_back(&item);
        }
        if (charges.size() > kChargeLines || deductions.size() > kDeductionLines) {
            run.Leave_Out(row.stud_no, name);
            continue;
        }

        const std::int64_t owed = items->fee_total - received;
        workdb::WorkRecord record = run.New_Record();
        record.Set(u"sort_NO", std::int64_t{run.Records() + 1});
        record.Set(u"BRANCH_DESC", in.School_Name + QLatin1Char(' ') + in.txtFEE_YM_ST);
        record.Set(u"CLASS_NAME_CHI", class_name);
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
        record.Set(u"PAY_AMT_2", items->fee_total);
        for (int i = 0; i < 10; ++i)
            record.Set(Message_Field(i + 1), in.txtFEE_REMK_DESC[static_cast<std::size_t>(i)]);
        record.Set(u"AMT_DESC_12", To_Chinese_Amount(static_cast<double>(owed)));
        if (const Status stored = run.Append(record); !stored) return run.Fail(stored.error());
    }
    return run.Finish();
}

}  // namespace kp::notice
