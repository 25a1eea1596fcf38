// Proof from the other side: every statement shape the programs were seen to send in the whole
// suite (tests/service/data/program_statements.json, written by scripts/capture-statements) is
// admitted by the service on SQLite and on PostgreSQL with the SELECT-only login, and none
// fails for want of a right.

#include "service/read_only_database.h"
#include "tests/support/test_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kp;
using kp::test::Backend;

namespace {

QStringList Corpus() {
    QFile file(QStringLiteral(KP_STATEMENT_CORPUS));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList statements;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array())
        statements.append(v.toString());
    // The server logs a text after the ODBC driver has unwrapped its escapes: the programs'
    // own form of the one they send.
    statements.append(
        QStringLiteral("select PREPAY_AMT from KPM06 where BRANCH='A' AND CLASS_NO='K1' AND "
                       "{fn substring(prepay_date,1,6)}='202403' AND STUD_NO='A00001'"));
    return statements;
}

class AdmissionCorpus : public testing::TestWithParam<Backend> {};

}  // namespace

TEST_P(AdmissionCorpus, EveryStatementTheProgramsSendIsAdmitted) {
    const QStringList corpus = Corpus();
    ASSERT_GT(corpus.size(), 50) << KP_STATEMENT_CORPUS;
    auto db = test::TestDatabase::Create(GetParam());
    if (!db) GTEST_SKIP() << db.error().message.toStdString();
    const auto reader = (*db)->Reader_Connect_String();
    ASSERT_TRUE(reader.ok()) << reader.error().message.toStdString();
    service::ReadOnlyDatabase ro(*reader, std::chrono::seconds(30));
    for (const QString& sql : corpus) {
        const auto r = ro.Run(sql, {1000});
        // The suite's deliberately wrong column names fail (on PostgreSQL already at the
        // admission, as a name outside the schema); everything else runs, none for want of a right.
        const bool wrong_on_purpose = sql.contains(QLatin1String("NO_SUCH"));
        EXPECT_EQ(!r.ok(), wrong_on_purpose)
            << sql.left(300).toStdString() << ": " << (r ? "" : r.error().message.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, AdmissionCorpus, test::All_Backends(), test::Backend_Name);
