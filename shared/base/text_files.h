#pragma once
// The suite's small text files (connect.TXT, DUE_DATE.TXT, REMK.TXT, Enc.rpt): one value a
// line, in code page 950, found by name without regard to case because the suite's installers
// differ in case. Paths written the Windows way ("..\Report\Enc.rpt") are resolved here too.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kp {

// Resolves a path written with "\" against the platform, and each name in it without regard
// to case where a differently cased entry exists. Returns the path as it would be created
// when nothing matches.
QString Suite_Path(const QString& path);

// The lines of a text file in code page 950 (CRLF or LF); nullopt when it is missing or
// cannot be read.
std::optional<QStringList> Read_Text_Lines(const QString& path);

// The lines of text file bytes in code page 950 (CRLF or LF), as Read_Text_Lines reads them.
QStringList Text_Lines(const QByteArray& bytes);

// Writes the lines in code page 950, each ended by CRLF, replacing the file in one step so
// that a failure leaves the old file as it was.
Status Write_Text_Lines(const QString& path, const QStringList& lines);

// The same for count lines made one at a time by line(0) … line(count - 1), so that a long
// file is never held whole.
Status Write_Text_Lines(const QString& path, qsizetype count,
                        const std::function<QString(qsizetype)>& line);

// The same for a writer that makes each line's code page 950 bytes itself: line(i, bytes)
// appends line i, without its CRLF, to bytes.
Status Write_Text_Bytes(const QString& path, qsizetype count,
                        const std::function<void(qsizetype, QByteArray&)>& line);

// The folder that stands for the Windows drive C: "C:/" on Windows; elsewhere the environment
// variable KP_DRIVE_C, or "<user data directory>/fee-module/C" when it is not set.
QString Drive_C();

}  // namespace kp
