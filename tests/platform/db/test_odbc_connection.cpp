/*
 * Checks that secrets are masked in connection strings and that a connection returns values, names
 * and errors unchanged through ODBC. The connection tests run once for each backend, on a small
 * database seeded afresh for every test. Most go through Run, which holds the whole result, while
 * Stream hands rows to a callback that can stop it. Values arrive as optional text, so NULL and
 * empty text stay apart.
 */
#include "platform/db/odbc_connection.h"
#include "platform/db/secret_mask.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

using kp::platform::FieldValue;
using kp::platform::OdbcConnection;
using kp::test::Backend;
using kp::test::TestDatabase;

namespace {

// A connection string and the same string as it may be shown. The mask is three stars whatever the
// length of the value.
struct MaskCase {
    const char* text;
    const char* masked;
};

class MaskSecrets : public testing::TestWithParam<MaskCase> {};

// Keys match in any letter case and with blanks around the equals sign. A value in braces runs to
// its closing brace, where }} stands for one brace inside it, so {a;b}}c} is masked as a whole.
// The key must match entirely: Userpassword is left as it is.
TEST_P(MaskSecrets, HidesEveryPasswordValue) {
    EXPECT_EQ(kp::platform::Mask_Secrets(QString::fromUtf8(GetParam().text)).toStdString(),
              GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskSecrets,
    testing::Values(MaskCase{"DRIVER=x;UID=sa;PWD=s3cret;Server=h",
                             "DRIVER=x;UID=sa;PWD=***;Server=h"},
                    MaskCase{"pwd = abc", "pwd = ***"},
                    MaskCase{"Server=h;Password={a;b}}c};Port=1", "Server=h;Password=***;Port=1"},
                    MaskCase{"PASSWORD=x;PWD=y", "PASSWORD=***;PWD=***"},
                    MaskCase{"no secret here; UID=sa", "no secret here; UID=sa"},
                    MaskCase{"Userpassword=keep", "Userpassword=keep"}));

class OdbcConnectionTest : public testing::TestWithParam<Backend> {
protected:
    // Seeds the three kinds of description (text, empty, NULL) and two amounts, 1500 and -200, on
    // which the expected sums and counts below rest.
    void SetUp() override {
        auto db = TestDatabase::Create(
            GetParam(),
            "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '01', '註冊費');"
            "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '02', '');"
            "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '03', NULL);"
            "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT)"
            " VALUES ('A', 'C1', 'A00001', '202403', '01', '1', 1500);"
            "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT)"
            " VALUES ('A', 'C1', 'A00001', '202403', '02', '2', -200);");
        // A backend that can't be set up here skips the test, whereas a database that exists but
        // can't be opened fails it.
        if (!db) GTEST_SKIP() << db.error().message.toStdString();
        db_ = std::move(db).value();
        auto connection = OdbcConnection::Open(db_->Connect_String());
        ASSERT_TRUE(connection) << connection.error().message.toStdString();
        connection_ = std::move(connection).value();
    }

    // Collects one column of all rows. A failed query is recorded as a test failure and gives an
    // empty list; ASSERT can't be used here because it needs a function returning void.
    std::vector<FieldValue> Column(const QString& sql, int column = 0) {
        auto rows = connection_->Run(sql);
        EXPECT_TRUE(rows) << rows.error().message.toStdString();
        std::vector<FieldValue> values;
        if (!rows) return values;
        for (; !rows->Eof(); rows->MoveNext()) values.push_back(rows->Field(column));
        return values;
    }

    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection closes before its database goes.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<OdbcConnection> connection_;
};

TEST_P(OdbcConnectionTest, KeepsNullDistinctFromEmptyTextAndReadsChinese) {
    const auto values = Column("SELECT FEE_KIND_DESC FROM KPC05 ORDER BY FEE_KIND");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], FieldValue(QStringLiteral("註冊費")));
    // A null QString equals an empty one, so this asks for a value that is present and has no
    // characters. NULL in the next row is no value at all.
    EXPECT_EQ(values[1], FieldValue(QString()));
    EXPECT_EQ(values[2], std::nullopt);
}

