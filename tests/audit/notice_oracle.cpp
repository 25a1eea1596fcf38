/*
 * Works out, by its own SQL and arithmetic, the records that a run of fee notices must print. Grid
 * lists the rows, one per student or one per class and student; Expected takes such rows, has
 * Gather fetch the items and amounts of each, and hands them to the function of the chosen form,
 * which fills a record field by field. Students that a form has no room for are named in left_out
 * in place of a record. The settings (month, merged or per class, ways of collection) steer the
 * queries, so Grid and Expected should be called on the same oracle.
 */
#include "notice_oracle.h"

#include "tests/audit/demo_world.h"

#include <array>
#include <utility>

namespace kp::test {
namespace {

using notice::GridRow;

QString Number(std::int64_t value) { return QString::number(value); }

QString Amount_Field(int n, const QString& suffix = {}) {
    return QStringLiteral("AMT_%1").arg(n) + suffix;
}
QString Description_Field(int n, const QString& suffix = {}) {
    return QStringLiteral("AMT_DESC_%1").arg(n) + suffix;
}

// Every item line of a notice unwritten, so that a line written too many shows.
void Clear_Lines(OracleRecord& record, int lines, const QString& suffix = {}) {
    for (int n = 1; n <= lines; ++n) {
        record[Amount_Field(n, suffix).toUpper()] = std::nullopt;
        record[Description_Field(n, suffix).toUpper()] = std::nullopt;
    }
}

void Set_Line(OracleRecord& record, int n, std::int64_t amount, const QString& description,
              const QString& suffix = {}) {
    record[Amount_Field(n, suffix).toUpper()] = Number(amount);
    record[Description_Field(n, suffix).toUpper()] = description;
}

// A Z2 item counts apart from the fees only if its rounded amount is above 0. A90004's Z2 rows of
// 0 and -50 and A90003's 0.4, which rounds to 0, are ordinary items.
bool Is_Z2_Total(const QString& kind, std::int64_t amount) {
    return kind == QLatin1String("Z2") && amount > 0;
}

}  // namespace

NoticeOracle::NoticeOracle(SqliteReader& server, QString branch, OracleSettings settings)
    : server_(server), branch_(std::move(branch)), settings_(std::move(settings)) {}

// Gives a piece of SQL to append to a WHERE, starting with AND, or an empty text for no filter.
// any_branch matters for A90011: campus B keeps its class as type 2, so with way 2 alone the grid
// lists the student, but Gather, bound to campus A, finds no items.
QString NoticeOracle::Way_Condition(const QString& alias, bool any_branch) const {
    // Both ways chosen and neither chosen mean the same: no filter.
    if (settings_.way_1 == settings_.way_2) return {};
    if (settings_.way_1) return QStringLiteral(" AND %1.FEE_WAY = '1'").arg(alias);
    // The student query looks for current type-2 classes on every campus, the builders on
    // their own campus only.
    const QString campus =
        any_branch ? QString() : QStringLiteral(" AND BRANCH = ") + Literal(branch_);
    return QStringLiteral(
               " AND (%1.FEE_WAY IN ('2', '3') OR (%1.FEE_WAY = '1' AND %1.CLASS_NO IN "
               "(SELECT CLASS_KEY FROM KPM02 WHERE CLASS_TYPE = '2' AND STATUS_CODE = '1'%2)))")
        .arg(alias, campus);
}

// One row per class and student of the month, before merging. The left joins keep rows whose class
// has no name or no KPM02 row; the name is then empty.
std::vector<GridRow> NoticeOracle::Grid(bool off_roll) {
    const QString sql =
        QStringLiteral(
            "SELECT T.CLASS_NO, C.CLASS_NAME_CHI, T.STUD_NO, S.NAME_CHI FROM KPT08 T"
            " LEFT JOIN KPM02 C ON C.BRANCH = T.BRANCH AND C.CLASS_KEY = T.CLASS_NO"
            " LEFT JOIN KPM01 S ON S.BRANCH = T.BRANCH AND S.STUD_NO = T.STUD_NO"
            " WHERE T.BRANCH = %1 AND T.FEE_YM = %2%3"
            " AND T.STUD_NO IN (SELECT STUD_NO FROM KPM01 WHERE STATUS_CODE = '%4')"
            " GROUP BY T.CLASS_NO, T.STUD_NO ORDER BY T.CLASS_NO, T.STUD_NO")
            .arg(Literal(branch_), Literal(settings_.fee_ym),
                 Way_Condition(QStringLiteral("T"), true),
                 off_roll ? QStringLiteral("2") : QStringLiteral("1"));
    std::vector<GridRow> rows;
    QStringList listed;
    for (const auto& r : server_.Rows(sql)) {
        GridRow row{QString(), r[0].value_or(QString()).trimmed(),
                    r[1].value_or(QString()).trimmed(), r[2].value_or(QString()).trimmed(),
                    r[3].value_or(QString()).trimmed()};
        // The rows come sorted by class, so a merged student keeps the row of the lowest class.
        // That row's class later decides which advance payment counts.
        if (settings_.merged) {
            if (listed.contains(row.stud_no)) continue;
            listed << row.stud_no;
        }
        rows.push_back(row);
    }
    return rows;
}

QString NoticeOracle::Payment_Where(const GridRow& row) const {
    QString where = QStringLiteral(" WHERE P.BRANCH = %1 AND P.STUD_NO = %2 AND P.FEE_YM = %3%4")
                        .arg(Literal(branch_), Literal(row.stud_no), Literal(settings_.fee_ym),
                             Way_Condition(QStringLiteral("P"), false));
    if (!settings_.merged) where += QStringLiteral(" AND P.CLASS_NO = ") + Literal(row.class_no);
    return where;
}

// Collects what the forms need, without deciding what is printed. The SUM over all payments has no
// GROUP BY and so returns a row even without payments; its Null becomes 0.
NoticeOracle::Student NoticeOracle::Gather(const GridRow& row) {
    Student s;
    // A kind without a row in KPC05 stays in the list with an empty description. The order, class
    // before kind, fixes the line numbers and which item is the last.
    QString items_sql = QStringLiteral(
                            "SELECT T.FEE_KIND, K.FEE_KIND_DESC, T.ADJ_AMT, T.REMK2 FROM KPT08 T"
                            " LEFT JOIN KPC05 K ON K.BRANCH = T.BRANCH AND K.FEE_KIND = T.FEE_KIND"
                            " WHERE T.BRANCH = %1 AND T.STUD_NO = %2 AND T.FEE_YM = %3%4")
                            .arg(Literal(branch_), Literal(row.stud_no), Literal(settings_.fee_ym),
                                 Way_Condition(QStringLiteral("T"), false));
    if (!settings_.merged)
        items_sql += QStringLiteral(" AND T.CLASS_NO = ") + Literal(row.class_no);
    items_sql += QStringLiteral(" ORDER BY T.CLASS_NO, T.FEE_KIND");
    for (const auto& r : server_.Rows(items_sql))
        s.items.push_back({r[0].value_or(QString()).trimmed(), r[1].value_or(QString()).trimmed(),
                           Whole_Amount(r[2]), r[3].value_or(QString()).trimmed()});

    // The advance payment is the grid row's class's in both ways of collection.
    const auto prepay = server_.Rows(
        QStringLiteral("SELECT PREPAY_AMT FROM KPM06 WHERE BRANCH = %1 AND CLASS_NO = %2 AND "
                       "STUD_NO = %3 AND substr(PREPAY_DATE, 1, 6) = %4")
            .arg(Literal(branch_), Literal(row.class_no), Literal(row.stud_no),
                 Literal(settings_.fee_ym)));
    // On A90004's row for class r this is 0: the r payment is of January 1999, and the 3000 of
    // this month belongs to class t.
    s.advance = prepay.empty() ? 0 : Whole_Amount(prepay[0][0]);
    // Summed first, rounded after: what the server's SUM gives is the amount.
    s.paid = Whole_Amount(
        server_.Rows(QStringLiteral("SELECT SUM(P.PAY_AMT) FROM KPT09 P") + Payment_Where(row))
            .at(0)
            .at(0));
    // Payments of one date count as one. With way 2 included, A90004 has 1000, 500, 300 and 200 in
    // class r alone: paid is 2000 and last, the two rows of the 20th, is 500.
    const auto last = server_.Rows(
        QStringLiteral("SELECT P.PAY_DATE, SUM(P.PAY_AMT) FROM KPT09 P") + Payment_Where(row) +
        QStringLiteral(" AND P.PAY_DATE IS NOT NULL GROUP BY P.PAY_DATE "
                       "ORDER BY P.PAY_DATE DESC LIMIT 1"));
    s.last = last.empty() ? 0 : Whole_Amount(last[0][1]);

    s.class_names = row.class_name;
    s.first_class_name = row.class_name;
    if (settings_.merged) {
        // Every class of the month, whatever the way of collection; a class without a name
        // leaves a bare "," once the text has begun.
        s.class_names.clear();
        s.first_class_name.clear();
        for (const auto& r : server_.Rows(
                 QStringLiteral("SELECT C.CLASS_NAME_CHI FROM (SELECT DISTINCT CLASS_NO FROM KPT08"
                                " WHERE BRANCH = %1 AND STUD_NO = %2 AND FEE_YM = %3) T"
                                " LEFT JOIN KPM02 C ON C.BRANCH = %1 AND C.CLASS_KEY = T.CLASS_NO"
                                " ORDER BY T.CLASS_NO")
                     .arg(Literal(branch_), Literal(row.stud_no), Literal(settings_.fee_ym)))) {
            const QString name = r[0].value_or(QString()).trimmed();
            // Tests the text so far, not the name: A90008's nameless first class leaves no comma,
            // while A90009's nameless last one leaves the text ending in one.
            if (!s.class_names.isEmpty()) s.class_names += QLatin1Char(',');
            s.class_names += name;
            if (s.first_class_name.isEmpty()) s.first_class_name = name;
        }
    }
    return s;
}

// Relies on Expected having left out students with more than twelve items besides positive Z2
// rows; line would otherwise run past the cleared twelve.
OracleRecord NoticeOracle::Three_Part(const GridRow& row, const Student& s, int sort_no) const {
    OracleRecord record;
    record[QStringLiteral("SORT_NO")] = Number(sort_no);
    record[QStringLiteral("STUD_NO")] = row.stud_no;
    record[QStringLiteral("NAME_CHI")] = row.stud_name;
    record[QStringLiteral("CLASS_NAME_CHI")] = s.class_names;
    Clear_Lines(record, 12);
    std::int64_t fee_total = 0, z2_total = 0;
    int line = 0;
    for (const Item& item : s.items) {
        if (Is_Z2_Total(item.kind, item.amount)) {
            z2_total += item.amount;
            continue;
        }
        fee_total += item.amount;
        Set_Line(record, ++line, item.amount, item.description);
    }
    // A positive Z2 row that came last leaves its cleared slot printed as an empty line —
    // unless twelve lines are taken: there is no thirteenth slot to leave.
    if (!s.items.empty() && Is_Z2_Total(s.items.back().kind, s.items.back().amount) && line < 12)
        Set_Line(record, ++line, 0, QString());
    record[QStringLiteral("PAY_AMT_1")] = Number(fee_total);
    record[QStringLiteral("PAY_AMT_2")] = Number(z2_total);
    record[QStringLiteral("PAY_AMT_3")] = Number(s.advance + s.paid - s.last);
    record[QStringLiteral("PAY_AMT_4")] = Number(fee_total + z2_total - s.paid - s.advance);
    record[QStringLiteral("PAY_AMT_5")] = Number(s.last);
    return record;
}

OracleRecord NoticeOracle::Envelope(const GridRow& row, const Student& s, int sort_no,
                                    bool second) const {
    OracleRecord record;
    record[QStringLiteral("SORT_NO")] = Number(sort_no);
    record[QStringLiteral("STUD_NO")] = row.stud_no;
    record[QStringLiteral("NAME_CHI")] = row.stud_name;
    record[QStringLiteral("CLASS_NAME_CHI")] = s.class_names;
    Clear_Lines(record, 12);
    std::int64_t fee_total = 0;
    for (const Item& item : s.items) fee_total += item.amount;
    const std::int64_t received = s.advance + s.paid;
    bool received_line = false;
    for (int n = 1; n <= 12; ++n) {
        const Item* item = n <= static_cast<int>(s.items.size()) ? &s.items[n - 1] : nullptr;
        if (item && !item->description.isEmpty()) {
            Set_Line(record, n, item->amount, item->description);
        } else if (received > 0 && !received_line) {
            // The received sum goes once into the first free line: after the items, or earlier
            // where an item lacks a description. That item's own amount is then not shown, though
            // fee_total has it. If twelve described items fill the form, the sum shows in
            // PAY_AMT_1 alone, as a deduction.
            Set_Line(record, n, -received, QStringLiteral("已繳"));
            received_line = true;
        }
        // The remark belongs to the item even where the received sum took its line; a line without
        // an item expects an empty text, not an unwritten field. The number has two digits:
        // FEE_REMK_01.
        if (second)
            record[QStringLiteral("FEE_REMK_%1").arg(n, 2, 10, QLatin1Char('0'))] =
                item ? item->remark : QString();
    }
    // A90005: the items make 25300 and 1000 is received, so 24300 is owed.
    record[QStringLiteral("PAY_AMT_1")] = Number(fee_total - received);
    record[QStringLiteral("PAY_AMT_2")] = Number(fee_total);
    record[QStringLiteral("PAY_AMT_T")] = std::nullopt;
    return record;
}

// Writes one of the three notices that share an A4 record. Without a row the texts are empty and,
// with a default Student, the totals are 0; the lines stay unwritten.
void NoticeOracle::A4_Notice(OracleRecord& record, const GridRow* row, const Student& s,
                             const QString& suffix, const QString& total_suffix) const {
    record[QStringLiteral("STUD_NO") + suffix] = row ? row->stud_no : QString();
    record[QStringLiteral("NAME_CHI") + suffix] = row ? row->stud_name : QString();
    record[QStringLiteral("CLASS_NAME_CHI") + suffix] = row ? s.class_names : QString();
    Clear_Lines(record, 10, suffix);
    std::int64_t fee_total = 0, z2_total = 0;
    int position = 0;
    for (const Item& item : s.items) {
        if (Is_Z2_Total(item.kind, item.amount)) {
            z2_total += item.amount;
            continue;
        }
        // Items after the tenth count but are not printed; an item without a description
        // keeps its position empty.
        fee_total += item.amount;
        if (++position <= 10 && !item.description.isEmpty())
            Set_Line(record, position, item.amount, item.description, suffix);
    }
    const QString t = total_suffix.toUpper();
    record[QStringLiteral("PAY_AMT_1") + t] = Number(fee_total);
    record[QStringLiteral("PAY_AMT_2") + t] = Number(z2_total);
    record[QStringLiteral("PAY_AMT_T") + t] = Number(fee_total + z2_total);
    record[QStringLiteral("PAY_AMT_3") + t] = Number(s.advance + s.paid - s.last);
    record[QStringLiteral("PAY_AMT_4") + t] = Number(fee_total + z2_total - s.paid - s.advance);
    record[QStringLiteral("PAY_AMT_5") + t] = Number(s.last);
}

// Gives nullopt when the form cannot take the student. It has six places for charges and two for
// deductions; the received sum, unless 0, uses one of them.
std::optional<OracleRecord> NoticeOracle::Special(const GridRow& row, const Student& s,
                                                  int sort_no) const {
    if (s.items.size() > 12) return std::nullopt;
    std::vector<Item> lines = s.items;
    std::int64_t fee_total = 0;
    for (const Item& item : s.items) fee_total += item.amount;
    const std::int64_t received = s.advance + s.paid;
    // Not equal to 0, rather than above: A90007 paid 500 and got 800 back, so received is -300 and
    // the line becomes a charge of 300.
    if (received != 0) {
        if (lines.size() == 12) return std::nullopt;
        lines.push_back({QString(), QStringLiteral("已繳"), -received, QString()});
    }
    // These point into lines, which must not grow from here on, or the pointers would dangle.
    std::vector<const Item*> charges, deductions;
    for (const Item& item : lines) {
        if (item.description.isEmpty()) continue;
        if (item.amount > 0) charges.push_back(&item);
        if (item.amount < 0) deductions.push_back(&item);
    }
    // If its kinds are all described, A90005 just fits with six charges, -200 and -1000, while
    // A90006 has -300, -200 and -100 and is left out.
    if (charges.size() > 6 || deductions.size() > 2) return std::nullopt;

    QString name = row.stud_name;
    name.remove(QStringLiteral("\r\n"));
    OracleRecord record;
    record[QStringLiteral("SORT_NO")] = Number(sort_no);
    record[QStringLiteral("STUD_NO")] = row.stud_no;
    record[QStringLiteral("NAME_CHI")] = name;
    record[QStringLiteral("CLASS_NAME_CHI")] = s.first_class_name;
    Clear_Lines(record, 11);
    for (std::size_t i = 0; i < charges.size(); ++i)
        Set_Line(record, static_cast<int>(i) + 1, charges[i]->amount, charges[i]->description);
    for (std::size_t i = 0; i < deductions.size(); ++i)
        Set_Line(record, static_cast<int>(i) + 7, deductions[i]->amount,
                 deductions[i]->description);
    const std::int64_t owed = fee_total - received;
    record[QStringLiteral("PAY_AMT_1")] = Number(owed);
    record[QStringLiteral("PAY_AMT_2")] = Number(fee_total);
    record[QStringLiteral("PAY_AMT_T")] = std::nullopt;
    record[QStringLiteral("AMT_12")] = std::nullopt;
    // What is owed in words; an amount below zero (more paid than due) has no words at all
    // rather than words of another amount: the rule is written for 0 and above only.
    record[QStringLiteral("AMT_DESC_12")] = Chinese_Amount_Words(owed);
    return record;
}

OracleTable NoticeOracle::Expected(OracleForm form, const std::vector<GridRow>& rows) {
    OracleTable table;
    std::vector<std::pair<const GridRow*, Student>> a4;  // the notices of the open A4 record
    int n = 0;
    const auto leave_out = [&](const GridRow& row) {
        QString name = row.stud_name;
        name.remove(QStringLiteral("\r\n"));
        table.left_out << row.stud_no + QLatin1Char(' ') + name;
    };
    // The blocks past the last collected notice are written as empty ones, so a record has the
    // fields of all three. Clearing a4 opens the next record.
    const auto write_a4 = [&](int sort_no) {
        OracleRecord record;
        record[QStringLiteral("SORT_NO")] = Number(sort_no);
        static const std::array<std::pair<const char*, const char*>, 3> kSuffixes{
            {{"", ""}, {"X", "x"}, {"Y", "y"}}};
        for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
            const QString suffix = QString::fromLatin1(kSuffixes[i].first);
            const QString totals = QString::fromLatin1(kSuffixes[i].second);
            if (i < a4.size())
                A4_Notice(record, a4[i].first, a4[i].second, suffix, totals);
            else
                A4_Notice(record, nullptr, Student{}, suffix, totals);
        }
        table.records.push_back(record);
        a4.clear();
    };

