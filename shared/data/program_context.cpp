#include "program_context.h"

#include <QCoreApplication>

namespace kp {

ProgramContext& Context() {
    static ProgramContext context = [] {
        // The direct connection is closed while Qt SQL still exists, not after it.
        if (QCoreApplication::instance()) qAddPostRoutine(Reset_Context);
        return ProgramContext{};
    }();
    return context;
}

void Reset_Context() {
    ProgramContext& context = Context();
    context.Query_Result = platform::ResultSet{};
    context.Remote_Service.reset();
    context.Db_Connection.reset();
    context = ProgramContext{};
}

}  // namespace kp
