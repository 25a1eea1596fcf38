#pragma once
// Start-up of both programs, run before any window exists: the command line into the program
// context, connect.TXT, the connection (direct over ODBC or the remote data service), a probe
// query, and the permission check for the program ID. Any failure has already been shown to
// the clerk when these return, and the program then ends with a non-zero exit status.
//
// The connection and the permission check each have a coded core, which returns its failure
// without showing it, and the Boolean form the programs' start-up is written in, which shows
// it through Show_Startup_Error.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

namespace kp {

enum class StartupOutcome {
    Ready,             // the program may run
    NoUser,            // empty command line or empty user ID: ends without a message
    ConnectionFailed,  // Connect_Database failed: "連線失敗！" was shown
    Refused,           // Check_Program_Right failed: its message was shown
};

// Sets User_Id, User_Name, Branch and School_Name from the first four tokens of the argument
// text, split at single blanks (two blanks give an empty token; text after the fourth token's
// blank is ignored). An empty argument text leaves the four values as they are.
void Read_Command_Line(const QString& argument_text);

// Sets App_Dir from program_folder, reads connect.TXT there (code page 950, name matched
// without regard to case) and connects: remote mode when the first field begins with "http"
// in any case, else direct mode over ODBC. Probes ZTM00 (direct) or FNC01 (remote) for its
// row count. Fails with ConnectionFailed, "連線失敗！", when the file is missing or the count
// is 0, the direct connection closed. Errors of the database layer count as a failed
// connection; their words (password masked) go to standard error.
Status Connect_Server(const QString& program_folder);

// Ok when a group of User_Id lists program_id in PMT01. Otherwise fails with Refused,
// "您沒有使用本程式的權限！" — or with ConnectionFailed, "連線失敗！", when the query itself
// fails — the direct connection closed.
Status Check_Program_Right_Of(const QString& program_id);

// Shows a failure of the two above: its message, title "檢查", the critical icon for a
// refusal and the information icon otherwise.
void Show_Startup_Error(const Error& error);

// Connect_Server, showing its failure; true when connected.
bool Connect_Database(const QString& program_folder);

// Check_Program_Right_Of, showing its failure; true when the user may run the program.
bool Check_Program_Right(const QString& program_id);

// The whole start-up: arguments are the program's arguments after its path, program_folder
// the folder of the running program.
StartupOutcome Run_Startup(const QString& program_id, const QStringList& arguments,
                           const QString& program_folder);

// 0 for Ready, 1 for every way start-up ends the program.
int Startup_Exit_Code(StartupOutcome outcome);

}  // namespace kp
