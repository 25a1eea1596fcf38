/*
 * Carries one export from the criteria to a saved workbook. Run_Receivable_Export checks the
 * criteria and calls Export, which queries, tests the table against the format's limits, writes
 * the text file, builds the sheet from the same table and saves it under a free name. A step runs
 * only when the one before it succeeded. A failure leaves through Stop, which ends the run with
 * the error already shown.
 */
#include "receivable_export.h"

#include "platform/workbook/biff_records.h"
#include "platform/workbook/workbook_writer.h"
#include "platform/workbook/xlsx_writer.h"
#include "query/engine/export_folder.h"
#include "query/engine/receivable_query.h"
#include "query/engine/receivable_sheet.h"
#include "query/engine/receivable_text.h"
#include "shared/base/messages.h"
#include "shared/base/program_captions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace kp::query {
namespace {

void Tell(const QString& text, MessageIcon icon = MessageIcon::Exclamation) {
    Show_Message(text, kQueryCaption, icon);
}

// The full path, so that the clerk can find the file whatever folder the program runs in.
QString Shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The text is shown here and the same error is returned, so a caller that gets an error must not
// show it a second time.
Error Stop(const Error& error) {
    Tell(error.message);
    return error;
}

Error Stop(ErrorCode code, const QString& message) { return Stop(Error{code, message}); }

Status Save(const workbook::Sheet& sheet, const QString& path, WorkbookFormat format) {
    return format == WorkbookFormat::Xlsx ? workbook::Save_Xlsx_Workbook(sheet, path)
                                          : workbook::Save_Workbook(sheet, path);
}

// From reading the query results to the saved workbook; the status text is cleared by the
// caller whichever way this ends.
Expected<QString> Export(const ReceivableCriteria& criteria, const ExportSettings& settings,
                         const ProgressReporter& status) {
    Report(status, {.text = QStringLiteral("資料查詢中...")});
    Expected<ReceivableTable> table = Query_Receivables(criteria);
    // Whatever broke under it (the connection too), the query failed.
    if (!table)
        return Stop(ErrorCode::QueryFailed,
                    QStringLiteral("資料查詢失敗：") + table.error().message);
    if (table->students.Count() == 0 || table->kinds.empty())
        return Stop(ErrorCode::NothingToDo, kNoData);
    // Tested before the folder or a file is touched, so a result that is too large leaves the disk
    // as it was.
    if (const Status fits = Check_Workbook_Limits(*table, settings.format); !fits)
        return Stop(fits.error());

    const QString folder = settings.folder.isEmpty() ? Export_Folder() : settings.folder;
    if (!settings.folder.isEmpty() && !Ensure_Folder(folder))
        return Stop(ErrorCode::FileFailed,
                    QStringLiteral("無法建立匯出資料夾 %1，未產生檔案。").arg(Shown(folder)));
    const QString text_path = QDir(folder).filePath(kTextFileName);
    // The text is written while the table is still whole; the sheet further down takes the table
    // over, and nothing may read it afterwards.
    const Status written = Write_Receivable_Text(text_path, *table, criteria.month_text);
    if (!written)
        return Stop(ErrorCode::FileFailed,
                    QStringLiteral("無法在資料夾 %1 建立文字檔 %2，未產生檔案。\n%3")
                        .arg(Shown(folder), kTextFileName, written.error().message));

    Report(status, {.text = QStringLiteral("產生 Excel 檔案...   ")});
    // The workbook holds what the spreadsheet's import of the file gives; the sheet is made
    // from the same table, which it takes over.
    const workbook::Sheet sheet = Receivable_Sheet(std::move(*table), criteria.month_text);
    // Choosing the name can delete the workbook of an earlier run. It therefore comes after the
    // query, the limits and the text file, and a run that stops at one of those keeps the earlier
    // workbook.
    const QString name = Choose_Workbook_Name(folder, Format_Name(settings.format));
    const QString workbook_path = QDir(folder).filePath(name);
    const Status saved = Save(sheet, workbook_path, settings.format);
    // Removed before the result of the save is looked at, so the text file goes on success and on
    // failure alike.
    QFile::remove(text_path);
    if (!saved)
        return Stop(ErrorCode::FileFailed,
                    QStringLiteral("無法在資料夾 %1 儲存活頁簿 %2，未產生檔案。\n%3")
                        .arg(Shown(folder), name, saved.error().message));

    if (settings.open_workbook && !settings.open_workbook(workbook_path))
        Tell(QStringLiteral("活頁簿已儲存於 %1\n找不到可開啟它的試算表程式，請另行開啟。")
                 .arg(Shown(workbook_path)),
             MessageIcon::Information);
    return workbook_path;
}

}  // namespace

Status Check_Workbook_Limits(const ReceivableTable& table, WorkbookFormat format) {
    const bool xlsx = format == WorkbookFormat::Xlsx;
    const int max_rows = xlsx ? workbook::xlsx::kMaxRows : workbook::biff::kMaxRows;
    const int max_columns = xlsx ? workbook::xlsx::kMaxColumns : workbook::biff::kMaxColumns;
    // Two rows go to the title and the headings: 65,534 students just fill an .xls sheet of 65,536
    // rows.
    const std::size_t rows = table.students.Count() + 2;
    // With seven student columns, 249 fee kinds make the 256 columns of an .xls sheet and 250 are
    // too many.
    const std::size_t columns = kStudentColumns + table.kinds.size();
    if (rows <= static_cast<std::size_t>(max_rows) &&
        columns <= static_cast<std::size_t>(max_columns))
        return {};
    const QLocale numbers(QLocale::English);
    return Error{ErrorCode::TooLarge,
                 QStringLiteral("查詢結果共 %1 列、%2 欄，超過 Excel 活頁簿的上限（%3 列、%4 欄），"
                                "未產生檔案。\n請以班級或費用種類縮小查詢範圍後再查詢。")
                     .arg(rows)
                     .arg(columns)
                     .arg(numbers.toString(max_rows), numbers.toString(max_columns))};
}

Expected<QString> Run_Receivable_Export(const ReceivableCriteria& criteria,
                                        const ExportSettings& settings,
                                        const ProgressReporter& status) {
    if (const Status checked = Check_Receivable_Criteria(criteria); !checked)
        return Stop(checked.error());
    Expected<QString> saved = Export(criteria, settings, status);
    // The empty report clears the status text on both outcomes. Failed criteria return earlier,
    // when no step has been reported yet.
    Report(status, {});
    return saved;
}

}  // namespace kp::query
