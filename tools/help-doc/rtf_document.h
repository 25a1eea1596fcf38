#pragma once
// Turns the help document's plain-text source into RTF, a format that every word processor
// opens, also under the ".doc" name the suite has always used. The source is one paragraph a
// line: "# " title, "## " section, "- " bullet, "| a | b |" table rows (the first row of a
// table is its heading); blank lines are ignored. RTF is 7-bit, so every character outside
// ASCII is written as a \uN? escape of its UTF-16 code units.

#include <QByteArray>
#include <QString>

namespace kp::help {

// The text as RTF body text: "\", "{" and "}" escaped, tabs as \tab, anything beyond ASCII
// as \uN? (N the signed 16-bit value of each UTF-16 unit, "?" the fallback for old readers).
QByteArray Rtf_Escape(const QString& text);

// The whole RTF document for a source text. Never fails: an unknown line is a paragraph.
QByteArray Rtf_From_Source(const QString& source);

}  // namespace kp::help
