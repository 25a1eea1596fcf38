#pragma once
// fee-batch runs the programs' operations without a window: each subcommand is a function of
// its own file over the same start-up, the same engines and the same messages (written to
// standard error) as the programs.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

#include <span>

namespace kp::batch {

struct Command {
    const char* name;
    const char* summary;
    // Runs the subcommand on the arguments after its name. Fails, its message printed, with
    // the code that gives the exit status (exit_status.h).
    Status (*run)(const QStringList& arguments);
    // It renders (notices to PDF), so it needs fonts and a GUI application; the others run in
    // a core application, which sets up no platform plugin and no font database.
    bool renders = false;
};

// The subcommands, in the order the usage lists them.
std::span<const Command> Commands();

// The start-up of a program with the four command-line values given as they are (blanks
// kept), connect.TXT in app_dir: connection, probe and the permission check for program_id.
// Fails with BadInput without a user ID (nothing printed), with ConnectionFailed or Refused
// after the start-up's message (a permission query that fails is a failed connection).
Status Start_Up(const QString& program_id, const QString& user_id, const QString& user_name,
                const QString& branch, const QString& school_name, const QString& app_dir);

// A month as both subcommands take it: an ROC year of two or three digits, an optional "/",
// and a month from 01 to 12 in two digits (113/03, 11303, 99/12); nothing else.
bool Is_Batch_Month(const QString& text);

Status Run_Receivables(const QStringList& arguments);
Status Run_Notices(const QStringList& arguments);

}  // namespace kp::batch
