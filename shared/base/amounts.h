#pragma once
// Numbers and amounts as the clerk sees them: the numeric value of a text (how every number
// read from the server or typed in a box is taken), amounts as 32-bit signed integers rounded
// halves to even, the "#,###" amount text of the screens and exports, and an amount in capital
// Chinese numerals for receipts.
//
// Rounding is always halves to the even neighbour (2.5 → 2, 3.5 → 4, -2.5 → -2), never
// dependent on the floating-point environment.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kp {

// The number formed by the text's leading sign, digits and decimal point; blanks, tabs and
// line feeds anywhere are skipped; 0 when there is none. Reading stops at the first other
// character or at a second decimal point: "113/" → 113, "/3" → 0, " - 1 2.5" → -12.5,
// "1.2.3" → 1.2, "1,500" → 1, "1e3" → 1. No exponents, no hexadecimal. A number beyond the
// range of a double gives ±infinity, which Round_Amount refuses.
double Numeric_Value(QStringView text);

// The whole number nearest to value, halves to even. Infinity and NaN come back unchanged.
double Round_Half_Even(double value);

// The amount of value: rounded halves to even, as a 32-bit signed integer. nullopt when the
// rounded value lies outside −2,147,483,648 … 2,147,483,647 or value is not a number: an amount
// is refused, never clamped or wrapped, so a wrong figure cannot reach a notice.
std::optional<std::int32_t> Round_Amount(double value);

// Round_Amount of the numeric value of the text (how numbers read from the server as text
// become amounts): "" and "abc" → 0, "1500.5" → 1500; nullopt beyond the 32-bit range.
std::optional<std::int32_t> Amount_Value(const QString& text);

// The "#,###" text of value: rounded halves to even, thousands separated by ",", a leading "-"
// for a negative value, and empty text for zero (also for what rounds to zero, such as -0.4).
// Any finite double is written in full. A value that is not a finite number gives "#NUM!",
// which cannot be taken for an amount or for zero.
QString Format_Amount(double value);

// The most characters Format_Amount gives: a sign, the 309 digits of the largest double and
// their separators.
inline constexpr std::size_t kAmountTextMax = 420;

// The characters of Format_Amount(value), all ASCII, written at out, which has room for
// kAmountTextMax; answers their end. For a writer of many amounts, without a text for each.
char* Put_Amount_Text(char* out, double value);

// The amount in capital Chinese numerals ending in "元", for receipts: 1005 → "壹仟零伍元",
// 100000000 → "壹億萬元", 0 → "零元"; fractions are rounded halves to even first.
// Defined for 0 … 999,999,999,999 after rounding. A negative amount, one of 10^12 or more, or
// a value that is not a finite number gives empty text: a receipt then shows no words at all
// rather than words that read as a different amount.
QString To_Chinese_Amount(double amount);

}  // namespace kp
