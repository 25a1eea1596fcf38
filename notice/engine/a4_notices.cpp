// A4 notices (optTYPE_2): the ticked students dealt three to a record of WK_KP63370_3, in
// grid order, each with at most ten printed items and the totals of the three-part form plus
// the grand total PAY_AMT_T.

#include "notice/engine/fee_collection.h"
#include "notice/engine/field_names.h"
#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_run.h"

#include <array>

namespace kp::notice {
namespace {

// One of the three notices of a record; an unused one has empty texts and zero totals.
struct A4Notice {
    QString stud_no;
    QString stud_name;
    QString class_names;
    StudentItems items;
    std::int64_t advance = 0;
    std::int64_t paid = 0;
    std::int64_t last = 0;
};

struct Suffix {
    const char* fields;  // "", "X", "Y"
    const char* totals;  // "", "x", "y"
};
constexpr std::array<Suffix, 3> kSuffixes{{{"", ""}, {"X", "x"}, {"Y", "y"}}};

void Set_Notice(workdb::WorkRecord& record, const A4Notice& notice, const Suffix& suffix) {
    const QString s = QString::fromLatin1(suffix.fields);
    const QString t = QString::fromLatin1(suffix.totals);
    record.Set(QStringLiteral("STUD_NO") + s, notice.stud_no);
    record.Set(QStringLiteral("NAME_CHI") + s, notice.stud_name);
    record.Set(QStringLiteral("CLASS_NAME_CHI") + s, notice.class_names);
    for (std::size_t i = 0; i < notice.items.slot_list.size() && i < 10; ++i) {
        const FeeItem& item = notice.items.slot_list[i];
        if (item.description.isEmpty()) continue;
        const int position = static_cast<int>(i) + 1;
        record.Set(Amount_Field(position, s), item.amount);
        record.Set(Description_Field(position, s), item.description);
    }
    const StudentItems& items = notice.items;
    record.Set(QStringLiteral("PAY_AMT_1") + t, items.fee_total);
    record.Set(QStringLiteral("PAY_AMT_2") + t, items.z2_total);
    record.Set(QStringLiteral("PAY_AMT_T") + t, items.fee_total + items.z2_total);
    record.Set(QStringLiteral("PAY_AMT_3") + t, notice.advance + notice.paid - notice.last);
    record.Set(QStringLiteral("PAY_AMT_4") + t,
               items.fee_total + items.z2_total - notice.paid - notice.advance);
    record.Set(QStringLiteral("PAY_AMT_5") + t, notice.last);
}

}  // namespace

NoticeResult Build_A4_Notices(const NoticeInputs& in, const ProgressReporter& progress) {
    NoticeRun run(in, workdb::Layout_WK_KP63370_3(), progress);
    if (const Status started = run.Start(); !started) return run.Fail(started.error());

    // Items after the tenth count in the totals but are not printed, so nobody is left out
    // and every ticked row takes the next notice.
    const FigureRules rules{.items = {.room = 10, .z2_rule = true, .overflow_leaves_out = false},
                            .last_payment = true};
    std::array<A4Notice, 3> notices;

    const auto write_record = [&](int sort_no) -> Status {
        workdb::WorkRecord record = run.New_Record();
        record.Set(u"sort_NO", std::int64_t{sort_no});
        record.Set(u"BRANCH_DESC", in.School_Name + QLatin1Char(' ') + in.txtFEE_YM_ST);
        record.Set(u"PAY_DATE", in.txtFEE_DUE_DATE);
        for (std::size_t i = 0; i < notices.size(); ++i)
            Set_Notice(record, notices[i], kSuffixes[i]);
        for (int i = 0; i < 10; ++i)
            record.Set(Message_Field(i + 1), in.txtFEE_REMK_DESC[static_cast<std::size_t>(i)]);
        notices = {};
        return run.Append(record);
    };

    int dealt = 0;
    const Status walked =
        run.Walk_Students(rules, [&](const GridRow& row, int n, StudentFigures& figures) -> Status {
            dealt = n;
            A4Notice& notice = notices[static_cast<std::size_t>((n + 2) % 3)];
            notice.stud_no = row.stud_no;
            notice.stud_name = row.stud_name;
            notice.class_names = std::move(figures.class_names);
            notice.items = std::move(figures.items);
            notice.advance = figures.advance;
            notice.paid = figures.paid;
            notice.last = figures.last_paid;
            return n % 3 == 0 ? write_record(n) : Status{};
        });
    if (!walked) return run.Fail(walked.error());
    if (dealt % 3 != 0) {
        if (const Status stored = write_record(dealt + 1); !stored) return run.Fail(stored.error());
    }
    return run.Finish();
}

}  // namespace kp::notice
