#pragma once
// What the notices must say, worked out from the server database with plain SQL aggregates
// and written down from the notice rules, apart from the notice engine: the student grid of
// a month, and for each of the four builders the records of its work table (the fields
// that carry money, the item lines, the student's identity and SORT_NO) and the students it
// must leave out.

#include "notice/engine/notice_inputs.h"
#include "tests/platform/workdb/sqlite_reader.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kp::test {

struct OracleSettings {
    QString fee_ym;  // Western YYYYMM
    bool merged = true;
    bool way_1 = true;  // chkFEE_WAY_1
    bool way_2 = true;  // chkFEE_WAY_2
};

// Field (upper case) → value as the work table stores it as text; nullopt: not written.
using OracleRecord = QMap<QString, std::optional<QString>>;

struct OracleTable {
    std::vector<OracleRecord> records;  // in SORT_NO order
    QStringList left_out;               // "STUD_NO NAME" in grid order
};

enum class OracleForm { ThreePart, Envelope1, Envelope2, A4, Special };

class NoticeOracle {
public:
    NoticeOracle(SqliteReader& server, QString branch, OracleSettings settings);

    // The rows of the student query for students on the roll (or off it): one per student
    // and class with items under the way-of-collection criteria, merged: each student once.
    std::vector<notice::GridRow> Grid(bool off_roll);

    // The work table that the builder of form must leave for the ticked rows.
    OracleTable Expected(OracleForm form, const std::vector<notice::GridRow>& rows);

private:
    struct Item {
        QString kind;
        QString description;  // empty for Null
        std::int64_t amount = 0;
        QString remark;
    };
    struct Student {
        std::vector<Item> items;  // in class and kind order
        std::int64_t advance = 0;
        std::int64_t paid = 0;
        std::int64_t last = 0;  // paid on the last payment date
        QString class_names;    // the names of the notice: every class, or the grid row's
        QString first_class_name;
    };

    Student Gather(const notice::GridRow& row);
    QString Way_Condition(const QString& alias, bool any_branch) const;
    QString Payment_Where(const notice::GridRow& row) const;

    OracleRecord Three_Part(const notice::GridRow& row, const Student& s, int sort_no) const;
    OracleRecord Envelope(const notice::GridRow& row, const Student& s, int sort_no,
                          bool second) const;
    void A4_Notice(OracleRecord& record, const notice::GridRow* row, const Student& s,
                   const QString& suffix, const QString& total_suffix) const;
    std::optional<OracleRecord> Special(const notice::GridRow& row, const Student& s,
                                        int sort_no) const;

    SqliteReader& server_;
    QString branch_;
    OracleSettings settings_;
};

// The amount in capital Chinese numerals ending in "元", written group by group (億, 萬,
// units) with the receipts' rules on zeros; empty text outside 0 … 999,999,999,999.
QString Chinese_Amount_Words(std::int64_t amount);

}  // namespace kp::test
