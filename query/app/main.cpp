// KP64480, the receivable-fee query: start-up for the program ID "KP64480" (ending the program
// before any window when it fails), then the query form.
//
// KP_OPEN_WORKBOOK=0 in the environment keeps saved workbooks closed (tests, unattended runs).

#include "platform/core/runtime_folder.h"
#include "query/forms/frm_kp64480.h"
#include "shared/data/startup.h"
#include "shared/ui/message_box_sink.h"
#include "shared/ui/qt_translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    kp::platform::Ensure_Runtime_Folder();
    QApplication app(argc, argv);
    kp::ui::Install_Qt_Translations(app);
    kp::ui::Install_Program_Message_Sink();
    const kp::StartupOutcome outcome =
        kp::Run_Startup(QStringLiteral("KP64480"), QCoreApplication::arguments().mid(1),
                        QCoreApplication::applicationDirPath());
    if (outcome != kp::StartupOutcome::Ready) return kp::Startup_Exit_Code(outcome);

    kp::query::FrmKP64480 form;
    form.Set_Opens_Workbook(qEnvironmentVariable("KP_OPEN_WORKBOOK") != QStringLiteral("0"));
    form.Form_Load();
    form.show();
    return app.exec();
}
