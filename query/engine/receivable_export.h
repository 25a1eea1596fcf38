#pragma once
// The one operation of KP64480, headless: check the criteria, run the receivable query, write
// the text file, turn it into the workbook KP64480.xls (or the first free KP64480_<i>.xls;
// .xlsx in that format), delete the text file and open the workbook. The form and fee-batch call it
// with plain inputs; everything the clerk must be told goes through Show_Message with the form's
// caption as title.

#include "platform/core/expected.h"
#include "query/engine/export_format.h"
#include "query/engine/receivable_criteria.h"
#include "query/engine/receivable_table.h"
#include "shared/base/progress.h"

#include <QString>

#include <functional>

namespace kp::query {

struct ExportSettings {
    // Where the text file and the workbook go; empty for Export_Folder().
    QString folder;
    // Opens the saved workbook in the desktop's spreadsheet program and answers whether one
    // started; empty to leave the workbook closed (tests, batch runs).
    std::function<bool(const QString& path)> open_workbook;
    WorkbookFormat format = WorkbookFormat::Xls;
};

// Ok when one sheet of the format holds the table; otherwise TooLarge with the message that
// says so (.xls: more than 65,536 lines of text or 256 columns; .xlsx: 1,048,576 and 16,384).
Status Check_Workbook_Limits(const ReceivableTable& table,
                             WorkbookFormat format = WorkbookFormat::Xls);

// Runs the whole operation (see the file comment) and returns the saved workbook's path.
// Every failure is shown here (exclamation icon) and returned with its code: BadInput for the
// checks' texts, NothingToDo for "無資料！", QueryFailed for a failing query, TooLarge for a
// table over the limits, FileFailed for the folder, the text file or the workbook (the
// message names the folder; no file is left behind). A workbook that no spreadsheet program
// could open is saved all the same (information icon, naming the saved file). Progress: the
// steps "資料查詢中..." and "產生 Excel 檔案...   ", without a count, and one without words
// at the end.
Expected<QString> Run_Receivable_Export(const ReceivableCriteria& criteria,
                                        const ExportSettings& settings,
                                        const ProgressReporter& status);

}  // namespace kp::query
