#pragma once
// What one sheet of a workbook format can hold, and the check each writer makes before it
// writes anything.

#include "platform/core/expected.h"
#include "platform/workbook/sheet.h"

#include <QString>

namespace kp::workbook {

struct SheetLimits {
    int rows = 0;
    int columns = 0;
    int text_length = 32767;  // characters (UTF-16 units) in one cell
    QString format_name;      // as the message names the format
};

// Fails, naming the format and its limits, when the sheet has more rows or columns than the
// format holds (its merged ranges included), a cell text longer than the limit, or a sheet
// name that is empty or longer than 31 characters.
Status Check_Sheet_Limits(const Sheet& sheet, const SheetLimits& limits);

}  // namespace kp::workbook
