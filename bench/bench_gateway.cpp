// Times the data gateway over the direct ODBC connection on a demo database:
//   bench_gateway CONNECT_STRING            prints the time per call of both workloads
//   bench_gateway --sql lookups|queries     prints the same statements for the sqlite3 shell
// Lookups: 10,000 Get_Field_Value of one student's name. Queries: 1,000 Open_Query of 100
// students each, read to the end.
#include "platform/db/odbc_connection.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kLookups = 10000;
constexpr int kQueries = 1000;
constexpr int kStudentsInUse = 200;  // demo campus A always has more than 200 + 100 students

// Wraps n onto the first kStudentsInUse numbers and pads to five digits, so n = 207 gives 1 + 7 =
// 8, "A00008".
QString Student(int n) {
    return QStringLiteral("A%1").arg(1 + n % kStudentsInUse, 5, 10, QLatin1Char('0'));
}

// The step of 7 shares no factor with 200, so 200 lookups in a row ask for 200 different students
// before the order repeats. Time_Gateway uses the same step; change both together or the shell is
// timed on other students.
QString Lookup_Sql(int i) {
    return QStringLiteral("select NAME_CHI from KPM01 where BRANCH='A' and STUD_NO='%1'")
        .arg(Student(i * 7));
}

QString Query_Sql(int i) {
    // The start stays within 1 to 200 and the range holds 100 numbers with both ends counted: i =
    // 16 gives 208 % 200 = 8, so A00009 to A00108. The highest end is 299, hence the need for
    // campus A to have its first 300 numbers without gaps.
    const int first = 1 + (i * 13) % kStudentsInUse;
    return QStringLiteral(
               "select STUD_NO, NAME_CHI, NAME_ENG, CONT_TEL_H_1, STATUS_CODE from KPM01"
               " where BRANCH='A' and STUD_NO between 'A%1' and 'A%2' order by STUD_NO")
        .arg(first, 5, 10, QLatin1Char('0'))
        .arg(first + 99, 5, 10, QLatin1Char('0'));
}

int Print_Sql(const QString& kind) {
    // Any word other than "lookups" prints the queries.
    const bool lookups = kind == QLatin1String("lookups");
    for (int i = 0; i < (lookups ? kLookups : kQueries); ++i)
        std::printf("%s;\n", (lookups ? Lookup_Sql(i) : Query_Sql(i)).toUtf8().constData());
    return 0;
}

int Time_Gateway(const QString& connect_string) {
    auto connection = kp::platform::OdbcConnection::Open(connect_string);
    if (!connection) {
        std::fprintf(stderr, "bench_gateway: %s\n",
                     connection.error().message.toLocal8Bit().constData());
        return 1;
    }
    kp::ProgramContext& context = kp::Context();
    context.Connect_Mode = kp::ConnectMode::Direct;
    context.Db_Connection = std::move(connection).value();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kLookups; ++i) {
        const auto name = kp::Get_Field_Value(QStringLiteral("NAME_CHI"), QStringLiteral("KPM01"),
                                              QStringLiteral("BRANCH;STUD_NO"),
                                              QStringLiteral("A;") + Student(i * 7));
        // An empty name stops the run as an error does, so a lookup that misses never counts
        // towards the average.
        if (!name || name->isEmpty()) {
            std::fprintf(stderr, "bench_gateway: lookup %d found nothing\n", i);
            return 1;
        }
    }
    // Nanoseconds to microseconds, then per call; building the key strings is included.
    const double lookup_us = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kLookups;

    timer.restart();
    for (int i = 0; i < kQueries; ++i) {
        QString sql = Query_Sql(i);
        // The row count proves that the demo data fills the whole range, since fewer rows would
        // make the time per query look better.
        if (!kp::Open_Query(sql) || kp::Query_Result().RecordCount() != 100) {
            std::fprintf(stderr, "bench_gateway: query %d did not give 100 rows\n", i);
            return 1;
        }
        for (auto& rows = kp::Query_Result(); !rows.Eof(); rows.MoveNext())
            (void)kp::Nz_Trim(rows.Field(1));
        // Closed inside the timed loop, so the figure covers a query's whole life.
        kp::Close_Query();
    }
    const double query_us = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kQueries;
    kp::Reset_Context();
    std::printf("%.1f %.1f\n", lookup_us, query_us);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program name counts as an argument, so --sql with its kind makes three and a lone
    // connect string two.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--sql"))
        return Print_Sql(arguments[2]);
    if (arguments.size() == 2) return Time_Gateway(arguments[1]);
    std::fprintf(stderr, "usage: bench_gateway CONNECT_STRING | --sql lookups|queries\n");
    return 2;
}