    for (const GridRow& row : rows) {
        if (!row.Counts_For_Printing()) continue;
        ++n;
        const Student s = Gather(row);
        // Counted from the records made, so a student left out leaves no gap in the numbers.
        const int next = static_cast<int>(table.records.size()) + 1;
        switch (form) {
            case OracleForm::ThreePart: {
                int printed = 0;
                for (const Item& item : s.items)
                    printed += Is_Z2_Total(item.kind, item.amount) ? 0 : 1;
                // Thirteen slots cannot be printed: the student is left out and named.
                if (printed > 12)
                    leave_out(row);
                else
                    table.records.push_back(Three_Part(row, s, next));
                break;
            }
            case OracleForm::Envelope1:
            case OracleForm::Envelope2:
                if (s.items.size() > 12)
                    leave_out(row);
                else
                    table.records.push_back(Envelope(row, s, next, form == OracleForm::Envelope2));
                break;
            case OracleForm::A4:
                a4.emplace_back(&row, s);
                if (n % 3 == 0) write_a4(n);
                break;
            case OracleForm::Special:
                if (auto record = Special(row, s, next))
                    table.records.push_back(*record);
                else
                    leave_out(row);
                break;
        }
    }
    // The last sheet, if it is not full. The number is n + 1, not the count of sheets: four
    // notices give SORT_NO 3 and 5, five give 3 and 6.
    if (form == OracleForm::A4 && n % 3 != 0) write_a4(n + 1);
    return table;
}

