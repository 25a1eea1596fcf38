// Envelope notices (optTYPE_1, optTYPE_5): one record of WK_KP63370_2 per student. What was
// received shows as a negative item "已繳" in the first slot without a description; envelope 2
// prints each item's remark instead of the notice messages and spells the month in words.

#include "notice/engine/fee_collection.h"
#include "notice/engine/field_names.h"
#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_run.h"

namespace kp::notice {

// The walk hands each student's figures to the lambda, which fills and appends one record; a
// Status it returns for a failed append goes back to the walk.
NoticeResult Build_Envelope_Notices(const NoticeInputs& in, const ProgressReporter& progress) {
    NoticeRun run(in, workdb::Layout_WK_KP63370_2(), progress);
    if (const Status started = run.Start(); !started) return run.Fail(started.error());

    const bool envelope_1 = in.options.optTYPE_1;
    // optTYPE_1 wins when both options are set. With neither, the record gets no month text and no
    // message fields.
    const bool envelope_2 = !envelope_1 && in.options.optTYPE_5;
    // "099/05" → "099年05月"
    const QString month_words =
        QString(in.txtFEE_YM_ST).replace(QLatin1Char('/'), QStringLiteral("年")) +
        QStringLiteral("月");
    // The other rules keep their defaults: room for 12 items, which matches the slot loops below,
    // no separate Z2 total, and a student who needs a 13th slot is left out.
    const FigureRules rules{.items = {.with_remark = envelope_2}};
    const Status walked = run.Walk_Students(rules, [&](const GridRow& row, int,
                                                       const StudentFigures& figures) {
        const StudentItems& items = figures.items;
        const std::int64_t received = figures.Received();
        workdb::WorkRecord record = run.New_Record();
        // Numbered from the run's own record count; the number the walk passes in is ignored.
        record.Set(u"sort_NO", std::int64_t{run.Records() + 1});
        record.Set(u"BRANCH_DESC", in.School_Name);
        record.Set(u"CLASS_NAME_CHI", figures.class_names);
        record.Set(u"PAY_DATE", in.txtFEE_DUE_DATE);
        record.Set(u"STUD_NO", row.stud_no);
        record.Set(u"NAME_CHI", row.stud_name);
        bool received_written = false;
        for (int slot = 1; slot <= 12; ++slot) {
            const std::size_t i = static_cast<std::size_t>(slot - 1);
            // Slots past the end of the list read as an empty item, so the received amount can
            // follow the last one: with three described items and 500 received, slot 4 gets -500.
            // When all twelve slots have a description no line shows it, and only PAY_AMT_1
            // reflects the deduction.
            const FeeItem item = i < items.slot_list.size() ? items.slot_list[i] : FeeItem{};
            if (!item.description.isEmpty()) {
                record.Set(Amount_Field(slot), item.amount);
                record.Set(Description_Field(slot), item.description);
            } else if (received > 0 && !received_written) {
                record.Set(Amount_Field(slot), -received);
                record.Set(Description_Field(slot), QStringLiteral("已繳"));
                received_written = true;
            }
        }
        // PAY_AMT_1 is what remains to be paid and PAY_AMT_2 the full fees: fees of 3000 with 500
        // received give 2500 and 3000.
        record.Set(u"PAY_AMT_1", items.fee_total - received);
        record.Set(u"PAY_AMT_2", items.fee_total);
        if (envelope_1) {
            record.Set(u"FEE_YM", in.txtFEE_YM_ST);
            for (int i = 0; i < 10; ++i)
                record.Set(Message_Field(i + 1), in.txtFEE_REMK_DESC[static_cast<std::size_t>(i)]);
        } else if (envelope_2) {
            record.Set(u"FEE_YM", month_words);
            record.Set(u"FEE_YY", Fee_Year_Text(in.txtFEE_YM_ST));
            record.Set(u"FEE_MM", Fee_Month_Text(in.txtFEE_YM_ST));
            // Remark n goes to message field n, so it stays beside item n; this form therefore
            // fills twelve message fields where envelope 1 fills ten. Slots without an item get an
            // empty text.
            for (int slot = 1; slot <= 12; ++slot) {
                const std::size_t i = static_cast<std::size_t>(slot - 1);
                record.Set(Message_Field(slot),
                           i < items.slot_list.size() ? items.slot_list[i].remark : QString());
            }
        }
        return run.Append(record);
    });
    // The run is finished only after a complete walk; an error from any student ends it through
    // Fail.
    return walked ? run.Finish() : run.Fail(walked.error());
}

}  // namespace kp::notice
