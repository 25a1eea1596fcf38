#pragma once
// The campus's own lines of the three-part form, kept in REMK.TXT beside the program: three
// remark lines, four header lines and the report title (line 8), one a line in code page 950.
// The three-part builder prints them; the campus-information form edits them.

#include "platform/core/expected.h"

#include <QString>

#include <array>
#include <optional>

namespace kp::notice {

struct CampusLines {
    std::array<QString, 3> remarks;  // lines 1 to 3 → REMK_01 … REMK_03
    std::array<QString, 4> headers;  // lines 4 to 7 → HEAD_01 … HEAD_04
    std::optional<QString> title;    // line 8, when the file has one: Notice_Title
};

// The lines of App_Dir + "REMK.TXT" (name matched without regard to case); missing lines are
// empty, lines beyond the eighth are ignored, and without the file every line is empty.
// Fails when the file is there but cannot be read, so that no notice goes out without the
// campus's lines.
Expected<CampusLines> Read_Campus_Lines(const QString& app_dir);

// Rewrites REMK.TXT with exactly eight lines (no title: an empty eighth), but only when it
// exists: without it nothing is written and the answer is NothingToDo, with the words to
// tell the clerk; a failed write is FileFailed, and the old file is then left as it was.
Status Save_Campus_Lines(const QString& app_dir, const CampusLines& campus);

}  // namespace kp::notice
