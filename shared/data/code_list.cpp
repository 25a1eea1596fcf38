/*
 * Builds the two list queries as text and reads either of them through a QueryReader into code and
 * description pairs; the column order of the SELECT decides which value becomes the code.
 */
#include "code_list.h"

#include "shared/data/gateway.h"

namespace kp {

QString Class_List_Sql(const QString& branch, std::optional<bool> on_roll) {
    QString sql = QStringLiteral("SELECT CLASS_KEY, CLASS_NAME_CHI FROM KPM02 WHERE ");
    if (on_roll) {
        sql += QStringLiteral("STATUS_CODE = ") +
               Sql_Value(*on_roll ? QStringLiteral("1") : QStringLiteral("2")) +
               QStringLiteral(" AND ");
    }
    return sql + QStringLiteral("BRANCH = ") + Sql_Value(branch) +
           QStringLiteral(" ORDER BY CLASS_YEAR DESC, CLASS_NO");
}

QString Fee_Kind_List_Sql(const QString& branch) {
    return QStringLiteral("SELECT FEE_KIND, FEE_KIND_DESC FROM KPC05 WHERE BRANCH = ") +
           Sql_Value(branch) + QStringLiteral(" ORDER BY FEE_KIND");
}

Expected<std::vector<CodeEntry>> Load_Code_List(const QString& list_sql) {
    // Open takes the text by reference and in remote mode replaces it by the signed one, so it
    // gets a copy.
    QString sql = list_sql;
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return opened.error();
    std::vector<CodeEntry> entries;
    for (platform::ResultSet& rows = reader.Rows(); !rows.Eof(); rows.MoveNext())
        entries.push_back({Nz_Trim(rows.Field(0)), Nz_Trim(rows.Field(1))});
    return entries;
}

}  // namespace kp
