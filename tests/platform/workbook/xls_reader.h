#pragma once
// Test helpers that read a written workbook back with independent readers: python3-xlrd for
// .xls (through read_xls.py, answering JSON), python3-openpyxl for .xlsx (through
// read_xlsx.py, answering JSON of the same shape) and, where it is installed, LibreOffice
// headless converting either to CSV.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace kp::test {

inline std::optional<QJsonObject> Run_Reader(const QString& script, const QString& path,
                                             QString* error, int cells_wanted) {
    QProcess reader;
    reader.start(QStringLiteral(KP_XLRD_PYTHON), {script, path, QString::number(cells_wanted)});
    if (!reader.waitForFinished(600000) || reader.exitCode() != 0) {
        *error = QString::fromUtf8(reader.readAllStandardError()) + reader.errorString();
        return std::nullopt;
    }
    const QByteArray out = reader.readAllStandardOutput();
    *error = QString::fromUtf8(reader.readAllStandardError());  // xlrd's warnings
    return QJsonDocument::fromJson(out).object();
}

// What xlrd reads from the file; nullopt (with the reader's words in *error) when it fails.
// cells_wanted limits the rows whose cells are listed.
inline std::optional<QJsonObject> Read_Xls(const QString& path, QString* error,
                                           int cells_wanted = 1 << 30) {
    return Run_Reader(QStringLiteral(KP_READ_XLS_SCRIPT), path, error, cells_wanted);
}

// What openpyxl reads from an .xlsx file, as Read_Xls answers.
inline std::optional<QJsonObject> Read_Xlsx(const QString& path, QString* error,
                                            int cells_wanted = 1 << 30) {
    return Run_Reader(QStringLiteral(KP_READ_XLSX_SCRIPT), path, error, cells_wanted);
}

inline QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// The CSV (UTF-8, comma-separated, cells as shown) that LibreOffice makes of the file, or
// nullopt when the conversion fails. Each call uses its own LibreOffice profile, so
// conversions may run in parallel.
inline std::optional<QString> Soffice_Csv(const QString& path) {
    QTemporaryDir work;
    QProcess office;
    office.start(
        Soffice(),
        {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
         QStringLiteral("--outdir"), work.path(), path});
    if (!office.waitForFinished(300000) || office.exitCode() != 0) return std::nullopt;
    QFile csv(
        QDir(work.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(csv.readAll());
}

// The flat OpenDocument XML (.fods) that LibreOffice makes of the file, page styles and
// header rows included, or nullopt when the conversion fails.
inline std::optional<QString> Soffice_Flat_Xml(const QString& path) {
    QTemporaryDir work;
    QProcess office;
    office.start(
        Soffice(),
        {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fods"),
         QStringLiteral("--outdir"), work.path(), path});
    if (!office.waitForFinished(300000) || office.exitCode() != 0) return std::nullopt;
    QFile flat(
        QDir(work.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".fods")));
    if (!flat.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(flat.readAll());
}

}  // namespace kp::test
