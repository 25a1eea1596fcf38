/*
 * Builds a throw-away school database and starts a program on it. Start goes in a fixed order:
 * Write_Database has the demo-db tool write a SQLite file, rebuilds four tables with decimal
 * amounts, looks up the months and classes and, as it needs both, adds the corner students last;
 * then the connect line is written and the start-up runs. The first failure ends the run with its
 * error, and the half-built world is destroyed. Literal and Whole_Amount also serve the oracles'
 * own SQL and arithmetic.
 */
#include "demo_world.h"

#include "shared/data/program_context.h"
#include "tests/support/test_program.h"

#include <QProcess>
#include <QRegularExpression>

#include <cfenv>
#include <cmath>

namespace kp::test {
namespace {

// One fee row of an added student: class, kind, way of collection, amount (nullopt: Null),
// remark.
struct Fee {
    QString class_no;
    const char* kind;
    const char* way;
    // Kept as text and put into the INSERT unquoted, so "6500.5" reaches the database without
    // passing through a double; nullopt becomes the word NULL.
    std::optional<QString> amount;
    std::optional<QString> remark = std::nullopt;
};

struct Payment {
    QString class_no;
    const char* way;
    QString amount;
    // Two digits, appended to the month: "05" in 202409 gives the date 20240905.
    const char* day;
};

// Unlike a payment it carries its whole date, so that a row can lie outside the current month, as
// the one of 19990103 does.
struct Prepay {
    QString class_no;
    QString amount;
    QString date;  // YYYYMMDD
};

struct Summary {  // a KPM05 row
    QString class_no;
    QString coll_amt;
    QString pay_amt;
};

// One student with the rows that hang on the number; number and month are added when the SQL is
// built.
struct CornerStudent {
    QString stud_no;
    QString name;
    std::vector<Fee> fees;
    std::vector<Payment> payments;
    std::vector<Prepay> prepays;
    std::vector<Summary> summaries;
};

}  // namespace

// An empty text becomes '' and stays distinct from NULL. The number A90'10 becomes 'A90''10',
// which SQLite reads back with the single quote.
QString Literal(const std::optional<QString>& text) {
    if (!text) return QStringLiteral("NULL");
    QString quoted = *text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::int64_t Whole_Amount(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return 0;
    // nearbyint follows the rounding mode, whose default rounds ties to even.
    std::fesetround(FE_TONEAREST);
    return static_cast<std::int64_t>(std::nearbyint(text->trimmed().toDouble()));
}

Expected<std::unique_ptr<DemoWorld>> DemoWorld::Start(const QString& program_id, bool remote) {
    std::unique_ptr<DemoWorld> world(new DemoWorld);
    if (!world->folder_.isValid() || !world->tree_.ok())
        return Error{ErrorCode::QueryFailed, QStringLiteral("no temporary folder")};
    // Must come before the connect string is built, because it sets server_file_.
    if (Status written = world->Write_Database(); !written) return written.error();
    QString connect = QStringLiteral("DRIVER=SQLite3;Database=") + world->server_file_;
    // In the remote case the service gets the ODBC string and the program gets the service's
    // address in its place, so connect changes its meaning here.
    if (remote) {
        DataServiceOptions options;
        options.connect = connect;
        auto service = DataServiceProcess::Start(options);
        if (!service) return service.error();
        // The world owns the service, so it lives as long as the tests use it. Members are
        // destroyed in reverse order of declaration: the service object goes before the folder
        // that holds its database.
        world->service_ = std::move(service).value();
        connect = world->service_->Address();
        if (Status s = world->tree_.Write_Lines(QStringLiteral("Report/Enc.rpt"),
                                                {kTestSignKey, kTestAccessKey});
            !s)
            return s.error();
    }
    if (Status s = world->tree_.Write_Connect(connect); !s) return s.error();
    const StartupOutcome outcome =
        Run_Startup_In(world->tree_, program_id,
                       {QStringLiteral("ADMIN"), QStringLiteral("王美玲"), kCampus, kSchoolName});
    if (outcome != StartupOutcome::Ready)
        return Error{ErrorCode::QueryFailed, QStringLiteral("start-up did not reach Ready")};
    return world;
}

// The body runs before the members are destroyed, so the context is reset while the tree, the
// service and the database file still exist.
DemoWorld::~DemoWorld() { Reset_Context(); }

Status DemoWorld::Write_Database() {
    server_file_ = folder_.filePath(QStringLiteral("demo.db"));
    QProcess demo_db;
    demo_db.start(QStringLiteral(KP_DEMO_DB),
                  {QStringLiteral("--students"), QStringLiteral("60"), server_file_});
    // waitForFinished gives false both when the tool could not be started and when two minutes
    // pass; a non-zero exit code counts as failure too.
    if (!demo_db.waitForFinished(120000) || demo_db.exitCode() != 0)
        return Error{ErrorCode::QueryFailed,
                     QStringLiteral("demo-db failed: ") +
                         QString::fromLocal8Bit(demo_db.readAllStandardError())};
    server_ = std::make_unique<SqliteReader>(server_file_);

    // The schema keeps whole amounts; a school's server may keep decimals. Widened, the
    // columns bring halves to the programs as the driver's decimal text.
    const QRegularExpression amount_column(
        QStringLiteral("\\b(ADJ_AMT|PAY_AMT|COLL_AMT|PREPAY_AMT)(\\s+)INTEGER\\b"));
    // SQLite cannot change the type of a column in place, so each table is renamed, created anew
    // from its own edited CREATE text and refilled, and the old copy is dropped.
    for (const char* name : {"KPT08", "KPT09", "KPM05", "KPM06"}) {
        const QString table = QString::fromLatin1(name);
        // Read before the rename, which would rewrite the table's name in the stored text.
        const QStringList create = server_->Column(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=%1")
                .arg(Literal(table)));
        // Dropping the old table takes its indexes along, so their CREATE texts are saved first.
        // Indexes that SQLite makes by itself for keys have no text and come back with the table.
        const QStringList indexes = server_->Column(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=%1 "
                           "AND sql IS NOT NULL")
                .arg(Literal(table)));
        if (create.size() != 1)
            return Error{ErrorCode::QueryFailed, QStringLiteral("no table ") + table};
        QString widened = create.first();
        // Name and spacing are kept and the type alone changes: ADJ_AMT INTEGER becomes ADJ_AMT
        // DECIMAL(12,2). The word boundaries keep longer names that merely contain one of these
        // from matching.
        widened.replace(amount_column, QStringLiteral("\\1\\2DECIMAL(12,2)"));
        // KPT08 goes through KPT08_WHOLE and back. SELECT * is enough because the new table has
        // the same columns in the same order.
        QStringList script{QStringLiteral("ALTER TABLE %1 RENAME TO %1_WHOLE").arg(table), widened,
                           QStringLiteral("INSERT INTO %1 SELECT * FROM %1_WHOLE").arg(table),
                           QStringLiteral("DROP TABLE %1_WHOLE").arg(table)};
        // Last, since the names of the indexes are taken until the old table is dropped.
        script << indexes;
        for (const QString& statement : script)
            if (!server_->Exec(statement))
                return Error{ErrorCode::QueryFailed,
                             server_->error() + QStringLiteral(": ") + statement};
    }

    // The order here is the order of Months(): the latest campus A month that also occurs in
    // KPT09, the first month with kind 01, the first month of all. UNION ALL keeps a row per query
    // even if two months are equal; UNION would merge them and the positions would shift.
    months_ = server_->Column(QStringLiteral(
        "SELECT MAX(FEE_YM) FROM KPT08 WHERE BRANCH='A' AND FEE_YM IN (SELECT FEE_YM FROM KPT09) "
        "UNION ALL SELECT MIN(FEE_YM) FROM KPT08 WHERE BRANCH='A' AND FEE_KIND='01' "
        "UNION ALL SELECT MIN(FEE_YM) FROM KPT08 WHERE BRANCH='A'"));
    regular_class_ =
        server_
            ->Column(QStringLiteral("SELECT MIN(CLASS_KEY) FROM KPM02 WHERE BRANCH='A' AND "
                                    "CLASS_TYPE='1' AND STATUS_CODE='1'"))
            .value(0);
    talent_class_ = server_
                        ->Column(QStringLiteral("SELECT MIN(CLASS_KEY) FROM KPM02 WHERE BRANCH='A' "
                                                "AND CLASS_TYPE='2' AND STATUS_CODE='1'"))
                        .value(0);
    if (months_.size() != 3 || regular_class_.isEmpty() || talent_class_.isEmpty())
        return Error{ErrorCode::QueryFailed,
                     QStringLiteral("the demo data lacks its months or classes")};
    return Add_Corner_Students();
}

Status DemoWorld::Add_Corner_Students() {
    const QString& r = regular_class_;
    const QString& t = talent_class_;
    const QString null_first = QStringLiteral("A0NUL");  // sorts before every class of A
    const QString null_last = QStringLiteral("AZNUL");   // and after
    const QString month = months_.first();
    const auto amount = [](const char* text) {
        return std::optional<QString>(QString::fromLatin1(text));
    };

    // The entries give number, name, fees, payments, advance payments and summaries, in the order
    // of the fields. A90003 shows why the order of rounding matters: its two payments of 0.5 in
    // class r make 1 when summed first, but 0 when each is rounded to even.
    const std::vector<CornerStudent> students = {
        // Thirteen items besides a Z2 row, in two classes.
        {"A90001",
         "甲十三",
         {{r, "01", "1", amount("12000")},
          {r, "02", "2", amount("6500")},
          {r, "03", "2", amount("1500"), QStringLiteral("含午餐")},
          {r, "04", "2", amount("1200")},
          {r, "05", "3", amount("1800")},
          {r, "06", "1", amount("2500")},
          {r, "07", "1", amount("350")},
          {r, "08", "3", amount("4000")},
          {r, "10", "2", amount("800")},
          {r, "Z1", "2", amount("-500")},
          {t, "02", "2", amount("100")},
          {t, "03", "2", amount("200")},
          {t, "05", "3", amount("1800")},
          {t, "Z2", "2", amount("300")}},
         {{r, "2", "3000", "10"}},
         {},
         {}},
        // Twelve items, then a Z2 row that would take a thirteenth slot.
        {"A90002",
         "乙十二",
         {{r, "01", "1", amount("12000")},
          {r, "02", "2", amount("6500")},
          {r, "03", "2", amount("1500")},
          {r, "04", "2", amount("1200")},
          {r, "05", "3", amount("1800")},
          {r, "06", "1", amount("2500")},
          {r, "07", "1", amount("350")},
          {r, "08", "3", amount("4000")},
          {r, "10", "2", amount("800")},
          {r, "Z1", "2", amount("-500")},
          {t, "01", "1", amount("600")},
          {t, "02", "2", amount("100")},
          {t, "Z2", "2", amount("500")}},
         {},
         {},
         {}},
        // Halves everywhere: items, payments summed before rounding, the advance payment and
        // the monthly summary.
        {"A90003",
         "丙半元",
         {{r, "02", "2", amount("6500.5")},
          {r, "03", "2", amount("1501.5")},
          {r, "Z1", "2", amount("-0.5")},
          {r, "Z2", "2", amount("2.5")},
          {t, "05", "3", amount("1800.5")},
          {t, "Z2", "2", amount("0.4")}},
         {{r, "2", "0.5", "05"}, {r, "2", "0.5", "09"}, {t, "3", "100.5", "09"}},
         {{r, "2.5", month + "01"}},
         {{r, "1500.5", "1"}, {r, "2.5", "0"}}},
        // An item without a description, a Null amount, Z2 rows of 0 and below, payments on
        // three dates (two on the last), an advance payment in the second class and one of
        // another month, and a summary of a class the campus does not have.
        {"A90004",
         "丁無名",
         {{r, "02", "2", amount("6500")},
          {r, "04", "2", std::nullopt},
          {r, "10", "2", amount("800")},
          {r, "Z2", "2", amount("0")},
          {t, "Z2", "2", amount("-50")}},
         {{r, "2", "1000", "05"},
          {r, "2", "500", "15"},
          {r, "2", "300", "20"},
          {r, "2", "200", "20"},
          {t, "2", "700", "20"}},
         {{t, "3000", month + "02"}, {r, "999", "19990103"}},
         {{r, "7300", "2000"}, {"AQQ99", "100", "0"}}},
        // Six charges and a discount: with the received line, two deductions.
        {"A90005",
         "戊六項",
         {{r, "01", "1", amount("12000")},
          {r, "02", "2", amount("6500")},
          {r, "03", "2", amount("1500")},
          {r, "04", "2", amount("1200")},
          {r, "05", "3", amount("1800")},
          {r, "06", "1", amount("2500")},
          {r, "Z1", "2", amount("-200")}},
         {{r, "2", "1000", "08"}},
         {},
         {}},
        // Two negative items and a payment: three deductions.
        {"A90006",
         "己三扣",
         {{r, "02", "2", amount("6500")},
          {r, "08", "3", amount("-300")},
          {r, "Z1", "2", amount("-200")}},
         {{r, "2", "100", "08"}},
         {},
         {}},
        // More refunded than paid.
        {"A90007",
         "庚退費",
         {{r, "02", "2", amount("6500")}},
         {{r, "2", "500", "05"}, {r, "2", "-800", "20"}},
         {},
         {}},
        // Classes without a name, first and last.
        {"A90008",
         "辛無班",
         {{null_first, "02", "2", amount("6500")}, {r, "03", "2", amount("1500")}},
         {{null_first, "2", "6500", "10"}},
         {},
         {}},
        {"A90009",
         "壬無班",
         {{r, "02", "2", amount("6500")}, {null_last, "03", "2", amount("1500")}},
         {},
         {},
         {}},
        // A quote in the student number and a line break in the name.
        {"A90'10",
         "林\r\n小華",
         {{r, "02", "2", amount("6500")}, {r, "Z2", "2", amount("450")}},
         {{r, "2", "6950", "10"}},
         {},
         {{r, "6950", "6950"}}},
        // A ";" in the student number, the separator of Get_Field_Value's keys.
        {"A9;012",
         "分號生",
         {{r, "02", "2", amount("6500")}},
         {{r, "2", "1000", "10"}},
         {{r, "300", month + "03"}},
         {}},
        // Semester fees only, of a class that another campus keeps as a current type-2 class.
        {"A90011",
         "癸學期",
         {{r, "01", "1", amount("12000")}, {r, "07", "1", amount("350")}},
         {{r, "1", "5000", "10"}},
         {{r, "1000", month + "03"}},
         {}},
    };

    QStringList script;
    // The first two classes exist but have a Null name. Campus B gets campus A's regular key as a
    // current type-2 class: this is what makes a lookup over all campuses differ from one on
    // campus A for the semester fees of A90011.
    script << QStringLiteral(
                  "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI, CLASS_TYPE, "
                  "STATUS_CODE) VALUES ('A', %1, NULL, '1', '1'), ('A', %2, NULL, '1', '1'), "
                  "('B', %3, '他園才藝班', '2', '1')")
                  .arg(Literal(null_first), Literal(null_last), Literal(r));
    for (const CornerStudent& s : students) {
        script << QStringLiteral(
                      "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, STATUS_CODE) "
                      "VALUES ('A', %1, %2, '1')")
                      .arg(Literal(s.stud_no), Literal(s.name));
        // The amount stands bare so that it is a number or NULL. A single arg call takes all
        // values, so a place marker inside a text would not be replaced.
        for (const Fee& f : s.fees)
            script << QStringLiteral(
                          "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, "
                          "FEE_WAY, ADJ_AMT, REMK2) VALUES ('A', %1, %2, %3, '%4', '%5', %6, %7)")
                          .arg(Literal(f.class_no), Literal(s.stud_no), Literal(month),
                               QString::fromLatin1(f.kind), QString::fromLatin1(f.way),
                               f.amount.value_or(QStringLiteral("NULL")), Literal(f.remark));
        // The month stands twice, in FEE_YM and as the start of PAY_DATE. Two rows with the same
        // day form one payment date.
        for (const Payment& p : s.payments)
            script << QStringLiteral(
                          "INSERT INTO KPT09 (BRANCH, STUD_NO, CLASS_NO, FEE_WAY, FEE_YM, "
                          "PAY_AMT, PAY_DATE) VALUES ('A', %1, %2, '%3', %4, %5, %6)")
                          .arg(Literal(s.stud_no), Literal(p.class_no), QString::fromLatin1(p.way),
                               Literal(month), p.amount,
                               Literal(month + QString::fromLatin1(p.day)));
        // No FEE_YM here: the month of an advance payment is in the first six digits of its date.
        for (const Prepay& p : s.prepays)
            script << QStringLiteral(
                          "INSERT INTO KPM06 (BRANCH, CLASS_NO, STUD_NO, PREPAY_AMT, "
                          "PREPAY_DATE) VALUES ('A', %1, %2, %3, %4)")
                          .arg(Literal(p.class_no), Literal(s.stud_no), p.amount, Literal(p.date));
        for (const Summary& m : s.summaries)
            script << QStringLiteral(
                          "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, "
                          "PAY_AMT) VALUES ('A', %1, %2, %3, %4, %5)")
                          .arg(Literal(month), Literal(m.class_no), Literal(s.stud_no), m.coll_amt,
                               m.pay_amt);
    }
    // Runs in script order; the error carries the statement, which shows the row that failed.
    for (const QString& statement : script)
        if (!server_->Exec(statement))
            return Error{ErrorCode::QueryFailed,
                         server_->error() + QStringLiteral(": ") + statement};
    return {};
}

}  // namespace kp::test
