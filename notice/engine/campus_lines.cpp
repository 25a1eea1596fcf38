#include "campus_lines.h"

#include "shared/base/text_files.h"

#include <QFileInfo>

namespace kp::notice {

Expected<CampusLines> Read_Campus_Lines(const QString& app_dir) {
    CampusLines campus;
    const QString path = Suite_Path(app_dir + QStringLiteral("REMK.TXT"));
    if (!QFileInfo(path).isFile()) return campus;
    const auto lines = Read_Text_Lines(path);
    if (!lines) return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取 %1").arg(path)};
    const auto line = [&](qsizetype i) { return i < lines->size() ? lines->at(i) : QString(); };
    for (std::size_t i = 0; i < campus.remarks.size(); ++i)
        campus.remarks[i] = line(static_cast<qsizetype>(i));
    for (std::size_t i = 0; i < campus.headers.size(); ++i)
        campus.headers[i] = line(static_cast<qsizetype>(3 + i));
    if (lines->size() >= 8) campus.title = lines->at(7);
    return campus;
}

}  // namespace kp::notice
