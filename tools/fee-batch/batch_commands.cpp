/*
 * Holds the table of subcommands and what they share before their own work: the month check and
 * the start-up. Start_Up fills the shared program context, connects, and then checks the
 * permission, which needs the connection.
 */
#include "batch_commands.h"

#include "shared/base/roc_calendar.h"
#include "shared/data/program_context.h"
#include "shared/data/startup.h"

#include <QRegularExpression>
#include <QStringList>

namespace kp::batch {

std::span<const Command> Commands() {
    // Static, because the returned span only points at the array.
    static constexpr Command kCommands[] = {
        {"receivables", "save the receivable fees of a month as a workbook (KP64480)",
         Run_Receivables},
        {"notices", "build the notices of a printed form into the work database (KP63370)",
         Run_Notices, true},
    };
    return kCommands;
}

bool Is_Batch_Month(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(R"(^\d{2,3}/?\d{2}$)"));
    // The pattern fixes the spelling and Is_Valid_YM the value: 113/13 has the right shape but no
    // such month.
    return shape.match(text).hasMatch() && Is_Valid_YM(text);
}

Status Start_Up(const QString& program_id, const QString& user_id, const QString& user_name,
                const QString& branch, const QString& school_name, const QString& app_dir) {
    ProgramContext& context = Context();
    context.User_Id = user_id;
    context.User_Name = user_name;
    context.Branch = branch;
    context.School_Name = school_name;
    if (context.User_Id.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("fee-batch: no user ID")};
    Status started = Connect_Server(app_dir);
    if (started) started = Check_Program_Right_Of(program_id);
    if (!started) Show_Startup_Error(started.error());
    return started;
}

}  // namespace kp::batch
