// One PDF per student from sample notices, for the benchmark: writes a work database with
// `count` students (the A4 table three a record), then splits one form's run into a
// file per student and notices.csv through the report engine, timing it.
//
//   kp_record_files --report-dir DIR --out DIR --count N --form KP63370_1|KP63370_2
//
// Prints: form, files, seconds, files/s.

#include "platform/report/report_engine.h"
#include "work_table_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString report_dir, out_dir, form = QStringLiteral("KP63370_1");
    int count = 5000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--report-dir")
            report_dir = args[i + 1];
        else if (args[i] == "--out")
            out_dir = args[i + 1];
        else if (args[i] == "--count")
            count = args[i + 1].toInt();
        else if (args[i] == "--form")
            form = args[i + 1];
    }
    if (report_dir.isEmpty() || out_dir.isEmpty() || count < 1) {
        std::fprintf(stderr,
                     "usage: kp_record_files --report-dir DIR --out DIR --count N "
                     "--form KP63370_1|KP63370_2\n");
        return 2;
    }
    const bool a4 = form == QLatin1String("KP63370_2");
    const QString table = a4 ? QStringLiteral("WK_KP63370_3") : QStringLiteral("WK_KP63370_2");
    QDir().mkpath(out_dir);
    const QString db = QDir(out_dir).filePath("notices.db");
    QFile::remove(db);
    kp::test::Write_Work_Table(db, table, kp::test::Sample_Records(table, count));

    kp::report::RecordFilesPlan plan;
    if (a4) plan.student_suffixes = {QString(), QStringLiteral("X"), QStringLiteral("Y")};
    plan.name_fields = {QStringLiteral("STUD_NO"), QStringLiteral("NAME_CHI")};
    plan.name_tail = QStringLiteral("113-03");
    plan.columns = {{QStringLiteral("學號"), QStringLiteral("STUD_NO")},
                    {QStringLiteral("姓名"), QStringLiteral("NAME_CHI")},
                    {QStringLiteral("班級"), QStringLiteral("CLASS_NAME_CHI")},
                    {QStringLiteral("應繳金額"),
                     a4 ? QStringLiteral("PAY_AMT_4") : QStringLiteral("PAY_AMT_1")}};
    kp::report::ReportEngine engine(db);
    engine.Set_Report_File_Name(QDir(report_dir).filePath(form + QStringLiteral(".Rpt")));
    engine.Set_Record_Files(plan);
    engine.Set_Record_Folder(QDir(out_dir).filePath(QStringLiteral("pdf")));
    QElapsedTimer timer;
    timer.start();
    const kp::Status ran = engine.Run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ran) {
        std::fprintf(stderr, "%s\n", ran.error().message.toUtf8().constData());
        return 1;
    }
    const int files = engine.Record_Files_Written();
    std::printf("%s %d %.2f %.1f\n", form.toUtf8().constData(), files, seconds, files / seconds);
    return 0;
}