// Numbers come as plain text without needless decimals, whatever type the driver gives them: 1500
// as DECIMAL(12,2) is "1500", and -200 / 2.0 is "-100", but 12.5 keeps its fraction.
TEST_P(OdbcConnectionTest, GivesNumbersAsDecimalText) {
    struct Case {
        const char* sql;
        // A null pointer means that SQL NULL is expected, as from MAX over no rows, which still
        // returns one row.
        const char* text;
    };
    for (const Case& c : {
             Case{"SELECT ADJ_AMT FROM KPT08 WHERE FEE_KIND='01'", "1500"},
             Case{"SELECT ADJ_AMT FROM KPT08 WHERE FEE_KIND='02'", "-200"},
             Case{"SELECT SUM(ADJ_AMT) FROM KPT08", "1300"},
             Case{"SELECT COUNT(*) FROM KPT08", "2"},
             Case{"SELECT SUM(ADJ_AMT * 1.0) FROM KPT08", "1300"},
             Case{"SELECT ADJ_AMT / 2.0 FROM KPT08 WHERE FEE_KIND='02'", "-100"},
             Case{"SELECT CAST(1500 AS DECIMAL(12,2)) FROM KPT08 WHERE FEE_KIND='01'", "1500"},
             Case{"SELECT 12.5 FROM KPT08 WHERE FEE_KIND='01'", "12.5"},
             Case{"SELECT MAX(ADJ_AMT) FROM KPT08 WHERE FEE_KIND='none'", nullptr},
         }) {
        const auto values = Column(QString::fromUtf8(c.sql));
        ASSERT_EQ(values.size(), 1u) << c.sql;
        if (c.text)
            EXPECT_EQ(values[0], FieldValue(QString::fromUtf8(c.text))) << c.sql;
        else
            EXPECT_EQ(values[0], std::nullopt) << c.sql;
    }
}

// SQLite keeps any number in any column and types an expression by its first row; a driver
// that then reads the column as a 32-bit whole number would wrap or cut the later values.
TEST_P(OdbcConnectionTest, NumbersArriveExactlyWhateverTheirWidthOrTheFirstRow) {
    // 3000000000 is above the signed 32-bit limit of 2147483647, so a signed read would turn it
    // negative.
    EXPECT_EQ(Column("SELECT CAST(3000000000 AS BIGINT) FROM KPT08 WHERE FEE_KIND='01'")[0],
              FieldValue(QStringLiteral("3000000000")));
    // This is 2^32 + 500: a read that keeps only the low 32 bits would give a believable 500.
    EXPECT_EQ(Column("SELECT CAST(4294967796 AS BIGINT) FROM KPT08 WHERE FEE_KIND='01'")[0],
              FieldValue(QStringLiteral("4294967796")));
    // The first row is a whole number and the second is not. A column typed by its first row would
    // cut 2.5 to 2.
    const auto mixed = Column(
        "SELECT CASE WHEN FEE_KIND='01' THEN 1500 ELSE 2.5 END FROM KPT08 ORDER BY FEE_KIND");
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0], FieldValue(QStringLiteral("1500")));
    EXPECT_EQ(mixed[1], FieldValue(QStringLiteral("2.5")));
}

// With 5000 characters the value needs several reads, which have to be joined without a gap or a
// stray terminator.
TEST_P(OdbcConnectionTest, ReadsTextsLongerThanOneReadOfTheDriver) {
    const QString long_text = QString(5000, QChar(0x5B78));  // 學
    auto rows = connection_->Run(
        QStringLiteral("SELECT '%1' FROM KPT08 WHERE FEE_KIND='01'").arg(long_text));
    ASSERT_TRUE(rows) << rows.error().message.toStdString();
    EXPECT_EQ(rows->Field(0), FieldValue(long_text));
}

