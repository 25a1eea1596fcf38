/*
 * Turns the words after "notices" into a NoticesRequest, or into an error for the first thing
 * found wrong. Parsing comes first, then help, the required options, the month, the form, the
 * student criteria and the optional values. Nothing is printed and no connection is made here; the
 * caller shows the error and the usage. Options whose absence has its own meaning stay nullopt, so
 * the caller can fill in its defaults later.
 */
#include "notices_options.h"

#include "batch_commands.h"

#include "notice/form_logic/due_date.h"
#include "shared/base/roc_calendar.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace kp::batch {
namespace {

// A form is chosen by running its function on cleared options. The special ones are refused unless
// the school name equals kSpecialCampus.
struct FormChoice {
    const char* name;
    void (*choose)(notice::PrintedFormOptions&);
    bool special;
};

// The printed forms by name; choosing one clears the other option group, as a click does.
const std::array<FormChoice, 8> kForms = {{
    {"three-part", [](notice::PrintedFormOptions& o) { o.optTYPE_4 = true; }, false},
    {"three-part-plain", [](notice::PrintedFormOptions& o) { o.optTYPE_3 = true; }, false},
    {"envelope-1", [](notice::PrintedFormOptions& o) { o.optTYPE_1 = true; }, false},
    {"envelope-2", [](notice::PrintedFormOptions& o) { o.optTYPE_5 = true; }, false},
    {"envelope-2-upright", [](notice::PrintedFormOptions& o) { o.optTYPE_5 = o.chkTYPE_5 = true; },
     false},
    {"a4", [](notice::PrintedFormOptions& o) { o.optTYPE_2 = true; }, false},
    {"special-envelope", [](notice::PrintedFormOptions& o) { o.optTYPE_II_1 = true; }, true},
    {"special-receipt", [](notice::PrintedFormOptions& o) { o.optTYPE_II_2 = true; }, true},
}};

Error Usage_Error(const QString& text) {
    return Error{ErrorCode::BadInput, QStringLiteral("fee-batch notices: ") + text};
}

}  // namespace

// The campus name comes from the same constant the form check compares with, so the usage and the
// check cannot differ.
QString Notices_Usage() {
    return QStringLiteral(
               "usage: fee-batch notices --user ID [--user-name NAME] --branch CODE --school NAME\n"
               "         --month YYY/MM --form FORM [--classes K1,K2] [--name TEXT] [--stud-no "
               "TEXT]\n"
               "         [--tel TEXT] [--off-roll] [--fee-way semester|monthly|all] [--separate]\n"
               "         [--due-date YYY/MM/DD] [--head TEXT] [--remark-code CODE] [--emp-name "
               "TEXT]\n"
               "         [--print-date YYY/MM/DD] [--title TEXT] [--margins "
               "TOP,LEFT,RIGHT,BOTTOM]\n"
               "         [--app-dir DIR] [--workdb FILE] [--pdf FILE | --pdf-dir DIR]\n"
               "FORM: three-part, three-part-plain, envelope-1, envelope-2, envelope-2-upright, "
               "a4,\n"
               "      special-envelope, special-receipt (the special forms only for %1)\n"
               "exit: 0 done, 2 usage, 3 nothing to print, 4 connection failed, 5 not permitted,\n"
               "      1 any other failure")
        .arg(notice::kSpecialCampus);
}

