#include "print_mdb.h"

#include "platform/workdb/work_database.h"
#include "platform/workdb/work_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kp::workdb {
namespace {

Error Start_Error(const QString& description) {
    return Error{ErrorCode::FileFailed, QStringLiteral("起始暫存檔時發生錯誤：\r\n") + description};
}

// The storage class of a value is told by where it sorts (numbers before texts, texts before
// blobs) rather than by typeof(), whose answer is a text made for every field of every record,
// and converted again in a UTF-16 file: the checks of a record cost a third as much. A number
// is whole when it equals its integer cast; a column's affinity has made it so when it could.
QString Column_Sql(const FieldDef& field, bool utf16) {
    const QString name = Quoted_Name(field.name);
    QString type;
    QString kind;
    QString check;
    const QString whole_number = QStringLiteral("%1<'' AND %1=CAST(%1 AS INTEGER)").arg(name);
    switch (field.type) {
        case FieldType::Integer:
            // Not "INTEGER": that would make SORT_NO the rowid, which fills in a missing value.
            type = QStringLiteral("SMALLINT");
            kind = QStringLiteral("Integer");
            check = whole_number + QStringLiteral(" AND %1 BETWEEN -32768 AND 32767").arg(name);
            break;
        case FieldType::Long:
            type = QStringLiteral("INTEGER");
            kind = QStringLiteral("Long");
            check = whole_number +
                    QStringLiteral(" AND %1 BETWEEN -2147483648 AND 2147483647").arg(name);
            break;
        case FieldType::Text:
            type = QStringLiteral("VARCHAR(%1)").arg(field.size);
            kind = QStringLiteral("Text(%1)").arg(field.size);
            check = utf16 ? QStringLiteral("%1>='' AND %1<X'' AND length(CAST(%1 AS BLOB))<=%2")
                                .arg(name)
                                .arg(2 * field.size)
                          : QStringLiteral("%1>='' AND %1<X'' AND length(%1)<=%2")
                                .arg(name)
                                .arg(field.size);
            break;
    }
    // SORT_NO carries the primary key, which must be present in every record.
    const QString required =
        field.name == QLatin1String("SORT_NO") ? QStringLiteral(" NOT NULL") : QString();
    // The constraint's name is what the engine reports when a value is refused.
    return QStringLiteral("%1 %2%3 CONSTRAINT %4 CHECK (%1 IS NULL OR (%5))")
        .arg(name, type, required, Quoted_Name(field.name + QLatin1Char(' ') + kind), check);
}

}  // namespace

QString File_Exists(const QString& path) {
    return QFileInfo::exists(path) ? QStringLiteral("Y") : QStringLiteral("N");
}

QString Ensure_Print_Mdb(const QString& path) {
    if (File_Exists(path) == QLatin1String("N"))
        return WorkDatabase::Create(path) ? QStringLiteral("Y") : QStringLiteral("N");
    if (WorkDatabase::Open(path)) return QStringLiteral("Y");
    if (!QFile::remove(path)) return QStringLiteral("N");
    return WorkDatabase::Create(path) ? QStringLiteral("Y") : QStringLiteral("N");
}

QString Create_Table_Sql(const TableLayout& layout, bool utf16) {
    QStringList columns;
    for (const FieldDef& field : layout.Fields()) columns.push_back(Column_Sql(field, utf16));
    // The primary key is named as the Jet index was; it makes SORT_NO present and unique.
    columns.push_back(QStringLiteral("CONSTRAINT \"SORT_NO\" PRIMARY KEY (\"SORT_NO\")"));
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(Quoted_Name(layout.Name()), columns.join(QStringLiteral(",\n  ")));
}

Status Make_Work_Table(const QString& path, const TableLayout& layout) {
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()))
        return Start_Error(QStringLiteral("cannot create folder %1").arg(file.absolutePath()));
    // Only a file that a normal-file search misses is handed to Ensure_Print_Mdb; a visible
    // file that is no database is left alone and fails to open below.
    if (!file.isFile() || file.isHidden()) (void)Ensure_Print_Mdb(path);

    auto db = WorkDatabase::Open(path);
    if (!db) return Start_Error(db.error().message);
    // Takes effect only while the file holds no table yet.
    if (auto set = db->Exec(QStringLiteral("PRAGMA encoding='UTF-16le'")); !set)
        return Start_Error(set.error().message);
    auto encoding = db->Query_Text(QStringLiteral("PRAGMA encoding"));
    if (!encoding) return Start_Error(encoding.error().message);
    const bool utf16 = encoding->startsWith(QLatin1String("UTF-16"));

    Transaction transaction(*db);
    if (auto begun = transaction.Begin(); !begun) return Start_Error(begun.error().message);
    const QString drop = QStringLiteral("DROP TABLE IF EXISTS %1").arg(Quoted_Name(layout.Name()));
    if (auto dropped = db->Exec(drop); !dropped) return Start_Error(dropped.error().message);
    if (auto created = db->Exec(Create_Table_Sql(layout, utf16)); !created)
        return Start_Error(created.error().message);
    if (auto committed = transaction.Commit(); !committed)
        return Start_Error(committed.error().message);
    return {};
}

Status Make_Print_Work_Table(const QString& path) {
    return Make_Work_Table(path, Layout_WK_KP63370_2());
}

Status Make_Print_Work_Table_x(const QString& path) {
    return Make_Work_Table(path, Layout_WK_KP63370_3());
}

Status Make_Print_Work_Table_Y(const QString& path) {
    return Make_Work_Table(path, Layout_WK_KP63370_4());
}

}  // namespace kp::workdb
