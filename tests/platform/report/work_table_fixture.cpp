// Fixture tables through libsqlite3, and sample notices that look like a real campus's.

#include "work_table_fixture.h"

#include "platform/workdb/print_mdb.h"
#include "platform/workdb/work_tables.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace kp::test {

namespace {
// Builds work tables in an SQLite file and fills them with made-up notices. Sample_Records
// computes records as maps from field name to value, using nothing but the student's index, so the
// same arguments give the same notices. Write_Work_Table finds the layout by table name, creates
// the table and inserts the records in one transaction, matching names to columns through the
// layout. A failed check prints to stderr and aborts the whole test program, so callers get no
// error to handle.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "fixture: %s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
}

// Returns a valid pointer or does not return at all, which is why callers dereference it without a
// test.
const workdb::TableLayout* Layout_Of(const QString& table) {
    for (const workdb::TableLayout* layout :
         {&workdb::Layout_WK_KP63370_2(), &workdb::Layout_WK_KP63370_3(),
          &workdb::Layout_WK_KP63370_4()}) {
        if (layout->Name() == table) return layout;
    }
    std::fprintf(stderr, "fixture: unknown work table %s\n", qPrintable(table));
    std::abort();
}
}  // namespace

// The names come in layout order, the same order in which Write_Work_Table numbers its parameters.
QStringList Work_Table_Columns(const QString& table) {
    QStringList columns;
    for (const auto& field : Layout_Of(table)->Fields()) columns << field.name;
    return columns;
}

