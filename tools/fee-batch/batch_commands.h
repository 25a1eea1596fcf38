#pragma once
// fee-batch runs the programs' operations without a window: each subcommand is a function of
// its own file over the same start-up, the same engines and the same messages (written to
// standard error) as the programs.

#include <QString>
#include <QStringList>

#include <span>

namespace kp::batch {

// The exit statuses of every subcommand. 3: nothing to do ("無資料！" for receivables,
// "請先選取要列印的學生！" for notices).
enum ExitStatus : int {
    kExitDone = 0,              // the run did its work
    kExitFailed = 1,            // the run failed (a query, a file); its message was printed
    kExitUsage = 2,             // the arguments were wrong; the usage was printed
    kExitNoData = 3,            // "無資料！": nothing matched the criteria
    kExitConnectionFailed = 4,  // "連線失敗！"
    kExitRefused = 5,           // "您沒有使用本程式的權限！"
};

struct Command {
    const char* name;
    const char* summary;
    // Runs the subcommand on the arguments after its name; returns an ExitStatus.
    int (*run)(const QStringList& arguments);
    // It renders (notices to PDF), so it needs fonts and a GUI application; the others run in
    // a core application, which sets up no platform plugin and no font database.
    bool renders = false;
};

// The subcommands, in the order the usage lists them.
std::span<const Command> Commands();

// The start-up of a program with the four command-line values given as they are (blanks
// kept), connect.TXT in app_dir: connection, probe and the permission check for program_id.
// Returns kExitDone; kExitUsage without a user ID; kExitConnectionFailed or kExitRefused after
// the start-up's message (a permission query that fails counts as a failed connection).
int Start_Up(const QString& program_id, const QString& user_id, const QString& user_name,
             const QString& branch, const QString& school_name, const QString& app_dir);

// A month as both subcommands take it: an ROC year of two or three digits, an optional "/",
// and a month from 01 to 12 in two digits (113/03, 11303, 99/12); nothing else.
bool Is_Batch_Month(const QString& text);

int Run_Receivables(const QStringList& arguments);
int Run_Notices(const QStringList& arguments);

}  // namespace kp::batch
