// The rules of the gateway's shared result set, checked by asserts that this program has on
// in every build type: a caller that breaks one stops at once, and a caller that keeps them
// passes every check. Direct mode on an SQLite file: the rules do not depend on the backend.
#include "platform/db/odbc_connection.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace kp;

namespace {

const char* const kTwoRows = "select 1 union all select 2";

class GatewayRulesTest : public testing::Test {
protected:
    void SetUp() override {
        // The child of a death test runs the program again rather than a fork of this one,
        // which holds an open database.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(folder_.isValid());
        auto connection =
            platform::OdbcConnection::Open(QStringLiteral("DRIVER=SQLite3;Database=") +
                                           folder_.filePath(QStringLiteral("rules.db")));
        ASSERT_TRUE(connection) << connection.error().message.toStdString();
        Context().Connect_Mode = ConnectMode::Direct;
        Context().Db_Connection = std::move(connection).value();
    }
    void TearDown() override { Reset_Context(); }

    static bool Nothing_Open() {
        return Query_Result().RecordCount() == 0 && Query_Result().FieldCount() == 0 &&
               !Context().Reader_Walking;
    }

    QTemporaryDir folder_;
};

using GatewayRulesDeathTest = GatewayRulesTest;

// R3: while a reader walks its rows, every way of running or releasing a query stops.
TEST_F(GatewayRulesDeathTest, NothingQueriesWhileAReaderWalks) {
    struct Case {
        const char* name;
        std::function<void()> query;
    };
    const Case cases[] = {
        {"Open_Query",
         [] {
             QString sql = QStringLiteral("select 3");
             (void)Open_Query(sql);
         }},
        {"Stream_Query",
         [] {
             QString sql = QStringLiteral("select 3");
             (void)Stream_Query(sql, [](platform::RowView) { return Status{}; });
         }},
        {"Get_Scalar",
         [] {
             QString sql = QStringLiteral("select 3");
             (void)Get_Scalar(sql);
         }},
        {"Get_Field_Value",
         [] {
             (void)Get_Field_Value(QStringLiteral("count(*)"), QStringLiteral("sqlite_master"));
         }},
        {"a second reader",
         [] {
             QueryReader other;
             QString sql = QStringLiteral("select 3");
             (void)other.Open(sql);
         }},
        {"Close_Query", [] { Close_Query(); }},
        {"New_Query", [] { New_Query(); }},
    };
    for (const Case& c : cases) {
        QueryReader reader;
        QString sql = QString::fromUtf8(kTwoRows);
        ASSERT_TRUE(reader.Open(sql));
        reader.Rows().MoveNext();
        EXPECT_DEATH(c.query(), "R3: no query opens or closes while another reader walks")
            << c.name;
    }
}

// R3 for a stream: its sink is a reader too.
TEST_F(GatewayRulesDeathTest, NothingQueriesFromTheSinkOfAStream) {
    const auto query_from_sink = [] {
        QueryReader reader;
        QString sql = QString::fromUtf8(kTwoRows);
        (void)reader.Stream(sql, [](platform::RowView) {
            QString next = QStringLiteral("select 3");
            (void)Open_Query(next);
            return Status{};
        });
    };
    EXPECT_DEATH(query_from_sink(), "R3: no query opens or closes while another reader walks");
}

TEST_F(GatewayRulesDeathTest, AReaderOpensOnceAndHasRowsOnlyAfterASuccessfulOpen) {
    EXPECT_DEATH(
        {
            QueryReader reader;
            (void)reader.Rows();
        },
        "rows only after a successful Open");
    EXPECT_DEATH(
        {
            QueryReader reader;
            QString bad = QStringLiteral("select NO_SUCH from sqlite_master");
            (void)reader.Open(bad);
            (void)reader.Rows();
        },
        "rows only after a successful Open");
    EXPECT_DEATH(
        {
            QueryReader reader;
            QString first = QStringLiteral("select 1");
            (void)reader.Open(first);
            QString second = QStringLiteral("select 2");
            (void)reader.Open(second);
        },
        "one open per reader");
}

// Readers that keep the rules one after another, on every path out, with every check on.
TEST_F(GatewayRulesTest, ReadersThatKeepTheRulesPassEveryCheckAndLeaveNothingOpen) {
    const auto first_of = [](const char* text) -> Expected<QString> {
        QueryReader reader;
        QString sql = QString::fromUtf8(text);
        if (const Status opened = reader.Open(sql); !opened) return opened.error();
        return Nz_Trim(reader.Rows().Field(0));  // leaves before the end of the rows
    };
    EXPECT_EQ(first_of(kTwoRows).value(), QStringLiteral("1"));
    EXPECT_TRUE(Nothing_Open());
    EXPECT_FALSE(first_of("select NO_SUCH from sqlite_master"));
    EXPECT_TRUE(Nothing_Open());

    int rows = 0;
    {
        QueryReader reader;
        QString sql = QString::fromUtf8(kTwoRows);
        EXPECT_TRUE(reader.Stream(sql, [&rows](platform::RowView) {
            ++rows;
            return Status{};
        }));
    }
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(Nothing_Open());
    {
        QueryReader reader;
        QString sql = QString::fromUtf8(kTwoRows);
        const Status refused = reader.Stream(sql, [](platform::RowView) {
            return Status{Error{ErrorCode::BadInput, QStringLiteral("enough")}};
        });
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, QStringLiteral("enough"));
    }
    EXPECT_TRUE(Nothing_Open());

    QString sql = QStringLiteral("select 7");
    EXPECT_EQ(Get_Scalar(sql).value(), QStringLiteral("7"));
    EXPECT_EQ(Get_Field_Value(QStringLiteral("count(*)"), QStringLiteral("sqlite_master")).value(),
              QStringLiteral("0"));
    EXPECT_TRUE(Nothing_Open());
}

// R2: a failed open leaves nothing for the caller to close, with or without a connection.
TEST_F(GatewayRulesTest, AFailedOpenLeavesNothingOpen) {
    QString held = QString::fromUtf8(kTwoRows);
    ASSERT_TRUE(Open_Query(held));
    QString bad = QStringLiteral("select NO_SUCH from sqlite_master");
    EXPECT_FALSE(Open_Query(bad));
    EXPECT_TRUE(Nothing_Open());
    EXPECT_FALSE(Stream_Query(bad, [](platform::RowView) { return Status{}; }));
    EXPECT_TRUE(Nothing_Open());

    Context().Db_Connection.reset();
    QString sql = QStringLiteral("select 1");
    const Status unconnected = Open_Query(sql);
    ASSERT_FALSE(unconnected);
    EXPECT_EQ(unconnected.error().code, ErrorCode::ConnectionFailed);
    EXPECT_TRUE(Nothing_Open());
}

}  // namespace
