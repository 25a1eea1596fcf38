// The notice form's student query and grid fill, for bench/student-query.sh.
//
//   kp_student_query EXEFILE_DIR merged|separate   start-up as ADMIN of campus A, load the
//       form, run the query of 查詢 for the current month; prints "rows seconds"
//   kp_student_query --bare EXEFILE_DIR merged|separate   the same query through the gateway
//       into its rows, without the grid; prints "rows seconds"
//   kp_student_query --sql EXEFILE_DIR merged|separate   prints the SQL text of that query

#include "notice/engine/student_query.h"
#include "notice/forms/frm_kp63370.h"
#include "platform/widgets/flex_grid.h"
#include "shared/data/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool sql_only = !args.isEmpty() && args.first() == QLatin1String("--sql");
    const bool bare = !args.isEmpty() && args.first() == QLatin1String("--bare");
    if (sql_only || bare) args.removeFirst();
    if (args.size() != 2 || (args[1] != u"merged" && args[1] != u"separate")) {
        std::fprintf(stderr,
                     "usage: kp_student_query [--sql|--bare] EXEFILE_DIR merged|separate\n");
        return 2;
    }
    const kp::StartupOutcome outcome =
        kp::Run_Startup(QStringLiteral("KP63370"),
                        {QStringLiteral("ADMIN"), QStringLiteral("王美玲"), QStringLiteral("A"),
                         QStringLiteral("陽光幼稚園")},
                        args[0]);
    if (outcome != kp::StartupOutcome::Ready) return 1;

    kp::notice::FrmKP63370 form;
    form.Form_Load();
    form.findChild<QRadioButton*>(args[1] == u"merged" ? QStringLiteral("optTOGETHER_Y")
                                                       : QStringLiteral("optTOGETHER_N"))
        ->setChecked(true);
    if (sql_only) {
        std::printf("%s;\n",
                    kp::notice::Student_Query_Sql(form.Student_Criteria()).toUtf8().constData());
        return 0;
    }
    form.show();
    QElapsedTimer timer;
    if (bare) {
        timer.start();
        const auto result = kp::notice::Query_Students(form.Student_Criteria());
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!result) return 1;
        std::printf("%zu %.3f\n", result->size(), seconds);
        return 0;
    }
    timer.start();
    form.cmdQuery_Click();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d %.3f\n", form.grdKP63370()->Rows() - 1, seconds);
    return 0;
}
