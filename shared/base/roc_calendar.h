#pragma once
// The ROC (Minguo) calendar as the clerk types and reads it: ROC year = Western year − 1911,
// written with two or three digits (93 for 2004, 113 for 2024). The server keeps Western
// year-months "YYYYMM"; the screen shows "YYY/MM" and "YYY/MM/DD". These functions convert
// between the forms and check what was typed. None raises an error: malformed input gives
// empty text (Format_Roc_YM: its input without slashes) or a failed check.
//
// Digits are taken by character and lengths counted in code page 950 bytes, so a Chinese
// character in the input counts twice when the formatters classify it.

#include <QString>

namespace kp {

// ROC year-month digits of a Western year-month ("200401" → "9301", "2024/03" → "11303",
// "2004" → "93"); empty text when the input, slashes and blanks removed, has fewer than 4
// characters. The year is written with at least two digits; what follows it stays as it is.
QString To_Roc_YM(const QString& text);

// ROC date digits of a Western date ("20240315" → "1130315"); empty text under 5 characters.
QString To_Roc_Date(const QString& text);

// Western "YYYYMM" of a ROC year-month ("113/03" → "202403", "9301" → "200401"); empty text
// when the trimmed input has fewer than 4 characters or fewer than 2 besides slashes.
QString To_West_YM(const QString& text);

// Display form of year-month digits by byte length: 4 → "YY/MM", 5 → "YYY/MM" (a leading "0"
// dropped first: "09301" → "93/01"), 6 → "YYYY/MM"; any other length gives the input with its
// slashes removed ("1130315" stays "1130315").
QString Format_Roc_YM(const QString& text);

// Display form of date digits by byte length: 6 → "YY/MM/DD", 7 → "YYY/MM/DD" (a leading "0"
// dropped first: "0930115" → "93/01/15"), 8 → "YYYY/MM/DD"; any other length gives empty text.
// An empty or blank input comes back unchanged.
QString Format_Roc_Date(const QString& text);

// True when the text is a year-month with year ≥ 1 and month 1 … 12: the month is the last
// two characters, the year what stands before them ("113/03" is valid, "113/3" is not).
bool Is_Valid_YM(const QString& text);

// The flag Check_Roc_Date reports through: "N" when the last date it tested was valid, "Y"
// otherwise. Part of the program context: process-wide, read and written on the UI thread;
// callers set it to "N" before a check and test it for "Y" afterwards. Starts as "N".
QString& Date_Error();

// Checks a ROC date of six (YYMMDD) or seven (YYYMMDD) digits, slashes allowed: sets
// Date_Error to "N" and returns true when it names a real calendar day written the usual way
// ("113/02/29" is valid; "1130230", "1131301", "0930115" and "113-02-29" are not); otherwise
// sets "Y" and returns false.
bool Check_Roc_Date(const QString& text);

}  // namespace kp
