/*
 * Reads the message codes and the lines of one code from KPC09, and maps a code back to its combo
 * item. Both loaders return the reader's error as soon as the query fails to open.
 */
#include "remark_codes.h"

#include "shared/data/gateway.h"

namespace kp::notice {

// Entry 0 is skipped and the loop runs on after a match, so the last one wins. With codes "", "A",
// "A", "B", "", the code "A" gives item 1 and an empty code gives item 3.
std::optional<int> RemarkList::Item_Of_Code(const QString& code) const {
    std::optional<int> item;
    for (int entry = 1; entry < Remark_Codes.size(); ++entry)
        if (Remark_Codes[entry] == code) item = entry - 1;
    return item;
}

Expected<RemarkList> Load_Remark_Codes() {
    QString sql = QStringLiteral(
        "SELECT FEE_REMK_CODE,FEE_REMK_NAME FROM KPC09"
        " GROUP BY FEE_REMK_CODE,FEE_REMK_NAME ORDER BY FEE_REMK_CODE,FEE_REMK_NAME");
    QueryReader reader;
    if (Status opened = reader.Open(sql); !opened) return opened.error();
    RemarkList list;
    for (platform::ResultSet& rows = reader.Rows(); !rows.Eof(); rows.MoveNext()) {
        list.Remark_Codes << Nz_Trim(rows.Field(0));
        list.Remark_Names << Nz_Trim(rows.Field(1));
    }
    // Entry 0 comes from RemarkList's initialisers; this adds the empty last entry. Both lists
    // must grow together, since one index serves both.
    list.Remark_Codes << QString();
    list.Remark_Names << QString();
    return list;
}

Expected<RemarkLines> Load_Remark_Texts(const QString& code) {
    QString sql = QStringLiteral("SELECT FEE_REMK_DESC FROM KPC09 WHERE FEE_REMK_CODE=") +
                  Sql_Value(code) + QStringLiteral(" ORDER BY DATA_SEQ");
    QueryReader reader;
    if (Status opened = reader.Open(sql); !opened) return opened.error();
    RemarkLines lines;
    std::size_t line = 0;
    for (platform::ResultSet& rows = reader.Rows(); !rows.Eof() && line < lines.size();
         rows.MoveNext())
        lines[line++] = Nz_Trim(rows.Field(0));
    return lines;
}

}  // namespace kp::notice
