#pragma once
// Small text functions the forms and queries share: removing slashes and pieces, trimming
// blanks, byte lengths in code page 950, and taking delimited tokens off the front or the back
// of a text. All of them run in time linear in their input, whatever it holds, so that a
// pasted or corrupted 100,000-character text cannot stall a form.

#include <QString>

namespace kp {

// The text with every "/" removed; every other character, blanks included, stays in order.
QString Strip_Slash(const QString& text);

// The text without leading and trailing blanks (U+0020 only; tabs and ideographic spaces
// stay, as the suite's own trimming does).
QString Trim_Blanks(const QString& text);

// The length of the text in bytes in code page 950: an ASCII character 1, a Chinese character
// 2, a character the code page lacks (an unpaired surrogate too) 1, as its "?" stand-in.
qsizetype Byte_Len(const QString& value);

// The text with every occurrence of piece removed, scanning from the left without overlap
// ("aaa" less "aa" is "a"). An empty piece returns the text unchanged.
QString Remove_Text(const QString& text, const QString& piece = QStringLiteral(" "));

// The options bit of Split_Token that searches from the end.
inline constexpr int kSplitFromEnd = 4;

// Takes one token off text and returns it; the delimiter may be any length and is matched
// exactly (case-sensitive); repeated delimiters give empty tokens.
// - Forward (options without kSplitFromEnd): the part before the first delimiter; text keeps
//   what follows that delimiter.
// - From the end (kSplitFromEnd): the part after the last delimiter; text keeps what stands
//   before it.
// Without the delimiter in text, returns the whole text and empties text (both directions).
// An empty delimiter is a programming slip: shows "參考字串不可以空白！" (critical icon, the
// application's name as title), returns empty text and leaves text as it was.
QString Split_Token(QString& text, const QString& delimiter = QStringLiteral(" "), int options = 0);

}  // namespace kp
