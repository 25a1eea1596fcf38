// fee-batch receivables: start-up and the permission check for KP64480, then the receivable
// query and export of the month into --out (default: the export folder) in the format of
// --format (default: KP64480.ini's), never opening a spreadsheet program. Prints the saved
// workbook's path; on a terminal, the export's steps on a progress line.

#include "batch_commands.h"
#include "terminal_progress.h"

#include "query/engine/receivable_export.h"
#include "shared/base/messages.h"
#include "shared/base/program_captions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace kp::batch {
namespace {

// The parser's help, under the subcommand's own usage line rather than the program path.
QString Help(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Everything before the first line break, Qt's own usage line with the program path, is
    // replaced; the break itself stays, so the description and options follow as Qt laid them out.
    return QStringLiteral("Usage: fee-batch receivables [options]") + text.mid(text.indexOf(u'\n'));
}

// Prints to standard error, leaving standard output for the workbook's path, and hands back the
// BadInput that ends the run with status 2.
Error Usage(const QCommandLineParser& parser, const QString& problem) {
    if (!problem.isEmpty())
        std::fprintf(stderr, "fee-batch receivables: %s\n", qPrintable(problem));
    std::fprintf(stderr, "%s", qPrintable(Help(parser)));
    return Error{ErrorCode::BadInput, problem};
}

}  // namespace

// Settles the arguments and the workbook format before Start_Up, so a mistyped option or an
// unusable settings file fails without a connection being made.
Status Run_Receivables(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Saves every student's receivable, received and outstanding fees of a month, one column "
        "per fee kind, as the workbook KP64480.xls or KP64480.xlsx (or KP64480_1.xls, … beside a "
        "workbook held open)."));
    const QCommandLineOption user({QStringLiteral("user")}, QStringLiteral("user ID (PMC01)"),
                                  QStringLiteral("ID"));
    const QCommandLineOption user_name({QStringLiteral("user-name")}, QStringLiteral("user's name"),
                                       QStringLiteral("NAME"));
    const QCommandLineOption branch({QStringLiteral("branch")}, QStringLiteral("campus code"),
                                    QStringLiteral("CODE"));
    const QCommandLineOption school({QStringLiteral("school")}, QStringLiteral("campus name"),
                                    QStringLiteral("NAME"));
    const QCommandLineOption month({QStringLiteral("month")},
                                   QStringLiteral("fee month, ROC year and month: 113/03"),
                                   QStringLiteral("YYY/MM"));
    const QCommandLineOption classes({QStringLiteral("classes")},
                                     QStringLiteral("class keys joined by \",\" (default: all)"),
                                     QStringLiteral("K1,K2"));
    const QCommandLineOption kinds({QStringLiteral("kinds")},
                                   QStringLiteral("fee kinds joined by \",\" (default: all)"),
                                   QStringLiteral("F1,F2"));
    const QCommandLineOption app_dir(
        {QStringLiteral("app-dir")},
        QStringLiteral("folder of connect.TXT (default: fee-batch's own)"), QStringLiteral("DIR"));
    const QCommandLineOption out(
        {QStringLiteral("out")},
        QStringLiteral("folder of the workbook (default: the export folder)"),
        QStringLiteral("DIR"));
    const QCommandLineOption format(
        {QStringLiteral("format")},
        QStringLiteral("workbook format: xls (Excel 97-2003) or xlsx (default: the format of "
                       "KP64480.ini in --app-dir, else xls)"),
        QStringLiteral("xls|xlsx"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show these options"));
    parser.addOptions(
        {user, user_name, branch, school, month, classes, kinds, app_dir, out, format, help});

    // parse is used instead of process, which would end the program with a status of its own; this
    // way a bad option returns through Usage. The first entry stands for the program name, which
    // the parser skips.
    if (!parser.parse(QStringList{QStringLiteral("fee-batch receivables")} + arguments))
        return Usage(parser, parser.errorText());
    // Help that was asked for is a success and goes to standard output. It is tested before the
    // required options, so it works without them.
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(Help(parser)));
        return {};
    }
    if (!parser.positionalArguments().isEmpty())
        return Usage(parser,
                     QStringLiteral("unexpected ") + parser.positionalArguments().join(' '));
    // The campus name and the user's name are not demanded here. An empty value counts as missing,
    // so --branch "" is refused.
    for (const QCommandLineOption* required : {&user, &branch, &month})
        if (parser.value(*required).isEmpty())
            return Usage(parser, QStringLiteral("--%1 is required").arg(required->names().first()));
    // A typed month is only looked up in the form; a batch run with a mistyped one would
    // report "無資料！" and look like an empty month.
    if (!Is_Batch_Month(parser.value(month)))
        return Usage(parser,
                     QStringLiteral("--month must be an ROC year and month such as 113/03"));

    // Without --format this looks up an empty text, which must name no format, for only then does
    // the settings file decide below.
    const std::optional<query::WorkbookFormat> named = query::Format_Named(parser.value(format));
    if (parser.isSet(format) && !named)
        return Usage(parser, QStringLiteral("--format must be xls or xlsx"));

    // One folder serves both the format setting and connect.TXT, so --app-dir moves the two
    // together.
    const QString folder = parser.isSet(app_dir) ? QDir(parser.value(app_dir)).absolutePath()
                                                 : QCoreApplication::applicationDirPath();
    // The settings file is read only when no format was named, so --format xlsx works even where
    // that file is unusable. The named format is wrapped because both branches of the conditional
    // must have one type.
    const Expected<query::WorkbookFormat> workbook_format =
        named ? Expected<query::WorkbookFormat>(*named) : query::Read_Workbook_Format(folder);
    if (!workbook_format) {
        Show_Message(workbook_format.error().message, kQueryCaption, MessageIcon::Exclamation);
        // A settings file that cannot be used is the site's to mend, not the command line's.
        return Error{ErrorCode::FileFailed, workbook_format.error().message};
    }
    // A failure is returned without another message, since Start_Up has shown its own by then,
    // apart from the missing user ID, which the check above rules out.
    if (const Status started =
            Start_Up(QStringLiteral("KP64480"), parser.value(user), parser.value(user_name),
                     parser.value(branch), parser.value(school), folder);
        !started)
        return started;

    query::ExportSettings settings;
    // Made absolute against the current folder; without --out the folder keeps its default, which
    // leaves the choice to the export.
    if (parser.isSet(out)) settings.folder = QDir(parser.value(out)).absolutePath();
    settings.format = *workbook_format;
    TerminalProgress progress;
    // The four texts go by position: campus, month, classes, kinds. All are strings, so two
    // swapped ones would still compile. The month goes as typed, 113/03 or 11303.
    const Expected<QString> saved = query::Run_Receivable_Export(
        {parser.value(branch), parser.value(month), parser.value(classes), parser.value(kinds)},
        settings, progress.Reporter());
    // The code is passed on unchanged because the exit status comes from it: NothingToDo ends the
    // process with 3, QueryFailed with 1.
    if (!saved) return saved.error();
    // The only output of a successful export on standard output here, so a script can read the
    // path from it; on Windows it has backslashes.
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(*saved)));
    return {};
}

}  // namespace kp::batch
