// Writes the text file of the receivable export for a month, exactly as the export writes it
// before it makes the workbook, so that another program can be timed on the same file, and
// with SQL_OUT the export's three SQL texts, one a line, for the sqlite3 shell:
//   bench_receivables_text CONNECT_STRING BRANCH MONTH OUT_FILE [SQL_OUT]
#include "platform/db/odbc_connection.h"
#include "query/engine/receivable_query.h"
#include "query/engine/receivable_sql.h"
#include "query/engine/receivable_text.h"
#include "shared/data/program_context.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5 && args.size() != 6) {
        std::fprintf(
            stderr,
            "usage: bench_receivables_text CONNECT_STRING BRANCH MONTH OUT_FILE [SQL_OUT]\n");
        return 2;
    }
    auto connection = kp::platform::OdbcConnection::Open(args[1]);
    if (!connection) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.error().message));
        return 1;
    }
    kp::Context().Connect_Mode = kp::ConnectMode::Direct;
    kp::Context().Connect_String = args[1];  // as start-up sets it: the kind query opens it too
    kp::Context().Db_Connection = std::move(connection).value();
    const kp::query::ReceivableCriteria criteria{args[2], args[3], {}, {}};
    if (args.size() == 6) {
        QFile sql(args[5]);
        if (!sql.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[5]));
            return 1;
        }
        for (const QString& text :
             {kp::query::Student_Query_Sql(criteria), kp::query::Fee_Kind_Query_Sql(criteria),
              kp::query::Amount_Query_Sql(criteria)})
            sql.write((text + QStringLiteral(";\n")).toUtf8());
    }
    const auto table = kp::query::Query_Receivables(criteria);
    if (!table) {
        std::fprintf(stderr, "%s\n", qPrintable(table.error().message));
        return 1;
    }
    const kp::Status written =
        kp::query::Write_Receivable_Text(args[4], *table, criteria.month_text);
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(written.error().message));
        return 1;
    }
    std::printf("%zu students, %zu fee kinds\n", table->students.Count(), table->kinds.size());
    return 0;
}
