#pragma once
// Start-up of both programs, run before any window exists: the command line into the program
// context, connect.TXT, the connection (direct over ODBC or the remote data service), a probe
// query, and the permission check for the program ID. Any failure has already been shown to
// the clerk when these return, and the program then ends with a non-zero exit status.

#include <QString>
#include <QStringList>

namespace kp {

enum class StartupOutcome {
    Ready,             // the program may run
    NoUser,            // empty command line or empty user ID: ends without a message
    ConnectionFailed,  // "連線失敗！" was shown
    Refused,           // "您沒有使用本程式的權限！" was shown
};

// Sets User_Id, User_Name, Branch and School_Name from the first four tokens of the argument
// text, split at single blanks (two blanks give an empty token; text after the fourth token's
// blank is ignored). An empty argument text leaves the four values as they are.
void Read_Command_Line(const QString& argument_text);

// Sets App_Dir from program_folder, reads connect.TXT there (code page 950, name matched
// without regard to case) and connects: remote mode when the first field begins with "http"
// in any case, else direct mode over ODBC. Probes ZTM00 (direct) or FNC01 (remote) for its
// row count. Returns true when the count is not 0; otherwise shows "連線失敗！" (information
// icon, title "檢查"), closes the direct connection and returns false. Errors of the database
// layer count as a failed connection; their words (password masked) go to standard error.
bool Connect_Database(const QString& program_folder);

// True when a group of User_Id lists program_id in PMT01. Otherwise shows
// "您沒有使用本程式的權限！" (critical icon, title "檢查") — or "連線失敗！" when the query itself
// fails — closes the direct connection and returns false.
bool Check_Program_Right(const QString& program_id);

// The whole start-up: arguments are the program's arguments after its path, program_folder
// the folder of the running program.
StartupOutcome Run_Startup(const QString& program_id, const QStringList& arguments,
                           const QString& program_folder);

// 0 for Ready, 1 for every way start-up ends the program.
int Startup_Exit_Code(StartupOutcome outcome);

}  // namespace kp
