// The headless print run.

#include "notice/print/batch_print.h"

#include "notice/engine/print_work_tables.h"
#include "notice/engine/program_title.h"
#include "notice/print/margins_option.h"
#include "shared/base/text_files.h"

#include <QFile>

namespace kp::notice {

Expected<PrintRunOutcome> Print_Notices_To_Pdf(
    const PrintRunInputs& inputs, const BatchPrint& batch,
    const std::function<NoticeResult(const NoticeInputs&, const ProgressReporter&)>& build,
    const ProgressReporter& status) {
    MarginResult margins{kMarginOk, kMarginDefault, {}, {}, {}};
    if (!batch.margins.isEmpty()) {
        auto given = Margins_From_Option(batch.margins);
        if (!given) return given.error();
        margins = *given;
    }
    PrintRunInputs run = inputs;
    if (run.notice.work_database.isEmpty()) run.notice.work_database = Work_Database_Path();
    report::ReportEngine engine(run.notice.work_database, kProgramTitle);
    if (!batch.pdf_dir.isEmpty()) {
        engine.Set_Record_Folder(batch.pdf_dir);
    } else if (auto s = engine.Set_Export(QStringLiteral("pdf"), batch.pdf); !s) {
        return s.error();
    }

    // Nobody sees a batch run's pages: a page that would leave the paper is refused as a
    // margin out of range is, before anything is built.
    engine.Set_Report_File_Name(
        Suite_Path(run.notice.App_Dir + Report_Template_For(run.notice.options)));
    if (const auto twips = Margin_Twips(margins)) {
        engine.Set_Top_Margin((*twips)[0]);
        engine.Set_Left_Margin((*twips)[1]);
    }
    if (const auto overflow = engine.Page_Overflow(); overflow && overflow->Any())
        return Error{ErrorCode::BadInput, Overflow_Message(*overflow)};

    PrintRunSeams seams;
    seams.build = build;
    seams.ask_margins = [margins] { return margins; };
    seams.status = status;
    seams.save_due_date = [&]() -> Status {
        return batch.save_due_date ? batch.save_due_date() : Status{};
    };
    PrintRunOutcome outcome = Print_Notices(run, seams, engine);
    // This run wrote no PDF; a file of that name from an earlier run must not pass for it.
    if (outcome.end == PrintRunEnd::AllLeftOut && !batch.pdf.isEmpty()) QFile::remove(batch.pdf);
    return outcome;
}

}  // namespace kp::notice
