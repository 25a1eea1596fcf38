/*
 * Maps the lines of one text file by position onto CampusLines and back: indexes 0 to 2 are
 * remarks, 3 to 6 headers and 7 the title. Both functions find the file through Remk_Path, but an
 * absent file is a plain empty result for the reader and an error for the writer. A change of line
 * order has to be made in both.
 */
#include "campus_lines.h"

#include "shared/base/text_files.h"

#include <QFileInfo>
#include <QStringList>

namespace kp::notice {
namespace {

// Read as REMK.TXT and written as REMK.txt by the suite; Suite_Path finds either.
QString Remk_Path(const QString& app_dir) {
    // The name is appended as it is, so app_dir must already end with a separator.
    return Suite_Path(app_dir + QStringLiteral("REMK.TXT"));
}

}  // namespace

Expected<CampusLines> Read_Campus_Lines(const QString& app_dir) {
    CampusLines campus;
    const QString path = Remk_Path(app_dir);
    if (!QFileInfo(path).isFile()) return campus;
    const auto lines = Read_Text_Lines(path);
    if (!lines) return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取 %1").arg(path)};
    // A short file reads as empty texts here instead of indexing past its end.
    const auto line = [&](qsizetype i) { return i < lines->size() ? lines->at(i) : QString(); };
    for (std::size_t i = 0; i < campus.remarks.size(); ++i)
        campus.remarks[i] = line(static_cast<qsizetype>(i));
    for (std::size_t i = 0; i < campus.headers.size(); ++i)
        campus.headers[i] = line(static_cast<qsizetype>(3 + i));
    // Seven lines leave the title unset, while a blank eighth line sets it to an empty text.
    // Saving an unset title writes that blank line, so the next read finds it set.
    if (lines->size() >= 8) campus.title = lines->at(7);
    return campus;
}

Status Save_Campus_Lines(const QString& app_dir, const CampusLines& campus) {
    const QString path = Remk_Path(app_dir);
    if (!QFileInfo(path).isFile())
        return Error{ErrorCode::NothingToDo, QStringLiteral("找不到 REMK.TXT，園所資訊未存檔。")};
    QStringList lines;
    for (const QString& remark : campus.remarks) lines << remark;
    for (const QString& header : campus.headers) lines << header;
    lines << campus.title.value_or(QString());
    return Write_Text_Lines(path, lines);
}

}  // namespace kp::notice
