/*
 * Makes the folders of an installed tree and writes text files into them by relative path.
 */
#include "installed_tree.h"

#include "shared/base/text_files.h"

#include <QDir>

namespace kp::test {

InstalledTree::InstalledTree() {
    QDir root(root_.path());
    // Validity is tested first: an invalid QTemporaryDir has an empty path, which QDir takes as
    // the current directory.
    ok_ = root_.isValid() && root.mkpath(QStringLiteral("EXEFILE")) &&
          root.mkpath(QStringLiteral("Report")) && root.mkpath(QStringLiteral("說明"));
}

Status InstalledTree::Write_Lines(const QString& relative_path, const QStringList& lines) const {
    return Write_Text_Lines(root_.filePath(relative_path), lines);
}

Status InstalledTree::Write_Connect(const QString& first_line) const {
    return Write_Lines(QStringLiteral("EXEFILE/connect.TXT"), {first_line});
}

}  // namespace kp::test
