#pragma once
// The separate message-maintenance program kp69930, which edits KPC09. The notice form starts
// it with the four start-up tokens and waits until it ends.

#include <QString>

namespace kp::notice {

// App_Dir + "..\EXEFILE\kp69930.EXE", resolved the suite's way. Where programs carry no
// ".EXE" (Linux), the same path without it when only that one exists.
QString Maintenance_Program(const QString& app_dir);

// The command line it gets: the four tokens joined by single blanks.
QString Maintenance_Arguments(const QString& user_id, const QString& user_name,
                              const QString& branch, const QString& school_name);

}  // namespace kp::notice