Expected<NoticesRequest> Parse_Notices_Arguments(const QStringList& arguments,
                                                 const QString& own_folder) {
    QCommandLineParser parser;
    // Reads -user as --user; by default Qt would take it as the short options u, s, e and r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const auto valued = [&](const char* name) {
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    };
    for (const char* name :
         {"user",    "user-name",   "branch",   "school",     "month",   "form",
          "classes", "name",        "stud-no",  "tel",        "fee-way", "due-date",
          "head",    "remark-code", "emp-name", "print-date", "title",   "margins",
          "app-dir", "workdb",      "pdf",      "pdf-dir"})
        valued(name);
    for (const char* name : {"off-roll", "separate", "help"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    // QCommandLineParser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("notices")} + arguments))
        return Usage_Error(parser.errorText());
    // Catches an unquoted value with a blank in it: --name A B takes A as the name and leaves B
    // over.
    if (!parser.positionalArguments().isEmpty())
        return Usage_Error(
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    NoticesRequest r;
    // Comes before the required options, so that --help works alone.
    if (parser.isSet(QStringLiteral("help"))) {
        r.help = true;
        return r;
    }
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };
    const auto given = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    for (const char* required : {"user", "branch", "school", "month", "form"}) {
        // An option left out and one given as empty text both read as empty, so --user "" is
        // refused as well.
        if (value(required).isEmpty())
            return Usage_Error(QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    }
    r.user_id = value("user");
    r.user_name = value("user-name");
    r.branch = value("branch");
    r.school_name = value("school");

    // The month as the combo box takes it when it loses the focus: 11303 becomes 113/03.
    r.month = Format_Roc_YM(value("month"));
    // The typed text is checked, not the formatted r.month, so formatting cannot hide a wrong
    // spelling. Since r is returned only after this passes, the early formatting does no harm.
    if (!Is_Batch_Month(value("month")))
        return Usage_Error(
            QStringLiteral("--month must be a ROC year and month, YYY/MM: %1").arg(value("month")));

    r.form = value("form");
    const FormChoice* form = nullptr;
    // The names differ from each other, so at most one entry matches and the loop needs no break.
    for (const FormChoice& f : kForms) {
        if (r.form == QLatin1String(f.name)) form = &f;
    }
    if (!form) return Usage_Error(QStringLiteral("unknown --form: %1").arg(r.form));
    if (form->special && r.school_name != notice::kSpecialCampus)
        return Usage_Error(QStringLiteral("--form %1 is only for the campus %2")
                               .arg(r.form, notice::kSpecialCampus));
    r.options = notice::PrintedFormOptions{};
    // Cleared before the choice, so that neither can stay set beside the form asked for: a4 ends
    // with optTYPE_2 true and both of these false.
    r.options.optTYPE_4 = false;
    r.options.optTYPE_II_2 = false;
    form->choose(r.options);

    notice::StudentCriteria& c = r.criteria;
    c.Branch = r.branch;
    c.cboFEE_YM_ST = r.month;
    c.txtCLASS_KEY = value("classes");
    c.txtNAME_CHI = value("name");
    c.txtSTUD_NO = value("stud-no");
    c.txtCONT_TEL_H_1 = value("tel");
    c.chkOFF_DUTY = given("off-roll");
    // The option says the opposite of the flag: without --separate the flag is true.
    c.optTOGETHER_Y = !given("separate");
    // Only a missing option means all; --fee-way "" is refused below.
    const QString fee_way = given("fee-way") ? value("fee-way") : QStringLiteral("all");
    if (fee_way == QLatin1String("semester")) {
        // Each word clears the flag of the other way and leaves its own as the criteria set it;
        // "all" touches neither.
        c.chkFEE_WAY_2 = false;
    } else if (fee_way == QLatin1String("monthly")) {
        c.chkFEE_WAY_1 = false;
    } else if (fee_way != QLatin1String("all")) {
        return Usage_Error(
            QStringLiteral("--fee-way must be semester, monthly or all: %1").arg(fee_way));
    }

    if (given("due-date")) {
        r.due_date = notice::Checked_Roc_Date(value("due-date"));
        if (!r.due_date) return Usage_Error(QStringLiteral("繳費期限格式錯誤(YYMMDD)"));
    }
    if (given("print-date")) {
        r.print_date = notice::Checked_Roc_Date(value("print-date"));
        if (!r.print_date) return Usage_Error(QStringLiteral("列印日期格式錯誤(YYMMDD)"));
    }
    r.head = value("head");
    // These are set only when given, so an empty value differs from none: --emp-name "" prints an
    // empty name, while leaving it out falls back to the user's name.
    if (given("remark-code")) r.remark_code = value("remark-code");
    if (given("emp-name")) r.emp_name = value("emp-name");
    r.title = value("title");
    if (given("margins")) r.margins = value("margins");
    if (given("pdf")) r.pdf = value("pdf");
    if (given("pdf-dir")) {
        // Relies on r.pdf having been set just above, so the order of these two options in the
        // code matters, but not their order on the command line.
        if (r.pdf) return Usage_Error(QStringLiteral("--pdf and --pdf-dir exclude each other"));
        if (value("pdf-dir").isEmpty())
            return Usage_Error(QStringLiteral("--pdf-dir needs a folder"));
        r.pdf_dir = value("pdf-dir");
    }

    // absolutePath drops a trailing slash except for the root, so the test below adds one to
    // "/srv/fee" but does not turn "/" into "//".
    r.app_dir = QDir(given("app-dir") ? value("app-dir") : own_folder).absolutePath();
    if (!r.app_dir.endsWith(QLatin1Char('/'))) r.app_dir += QLatin1Char('/');
    if (given("workdb")) {
        // An empty work_database stands for the fixed location, so an empty name is refused rather
        // than silently taken for that.
        if (value("workdb").isEmpty()) return Usage_Error(QStringLiteral("--workdb needs a file"));
        r.work_database = QFileInfo(value("workdb")).absoluteFilePath();
    }
    return r;
}

}  // namespace kp::batch