// The record count is known before any move, as Run has fetched all rows. The {fn ...} part is
// ODBC's own escape, which the driver translates; substring counts from 1, so 202403 gives 2024.
TEST_P(OdbcConnectionTest, HoldsEveryRowAndFieldByPosition) {
    auto rows = connection_->Run(
        "SELECT FEE_KIND, ADJ_AMT, {fn substring(FEE_YM,1,4)} FROM KPT08 ORDER BY FEE_KIND");
    ASSERT_TRUE(rows) << rows.error().message.toStdString();
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->FieldCount(), 3);
    EXPECT_EQ(rows->Field(0), FieldValue(QStringLiteral("01")));
    EXPECT_EQ(rows->Field(2), FieldValue(QStringLiteral("2024")));
    rows->MoveNext();
    EXPECT_EQ(rows->Field(0), FieldValue(QStringLiteral("02")));
    rows->MoveNext();
    EXPECT_TRUE(rows->Eof());
    // Past the last row a field reads as NULL instead of failing.
    EXPECT_EQ(rows->Field(0), std::nullopt);
}

TEST_P(OdbcConnectionTest, GivesTheColumnNamesAsTheStatementNamesThem) {
    auto rows = connection_->Run("SELECT FEE_KIND, ADJ_AMT AS 金額 FROM KPT08 ORDER BY FEE_KIND");
    ASSERT_TRUE(rows) << rows.error().message.toStdString();
    ASSERT_EQ(rows->Columns().size(), 2);
    // The letter case of a plain column name is left open by this comparison, but the alias below
    // must come back exactly.
    EXPECT_EQ(rows->Columns()[0].toUpper(), QStringLiteral("FEE_KIND"));
    EXPECT_EQ(rows->Columns()[1], QStringLiteral("金額"));
}

// Both connections are open for the first count. The second is then closed, and the first must
// still answer.
TEST_P(OdbcConnectionTest, ConnectionsLiveSideBySideAndCloseCleanly) {
    auto second = OdbcConnection::Open(db_->Connect_String());
    ASSERT_TRUE(second);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM KPC05")[0], FieldValue(QStringLiteral("3")));
    (*second).reset();
    EXPECT_EQ(Column("SELECT COUNT(*) FROM KPT08")[0], FieldValue(QStringLiteral("2")));
}

TEST_P(OdbcConnectionTest, ReportsAnSqlErrorWithTheDriversWords) {
    auto rows = connection_->Run("SELECT NO_SUCH_COLUMN FROM KPT08");
    ASSERT_FALSE(rows);
    EXPECT_TRUE(rows.error().message.contains("NO_SUCH_COLUMN", Qt::CaseInsensitive))
        << rows.error().message.toStdString();
}

// Outside the BMP (CJK Extension B, emoji): the statement reaches the driver whole, and a text
// of many reads comes back whole wherever a read ends.
TEST_P(OdbcConnectionTest, TextOutsideTheBmpGoesAndComesWhole) {
    // Each of these characters takes two UTF-16 units. "a😀" is three units long, so its pairs
    // start at odd and even offsets in turn, and a read that ends at any fixed size is likely to
    // split one.
    for (const QString& text : {QStringLiteral("𠀋"), QStringLiteral("a😀").repeated(3000),
                                QStringLiteral("𠀋").repeated(5000)}) {
        // arg replaces both %1 marks, so the database returns the text and its own count of it.
        // The count shows whether the statement arrived whole.
        auto rows = connection_->Run(
            QStringLiteral("SELECT '%1', length('%1') FROM KPT08 WHERE FEE_KIND='01'").arg(text));
        ASSERT_TRUE(rows) << rows.error().message.toStdString();
        EXPECT_EQ(rows->Field(0), FieldValue(text)) << text.size();
        // length counts characters, not UTF-16 units: 5000 of them are 10000 units in the QString,
        // hence the count through toUcs4.
        EXPECT_EQ(rows->Field(1), FieldValue(QString::number(text.toUcs4().size())));
    }
    auto refused = connection_->Run("SELECT NO_SUCH_𠀋😀 FROM KPT08");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains("NO_SUCH_", Qt::CaseInsensitive))
        << refused.error().message.toStdString();
}

