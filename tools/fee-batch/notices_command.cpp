// fee-batch notices: the notice program's road without its windows. Start-up and the
// permission check for KP63370, the work tables made afresh as the form's load makes them,
// the student query with the criteria, every row that counts ticked, the printed form's
// builder, and the path of the work database on standard output; with --pdf, the print run
// instead: the builder, the margins of --margins (checked as the dialog checks them), the due
// date saved, and the notices rendered through the form's template into the PDF, whose path
// is printed; with --pdf-dir, one PDF per student and notices.csv in that folder, whose path
// is printed and the count of files told.

#include "batch_commands.h"
#include "notices_options.h"
#include "terminal_progress.h"

#include "notice/engine/notice_builders.h"
#include "notice/engine/print_work_tables.h"
#include "notice/engine/student_query.h"
#include "notice/forms/due_date.h"
#include "notice/forms/remark_codes.h"
#include "notice/print/batch_print.h"
#include "notice/print/margins_option.h"
#include "shared/base/messages.h"
#include "shared/base/program_captions.h"
#include "shared/data/program_context.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace kp::batch {
namespace {

void Print_Error(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

void Fail(const QString& text) {
    Show_Message(text, kNoticeCaption, MessageIcon::Critical);
}

// The print run into the PDF of --pdf, with the special edition's fields as the form's load
// sets them when not given (the user's name, today's date).
int Print_To_Pdf(const NoticesRequest& r, const notice::NoticeInputs& inputs) {
    notice::PrintRunInputs run;
    run.notice = inputs;
    run.txtEMP_NAME = r.emp_name.value_or(r.user_name);
    run.txtPrintDate = r.print_date.value_or(QString());
    run.txtTitle = r.title;
    notice::BatchPrint batch;
    if (r.pdf_dir) {
        batch.pdf_dir = QFileInfo(*r.pdf_dir).absoluteFilePath();
    } else {
        batch.pdf = QFileInfo(*r.pdf).absoluteFilePath();
    }
    batch.margins = r.margins.value_or(QString());
    batch.save_due_date = [&] {
        return notice::Save_Due_Date(inputs.App_Dir, inputs.txtFEE_DUE_DATE);
    };
    int printed = 0;
    const auto build = [&](const notice::NoticeInputs& in, const notice::StatusReporter& status) {
        notice::NoticeResult built = notice::Run_Notice_Builder(in, status);
        printed = in.Print_Count - static_cast<int>(built.left_out.size());
        return built;
    };
    TerminalProgress progress;
    const auto outcome = notice::Print_Notices_To_Pdf(run, batch, build, progress.Reporter());
    if (!outcome) {
        Print_Error(outcome.error().message);
        return kExitUsage;
    }
    switch (outcome->end) {
        case notice::PrintRunEnd::Printed:
            if (r.pdf_dir) {
                std::printf("%s\n", batch.pdf_dir.toUtf8().constData());
                Print_Error(QStringLiteral("已匯出 %1 個 PDF 檔及 notices.csv。")
                                .arg(outcome->record_files));
                return kExitDone;
            }
            std::printf("%s\n", batch.pdf.toUtf8().constData());
            // For whoever runs it by hand; the path alone stays on standard output.
            Print_Error(QStringLiteral("已列印 %1 位學生的通知單。").arg(printed));
            return kExitDone;
        case notice::PrintRunEnd::AllLeftOut:
            return kExitDone;  // the left-out students were named; there is no PDF
        case notice::PrintRunEnd::NothingSelected:
            return kExitNoData;
        case notice::PrintRunEnd::TooMany:
        case notice::PrintRunEnd::Cancelled:
        case notice::PrintRunEnd::NotBuilt:
        case notice::PrintRunEnd::ReportFailed:
            break;
    }
    return kExitFailed;
}

}  // namespace

int Run_Notices(const QStringList& arguments) {
    const auto parsed = Parse_Notices_Arguments(arguments, QCoreApplication::applicationDirPath());
    if (!parsed) {
        Print_Error(parsed.error().message);
        Print_Error(Notices_Usage());
        return kExitUsage;
    }
    const NoticesRequest& r = *parsed;
    if (r.help) {
        std::printf("%s\n", Notices_Usage().toUtf8().constData());
        return kExitDone;
    }
    if (r.margins) {
        if (!r.pdf && !r.pdf_dir) {
            Print_Error(QStringLiteral("fee-batch notices: --margins needs --pdf or --pdf-dir"));
            return kExitUsage;
        }
        // Refused as the dialog refuses, before anything is built.
        if (const auto margins = notice::Margins_From_Option(*r.margins); !margins) {
            Print_Error(margins.error().message);
            return kExitUsage;
        }
    }

    if (const int started = Start_Up(QStringLiteral("KP63370"), r.user_id, r.user_name, r.branch,
                                     r.school_name, r.app_dir);
        started != kExitDone)
        return started;

    notice::NoticeInputs inputs;
    inputs.work_database =
        r.work_database.isEmpty() ? notice::Work_Database_Path() : r.work_database;
    if (!notice::Recreate_Work_Tables(inputs.work_database)) return kExitFailed;

    inputs.Branch = r.branch;
    inputs.School_Name = r.school_name;
    inputs.App_Dir = r.app_dir;
    inputs.txtFEE_YM_ST = r.month;
    inputs.txtFEE_DUE_DATE = r.due_date.value_or(notice::Read_Due_Date(r.app_dir).value_or(QString()));
    inputs.cboHEAD = r.head;
    inputs.chkFEE_WAY_1 = r.criteria.chkFEE_WAY_1;
    inputs.chkFEE_WAY_2 = r.criteria.chkFEE_WAY_2;
    inputs.optTOGETHER_Y = r.criteria.optTOGETHER_Y;
    inputs.options = r.options;
    if (r.remark_code) {
        const auto lines = notice::Load_Remark_Texts(*r.remark_code);
        if (!lines) {
            Fail(QStringLiteral("查詢資料時發生錯誤：\r\n") + lines.error().message);
            return kExitFailed;
        }
        inputs.txtFEE_REMK_DESC = *lines;
    }

    const auto students = notice::Query_Students(r.criteria);
    if (!students) {
        Fail(QStringLiteral("查詢資料時發生錯誤：\r\n") + students.error().message);
        return kExitFailed;
    }
    if (!students->ran) return kExitFailed;
    inputs.rows = students->rows;
    for (notice::GridRow& row : inputs.rows) row.mark = QStringLiteral("v");
    inputs.Print_Count = notice::Count_Print_Rows(inputs.rows);
    if (inputs.Print_Count == 0) {
        Show_Message(QStringLiteral("請先選取要列印的學生！"), QStringLiteral("檢查"),
                     MessageIcon::Information);
        return kExitNoData;
    }
    if (const int most = notice::Max_Print_Count(inputs.options); inputs.Print_Count > most) {
        Show_Message(notice::Too_Many_Students_Message(inputs.Print_Count, most),
                     QStringLiteral("檢查"), MessageIcon::Information);
        return kExitFailed;
    }

    if (r.pdf || r.pdf_dir) return Print_To_Pdf(r, inputs);
    TerminalProgress progress;
    const notice::NoticeResult result = notice::Run_Notice_Builder(inputs, progress.Reporter());
    if (!result.built) return kExitFailed;
    std::printf("%s\n", inputs.work_database.toUtf8().constData());
    return kExitDone;
}

}  // namespace kp::batch
