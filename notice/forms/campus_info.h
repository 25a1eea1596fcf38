#pragma once
// The campus's own texts for the three-part form, kept in REMK.TXT beside the program: three
// remark lines, four header lines and the title, one a line in code page 950. The campus-
// information form reads and writes them; the three-part builder reads them.

#include "platform/core/expected.h"

#include <QString>

#include <array>
#include <optional>

namespace kp::notice {

// The eight lines in file order: remarks 1-3, headers 1-4, title.
struct CampusInfo {
    std::array<QString, 8> lines;
};

// REMK.TXT in app_dir (name matched without regard to case). Missing lines are empty, lines
// beyond the eighth are ignored. nullopt when the file does not exist or cannot be read.
std::optional<CampusInfo> Load_Campus_Info(const QString& app_dir);

// Rewrites REMK.TXT with exactly eight lines, but only when it exists: returns false and
// writes nothing when it does not, true when written, the error when writing failed (the
// old file is then left as it was).
Expected<bool> Save_Campus_Info(const QString& app_dir, const CampusInfo& info);

}  // namespace kp::notice
