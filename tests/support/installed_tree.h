#pragma once
// An installed tree in a fresh temporary folder, shaped as the suite installs the programs:
//
//   <root>/EXEFILE/   App_Dir: connect.TXT, DUE_DATE.TXT, REMK.TXT
//   <root>/Report/    templates, Enc.rpt
//   <root>/說明/       the help document
//
// Files are written in code page 950 with CRLF, as the suite writes them.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kp::test {

class InstalledTree {
public:
    InstalledTree();  // the three folders, empty

    bool ok() const { return ok_; }
    QString Root() const { return root_.path(); }
    QString Exe_Dir() const { return Root() + QStringLiteral("/EXEFILE/"); }  // App_Dir
    QString Report_Dir() const { return Root() + QStringLiteral("/Report/"); }

    // Writes lines to the file at relative_path under the root ("EXEFILE/REMK.TXT").
    Status Write_Lines(const QString& relative_path, const QStringList& lines) const;

    // connect.TXT in EXEFILE with the one line given.
    Status Write_Connect(const QString& first_line) const;

private:
    QTemporaryDir root_;
    bool ok_ = false;
};

}  // namespace kp::test
