// KP63370 學生繳費通知單列印: start-up for the program ID, then the notice form.
// Command line: USER_ID USER_NAME BRANCH SCHOOL_NAME (as the suite starts it).

#include "notice/forms/frm_kp63370.h"
#include "platform/core/runtime_folder.h"
#include "shared/data/startup.h"
#include "shared/ui/message_box_sink.h"
#include "shared/ui/qt_translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    kp::platform::Ensure_Runtime_Folder();
    QApplication app(argc, argv);
    kp::ui::Install_Qt_Translations(app);
    kp::ui::Install_Program_Message_Sink();
    const kp::StartupOutcome outcome = kp::Run_Startup(
        QStringLiteral("KP63370"), app.arguments().mid(1), QCoreApplication::applicationDirPath());
    if (outcome != kp::StartupOutcome::Ready) return kp::Startup_Exit_Code(outcome);

    kp::notice::FrmKP63370 form;
    form.Form_Load();
    form.show();
    return app.exec();
}
