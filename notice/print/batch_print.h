#pragma once
// The print run without the form, for fee-batch: the margins come from a command-line option
// instead of the dialog and the pages go to a PDF file instead of the preview.

#include "notice/print/print_run.h"

#include <QString>

#include <functional>

namespace kp::notice {

struct BatchPrint {
    QString pdf;      // the file to write, or empty with pdf_dir
    QString margins;  // "TOP,LEFT,RIGHT,BOTTOM" in cm; empty: the template's own
    // Save_Due_Date as the program calls it when a print really runs; empty: not saved.
    std::function<Status()> save_due_date;
    QString pdf_dir;  // instead of pdf: one PDF per student and their list, into this folder
};

// Checks the margins first (a refusal is returned as the dialog's message, and pages that
// would leave the paper with them as Overflow_Message, before anything is built), then runs
// the print run with inputs.notice.work_database (or the work database
// of this machine) and writes the PDF. The outcome tells how the run ended; messages of the
// builder and the engine go through Show_Message as in the program. When every student was
// left out no PDF is written, and a file at that path is removed. With pdf_dir the files go
// there all or none (see platform/report/record_files.h).
Expected<PrintRunOutcome> Print_Notices_To_Pdf(
    const PrintRunInputs& inputs, const BatchPrint& batch,
    const std::function<NoticeResult(const NoticeInputs&, const ProgressReporter&)>& build,
    const ProgressReporter& status = {});

}  // namespace kp::notice
