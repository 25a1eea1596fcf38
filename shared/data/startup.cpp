/*
 * Takes a program from its command line to a working database connection and a checked right.
 * Run_Startup fills the user values of the context, connects, then checks the right, and stops at
 * the first step that fails. The order matters: the check needs User_Id, and it queries through
 * the gateway, which needs the connection mode and its source. The inner steps return a Status,
 * which thin wrappers turn into a message for the clerk and a bool.
 */
#include "startup.h"

#include "platform/db/odbc_connection.h"
#include "platform/db/secret_mask.h"
#include "shared/base/amounts.h"
#include "shared/base/messages.h"
#include "shared/base/text_files.h"
#include "shared/base/text_helpers.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"
#include "shared/data/remote_mode.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace kp {
namespace {

const QString kCheckTitle = QStringLiteral("檢查");

// For the school's IT person: the clerk sees only "連線失敗！".
void Report_Layer_Error(const Error& error) {
    std::fprintf(stderr, "%s\n", platform::Mask_Secrets(error.message).toLocal8Bit().constData());
}

// The common way out of a failed connection: it drops a direct connection if there is one and
// gives the clerk one fixed text, so a caller that knows the cause reports it first.
Error Connection_Failed() {
    Context().Db_Connection.reset();
    return Error{ErrorCode::ConnectionFailed, QStringLiteral("連線失敗！")};
}

bool Shown(const Status& step) {
    if (!step) Show_Startup_Error(step.error());
    return step.ok();
}

}  // namespace

void Read_Command_Line(const QString& argument_text) {
    if (argument_text.isEmpty()) return;
    ProgramContext& context = Context();
    // The values are taken by position, so "u1 n1 b1 s1" fills all four, and words after the
    // fourth are dropped. An empty argument text leaves the context as it was.
    QString rest = argument_text;
    context.User_Id = Split_Token(rest, QStringLiteral(" "));
    context.User_Name = Split_Token(rest, QStringLiteral(" "));
    context.Branch = Split_Token(rest, QStringLiteral(" "));
    context.School_Name = Split_Token(rest, QStringLiteral(" "));
}

Status Connect_Server(const QString& program_folder) {
    ProgramContext& context = Context();
    context.App_Dir = program_folder;
    if (!context.App_Dir.endsWith(QLatin1Char('/'))) context.App_Dir += QLatin1Char('/');

    const QString connect_file = Suite_Path(context.App_Dir + QStringLiteral("connect.TXT"));
    if (!QFileInfo(connect_file).isFile()) return Connection_Failed();
    const std::optional<QStringList> lines = Read_Text_Lines(connect_file);
    if (!lines) return Connection_Failed();
    // value(0) gives empty text for a file without lines. Only the part of the first line before
    // the first comma is used.
    QString first_line = lines->value(0);
    context.Connect_String = Split_Token(first_line, QStringLiteral(","));

    QString probe_table;
    // The first four characters choose the mode in any letter case, so "HTTPS" is remote too;
    // everything else is taken as an ODBC connect string.
    if (context.Connect_String.left(4).toLower() == QLatin1String("http")) {
        context.Connect_Mode = ConnectMode::Remote;
        if (const Status loaded = Load_Sign_Key(); !loaded) {
            Report_Layer_Error(loaded.error());
            return Connection_Failed();
        }
        probe_table = QStringLiteral("FNC01");
    } else {
        context.Connect_Mode = ConnectMode::Direct;
        auto connection = platform::OdbcConnection::Open(context.Connect_String);
        if (!connection) {
            Report_Layer_Error(connection.error());
            return Connection_Failed();
        }
        context.Db_Connection = std::move(connection).value();
        // Qt SQL closes its connections in a routine added at the first one, and routines run
        // newest first: the context's cleanup, added before, is added again after it, so that
        // the connection lets go of its statement before Qt SQL disconnects (twice is harmless).
        if (QCoreApplication::instance()) qAddPostRoutine(Reset_Context);
        probe_table = QStringLiteral("ZTM00");
    }

    // The probe runs through the gateway in the mode just chosen, so it tests the whole path of a
    // query. A count of "0" also fails the connection, with nothing written to stderr.
    const Expected<QString> count = Get_Field_Value(QStringLiteral("Count(*)"), probe_table);
    if (!count) {
        Report_Layer_Error(count.error());
        return Connection_Failed();
    }
    if (Numeric_Value(*count) != 0) return {};
    return Connection_Failed();
}

Status Check_Program_Right_Of(const QString& program_id) {
    ProgramContext& context = Context();
    QString sql = QStringLiteral("Select COUNT(*)") + QStringLiteral(" FROM PMC01 A") +
                  QStringLiteral(" ,PMT03 B") + QStringLiteral(" ,PMT01 C") +
                  QStringLiteral(" WHERE A.USER_ID=") + Sql_Value(context.User_Id) +
                  QStringLiteral(" AND A.USER_ID=B.USER_ID") +
                  QStringLiteral(" AND B.GROUP_ID=C.GROUP_ID AND PROG_ID='") + program_id +
                  QStringLiteral("'");
    const Expected<QString> count = Get_Scalar(sql);
    if (!count) {
        Report_Layer_Error(count.error());
        return Connection_Failed();
    }
    // The join gives a row for each matching group, so a user who has the program through two
    // groups may count 2.
    if (Numeric_Value(*count) > 0) return {};
    // Without its connection, a direct mode query made after a refusal ends as not connected.
    context.Db_Connection.reset();
    return Error{ErrorCode::Refused, QStringLiteral("您沒有使用本程式的權限！")};
}

void Show_Startup_Error(const Error& error) {
    Show_Message(
        error.message, kCheckTitle,
        error.code == ErrorCode::Refused ? MessageIcon::Critical : MessageIcon::Information);
}

bool Connect_Database(const QString& program_folder) {
    return Shown(Connect_Server(program_folder));
}

bool Check_Program_Right(const QString& program_id) {
    return Shown(Check_Program_Right_Of(program_id));
}

StartupOutcome Run_Startup(const QString& program_id, const QStringList& arguments,
                           const QString& program_folder) {
    Read_Command_Line(arguments.join(QLatin1Char(' ')));
    // With no user nothing is connected and no message appears; the caller learns it from the
    // outcome alone.
    if (Context().User_Id.isEmpty()) return StartupOutcome::NoUser;
    if (!Connect_Database(program_folder)) return StartupOutcome::ConnectionFailed;
    if (!Check_Program_Right(program_id)) return StartupOutcome::Refused;
    return StartupOutcome::Ready;
}

// Every outcome but Ready gives 1, so the exit code does not tell the causes apart.
int Startup_Exit_Code(StartupOutcome outcome) { return outcome == StartupOutcome::Ready ? 0 : 1; }

}  // namespace kp
