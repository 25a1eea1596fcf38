/*
 * Finds, reads and writes code page 950 text files. Paths are resolved one name at a time against
 * what is on disk. Reading decodes the whole file before splitting it, while both line writers
 * feed one byte writer that collects lines in a buffer and replaces the target only at the final
 * commit.
 */
#include "text_files.h"

#include "platform/core/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kp {

QString Suite_Path(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p = QDir::cleanPath(QDir::current().absoluteFilePath(p));
    const QStringList parts = p.split(QLatin1Char('/'));
    QString current = parts.first();  // "" below the Unix root, "C:" on Windows
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString candidate = current + QLatin1Char('/') + part;
        // An exact name wins; the folder is listed only when there is none. Once a name has no
        // match it is kept as written, and the names below it then find nothing either.
        if (!QFileInfo::exists(candidate)) {
            // The closing slash matters on Windows, where a bare "C:" means the current folder of
            // that drive, not its root.
            const QDir dir(current.isEmpty() ? QStringLiteral("/") : current + QLatin1Char('/'));
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    candidate = current + QLatin1Char('/') + entry;
                    break;
                }
            }
        }
        current = candidate;
    }
    return current;
}

std::optional<QStringList> Read_Text_Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so this test keeps a partly read file from
    // passing as a complete one.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return Text_Lines(bytes);
}

QStringList Text_Lines(const QByteArray& bytes) {
    QStringList lines = codepage::From_Cp950(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    // Only one empty piece is dropped: "a\r\n\r\n" keeps its blank second line, and an empty file
    // gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line end
    return lines;
}

Status Write_Text_Lines(const QString& path, const QStringList& lines) {
    return Write_Text_Lines(path, lines.size(), [&lines](qsizetype i) { return lines[i]; });
}

Status Write_Text_Lines(const QString& path, qsizetype count,
                        const std::function<QString(qsizetype)>& line) {
    codepage::Cp950Codec codec;
    return Write_Text_Bytes(path, count,
                            [&](qsizetype i, QByteArray& bytes) { codec.Append(bytes, line(i)); });
}

Status Write_Text_Bytes(const QString& path, qsizetype count,
                        const std::function<void(qsizetype, QByteArray&)>& line) {
    // Returning without a commit makes QSaveFile discard its temporary file, so the old target
    // stays as it was.
    const auto failed = [&path](const QSaveFile& file) {
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法寫入檔案 %1：%2").arg(path, file.errorString())};
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(file);
    constexpr qsizetype kChunk = 256 * 1024;
    QByteArray bytes;
    bytes.reserve(kChunk + 4096);
    for (qsizetype i = 0; i < count; ++i) {
        // The buffer still holds earlier lines not yet written, so line must append to it and
        // never clear it.
        line(i, bytes);
        bytes += "\r\n";
        // Writes once 256 KiB have gathered, and after the last line for the remainder. With a
        // count of 0 the loop is skipped and the commit leaves an empty file.
        if (bytes.size() >= kChunk || i + 1 == count) {
            if (file.write(bytes) != bytes.size()) return failed(file);
            bytes.resize(0);  // keeps the room
        }
    }
    if (!file.commit()) return failed(file);
    return {};
}

QString Drive_C() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:/");
#else
    const QString configured = qEnvironmentVariable("KP_DRIVE_C");
    // cleanPath drops a trailing slash, so "/data/c" and "/data/c/" both give "/data/c/", ready
    // for a name to be added.
    if (!configured.isEmpty()) return QDir::cleanPath(configured) + QLatin1Char('/');
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fee-module/C/");
#endif
}

}  // namespace kp
