// Times one notice builder on the demo campus A, every student of this month's fee items
// ticked:
//   kp_notice_builders APP_DIR FORM merged|separate SQL_OUT
// Start-up as KP63370 from APP_DIR/connect.TXT, the work tables made, the student query, then
// the builder of FORM (three-part, envelope-1, envelope-2, a4, special). Prints "students
// records seconds" of the builder alone, and writes every SQL text the builder sent through the
// gateway to SQL_OUT, one statement a line, for the sqlite3 shell.
#include "notice/engine/notice_builders.h"
#include "notice/engine/print_work_tables.h"
#include "notice/engine/student_query.h"
#include "shared/base/messages.h"
#include "shared/base/roc_calendar.h"
#include "shared/data/program_context.h"
#include "shared/data/startup.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace {

// Passes every query on to the real connection and keeps its SQL text.
class RecordingSource final : public kp::platform::QuerySource {
public:
    explicit RecordingSource(std::unique_ptr<kp::platform::QuerySource> inner)
        : inner_(std::move(inner)) {}
    kp::Expected<kp::platform::ResultSet> Run(const QString& sql) override {
        if (recording_) sql_.push_back(sql);
        return inner_->Run(sql);
    }
    void Record(bool on) { recording_ = on; }
    const QStringList& Sql() const { return sql_; }

private:
    std::unique_ptr<kp::platform::QuerySource> inner_;
    QStringList sql_;
    bool recording_ = false;
};

// The sqlite3 shell knows no ODBC escapes: {fn substring(a,1,6)} is substr(a,1,6) there.
QString For_The_Shell(QString sql) {
    static const QRegularExpression escape(QStringLiteral("\\{fn substring\\(([^)]*)\\)\\}"));
    return sql.replace(escape, QStringLiteral("substr(\\1)")) + QLatin1Char(';');
}

int Fail(const char* what) {
    std::fprintf(stderr, "kp_notice_builders: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return Fail("usage: kp_notice_builders APP_DIR FORM merged|separate SQL_OUT");
    const QString form = args[2];
    const bool merged = args[3] == QLatin1String("merged");

    const QString month =
        kp::Format_Roc_YM(kp::To_Roc_YM(QDate::currentDate().toString(QStringLiteral("yyyyMM"))));
    if (kp::Run_Startup(QStringLiteral("KP63370"),
                        {QStringLiteral("ADMIN"), QStringLiteral("王美玲"), QStringLiteral("A"),
                         form == QLatin1String("special") ? kp::notice::kSpecialCampus
                                                          : QStringLiteral("陽光幼稚園")},
                        args[1]) != kp::StartupOutcome::Ready)
        return Fail("start-up failed");
    auto recorder = std::make_unique<RecordingSource>(std::move(kp::Context().Db_Connection));
    RecordingSource* recording = recorder.get();
    kp::Context().Db_Connection = std::move(recorder);

    kp::notice::NoticeInputs in;
    in.work_database = kp::notice::Work_Database_Path();
    if (!kp::notice::Recreate_Work_Tables(in.work_database)) return Fail("work tables not made");
    kp::notice::StudentCriteria criteria;
    criteria.Branch = kp::Context().Branch;
    criteria.cboFEE_YM_ST = month;
    criteria.optTOGETHER_Y = merged;
    const auto students = kp::notice::Query_Students(criteria);
    if (!students) return Fail("student query failed");

    in.rows = *students;
    for (auto& row : in.rows) row.mark = QStringLiteral("v");
    in.Print_Count = kp::notice::Count_Print_Rows(in.rows);
    in.Branch = kp::Context().Branch;
    in.School_Name = kp::Context().School_Name;
    in.App_Dir = kp::Context().App_Dir;
    in.txtFEE_YM_ST = month;
    in.txtFEE_DUE_DATE = QStringLiteral("113/12/31");
    in.optTOGETHER_Y = merged;
    in.options.optTYPE_4 = false;
    in.options.optTYPE_II_2 = false;
    if (form == QLatin1String("three-part"))
        in.options.optTYPE_4 = true;
    else if (form == QLatin1String("envelope-1"))
        in.options.optTYPE_1 = true;
    else if (form == QLatin1String("envelope-2"))
        in.options.optTYPE_5 = true;
    else if (form == QLatin1String("a4"))
        in.options.optTYPE_2 = true;
    else if (form == QLatin1String("special"))
        in.options.optTYPE_II_2 = true;
    else
        return Fail("unknown FORM");

    // The left-out message of the special edition is not part of the timing's output.
    kp::Set_Message_Sink([](const kp::Message&) {});
    recording->Record(true);
    QElapsedTimer timer;
    timer.start();
    const kp::notice::NoticeResult result = kp::notice::Run_Notice_Builder(in);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    recording->Record(false);
    if (!result.built) return Fail(qPrintable(result.built.error().message));

    QFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly)) return Fail("cannot write SQL_OUT");
    for (const QString& sql : recording->Sql())
        out.write((For_The_Shell(sql) + QLatin1Char('\n')).toUtf8());
    std::printf("%d %d %.3f %lld\n", static_cast<int>(in.Print_Count), result.built->records,
                seconds, static_cast<long long>(recording->Sql().size()));
    kp::Reset_Context();
    return 0;
}