// Writes amounts of up to twelve digits in three groups of four. 120305000 splits into 1, 2030 and
// 5000 and gives 壹億貳仟零參拾萬伍仟元.
QString Chinese_Amount_Words(std::int64_t amount) {
    if (amount < 0 || amount > 999'999'999'999) return {};
    // Handled apart, because the loop skips leading zeros and would return an empty text.
    if (amount == 0) return QStringLiteral("零元");
    static const QString kDigits = QStringLiteral("零壹貳參肆伍陸柒捌玖");
    static const QString kPlaces = QStringLiteral("仟佰拾");
    static const QString kGroups = QStringLiteral("億萬元");
    const std::array<std::int64_t, 3> groups{amount / 100'000'000, amount / 10'000 % 10'000,
                                             amount % 10'000};
    QString words;
    bool begun = false, zero = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::int64_t group = groups[g];
        for (int place = 0; place < 4; ++place) {
            static constexpr std::array<int, 4> kPower{1000, 100, 10, 1};
            const int digit =
                static_cast<int>(group / kPower[static_cast<std::size_t>(place)] % 10);
            if (!begun && digit == 0) continue;
            begun = true;
            if (digit != 0) {
                words += kDigits[digit];
                words += place < 3 ? kPlaces[place] : kGroups[static_cast<qsizetype>(g)];
                zero = false;
            } else if (place == 3) {
                // The group's unit stands even over a group of zeros (壹億萬元).
                words += kGroups[static_cast<qsizetype>(g)];
                // The unit ends the run of zeros, so a zero after it is written again: 100500
                // gives 壹拾萬零伍佰元.
                zero = false;
            } else if (!zero) {
                // A run of zeros inside a group gives a single 零: 1001 is 壹仟零壹元.
                words += kDigits[0];
                zero = true;
            }
        }
    }
    // A zero just before a unit is dropped: 1000 comes out of the loop as 壹仟零元 and becomes 壹仟元.
    for (const QChar unit : kGroups) words.replace(QString(kDigits[0]) + unit, QString(unit));
    return words;
}

}  // namespace kp::test