void Write_Work_Table(const QString& db_path, const QString& table,
                      const std::vector<Record>& records) {
    const workdb::TableLayout& layout = *Layout_Of(table);
    if (auto made = workdb::Make_Work_Table(db_path, layout); !made) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(made.error().message));
        std::abort();
    }
    sqlite3* db = nullptr;
    Check(sqlite3_open(db_path.toUtf8().constData(), &db), db, "open");
    // One transaction around all rows spares SQLite a commit for each insert.
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    QStringList marks;
    // SQLite numbers parameters from 1. The insert names no columns, so ?1, ?2 and so on fill the
    // table in column order, which must be the order of layout.Fields().
    for (size_t i = 1; i <= layout.Fields().size(); ++i) marks << "?" + QString::number(i);
    const QByteArray insert =
        ("INSERT INTO " + table + " VALUES (" + marks.join(",") + ")").toUtf8();
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, insert.constData(), -1, &st, nullptr), db, "prepare");
    for (const Record& r : records) {
        sqlite3_reset(st);
        // A reset keeps the old bindings. Without this call, a field missing from this record
        // would take the value of the record before instead of NULL.
        sqlite3_clear_bindings(st);
        for (const auto& [name, value] : r) {
            const int i = layout.Index_Of(name);
            // A misspelt field name stops the run here instead of leaving a column silently empty.
            if (i < 0) {
                std::fprintf(stderr, "fixture: %s has no field %s\n", qPrintable(table),
                             qPrintable(name));
                std::abort();
            }
            if (layout.Fields()[size_t(i)].type == workdb::FieldType::Text) {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone at the end of
                // this block and the step comes later. The index is 0-based and the parameter
                // 1-based, hence i + 1.
                sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else if (!value.isNull()) {
                // A null number is left unbound and so is stored as NULL, not as 0.
                sqlite3_bind_int64(st, i + 1, value.toLongLong());
            }
        }
        Check(sqlite3_step(st), db, "insert");
    }
    // The statement must be finalized before the close, as sqlite3_close refuses a connection that
    // still has one open.
    sqlite3_finalize(st);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

namespace {
struct Student {
    const char* no;
    const char* name;
    const char* class_name;
};
// Students repeat after the eighth: index 8 is 王小明 again, with the same number.
const Student kStudents[] = {
    {"A00001", "王小明", "大班 向日葵班"}, {"A00002", "林怡君", "中班 蘋果班"},
    {"A00003", "陳冠宇", "小班 星星班"},   {"A00004", "張雅婷", "大班 向日葵班"},
    {"A00005", "李承恩", "幼幼班 小熊班"}, {"A00006", "黃詩涵", "中班 蘋果班"},
    {"A00007", "吳柏翰", "小班 星星班"},   {"A00008", "歐陽心怡", "大班 海豚班"},
};
struct Item {
    const char* desc;
    int amount;
    const char* remark;
};
// Notices take the first 3 to 6 items, so item_count must not exceed this list. The totals are
// 22,300, 24,700, 26,200 and 27,400.
const Item kItems[] = {
    {"註冊費", 12000, "含保險費"},  {"月費", 8500, "三月份"},
    {"餐點費", 1800, "午餐及點心"}, {"才藝費（美語）", 2400, "每週二堂"},
    {"交通費", 1500, "娃娃車"},     {"教材費", 1200, ""},
};
// PAY_AMT_1 of the samples in words; items and payments repeat every 12 students.
const char* kWords[] = {"壹萬柒仟參佰元", "貳萬肆仟柒佰元", "貳萬肆仟肆佰元", "貳萬貳仟肆佰元",
                        "貳萬貳仟參佰元", "貳萬貳仟玖佰元", "貳萬壹仟貳佰元", "貳萬柒仟肆佰元",
                        "貳萬零伍佰元",   "壹萬玖仟柒佰元", "貳萬陸仟貳佰元", "貳萬伍仟陸佰元"};
// The loops below read exactly five entries.
const char* kMessages[] = {"請於繳費期限內至本園或", "郵局、銀行繳納。", "逾期請洽園務處，",
                           "電話：(02)2345-6789", "謝謝您的配合！"};
}  // namespace

// count is a number of students, not of records: WK_KP63370_3 puts three in a record. special
// changes only the WK_KP63370_2 records, and an unknown table name gives an empty list.
std::vector<Record> Sample_Records(const QString& table, int count, bool special) {
    std::vector<Record> out;
    const int n_students = int(std::size(kStudents));
    auto student = [&](int i) { return kStudents[i % n_students]; };
    auto item_count = [](int i) { return 3 + i % 4; };
    // Payments cycle through 5000, 0 and 1800, so one student in three has paid nothing.
    auto paid = [](int i) { return i % 3 == 0 ? 5000 : (i % 3 == 1 ? 0 : 1800); };
    const QString school = QStringLiteral("快樂幼兒園");
    if (table == QLatin1String("WK_KP63370_2")) {
        for (int i = 0; i < count; ++i) {
            Record r;
            const Student s = student(i);
            r["SORT_NO"] = i + 1;
            r["BRANCH_DESC"] = school;
            r["PAY_DATE"] = QStringLiteral("113/03/31");
            r["STUD_NO"] = QString::fromUtf8(s.no);
            r["NAME_CHI"] = QString::fromUtf8(s.name);
            r["CLASS_NAME_CHI"] = QString::fromUtf8(s.class_name);
            int total = 0, slot = 0;
            for (int k = 0; k < item_count(i); ++k) {
                ++slot;
                r["AMT_" + QString::number(slot)] = kItems[k].amount;
                r["AMT_DESC_" + QString::number(slot)] = QString::fromUtf8(kItems[k].desc);
                // Remark numbers are padded to two digits, as in FEE_REMK_01, while AMT_1 and
                // AMT_DESC_1 are not.
                r[QStringLiteral("FEE_REMK_%1").arg(slot, 2, 10, QLatin1Char('0'))] =
                    QString::fromUtf8(kItems[k].remark);
                total += kItems[k].amount;
            }
            // The payment is a negative row right after the items: index 0 has three items, so
            // AMT_4 is -5000. Special records put it in row 7, clear of the at most six items. A
            // payment of 0 gets no row.
            if (paid(i) > 0) {
                slot = special ? 7 : slot + 1;
                r["AMT_" + QString::number(slot)] = -paid(i);
                r["AMT_DESC_" + QString::number(slot)] = QStringLiteral("已繳");
            }
            // This must follow the item loop, because the messages replace the item remarks in
            // FEE_REMK_01 to 05.
            if (special) {
                for (int m = 0; m < 5; ++m) {
                    r[QStringLiteral("FEE_REMK_%1").arg(m + 1, 2, 10, QLatin1Char('0'))] =
                        QString::fromUtf8(kMessages[m]);
                }
                r["AMT_DESC_12"] = QString::fromUtf8(kWords[i % std::size(kWords)]);
            }
            // The amount owed comes first and the full total second: index 0 has 22300 - 5000 =
            // 17300, then 22300. kWords spells out the first, so a change to prices or payments
            // has to be carried over there.
            r["PAY_AMT_1"] = total - paid(i);
            r["PAY_AMT_2"] = total;
            r["FEE_YM"] = QStringLiteral("113/03");
            r["FEE_YY"] = QStringLiteral("113");
            r["FEE_MM"] = QStringLiteral("03");
            if (special) {
                // With these fields absent the columns stay NULL, so a special form has to get its
                // year and month elsewhere, such as from formulas.
                for (const char* f : {"FEE_YM", "FEE_YY", "FEE_MM"}) r.erase(f);
            }
            out.push_back(r);
        }
    } else if (table == QLatin1String("WK_KP63370_3")) {
        // The number of records is count / 3 rounded up: 4 students make two records, the second
        // with one student.
        for (int rec = 0; rec * 3 < count; ++rec) {
            Record r;
            const bool incomplete = rec * 3 + 3 > count;
            // A full record is numbered by its last student, a partly filled one by count + 1.
            // With 4 students the numbers are 3 and 5.
            r["SORT_NO"] = incomplete ? count + 1 : rec * 3 + 3;
            r["BRANCH_DESC"] = school + QStringLiteral(" 113/03");
            r["PAY_DATE"] = QStringLiteral("113/03/31");
            for (int m = 0; m < 5; ++m) {
                r[QStringLiteral("FEE_REMK_%1").arg(m + 1, 2, 10, QLatin1Char('0'))] =
                    QString::fromUtf8(kMessages[m]);
            }
            // Slots past the last student are not set at all, so their columns are NULL.
            for (int k = 0; k < 3 && rec * 3 + k < count; ++k) {
                const int i = rec * 3 + k;
                const QString sfx = k == 0 ? QString() : (k == 1 ? "X" : "Y");
                // The PAY_AMT fields take the suffix in lower case and the other fields in upper
                // case: AMT_1X but PAY_AMT_1x.
                const QString low = sfx.toLower();
                const Student s = student(i);
                r["STUD_NO" + sfx] = QString::fromUtf8(s.no);
                r["NAME_CHI" + sfx] = QString::fromUtf8(s.name);
                r["CLASS_NAME_CHI" + sfx] = QString::fromUtf8(s.class_name);
                int total = 0;
                for (int j = 0; j < item_count(i); ++j) {
                    r["AMT_" + QString::number(j + 1) + sfx] = kItems[j].amount;
                    r["AMT_DESC_" + QString::number(j + 1) + sfx] =
                        QString::fromUtf8(kItems[j].desc);
                    total += kItems[j].amount;
                }
                // Students with an odd index owe an extra 500: index 1 has 24700 + 500 - 0 =
                // 25200.
                const int z2 = i % 2 ? 500 : 0;
                r["PAY_AMT_1" + low] = total;
                r["PAY_AMT_2" + low] = z2;
                r["PAY_AMT_T" + low] = total + z2;
                r["PAY_AMT_3" + low] = paid(i) / 2;
                r["PAY_AMT_4" + low] = total + z2 - paid(i);
                // The second part is what the first leaves over, so the two add up to the payment
                // even when halving rounds down.
                r["PAY_AMT_5" + low] = paid(i) - paid(i) / 2;
            }
            out.push_back(r);
        }
    } else if (table == QLatin1String("WK_KP63370_4")) {
        for (int i = 0; i < count; ++i) {
            Record r;
            const Student s = student(i);
            r["SORT_NO"] = i + 1;
            r["HEAD"] = QStringLiteral("月費");
            r["BRANCH_DESC"] = school + QStringLiteral(" 113/03");
            r["PAY_DATE"] = QStringLiteral("113/03/31");
            r["STUD_NO"] = QString::fromUtf8(s.no);
            r["NAME_CHI"] = QString::fromUtf8(s.name);
            r["CLASS_NAME_CHI"] = QString::fromUtf8(s.class_name);
            int total = 0;
            for (int j = 0; j < item_count(i); ++j) {
                r["AMT_" + QString::number(j + 1)] = kItems[j].amount;
                r["AMT_DESC_" + QString::number(j + 1)] = QString::fromUtf8(kItems[j].desc);
                total += kItems[j].amount;
            }
            for (int m = 0; m < 5; ++m) {
                r[QStringLiteral("FEE_REMK_%1").arg(m + 1, 2, 10, QLatin1Char('0'))] =
                    QString::fromUtf8(kMessages[m]);
            }
            r["REMK_01"] = QStringLiteral("本收據經本園蓋章後始生效力。");
            r["REMK_02"] = QStringLiteral("已繳費用除特殊原因外，恕不退費。");
            r["REMK_03"] = QStringLiteral("本單請妥善保存，遺失恕不補發。");
            r["HEAD_01"] = QString();
            r["HEAD_02"] = QStringLiteral("台北市私立快樂幼兒園");
            r["HEAD_03"] = QStringLiteral("台北市信義區松仁路 100 號");
            r["HEAD_04"] = QStringLiteral("電話 (02)2345-6789　傳真 (02)2345-6790");
            // The extra charge is 300 here, not the 500 of WK_KP63370_3, so index 1 owes 25000 in
            // this table.
            const int z2 = i % 2 ? 300 : 0;
            r["PAY_AMT_1"] = total;
            r["PAY_AMT_2"] = z2;
            r["PAY_AMT_3"] = paid(i) / 2;
            r["PAY_AMT_4"] = total + z2 - paid(i);
            r["PAY_AMT_5"] = paid(i) - paid(i) / 2;
            r["FEE_YY"] = QStringLiteral("113");
            r["FEE_MM"] = QStringLiteral("03");
            out.push_back(r);
        }
    }
    return out;
}

}  // namespace kp::test
