// What the work tables accept and refuse, and how records are stored: the column types are
// enforced by the file itself, so any writer meets them.

#include "platform/workdb/print_mdb.h"
#include "platform/workdb/work_database.h"
#include "platform/workdb/work_record.h"
#include "tests/platform/workdb/sqlite_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp;
using kp::test::SqliteReader;

namespace {

QString Repeat(const QString& piece, int count) { return piece.repeated(count); }

// One value tried on one field. The literal is pasted into the statement as SQL, so its form
// decides the type SQLite first sees: '12' is text, 12 an integer, X'3132' a blob.
struct ValueCase {
    const char* name;
    const char* table;
    const char* field;
    QString literal;  // SQL literal
    bool accepted;
};

// GoogleTest finds this function through the namespace of ValueCase, so the two must stay in the
// same one. Without it a failing case would be printed as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// The tuple order has to match the Combine call below: first whether the file was made elsewhere,
// then the case.
class FieldTypes : public testing::TestWithParam<std::tuple<bool, ValueCase>> {};

// A file made by us keeps its texts in UTF-16; a file made elsewhere may be UTF-8. Both
// count characters the same way for the texts the notices hold.
TEST_P(FieldTypes, AcceptOrRefuse) {
    const auto& [foreign_utf8_file, c] = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.Mdb"));
    // SQLite fixes the text encoding when a database gets its first content, and UTF-8 is its
    // default. Creating one table here therefore settles the encoding before the work tables are
    // added.
    if (foreign_utf8_file) {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE OTHER (A TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(workdb::Make_Print_Work_Table(path));
    ASSERT_TRUE(workdb::Make_Print_Work_Table_x(path));
    ASSERT_TRUE(workdb::Make_Print_Work_Table_Y(path));
    SqliteReader reader(path);
    // This proves that the two kinds of file really differ; otherwise half of the cases would
    // repeat the other half. value(0) gives an empty string for an empty list, so a failed query
    // ends in a failed comparison.
    ASSERT_EQ(reader.Column(QStringLiteral("PRAGMA encoding")).value(0),
              foreign_utf8_file ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16le"));

    const QString field = QLatin1String(c.field);
    // SORT_NO may not be missing, so a case for another field supplies 1 for it, and a refusal
    // then comes from the tested value. A case for SORT_NO itself must not name the column twice.
    const QString sql =
        field == QLatin1String("SORT_NO")
            ? QStringLiteral("INSERT INTO %1 (SORT_NO) VALUES (%2)").arg(c.table, c.literal)
            : QStringLiteral("INSERT INTO %1 (SORT_NO, %2) VALUES (1, %3)")
                  .arg(c.table, field, c.literal);
    EXPECT_EQ(reader.Exec(sql), c.accepted) << reader.error().toStdString();
    if (c.accepted) {
        // Column returns an entry for a Null field too, so the size is 1 for the accepted NULL
        // case as well.
        EXPECT_EQ(reader.Column(QStringLiteral("SELECT %1 FROM %2").arg(field, c.table)).size(), 1);
    }
}

// One UTF-16 unit but three bytes in UTF-8. Thirty of them take 90 bytes and must still fit
// VARCHAR(30), so the limit has to count characters, not bytes.
const QString kHan = QStringLiteral("學");
const QString kBeyondBmp = QString::fromUcs4(U"\U00020000");  // two UTF-16 units

INSTANTIATE_TEST_SUITE_P(
    WorkDb, FieldTypes,
    testing::Combine(
        testing::Bool(),
        testing::Values(
            ValueCase{"integer_top", "WK_KP63370_2", "SORT_NO", "32767", true},
            ValueCase{"integer_bottom", "WK_KP63370_3", "SORT_NO", "-32768", true},
            ValueCase{"integer_over", "WK_KP63370_4", "SORT_NO", "32768", false},
            ValueCase{"integer_under", "WK_KP63370_2", "SORT_NO", "-32769", false},
            ValueCase{"integer_text", "WK_KP63370_2", "SORT_NO", "'abc'", false},
            ValueCase{"sort_no_missing", "WK_KP63370_2", "SORT_NO", "NULL", false},
            ValueCase{"long_top", "WK_KP63370_2", "AMT_1", "2147483647", true},
            ValueCase{"long_bottom", "WK_KP63370_3", "PAY_AMT_Tx", "-2147483648", true},
            ValueCase{"long_over", "WK_KP63370_4", "PAY_AMT_4", "2147483648", false},
            ValueCase{"long_under", "WK_KP63370_3", "PAY_AMT_1y", "-2147483649", false},
            ValueCase{"long_fraction", "WK_KP63370_2", "PAY_AMT_1", "1.5", false},
            // A number field takes what its affinity makes a whole number, and nothing else.
            ValueCase{"long_digits_text", "WK_KP63370_2", "AMT_1", "'12'", true},
            ValueCase{"long_whole_real", "WK_KP63370_3", "PAY_AMT_2x", "2.0", true},
            ValueCase{"long_text", "WK_KP63370_4", "AMT_3", "'12a'", false},
            ValueCase{"long_blob", "WK_KP63370_2", "AMT_2", "X'3132'", false},
            ValueCase{"long_huge_real", "WK_KP63370_4", "PAY_AMT_5", "1e30", false},
            ValueCase{"integer_fraction_text", "WK_KP63370_3", "SORT_NO", "'7.5'", false},
            ValueCase{"long_null", "WK_KP63370_2", "AMT_12", "NULL", true},
            ValueCase{"name_30", "WK_KP63370_2", "NAME_CHI",
                      QLatin1Char('\'') + Repeat(kHan, 30) + QLatin1Char('\''), true},
            ValueCase{"name_31", "WK_KP63370_4", "NAME_CHI",
                      QLatin1Char('\'') + Repeat(kHan, 31) + QLatin1Char('\''), false},
            ValueCase{"stud_no_20", "WK_KP63370_3", "STUD_NOY",
                      QLatin1Char('\'') + Repeat(QStringLiteral("9"), 20) + QLatin1Char('\''),
                      true},
            ValueCase{"stud_no_21", "WK_KP63370_3", "STUD_NOX",
                      QLatin1Char('\'') + Repeat(QStringLiteral("9"), 21) + QLatin1Char('\''),
                      false},
            ValueCase{"class_names_250", "WK_KP63370_4", "CLASS_NAME_CHI",
                      QLatin1Char('\'') + Repeat(kHan, 250) + QLatin1Char('\''), true},
            ValueCase{"class_names_251", "WK_KP63370_2", "CLASS_NAME_CHI",
                      QLatin1Char('\'') + Repeat(kHan, 251) + QLatin1Char('\''), false},
            ValueCase{"remark_100", "WK_KP63370_4", "REMK_03",
                      QLatin1Char('\'') + Repeat(kHan, 100) + QLatin1Char('\''), true},
            ValueCase{"text_blob", "WK_KP63370_2", "PAY_DATE", "X'41'", false},
            ValueCase{"text_empty_blob", "WK_KP63370_4", "PAY_DATE", "X''", false},
            // A number in a text field is kept as its text, and measured so.
            ValueCase{"text_number", "WK_KP63370_2", "PAY_DATE", "1130331", true},
            ValueCase{"text_number_too_long", "WK_KP63370_3", "PAY_DATE", "12345678901", false},
            ValueCase{"zero_length", "WK_KP63370_2", "AMT_DESC_1", "''", true})),
    [](const auto& info) {
        // Test names must be unique and may not contain spaces or punctuation. The prefix
        // separates the two runs of a case, for example name_30 and utf8_name_30.
        return std::string(std::get<0>(info.param) ? "utf8_" : "") + std::get<1>(info.param).name;
    });

// Beyond the first plane a character takes two units, as the programs count it; only a file
// in UTF-16 can count so.
TEST(FieldTypes, CharactersBeyondTheFirstPlaneCountTwice) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.Mdb"));
    // The file is new, so it gets the UTF-16 encoding that this way of counting needs.
    ASSERT_TRUE(workdb::Make_Print_Work_Table(path));
    SqliteReader reader(path);
    // Fifteen characters of two units make 30, exactly the size of NAME_CHI.
    EXPECT_TRUE(reader.Exec(QStringLiteral("INSERT INTO WK_KP63370_2 (SORT_NO, NAME_CHI) "
                                           "VALUES (1, '%1')")
                                .arg(Repeat(kBeyondBmp, 15))));
    // One more plain character makes 31 units. SORT_NO is 2 here, so the refusal cannot come from
    // a repeated key.
    EXPECT_FALSE(reader.Exec(QStringLiteral("INSERT INTO WK_KP63370_2 (SORT_NO, NAME_CHI) "
                                            "VALUES (2, '%1')")
                                 .arg(Repeat(kBeyondBmp, 15) + QLatin1Char('x'))));
}

TEST(WorkRecord, StoresWrittenFieldsAndLeavesTheOthersNull) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.Mdb"));
    ASSERT_TRUE(workdb::Make_Print_Work_Table_Y(path));
    {
        // The block closes the appender and then the database before the file is read back. The
        // appender is prepared on *db, so db must be declared first: locals are destroyed in
        // reverse order.
        auto db = workdb::WorkDatabase::Open(path);
        ASSERT_TRUE(db);
        auto appender = workdb::TableAppender::Prepare(*db, workdb::Layout_WK_KP63370_4());
        ASSERT_TRUE(appender);
        // The record is built on the same layout as the appender; the two have to agree on the
        // table's fields.
        workdb::WorkRecord record(workdb::Layout_WK_KP63370_4());
        record.Set(u"sort_NO", std::int64_t{1});  // names without regard to case
        record.Set(u"NAME_CHI", QStringLiteral("王小明"));
        record.Set(u"AMT_DESC_1", QString());  // written empty: zero-length text
        record.Set(u"PAY_AMT_4", std::int64_t{-1500});
        ASSERT_TRUE(appender->Append(record));

        // The same SORT_NO again is refused, with the engine's words.
        const auto again = appender->Append(record);
        ASSERT_FALSE(again);
        EXPECT_TRUE(again.error().message.contains(QStringLiteral("UNIQUE")))
            << again.error().message.toStdString();

        // A refused value names its field and type.
        workdb::WorkRecord too_long(workdb::Layout_WK_KP63370_4());
        // An unused SORT_NO keeps the key out of play, so the 21 characters in a field of 20 are
        // the one reason for the refusal. The message gives the type as Text(20), not in the
        // VARCHAR form of the table definition.
        too_long.Set(u"SORT_NO", std::int64_t{2});
        too_long.Set(u"STUD_NO", QStringLiteral("X").repeated(21));
        const auto refused = appender->Append(too_long);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().message.contains(QStringLiteral("STUD_NO Text(20)")))
            << refused.error().message.toStdString();

        workdb::WorkRecord unknown(workdb::Layout_WK_KP63370_4());
        unknown.Set(u"SORT_NO", std::int64_t{3});
        // The amounts of this table end at AMT_12. Set gives no sign of an unknown name that is
        // checked here; the test expects the refusal from Append.
        unknown.Set(u"AMT_13", std::int64_t{1});
        EXPECT_FALSE(appender->Append(unknown));
    }
    SqliteReader reader(path);
    const auto rows = reader.Rows(QStringLiteral(
        "SELECT SORT_NO, NAME_CHI, AMT_DESC_1, typeof(AMT_DESC_1), PAY_AMT_4, AMT_1, HEAD "
        "FROM WK_KP63370_4"));
    // Four appends were tried and one accepted, so a second row would mean that a refused record
    // was stored after all.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QStringLiteral("1"));
    EXPECT_EQ(rows[0][1], QStringLiteral("王小明"));
    // An empty text and Null are different results: Rows gives an empty string for the first and
    // std::nullopt for the second, and typeof confirms that the stored value is text.
    EXPECT_EQ(rows[0][2], QStringLiteral(""));
    EXPECT_EQ(rows[0][3], QStringLiteral("text"));
    EXPECT_EQ(rows[0][4], QStringLiteral("-1500"));
    // AMT_1 and HEAD were not set on the record, so they must be Null and not 0 or an empty text.
    EXPECT_EQ(rows[0][5], std::nullopt);
    EXPECT_EQ(rows[0][6], std::nullopt);
}

// Each record is stored with its own fields alone: nothing of the record before it, stored or
// refused, and nothing of a record that is gone by the time the next one is stored.
TEST(WorkRecord, CarriesNothingOverFromTheRecordBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.Mdb"));
    ASSERT_TRUE(workdb::Make_Print_Work_Table(path));
    {
        auto db = workdb::WorkDatabase::Open(path);
        ASSERT_TRUE(db);
        // One appender serves all three records, since values left over from an earlier append are
        // what this test looks for.
        auto appender = workdb::TableAppender::Prepare(*db, workdb::Layout_WK_KP63370_2());
        ASSERT_TRUE(appender);
        {
            // This record and its strings are destroyed at the end of the block, before the next
            // append. An appender that still pointed to them would be reading freed memory.
            workdb::WorkRecord first(workdb::Layout_WK_KP63370_2());
            first.Set(u"SORT_NO", std::int64_t{1});
            first.Set(u"NAME_CHI", QStringLiteral("王小明").repeated(2));
            first.Set(u"AMT_1", std::int64_t{1500});
            ASSERT_TRUE(appender->Append(first));
        }
        workdb::WorkRecord refused(workdb::Layout_WK_KP63370_2());
        refused.Set(u"SORT_NO", std::int64_t{2});
        // STUD_NO is too long by one character, so the append fails after the record has supplied
        // a value for that field. The next record leaves STUD_NO unset, which would expose a
        // leftover.
        refused.Set(u"STUD_NO", QStringLiteral("X").repeated(21));
        ASSERT_FALSE(appender->Append(refused));

        // Sets two fields only. NAME_CHI and AMT_1 could be left over from the first record and
        // STUD_NO from the refused one; all three are checked for Null below.
        workdb::WorkRecord second(workdb::Layout_WK_KP63370_2());
        second.Set(u"SORT_NO", std::int64_t{3});
        second.Set(u"AMT_DESC_1", QStringLiteral("月費"));
        ASSERT_TRUE(appender->Append(second));
    }
    // The sort makes rows[0] the record with SORT_NO 1 and rows[1] the one with 3.
    const auto rows = SqliteReader(path).Rows(QStringLiteral(
        "SELECT SORT_NO, NAME_CHI, AMT_1, STUD_NO, AMT_DESC_1 FROM WK_KP63370_2 ORDER BY SORT_NO"));
    // The refused record with SORT_NO 2 must not appear, which leaves two rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], QStringLiteral("王小明王小明"));
    EXPECT_EQ(rows[0][2], QStringLiteral("1500"));
    EXPECT_EQ(rows[1][0], QStringLiteral("3"));
    EXPECT_EQ(rows[1][1], std::nullopt);
    EXPECT_EQ(rows[1][2], std::nullopt);
    EXPECT_EQ(rows[1][3], std::nullopt);
    EXPECT_EQ(rows[1][4], QStringLiteral("月費"));
}

TEST(WorkRecord, ARolledBackRunLeavesTheTableAsBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.Mdb"));
    ASSERT_TRUE(workdb::Make_Print_Work_Table(path));
    // No transaction is open on this connection, so SQLite commits the row at once. It is the
    // state that the rollback has to bring back.
    SqliteReader(path).Exec(QStringLiteral("INSERT INTO WK_KP63370_2 (SORT_NO) VALUES (7)"));
    {
        auto db = workdb::WorkDatabase::Open(path);
        ASSERT_TRUE(db);
        // Declared after db and before the appender, so at the end of the block the appender goes
        // first, then the transaction, and the database last. The rollback thus still has an open
        // database to work on.
        workdb::Transaction run(*db);
        ASSERT_TRUE(run.Begin());
        // Emptying the table happens inside the transaction; done before Begin, the loss of row 7
        // would be permanent.
        ASSERT_TRUE(workdb::Empty_Table(*db, workdb::Layout_WK_KP63370_2()));
        auto appender = workdb::TableAppender::Prepare(*db, workdb::Layout_WK_KP63370_2());
        ASSERT_TRUE(appender);
        workdb::WorkRecord record(workdb::Layout_WK_KP63370_2());
        record.Set(u"SORT_NO", std::int64_t{1});
        // The append succeeds within the run, so the table holds SORT_NO 1 in place of 7 until the
        // block ends.
        ASSERT_TRUE(appender->Append(record));
        // No Commit: the run stopped.
    }
    // A single 7 shows both effects undone: the deleted row is back and the appended 1 is gone. A
    // new connection reads it, so the answer comes from what the file holds.
    EXPECT_EQ(SqliteReader(path).Column(QStringLiteral("SELECT SORT_NO FROM WK_KP63370_2")),
              QStringList{QStringLiteral("7")});
}

}  // namespace
