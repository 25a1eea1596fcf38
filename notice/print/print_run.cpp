// The print run.

#include "notice/print/print_run.h"

#include "notice/print/cm_to_twips.h"
#include "platform/report/formula.h"
#include "shared/base/amounts.h"
#include "shared/base/export_folder.h"
#include "shared/base/messages.h"
#include "shared/base/roc_calendar.h"
#include "shared/base/text_files.h"
#include "shared/base/text_helpers.h"
#include "shared/data/gateway.h"

#include <QStringList>

namespace kp::notice {
namespace {

// The 2.54 makes this a floating-point division. It serves the way back from twips to centimetres
// in Overflow_Message.
constexpr double kTwipsPerCm = 1440 / 2.54;

}  // namespace

// The first option set wins, and chkTYPE_5 counts only under optTYPE_5. Record_Files_Plan_For
// recognises forms by the endings of these file names, so a renamed template must be changed there
// too.
QString Report_Template_For(const PrintedFormOptions& o) {
    const char* file = o.optTYPE_1      ? "KP63370_1.Rpt"
                       : o.optTYPE_2    ? "KP63370_2.Rpt"
                       : o.optTYPE_3    ? "KP63370_3.Rpt"
                       : o.optTYPE_4    ? "KP63370_4.Rpt"
                       : o.optTYPE_5    ? (o.chkTYPE_5 ? "KP63370_52.Rpt" : "KP63370_5.Rpt")
                       : o.optTYPE_II_1 ? "KP63370_7.Rpt"
                       : o.optTYPE_II_2 ? "KP63370_6.Rpt"
                                        : nullptr;
    return file ? QStringLiteral("..\\Report\\") + QLatin1String(file) : QString();
}

// Export_Base_Path puts this caption into the export name, so a changed caption changes the
// proposed file name as well.
QString Printed_Form_Name(const PrintedFormOptions& o) {
    const char16_t* name = o.optTYPE_1   ? u"套收費袋-1"
                           : o.optTYPE_2 ? u"A4(左右)"
                           : o.optTYPE_3 ? u"三聯單(不套)"
                           : o.optTYPE_4 ? u"三聯單(套)"
                           : o.optTYPE_5 ? (o.chkTYPE_5 ? u"套收費袋-2(直)" : u"套收費袋-2")
                           : o.optTYPE_II_1 ? u"收費袋"
                           : o.optTYPE_II_2 ? u"收據"
                                            : u"";
    return QString::fromUtf16(name);
}

QString Export_Base_Path(const NoticeInputs& notice) {
    QStringList parts{QStringLiteral("繳費通知單")};
    for (const QString& part : {notice.txtFEE_YM_ST.trimmed(), Printed_Form_Name(notice.options)}) {
        // Skipped before the join, so a missing part leaves no doubled "_". Month "113/03" with
        // the receipt gives "繳費通知單_113-03_收據"; a blank month gives "繳費通知單_收據".
        if (part.isEmpty()) continue;
        parts << report::Safe_File_Name_Part(part);
    }
    return Export_Folder() + QLatin1Char('/') + parts.join(QLatin1Char('_'));
}

std::optional<report::RecordFilesPlan> Record_Files_Plan_For(const PrintedFormOptions& o,
                                                             const QString& month) {
    const QString form = Report_Template_For(o);
    if (form.isEmpty()) return std::nullopt;
    const bool a4 = form.endsWith(QStringLiteral("KP63370_2.Rpt"));
    const bool three_part = form.endsWith(QStringLiteral("KP63370_3.Rpt")) ||
                            form.endsWith(QStringLiteral("KP63370_4.Rpt"));
    report::RecordFilesPlan plan;
    // The A4 sheet's second and third notices carry X and Y (their totals x and y).
    if (a4) plan.student_suffixes = {QString(), QStringLiteral("X"), QStringLiteral("Y")};
    plan.name_fields = {QStringLiteral("STUD_NO"), QStringLiteral("NAME_CHI")};
    QString digits = month.trimmed();
    digits.remove(QLatin1Char('/'));
    // "113/03" becomes "11303" and then "113-03". With any other digit count the trimmed month is
    // kept as typed.
    plan.name_tail =
        digits.size() == 5 ? digits.left(3) + QLatin1Char('-') + digits.mid(3) : month.trimmed();
    // The total the form prints as what is still to pay: 應繳金額 of the envelopes, the
    // special edition and the three-part form, 尚應繳金額 of the A4 notice, 實收金額 of the
    // receipt.
    const bool net_of_paid = a4 || three_part;
    plan.columns = {{QStringLiteral("學號"), QStringLiteral("STUD_NO")},
                    {QStringLiteral("姓名"), QStringLiteral("NAME_CHI")},
                    {QStringLiteral("班級"), QStringLiteral("CLASS_NAME_CHI")},
                    {QStringLiteral("應繳金額"),
                     net_of_paid ? QStringLiteral("PAY_AMT_4") : QStringLiteral("PAY_AMT_1")}};
    return plan;
}

// today is a parameter, so the fallback does not read the clock here. "113/03/05" gives "1130305";
// "99/3/5" leaves only "9935" and is replaced by today.
QString Print_Date_Digits(const QString& txtPrintDate, const QDate& today) {
    const QString digits = Remove_Text(txtPrintDate, QStringLiteral("/"));
    if (digits.size() >= 6) return digits;
    return To_Roc_Date(today.toString(QStringLiteral("yyyyMMdd")));
}

// The position in the returned vector is the formula slot that Print_Notices fills, so the order
// of the entries matters.
std::vector<QString> Report_Formulas_For(const PrintedFormOptions& o, const PrintRunInputs& inputs,
                                         const QString& notice_title) {
    using report::Formula_Text;
    const bool ordinary = o.optTYPE_1 || o.optTYPE_2 || o.optTYPE_3 || o.optTYPE_4 || o.optTYPE_5;
    if (ordinary) {
        // optTYPE_1 and optTYPE_2 come before optTYPE_3 in Report_Template_For, so the title is
        // passed only when the template really is the third one.
        if (!o.optTYPE_1 && !o.optTYPE_2 && o.optTYPE_3) {
            return {Formula_Text(QStringLiteral("Title"), notice_title)};
        }
        return {};
    }
    const QString d = Print_Date_Digits(inputs.txtPrintDate, inputs.today);
    if (o.optTYPE_II_1) {
        return {Formula_Text(QStringLiteral("EMP_NAME"), inputs.txtEMP_NAME),
                Formula_Text(QStringLiteral("YYY"), Format_Roc_Date(d)),
                Formula_Text(QStringLiteral("TITLE"), Nz_Trim(inputs.txtTitle))};
    }
    if (o.optTYPE_II_2) {
        // The date is cut from the right, so the year may have two or three digits: "1130305"
        // gives 113, 03, 05 and "990305" gives 99, 03, 05. Print_Date_Digits accepts typed digits
        // only from 6 characters up.
        return {Formula_Text(QStringLiteral("EMP_NAME"), inputs.txtEMP_NAME),
                Formula_Text(QStringLiteral("YYY"), d.left(d.size() - 4)),
                Formula_Text(QStringLiteral("MM"), d.mid(d.size() - 4, 2)),
                Formula_Text(QStringLiteral("DD"), d.right(2))};
    }
    return {};
}

// Entry 0, the "OK", is not looked at here; callers settle a cancelled answer first. The result
// keeps the order top, left, right, bottom, by which they index it.
std::optional<std::array<std::int16_t, 4>> Margin_Twips(const MarginResult& margins) {
    if (margins[1] == kMarginDefault) return std::nullopt;
    std::array<std::int16_t, 4> twips{};
    for (size_t i = 0; i < 4; ++i) {
        const float cm = static_cast<float>(Numeric_Value(margins[i + 1]));
        // The narrowing to 16 bits relies on the limits in Check_Margins: the largest margin, 27
        // cm, is 15307 twips, well under 32767.
        twips[i] = static_cast<std::int16_t>(Cm_To_Twips(cm));
    }
    return twips;
}

QString Overflow_Message(const report::PageOverflow& overflow) {
    QStringList sides;
    const std::pair<const char16_t*, int> passed[] = {{u"上", overflow.top},
                                                      {u"左", overflow.left},
                                                      {u"右", overflow.right},
                                                      {u"下", overflow.bottom}};
    for (const auto& [side, twips] : passed) {
        // Only sides that are passed get named: 283 twips at the top reads "上側超出 0.50 公分".
        if (twips > 0)
            sides << QStringLiteral("%1側超出 %2 公分")
                         .arg(QString::fromUtf16(side))
                         .arg(twips / kTwipsPerCm, 0, 'f', 2);
    }
    return QStringLiteral("版面超出紙張：") + sides.join(QStringLiteral("，")) +
           QStringLiteral("；超出的部分不會印出，請調整邊界。");
}

// Every exit before the hourglass goes on leaves the engine and the due date untouched. After that
// point the run continues to the cleanup behind engine.Run(), whatever fails on the way.
PrintRunOutcome Print_Notices(const PrintRunInputs& inputs, const PrintRunSeams& seams,
                              report::ReportEngine& engine) {
    PrintRunOutcome outcome;
    outcome.Notice_Title = inputs.Notice_Title;
    auto status = [&](const Progress& progress) { Report(seams.status, progress); };
    // Calling an empty std::function throws, and this seam may be empty.
    auto hourglass = [&](bool on) {
        if (seams.hourglass) seams.hourglass(on);
    };

    // Worked on as a copy because inputs is const and the builder needs the count set in it.
    NoticeInputs notice = inputs.notice;
    notice.Print_Count = Count_Print_Rows(notice.rows);
    outcome.Print_Count = notice.Print_Count;
    // outcome.end already starts as NothingSelected, so this exit sets nothing.
    if (notice.Print_Count == 0) {
        Show_Message(QStringLiteral("請先選取要列印的學生！"), QStringLiteral("檢查"),
                     MessageIcon::Information);
        return outcome;
    }
    if (const int most = Max_Print_Count(notice.options); notice.Print_Count > most) {
        Show_Message(Too_Many_Students_Message(notice.Print_Count, most), QStringLiteral("檢查"),
                     MessageIcon::Information);
        outcome.end = PrintRunEnd::TooMany;
        return outcome;
    }

    const NoticeResult result = seams.build(notice, seams.status);
    // Taken over before the exits below, so a cancelled or unbuilt run also reports the builder's
    // title.
    if (result.notice_title) outcome.Notice_Title = *result.notice_title;

    // Margin_Result starts empty; only the dialog fills it.
    const MarginResult margins = seams.ask_margins();
    // Tested before result.built: if the builder failed and the clerk also cancels, the run ends
    // as Cancelled, not NotBuilt.
    if (margins[0] != kMarginOk) {
        outcome.end = PrintRunEnd::Cancelled;
        return outcome;
    }
    if (!result.built) {
        status({});
        outcome.end = PrintRunEnd::NotBuilt;
        return outcome;
    }
    // Both conditions are needed: no records and nobody named as left out still goes on to the
    // engine.
    if (result.built->records == 0 && !result.built->left_out.isEmpty()) {
        // The builder named every one of them; an empty report would only add "沒有資料".
        status({});
        outcome.end = PrintRunEnd::AllLeftOut;
        return outcome;
    }

    hourglass(true);
    // A failed save is shown but does not stop the printing, and the outcome does not record it.
    if (auto saved = seams.save_due_date(); !saved) {
        Show_Message(saved.error().message, QStringLiteral("注意"), MessageIcon::Exclamation);
    }
    // Must come before the settings below, which have to last until Run.
    engine.Reset();
    const PrintedFormOptions& o = notice.options;
    outcome.report_file = Suite_Path(notice.App_Dir + Report_Template_For(o));
    engine.Set_Report_File_Name(outcome.report_file);
    outcome.formulas = Report_Formulas_For(o, inputs, outcome.Notice_Title);
    for (size_t slot = 0; slot < outcome.formulas.size(); ++slot) {
        (void)engine.Set_Formula(int(slot), outcome.formulas[slot]);
    }
    // For "DEFAULT" no margin is set and outcome.margins stays empty, so the template's own
    // margins hold.
    if (const auto twips = Margin_Twips(margins)) {
        engine.Set_Top_Margin((*twips)[0]);
        engine.Set_Left_Margin((*twips)[1]);
        engine.Set_Right_Margin((*twips)[2]);
        engine.Set_Bottom_Margin((*twips)[3]);
        outcome.margins = twips;
    }
    // A template that cannot be read fails the run below with the engine's own message.
    if (const auto overflow = engine.Page_Overflow(); overflow && overflow->Any()) {
        // Asked only once the template and margins are set, as both decide the result. Here it is
        // a warning and the report still runs; Print_Notices_To_Pdf refuses the same case before
        // it gets this far.
        outcome.overflow = *overflow;
        // The busy pointer is taken off while the message waits for an answer.
        hourglass(false);
        Show_Message(Overflow_Message(*overflow), QStringLiteral("檢查"), MessageIcon::Exclamation);
        hourglass(true);
    }
    engine.Set_Window_State(report::WindowState::Maximized);
    engine.Set_Export_Name(Export_Base_Path(notice));
    engine.Set_Record_Files(Record_Files_Plan_For(o, notice.txtFEE_YM_ST));
    // An export lays out and writes its pages one at a time, told here as the builders tell
    // theirs; the preview lays out only the pages the clerk looks at.
    engine.Set_Progress([&status](int done, int total) {
        status({.done = done, .total = total, .text = QStringLiteral("報表產生中... ")});
    });
    // The status is kept and examined only after the cleanup, so a failed run also leaves the
    // engine without callback, file name and formulas.
    const Status ran = engine.Run();
    // The callback refers to the local status, and the engine outlives this function, so it must
    // not stay behind.
    engine.Set_Progress({});
    engine.Set_Report_File_Name(QString());
    // Empties every slot the engine has, not just those filled above.
    for (int slot = 0; slot < report::ReportEngine::kFormulaSlots; ++slot) {
        (void)engine.Set_Formula(slot, QString());
    }
    hourglass(false);
    status({});
    // Shown after the pointer and status line are restored, so the message does not appear under a
    // busy pointer.
    if (!ran) {
        Show_Message(ran.error().message, QStringLiteral("列印"), MessageIcon::Exclamation);
        outcome.report_error = ran.error().message;
        outcome.end = PrintRunEnd::ReportFailed;
        return outcome;
    }
    outcome.record_files = engine.Record_Files_Written();
    outcome.end = PrintRunEnd::Printed;
    return outcome;
}

}  // namespace kp::notice
