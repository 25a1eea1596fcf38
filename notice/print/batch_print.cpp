// The headless print run.

#include "notice/print/batch_print.h"

#include "notice/engine/print_work_tables.h"
#include "notice/print/margins_option.h"

namespace kp::notice {

Expected<PrintRunOutcome> Print_Notices_To_Pdf(
    const PrintRunInputs& inputs, const BatchPrint& batch,
    const std::function<NoticeResult(const NoticeInputs&, const StatusReporter&)>& build,
    const StatusReporter& status) {
    MarginResult margins{kMarginOk, kMarginDefault, {}, {}, {}};
    if (!batch.margins.isEmpty()) {
        auto given = Margins_From_Option(batch.margins);
        if (!given) return given.error();
        margins = *given;
    }
    PrintRunInputs run = inputs;
    if (run.notice.work_database.isEmpty()) run.notice.work_database = Work_Database_Path();
    report::ReportEngine engine(run.notice.work_database);
    if (auto s = engine.Set_Export(QStringLiteral("pdf"), batch.pdf); !s) return s.error();

    PrintRunSeams seams;
    seams.build = build;
    seams.ask_margins = [margins] { return margins; };
    seams.status = status;
    seams.save_due_date = [&]() -> Status {
        return batch.save_due_date ? batch.save_due_date() : Status{};
    };
    return Print_Notices(run, seams, engine);
}

}  // namespace kp::notice