// The connection keeps one statement handle for its queries: whatever ended the last one (an
// error, a reader that stopped early, a statement without rows), the next one runs; a query
// started while another's rows are being read runs beside it.
TEST_P(OdbcConnectionTest, EveryQueryRunsWhateverEndedTheLastOrIsStillBeingRead) {
    ASSERT_FALSE(connection_->Run("SELECT NO_SUCH_COLUMN FROM KPT08"));
    EXPECT_EQ(Column("SELECT COUNT(*) FROM KPT08")[0], FieldValue(QStringLiteral("2")));

    // An error returned by the callback ends the stream after the first of three rows and comes
    // back from Stream as it is.
    const kp::Status stopped = connection_->Stream(
        "SELECT FEE_KIND FROM KPC05 ORDER BY FEE_KIND", [](kp::platform::RowView) -> kp::Status {
            return kp::Error{kp::ErrorCode::QueryFailed, QStringLiteral("enough")};
        });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message, QStringLiteral("enough"));
    // All three rows must appear: the new query starts at its own beginning, not where the stopped
    // reader left off.
    EXPECT_EQ(Column("SELECT FEE_KIND FROM KPC05 ORDER BY FEE_KIND").size(), 3u);

    // The condition is false for every row, so nothing changes. A statement without a result set
    // still succeeds and counts 0 records.
    auto no_rows = connection_->Run("UPDATE KPC05 SET FEE_KIND_DESC = FEE_KIND_DESC WHERE 1 = 0");
    ASSERT_TRUE(no_rows) << no_rows.error().message.toStdString();
    EXPECT_EQ(no_rows->RecordCount(), 0);

    QStringList pairs;
    // Three queries overlap: the outer stream is still open while Run fetches the description and
    // a second stream reads the amount. If they shared one cursor, the outer loop would lose its
    // second row.
    const kp::Status nested = connection_->Stream(
        "SELECT FEE_KIND FROM KPT08 ORDER BY FEE_KIND",
        [&](kp::platform::RowView row) -> kp::Status {
            const QString kind = row[0].text.toString();
            auto inner = connection_->Run(
                QStringLiteral("SELECT FEE_KIND_DESC FROM KPC05 WHERE FEE_KIND = '%1'").arg(kind));
            // Returning the error here ends the outer stream too, so a failure at any depth
            // reaches the check on nested.
            if (!inner) return inner.error();
            return connection_->Stream(
                QStringLiteral("SELECT ADJ_AMT FROM KPT08 WHERE FEE_KIND = '%1'").arg(kind),
                [&](kp::platform::RowView amount) -> kp::Status {
                    pairs << kind + QLatin1Char(' ') + inner->Field(0).value_or(QString()) +
                                 QLatin1Char(' ') + amount[0].text.toString();
                    return {};
                });
        });
    ASSERT_TRUE(nested) << nested.error().message.toStdString();
    // Kind 02 has an empty description, hence the two blanks in a row before -200.
    EXPECT_EQ(pairs, QStringList({QStringLiteral("01 註冊費 1500"), QStringLiteral("02  -200")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcConnectionTest, kp::test::All_Backends(),
                         kp::test::Backend_Name);

// Needs no database: the driver name is unknown, so opening fails at once. The error must say
// something, but must not repeat the password from the connection string.
TEST(OdbcConnectionOpen, FailsWithoutShowingThePassword) {
    auto connection = OdbcConnection::Open("DRIVER={No Such Driver};UID=sa;PWD=Hunter2;");
    ASSERT_FALSE(connection);
    EXPECT_FALSE(connection.error().message.isEmpty());
    EXPECT_FALSE(connection.error().message.contains("Hunter2"));
}

}  // namespace
