// fee-batch SUBCOMMAND [OPTIONS]: the fee module's operations without a window, for scheduled
// runs and benchmarks. `fee-batch SUBCOMMAND --help` lists a subcommand's options.

#include "batch_commands.h"
#include "exit_status.h"

#include "platform/core/runtime_folder.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void Print_Usage() {
    std::fprintf(stderr, "usage: fee-batch SUBCOMMAND [OPTIONS]\n\nsubcommands:\n");
    for (const kp::batch::Command& command : kp::batch::Commands())
        std::fprintf(stderr, "  %-12s %s\n", command.name, command.summary);
}

// Whether the first argument names a subcommand that does not render, which runs in a core
// application. Anything else gets the GUI application, as it always did.
bool Core_Application_Serves(int argc, char** argv) {
    if (argc < 2) return false;
    for (const kp::batch::Command& command : kp::batch::Commands())
        if (std::strcmp(argv[1], command.name) == 0) return !command.renders;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (Core_Application_Serves(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // Rendering notices to PDF needs fonts, so a GUI application, but never a window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        kp::platform::Ensure_Runtime_Folder();
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 2) {
        for (const kp::batch::Command& command : kp::batch::Commands())
            if (arguments[1] == QLatin1String(command.name))
                return kp::batch::Exit_Status(command.run(arguments.mid(2)));
    }
    Print_Usage();
    return kp::batch::Exit_Status(kp::ErrorCode::BadInput);
}
