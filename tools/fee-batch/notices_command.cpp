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
#include "notice/form_logic/due_date.h"
#include "notice/form_logic/remark_codes.h"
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

void Print_Error(const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }

// An option the run cannot use, told on a line of its own.
Error Usage_Failure(const QString& line) {
    Print_Error(line);
    return Error{ErrorCode::BadInput, line};
}

// A query after start-up that failed: whatever broke under it (the connection too), the run
// failed.
Error Query_Failure(const Error& error) {
    const QString text = QStringLiteral("查詢資料時發生錯誤：\r\n") + error.message;
    Show_Message(text, kNoticeCaption, MessageIcon::Critical);
    return Error{ErrorCode::QueryFailed, text};
}

// How a print run that did not print ended, its message already shown.
Status Run_End(notice::PrintRunEnd end) {
    switch (end) {
        case notice::PrintRunEnd::Printed:
        case notice::PrintRunEnd::AllLeftOut:  // the left-out students were named; no PDF
            return {};
        case notice::PrintRunEnd::NothingSelected:
            return Error{ErrorCode::NothingToDo, QStringLiteral("請先選取要列印的學生！")};
        case notice::PrintRunEnd::TooMany:
            return Error{ErrorCode::TooLarge, QStringLiteral("選取的學生太多")};
        case notice::PrintRunEnd::Cancelled:
        case notice::PrintRunEnd::NotBuilt:
            break;
        case notice::PrintRunEnd::ReportFailed:
            return Error{ErrorCode::FileFailed, QStringLiteral("通知單無法輸出")};
    }
    return Error{ErrorCode::QueryFailed, QStringLiteral("通知單未能產生")};
}

// The print run into the PDF of --pdf, with the special edition's fields as the form's load
// sets them when not given (the user's name, today's date).
Status Print_To_Pdf(const NoticesRequest& r, const notice::NoticeInputs& inputs) {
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
    const auto build = [&](const notice::NoticeInputs& in, const ProgressReporter& progress) {
        notice::NoticeResult result = notice::Run_Notice_Builder(in, progress);
        if (result.built)
            printed = in.Print_Count - static_cast<int>(result.built->left_out.size());
        return result;
    };
    TerminalProgress progress;
    const auto outcome = notice::Print_Notices_To_Pdf(run, batch, build, progress.Reporter());
    // Margins that would take the pages off the paper: the option is wrong.
    if (!outcome) return Usage_Failure(outcome.error().message);
    if (outcome->end != notice::PrintRunEnd::Printed) return Run_End(outcome->end);
    if (r.pdf_dir) {
        std::printf("%s\n", batch.pdf_dir.toUtf8().constData());
        Print_Error(
            QStringLiteral("已匯出 %1 個 PDF 檔及 notices.csv。").arg(outcome->record_files));
        return {};
    }
    std::printf("%s\n", batch.pdf.toUtf8().constData());
    // For whoever runs it by hand; the path alone stays on standard output.
    Print_Error(QStringLiteral("已列印 %1 位學生的通知單。").arg(printed));
    return {};
}

}  // namespace

Status Run_Notices(const QStringList& arguments) {
    const auto parsed = Parse_Notices_Arguments(arguments, QCoreApplication::applicationDirPath());
    if (!parsed) {
        Print_Error(parsed.error().message);
        Print_Error(Notices_Usage());
        return parsed.error();
    }
    const NoticesRequest& r = *parsed;
    if (r.help) {
        std::printf("%s\n", Notices_Usage().toUtf8().constData());
        return {};
    }
    if (r.margins) {
        if (!r.pdf && !r.pdf_dir)
            return Usage_Failure(
                QStringLiteral("fee-batch notices: --margins needs --pdf or --pdf-dir"));
        // Refused as the dialog refuses, before anything is built.
        if (const auto margins = notice::Margins_From_Option(*r.margins); !margins)
            return Usage_Failure(margins.error().message);
    }

    if (const Status started = Start_Up(QStringLiteral("KP63370"), r.user_id, r.user_name, r.branch,
                                        r.school_name, r.app_dir);
        !started)
        return started;

    notice::NoticeInputs inputs;
    inputs.work_database =
        r.work_database.isEmpty() ? notice::Work_Database_Path() : r.work_database;
    // Its message was shown.
    if (Status made = notice::Recreate_Work_Tables(inputs.work_database); !made) return made;

    inputs.Branch = r.branch;
    inputs.School_Name = r.school_name;
    inputs.App_Dir = r.app_dir;
    inputs.txtFEE_YM_ST = r.month;
    inputs.txtFEE_DUE_DATE =
        r.due_date.value_or(notice::Read_Due_Date(r.app_dir).value_or(QString()));
    inputs.cboHEAD = r.head;
    inputs.chkFEE_WAY_1 = r.criteria.chkFEE_WAY_1;
    inputs.chkFEE_WAY_2 = r.criteria.chkFEE_WAY_2;
    inputs.optTOGETHER_Y = r.criteria.optTOGETHER_Y;
    inputs.options = r.options;
    if (r.remark_code) {
        const auto lines = notice::Load_Remark_Texts(*r.remark_code);
        if (!lines) return Query_Failure(lines.error());
        inputs.txtFEE_REMK_DESC = *lines;
    }

    const auto students = notice::Query_Students(r.criteria);
    if (!students) {
        if (students.error().code != ErrorCode::BadInput) return Query_Failure(students.error());
        Show_Message(students.error().message, kNoticeCaption, MessageIcon::Exclamation);
        return students.error();
    }
    inputs.rows = *students;
    for (notice::GridRow& row : inputs.rows) row.mark = QStringLiteral("v");
    inputs.Print_Count = notice::Count_Print_Rows(inputs.rows);
    if (inputs.Print_Count == 0) {
        const QString text = QStringLiteral("請先選取要列印的學生！");
        Show_Message(text, QStringLiteral("檢查"), MessageIcon::Information);
        return Error{ErrorCode::NothingToDo, text};
    }
    if (const int most = notice::Max_Print_Count(inputs.options); inputs.Print_Count > most) {
        const QString text = notice::Too_Many_Students_Message(inputs.Print_Count, most);
        Show_Message(text, QStringLiteral("檢查"), MessageIcon::Information);
        return Error{ErrorCode::TooLarge, text};
    }

    if (r.pdf || r.pdf_dir) return Print_To_Pdf(r, inputs);
    TerminalProgress progress;
    const notice::NoticeResult result = notice::Run_Notice_Builder(inputs, progress.Reporter());
    // The builder has said why; to a script a run that stops after start-up failed (1),
    // whatever broke under it.
    if (!result.built) return Error{ErrorCode::QueryFailed, result.built.error().message};
    std::printf("%s\n", inputs.work_database.toUtf8().constData());
    return {};
}

}  // namespace kp::batch
