// The three work tables as the report templates expect them: names, order, case, types and
// sizes, read back from the file with plain libsqlite3.

#include "platform/workdb/print_mdb.h"
#include "tests/platform/workdb/sqlite_reader.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp;
using kp::test::SqliteReader;

namespace {

// "AMT_{1-12}X Long" stands for AMT_1X ... AMT_12X; "{01-10}" keeps two digits.
QStringList Expand(const QStringList& patterns) {
    // The captures keep the bounds as written, so the first one yields both the start value and
    // the number of digits.
    static const QRegularExpression range(QStringLiteral("\\{(\\d+)-(\\d+)\\}"));
    QStringList out;
    for (const QString& line : patterns) {
        const auto m = range.match(line);
        // A line without a range passes through unchanged, so plain and ranged lines can be mixed
        // in one list and keep their order.
        if (!m.hasMatch()) {
            out.push_back(line);
            continue;
        }
        // The width comes from the text of the lower bound and is a minimum: "{01-03}" gives 01,
        // 02, 03, while "{1-12}" has width 1 and still gives 10, 11 and 12 in full.
        const int width = m.captured(1).size();
        for (int i = m.captured(1).toInt(); i <= m.captured(2).toInt(); ++i) {
            QString item = line;
            // The match offsets belong to line, so each item must start as a fresh copy of it;
            // replacing inside the previous item would use offsets that no longer fit. One range
            // per line is expanded.
            item.replace(m.capturedStart(), m.capturedLength(),
                         QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')));
            out.push_back(item);
        }
    }
    return out;
}

// The totals take a suffix of their own because their case differs: with "X" and "x" the group
// holds AMT_1X but PAY_AMT_1x. The lines still contain ranges, so the caller has to pass them
// through Expand; one group then makes 38 fields.
QStringList A4_Group(const QString& s, const QString& totals) {
    return {QStringLiteral("STUD_NO%1 VARCHAR(20)").arg(s),
            QStringLiteral("NAME_CHI%1 VARCHAR(30)").arg(s),
            QStringLiteral("AMT_{1-10}%1 INTEGER").arg(s),
            QStringLiteral("AMT_DESC_{1-10}%1 VARCHAR(50)").arg(s),
            QStringLiteral("PAY_AMT_{1-5}%1 INTEGER").arg(totals),
            QStringLiteral("PAY_AMT_T%1 INTEGER").arg(totals),
            QStringLiteral("FEE_REMK_{01-10}%1 VARCHAR(50)").arg(s)};
}

struct LayoutCase {
    const char* table;
    QStringList fields;  // "NAME TYPE" in order
};

std::vector<LayoutCase> Cases() {
    const QStringList envelope =
        Expand({"SORT_NO SMALLINT", "BRANCH_DESC VARCHAR(50)", "PAY_DATE VARCHAR(10)",
                "STUD_NO VARCHAR(20)", "NAME_CHI VARCHAR(30)", "AMT_{1-12} INTEGER",
                "AMT_DESC_{1-12} VARCHAR(50)", "PAY_AMT_1 INTEGER", "PAY_AMT_2 INTEGER",
                "PAY_AMT_T INTEGER", "FEE_REMK_{01-12} VARCHAR(50)", "FEE_YM VARCHAR(10)",
                "FEE_YY VARCHAR(10)", "FEE_MM VARCHAR(10)", "CLASS_NAME_CHI VARCHAR(250)"});
    // This list stays unexpanded until the return statement. Its total is 3 + 38 + 2 + 38 + 1 + 38
    // + 1 = 121 fields.
    QStringList a4 = {"SORT_NO SMALLINT", "BRANCH_DESC VARCHAR(50)", "PAY_DATE VARCHAR(10)"};
    a4 += A4_Group("", "");
    a4 += {"FEE_YM VARCHAR(10)", "CLASS_NAME_CHI VARCHAR(250)"};
    a4 += A4_Group("X", "x");
    a4 += "CLASS_NAME_CHIX VARCHAR(250)";
    a4 += A4_Group("Y", "y");
    a4 += "CLASS_NAME_CHIY VARCHAR(250)";
    const QStringList three_part =
        Expand({"SORT_NO SMALLINT", "HEAD VARCHAR(50)", "BRANCH_DESC VARCHAR(50)",
                "PAY_DATE VARCHAR(10)", "STUD_NO VARCHAR(20)", "NAME_CHI VARCHAR(30)",
                "AMT_{1-12} INTEGER", "AMT_DESC_{1-12} VARCHAR(50)", "FEE_REMK_{01-10} VARCHAR(50)",
                "REMK_{01-03} VARCHAR(100)", "HEAD_{01-04} VARCHAR(100)", "PAY_AMT_{1-5} INTEGER",
                "FEE_YY VARCHAR(10)", "FEE_MM VARCHAR(10)", "CLASS_NAME_CHI VARCHAR(250)"});
    return {{"WK_KP63370_2", envelope}, {"WK_KP63370_3", Expand(a4)}, {"WK_KP63370_4", three_part}};
}

}  // namespace

TEST(WorkTableLayouts, FieldsInOrderWithTheirTypesAndTheSortNoKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dururuvad/Data.Mdb"));
    ASSERT_TRUE(workdb::Make_Print_Work_Table(path));
    ASSERT_TRUE(workdb::Make_Print_Work_Table_x(path));
    ASSERT_TRUE(workdb::Make_Print_Work_Table_Y(path));

    // The reader opens the file without the create flag, so it has to come after the calls that
    // make the file.
    SqliteReader reader(path);
    const std::vector<LayoutCase> cases = Cases();
    // The expected lists are checked for length first, so that a slip in a pattern shows up here
    // and not as a long list difference below.
    ASSERT_EQ(cases[0].fields.size(), 48);
    ASSERT_EQ(cases[1].fields.size(), 121);
    ASSERT_EQ(cases[2].fields.size(), 55);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList actual;
        QStringList key;
        // In the rows of table_info, column 1 is the field name, 2 the declared type and 5 the
        // position in the primary key, which is 0 for a field outside it. A table that does not
        // exist gives no rows, so actual stays empty and the comparison fails.
        for (const auto& row :
             reader.Rows(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(c.table)))) {
            actual.push_back(*row[1] + QLatin1Char(' ') + *row[2]);
            if (*row[5] != QLatin1String("0")) key.push_back(*row[1]);
        }
        EXPECT_EQ(actual, c.fields);  // names compared with their case
        EXPECT_EQ(key, QStringList{QStringLiteral("SORT_NO")});
        // A failed query would give an empty list, which differs from a list holding "0", so an
        // error cannot pass for an empty table.
        EXPECT_EQ(
            reader.Column(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))),
            QStringList{QStringLiteral("0")});
    }
}
