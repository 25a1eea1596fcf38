#pragma once
// fee-batch runs the programs' operations without a window: each subcommand is a function of
// its own file over the same start-up, the same engines and the same messages (written to
// standard error) as the programs.

#include <QString>
#include <QStringList>

#include <span>

namespace kp::batch {

// The exit statuses of receivables (notices keeps the statuses of its own interface; see
// notices_options.h).
enum ExitStatus : int {
    kExitDone = 0,     // the run did its work
    kExitStartup = 1,  // start-up failed: no user, no connection, or no right to the program
    kExitUsage = 2,    // the arguments were wrong; the usage was printed
    kExitNoData = 3,   // "無資料！": nothing matched the criteria
    kExitFailed = 4,   // the run failed (a query, a file); its message was printed
};

struct Command {
    const char* name;
    const char* summary;
    // Runs the subcommand on the arguments after its name; returns an ExitStatus.
    int (*run)(const QStringList& arguments);
};

// The subcommands, in the order the usage lists them.
std::span<const Command> Commands();

// The start-up of a program with the four command-line values given as they are (blanks
// kept), connect.TXT in app_dir: connection, probe and the permission check for program_id.
// Returns kExitDone, or kExitStartup after the start-up's message.
int Start_Up(const QString& program_id, const QString& user_id, const QString& user_name,
             const QString& branch, const QString& school_name, const QString& app_dir);

int Run_Receivables(const QStringList& arguments);
int Run_Notices(const QStringList& arguments);

}  // namespace kp::batch
