/*
 * Runs the three table makers in turn on one file; a failure is shown at once and does not keep
 * the later tables from being made.
 */
#include "print_work_tables.h"

#include "notice/engine/program_title.h"
#include "platform/workdb/print_mdb.h"
#include "shared/base/messages.h"
#include "shared/base/text_files.h"

namespace kp::notice {

QString Work_Database_Path() { return Drive_C() + QStringLiteral("dururuvad/Data.Mdb"); }

Status Recreate_Work_Tables(const QString& path) {
    Status made;
    for (auto make : {workdb::Make_Print_Work_Table, workdb::Make_Print_Work_Table_x,
                      workdb::Make_Print_Work_Table_Y}) {
        if (Status status = make(path); !status) {
            Show_Message(status.error().message, kProgramTitle, MessageIcon::None);
            // A later failure replaces an earlier one, but a later success does not clear it.
            made = std::move(status);
        }
    }
    return made;
}

}  // namespace kp::notice
