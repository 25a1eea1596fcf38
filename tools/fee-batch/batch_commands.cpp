#include "batch_commands.h"

#include "shared/base/messages.h"
#include "shared/base/roc_calendar.h"
#include "shared/data/program_context.h"
#include "shared/data/startup.h"

#include <QRegularExpression>
#include <QStringList>

namespace kp::batch {
namespace {

// The texts shown while it lives, still passed on to the sink before it (standard error).
class ShownTexts {
public:
    ShownTexts()
        : previous_(Set_Message_Sink([this](const Message& m) {
              texts_.push_back(m.text);
              if (previous_) previous_(m);
          })) {}
    ~ShownTexts() { Set_Message_Sink(std::move(previous_)); }
    ShownTexts(const ShownTexts&) = delete;
    ShownTexts& operator=(const ShownTexts&) = delete;

    bool Contains(const QString& text) const { return texts_.contains(text); }

private:
    QStringList texts_;
    MessageSink previous_;
};

}  // namespace

std::span<const Command> Commands() {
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
    return shape.match(text).hasMatch() && Is_Valid_YM(text);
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
    // A permission query that fails shows "連線失敗！" instead of the refusal, and ends as a
    // failed connection does.
    const ShownTexts shown;
    if (!Check_Program_Right(program_id))
        return shown.Contains(QStringLiteral("連線失敗！")) ? kExitConnectionFailed : kExitRefused;
    return kExitDone;
}

}  // namespace kp::batch
