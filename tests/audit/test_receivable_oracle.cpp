// The receivable export of campus A in three months, with and without classes and fee kinds,
// read directly and through the data service: every cell of the saved workbook, read back by
// xlrd, against what the oracle works out from the same server database with its own SQL.

#include "query/engine/receivable_export.h"
#include "shared/base/messages.h"
#include "tests/audit/demo_world.h"
#include "xls_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kp::test {
namespace {

struct Criteria {
    const char* name;
    bool classes;       // the campus's first regular and talent classes
    const char* kinds;  // fee kinds, "" for all
};
constexpr std::array<Criteria, 4> kCriteria{{{"Everything", false, ""},
                                             {"TwoClasses", true, ""},
                                             {"ThreeKinds", false, "02,Z2,10"},
                                             {"ClassesAndAKind", true, "03"}}};
constexpr std::array<const char*, 3> kMonthNames{"CurrentMonth", "SemesterStart", "FirstMonth"};

QString Roc_Month_Text(const QString& western) {
    return QStringLiteral("%1/%2").arg(western.left(4).toInt() - 1911).arg(western.mid(4, 2));
}

// An amount cell as the sheet holds it: a number, or nothing for zero ("#,###" shows zero as
// empty text, which imports as an empty cell).
QString Amount_Cell(std::int64_t amount) {
    return amount == 0 ? QString() : QString::number(amount);
}

// A text field as the file carries it: a line break or tab inside would split the student's
// line or shift his columns, so line-break pairs are dropped and other breaks and tabs are
// blanks.
QString One_Field(QString text) {
    text.remove(QStringLiteral("\r\n"));
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

QString In_List(const QString& codes) {
    QStringList literals;
    for (const QString& code : codes.split(QLatin1Char(','))) literals << Literal(code);
    return QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

// What xlrd read of a cell: the text, the number written shortest, or empty text.
QString Cell_Text(const QJsonValue& cell) {
    const QJsonObject c = cell.toObject();
    const QString type = c[QStringLiteral("type")].toString();
    if (type == QLatin1String("number"))
        return QString::number(c[QStringLiteral("value")].toDouble(), 'g', 17);
    if (type == QLatin1String("text")) return c[QStringLiteral("value")].toString();
    return {};
}

using Param = std::tuple<bool, int, int>;  // remote, month, criteria

class ReceivableOracleTest : public testing::TestWithParam<Param> {
protected:
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override {
        // One world at a time: the program context is the process's own.
        const bool remote = std::get<0>(GetParam());
        if (!world_ || world_remote_ != remote) {
            world_.reset();
            auto started = DemoWorld::Start(QStringLiteral("KP64480"), remote);
            ASSERT_TRUE(started) << started.error().message.toStdString();
            world_ = std::move(started).value();
            world_remote_ = remote;
        }
    }

    // The sheet the export must save: title, headings, then one line per student row.
    std::vector<QStringList> Expected_Sheet(const QString& fee_ym, const QString& classes,
                                            const QString& kinds) const {
        SqliteReader& db = world_->Server();
        const QString month = Literal(fee_ym);
        const QString class_filter = classes.isEmpty()
                                         ? QString()
                                         : QStringLiteral(" AND T.CLASS_NO IN ") + In_List(classes);
        const QString kind_filter =
            kinds.isEmpty() ? QString() : QStringLiteral(" AND T.FEE_KIND IN ") + In_List(kinds);

        const auto kind_rows = db.Rows(
            QStringLiteral("SELECT DISTINCT T.FEE_KIND, K.FEE_KIND_DESC FROM KPT08 T JOIN KPC05 K"
                           " ON K.BRANCH = T.BRANCH AND K.FEE_KIND = T.FEE_KIND"
                           " WHERE T.BRANCH = 'A' AND T.FEE_YM = %1%2%3 ORDER BY T.FEE_KIND")
                .arg(month, class_filter, kind_filter));
        QStringList kind_codes, headings{QStringLiteral("班級編號"), QStringLiteral("班級名稱"),
                                         QStringLiteral("學生編號"), QStringLiteral("學生姓名"),
                                         QStringLiteral("應收"),     QStringLiteral("實收"),
                                         QStringLiteral("欠繳")};
        for (const auto& k : kind_rows) {
            kind_codes << k[0].value_or(QString());
            headings << One_Field(k[1].value_or(QString()));
        }

        // One row per class and student of the monthly summary, whose class and student the
        // campus has; with fee kinds, only those with an item of one of the kinds.
        QString students_sql =
            QStringLiteral(
                "SELECT S.CLASS_NO, C.CLASS_NAME_CHI, S.STUD_NO, P.NAME_CHI, SUM(S.COLL_AMT), "
                "SUM(S.PAY_AMT)"
                " FROM KPM05 S JOIN KPM02 C ON C.BRANCH = S.BRANCH AND C.CLASS_KEY = S.CLASS_NO"
                " JOIN KPM01 P ON P.BRANCH = S.BRANCH AND P.STUD_NO = S.STUD_NO"
                " WHERE S.BRANCH = 'A' AND S.FEE_YM = %1")
                .arg(month);
        if (!classes.isEmpty())
            students_sql += QStringLiteral(" AND S.CLASS_NO IN ") + In_List(classes);
        if (!kinds.isEmpty())
            students_sql +=
                QStringLiteral(
                    " AND S.CLASS_NO || '|' || S.STUD_NO IN (SELECT T.CLASS_NO || '|' || "
                    "T.STUD_NO FROM KPT08 T WHERE T.BRANCH = 'A' AND T.FEE_YM = %1%2)")
                    .arg(month, kind_filter);
        students_sql +=
            QStringLiteral(" GROUP BY S.CLASS_NO, S.STUD_NO ORDER BY S.CLASS_NO, S.STUD_NO");

        std::vector<QStringList> sheet;
        if (kind_codes.isEmpty()) return sheet;
        sheet.push_back({Roc_Month_Text(fee_ym) + QStringLiteral(" 班級費用明細查詢")});
        sheet.push_back(headings);
        for (const auto& s : db.Rows(students_sql)) {
            // Summed by the server, then rounded, halves to even; what is owed is negative.
            const double coll = s[4].value_or(QStringLiteral("0")).toDouble();
            const double paid = s[5].value_or(QStringLiteral("0")).toDouble();
            QStringList line;
            for (int c = 0; c < 4; ++c)
                line << One_Field(s[static_cast<std::size_t>(c)].value_or(QString()).trimmed());
            line << Amount_Cell(Whole_Amount(s[4])) << Amount_Cell(Whole_Amount(s[5]))
                 << Amount_Cell(Whole_Amount(QString::number(paid - coll, 'f', 6)));
            for (const QString& kind : kind_codes) {
                const auto amount =
                    db.Rows(QStringLiteral(
                                "SELECT ADJ_AMT FROM KPT08 WHERE BRANCH = 'A' AND FEE_YM = %1 AND "
                                "CLASS_NO = %2 AND STUD_NO = %3 AND FEE_KIND = %4")
                                .arg(month, Literal(s[0]), Literal(s[2]), Literal(kind)));
                line << (amount.empty() ? QString() : Amount_Cell(Whole_Amount(amount[0][0])));
            }
            sheet.push_back(line);
        }
        return sheet;
    }

    static std::unique_ptr<DemoWorld> world_;
    static bool world_remote_;
};

std::unique_ptr<DemoWorld> ReceivableOracleTest::world_;
bool ReceivableOracleTest::world_remote_ = false;

TEST_P(ReceivableOracleTest, EveryCellOfTheWorkbook) {
    const auto [remote, month_index, criteria_index] = GetParam();
    const Criteria& c = kCriteria[static_cast<std::size_t>(criteria_index)];
    const QString fee_ym = world_->Months().at(month_index);
    const QString classes =
        c.classes ? world_->Regular_Class() + QLatin1Char(',') + world_->Talent_Class() : QString();
    const QString kinds = QString::fromLatin1(c.kinds);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MessageCapture messages;
    const Expected<QString> result =
        query::Run_Receivable_Export({kCampus, Roc_Month_Text(fee_ym), classes, kinds},
                                     {folder.path(), {}}, [](const Progress&) {});
    const std::vector<QStringList> expected = Expected_Sheet(fee_ym, classes, kinds);
    if (expected.size() <= 2) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, ErrorCode::NothingToDo);
        return;
    }
    ASSERT_TRUE(result.ok()) << (messages.messages().empty()
                                     ? std::string()
                                     : messages.messages()[0].text.toStdString());

    QString warnings;
    const auto book = Read_Xls(*result, &warnings);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject sheet = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
    const QJsonArray rows = sheet[QStringLiteral("cells")].toArray();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size()));
    QStringList differences;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        const QJsonArray cells = rows[static_cast<qsizetype>(r)].toArray();
        for (qsizetype col = 0; col < std::max<qsizetype>(cells.size(), expected[r].size());
             ++col) {
            const QString got = col < cells.size() ? Cell_Text(cells[col]) : QString();
            const QString want = expected[r].value(col);
            if (got != want)
                differences << QStringLiteral("row %1 (%2) column %3: \"%4\", expected \"%5\"")
                                   .arg(r + 1)
                                   .arg(expected[r].value(2))
                                   .arg(col + 1)
                                   .arg(got, want);
        }
    }
    EXPECT_TRUE(differences.isEmpty())
        << differences.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

std::string Param_Name(const testing::TestParamInfo<Param>& info) {
    const auto [remote, month, criteria] = info.param;
    return std::string(remote ? "Remote_" : "Direct_") +
           kMonthNames[static_cast<std::size_t>(month)] + "_" +
           kCriteria[static_cast<std::size_t>(criteria)].name;
}

INSTANTIATE_TEST_SUITE_P(DemoCampus, ReceivableOracleTest,
                         testing::Combine(testing::Bool(), testing::Range(0, 3),
                                          testing::Range(0, 4)),
                         Param_Name);

}  // namespace
}  // namespace kp::test
