// A program that runs only the shared start-up, as KP63370 does before its window: the start-up
// tests run it as a real process and read its exit status and standard error.
#include "shared/data/startup.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const kp::StartupOutcome outcome =
        kp::Run_Startup(QStringLiteral("KP63370"), QCoreApplication::arguments().mid(1),
                        QCoreApplication::applicationDirPath());
    return kp::Startup_Exit_Code(outcome);
}
