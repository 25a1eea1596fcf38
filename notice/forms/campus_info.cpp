/*
 * Loads and saves the eight campus text lines as one fixed array, whose order is the order in the
 * file. Both directions find the file through Remk_Path.
 */
#include "campus_info.h"

#include "shared/base/text_files.h"

#include <QFileInfo>

namespace kp::notice {
namespace {

// Read as REMK.TXT and written as REMK.txt by the suite; Suite_Path finds either.
QString Remk_Path(const QString& app_dir) { return Suite_Path(app_dir + QStringLiteral("REMK.TXT")); }

}  // namespace

std::optional<CampusInfo> Load_Campus_Info(const QString& app_dir) {
    const std::optional<QStringList> lines = Read_Text_Lines(Remk_Path(app_dir));
    if (!lines) return std::nullopt;
    CampusInfo info;
    // Both limits count: a short file leaves the remaining entries empty, and a long one must not
    // run past the array.
    for (qsizetype i = 0; i < lines->size() && i < 8; ++i) info.lines[i] = (*lines)[i];
    return info;
}

Expected<bool> Save_Campus_Info(const QString& app_dir, const CampusInfo& info) {
    const QString path = Remk_Path(app_dir);
    // Tested before writing, because Write_Text_Lines would otherwise create the file.
    if (!QFileInfo(path).isFile()) return false;
    QStringList lines;
    for (const QString& line : info.lines) lines << line;
    if (Status written = Write_Text_Lines(path, lines); !written) return written.error();
    return true;
}

}  // namespace kp::notice
