#pragma once
// Column letters of the spreadsheet's A1 reference style.

#include <QString>

#include <cstdint>

namespace kp::query {

// "A" for 1, "Z" for 26, "AA" for 27, "AZ" for 52, "BA" for 53, "IV" for 256; empty text for
// 0, a negative number or one above 256 (the columns of an Excel 97-2003 sheet).
QString Get_Excel_Col(std::int16_t column);

}  // namespace kp::query
