#include "batch_commands.h"

#include "shared/data/program_context.h"
#include "shared/data/startup.h"

namespace kp::batch {

std::span<const Command> Commands() {
    static constexpr Command kCommands[] = {
        {"receivables", "save the receivable fees of a month as a workbook (KP64480)",
         Run_Receivables},
        {"notices", "build the notices of a printed form into the work database (KP63370)",
         Run_Notices},
    };
    return kCommands;
}

int Start_Up(const QString& program_id, const QString& user_id, const QString& user_name,
             const QString& branch, const QString& school_name, const QString& app_dir) {
    ProgramContext& context = Context();
    context.User_Id = user_id;
    context.User_Name = user_name;
    context.Branch = branch;
    context.School_Name = school_name;
    if (context.User_Id.isEmpty()) return kExitUsage;
    if (!Connect_Database(app_dir)) return kExitConnectionFailed;
    if (!Check_Program_Right(program_id)) return kExitRefused;
    return kExitDone;
}

}  // namespace kp::batch
