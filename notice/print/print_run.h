#pragma once
// The print run behind "列印": count the ticked students, let the printed form's builder fill
// its work table, ask for page margins, save the due date, and drive the report engine with
// the form's template, formulas and margins. A function of the form's values; the builder,
// the margins dialog and the status bar come in through PrintRunSeams, so tests and
// fee-batch run it without the form.

#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_inputs.h"
#include "notice/print/page_margins.h"
#include "platform/report/report_engine.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kp::notice {

struct PrintRunInputs {
    NoticeInputs notice;   // the grid and the form's values; Print_Count is set by the run
    QString txtPrintDate;  // special edition: print date as ROC date text
    QString txtEMP_NAME;   // special edition: the clerk who receives the money
    QString txtTitle;      // special edition: heading of the envelope
    QString Notice_Title;  // the form's title, kept when REMK.TXT has no eighth line
    QDate today = QDate::currentDate();
};

struct PrintRunSeams {
    // The notice builder (the form passes Run_Notice_Builder).
    std::function<NoticeResult(const NoticeInputs&, const ProgressReporter&)> build;
    // Shows frmPageMargins modally and returns its Margin_Result.
    std::function<MarginResult()> ask_margins;
    // Save_Due_Date of the form's due date; called only when a print really runs.
    std::function<Status()> save_due_date;
    ProgressReporter status;              // ReportStatus; may be empty
    std::function<void(bool)> hourglass;  // busy pointer on or off; may be empty
};

enum class PrintRunEnd {
    NothingSelected,  // "請先選取要列印的學生！" shown; no builder ran
    TooMany,          // more rows than the work table can number (message shown); no builder ran
    Cancelled,        // the margins dialog was cancelled; nothing printed, due date kept
    NotBuilt,         // the builder did not answer built; nothing printed
    AllLeftOut,       // every student was left out (the builder named them); nothing printed
    ReportFailed,     // the engine refused (its message shown); due date saved
    Printed,          // the preview was shown (or the export written)
};

struct PrintRunOutcome {
    PrintRunEnd end = PrintRunEnd::NothingSelected;
    int Print_Count = 0;
    QString Notice_Title;                                // the form's title after the run
    QString report_file;                                 // the template that was run
    std::vector<QString> formulas;                       // the formula texts passed, by slot
    std::optional<std::array<std::int16_t, 4>> margins;  // twips passed, when not default
    std::optional<report::PageOverflow> overflow;  // how far the pages left the paper, if they did
    std::optional<QString> report_error;
    int record_files = 0;  // the PDFs written into the engine's record folder
};

// The template of the chosen printed form, tested in the order optTYPE_1, optTYPE_2,
// optTYPE_3, optTYPE_4, optTYPE_5 (then chkTYPE_5), optTYPE_II_1, optTYPE_II_2, as a path
// relative to App_Dir ("..\Report\KP63370_1.Rpt"); empty when nothing is chosen.
QString Report_Template_For(const PrintedFormOptions& options);

// The caption of the chosen printed form on the form ("三聯單(套)", "套收費袋-2(直)", "收據",
// …), tested in the order of Report_Template_For; empty when nothing is chosen.
QString Printed_Form_Name(const PrintedFormOptions& options);

// What the preview proposes for an export of the run, without the extension: the export
// folder (as KP64480 uses), "繳費通知單_<month>_<printed form>"; the month's "/" and any other
// character a file name cannot hold become "-", and a part that is empty is left out.
QString Export_Base_Path(const NoticeInputs& notice);

// How the chosen form splits into one PDF per student: files named
// <STUD_NO>_<NAME_CHI>_<YYY-MM>, listed with 學號, 姓名, 班級 and the amount the form prints as
// due (the three students of an A4 record each on their own); nullopt when nothing is chosen.
std::optional<report::RecordFilesPlan> Record_Files_Plan_For(const PrintedFormOptions& options,
                                                             const QString& month);

// The formula texts, by slot, that the chosen form's template takes (see Report_Template_For).
std::vector<QString> Report_Formulas_For(const PrintedFormOptions& options,
                                         const PrintRunInputs& inputs, const QString& notice_title);

// The print date digits D: txtPrintDate without "/", or today as an ROC date when that
// leaves fewer than 6 characters.
QString Print_Date_Digits(const QString& txtPrintDate, const QDate& today);

// Margin_Result's top, left, right and bottom margins in twips as the print run sets them
// (Cm_To_Twips of each text's number); nullopt for the template's own ("DEFAULT").
std::optional<std::array<std::int16_t, 4>> Margin_Twips(const MarginResult& margins);

// What the print run says when the pages leave the paper: which side, by how much in cm.
QString Overflow_Message(const report::PageOverflow& overflow);

// Runs the print. Messages go through Show_Message; the engine is reset at the start of the
// report and its file name and formulas are emptied at the end. Pages that would leave the
// paper with the margins in effect are named in a message before the report runs.
PrintRunOutcome Print_Notices(const PrintRunInputs& inputs, const PrintRunSeams& seams,
                              report::ReportEngine& engine);

}  // namespace kp::notice
