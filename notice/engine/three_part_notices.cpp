// Three-part form notices (optTYPE_3, optTYPE_4): one record of WK_KP63370_4 per student,
// with the Z2 total, what was received before the last payment, the last payment and what
// is still owed, and the campus lines of REMK.TXT.

#include "notice/engine/campus_lines.h"
#include "notice/engine/fee_collection.h"
#include "notice/engine/field_names.h"
#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_run.h"

namespace kp::notice {

// Every result after the campus texts are read, failed or finished, passes through with_title and
// so carries their title. If the read itself fails, there is no title to add and the run fails
// before Start is called.
NoticeResult Build_Three_Part_Notices(const NoticeInputs& in, const ProgressReporter& progress) {
    NoticeRun run(in, workdb::Layout_WK_KP63370_4(), progress);
    const auto campus = Read_Campus_Lines(in.App_Dir);
    if (!campus) return run.Fail(campus.error());
    const auto with_title = [&](NoticeResult result) {
        result.notice_title = campus->title;
        return result;
    };
    if (const Status started = run.Start(); !started) return with_title(run.Fail(started.error()));

    const FigureRules rules{.items = {.z2_rule = true}, .last_payment = true, .advance_last = true};
    const Status walked =
        run.Walk_Students(rules, [&](const GridRow& row, int, const StudentFigures& figures) {
            const StudentItems& items = figures.items;
            workdb::WorkRecord record = run.New_Record();
            // Numbered before the append below, so the first student gets 1 when no record has
            // been counted yet.
            record.Set(u"sort_NO", std::int64_t{run.Records() + 1});
            record.Set(u"HEAD", in.cboHEAD);
            record.Set(u"BRANCH_DESC", in.School_Name + QLatin1Char(' ') + in.txtFEE_YM_ST);
            record.Set(u"FEE_YY", Fee_Year_Text(in.txtFEE_YM_ST));
            record.Set(u"FEE_MM", Fee_Month_Text(in.txtFEE_YM_ST));
            record.Set(u"CLASS_NAME_CHI", figures.class_names);
            record.Set(u"PAY_DATE", in.txtFEE_DUE_DATE);
            record.Set(u"STUD_NO", row.stud_no);
            record.Set(u"NAME_CHI", row.stud_name);
            // The lists count from 0 and the record's numbered fields from 1, so slot_list[0] goes
            // to the fields of slot 1. The remark, header and message loops below shift by one in
            // the same way.
            for (std::size_t i = 0; i < items.slot_list.size(); ++i) {
                const int slot = static_cast<int>(i) + 1;
                record.Set(Amount_Field(slot), items.slot_list[i].amount);
                record.Set(Description_Field(slot), items.slot_list[i].description);
            }
            record.Set(u"PAY_AMT_1", items.fee_total);
            record.Set(u"PAY_AMT_2", items.z2_total);
            // The five amounts balance: 1 + 2 = 3 + 5 + 4. With fees of 5000, a Z2 total of 500
            // and 3000 received, of which 1000 came last, PAY_AMT_3 is 2000, PAY_AMT_5 is 1000 and
            // PAY_AMT_4 is 5000 + 500 - 3000 = 2500. Change one formula and the others must
            // follow.
            record.Set(u"PAY_AMT_3", figures.Received() - figures.last_paid);
            for (std::size_t i = 0; i < campus->remarks.size(); ++i)
                record.Set(Remark_Field(static_cast<int>(i) + 1), campus->remarks[i]);
            for (std::size_t i = 0; i < campus->headers.size(); ++i)
                record.Set(Head_Field(static_cast<int>(i) + 1), campus->headers[i]);
            record.Set(u"PAY_AMT_4", items.fee_total + items.z2_total - figures.Received());
            record.Set(u"PAY_AMT_5", figures.last_paid);
            for (int i = 0; i < 10; ++i)
                record.Set(Message_Field(i + 1), in.txtFEE_REMK_DESC[static_cast<std::size_t>(i)]);
            // The append's status goes back to Walk_Students, whose own status decides between
            // Finish and Fail below.
            return run.Append(record);
        });
    return with_title(walked ? run.Finish() : run.Fail(walked.error()));
}

}  // namespace kp::notice
