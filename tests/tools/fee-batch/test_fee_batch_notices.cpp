// fee-batch notices run as a process on the demo data: every printed form, the options that
// reach the builders, the same records through the data service, and every exit status with
// its message on standard error.

#include "demo_server.h"
#include "notice/form_logic/due_date.h"
#include "pdf_reader.h"
#include "terminal_run.h"
#include "tests/platform/workdb/sqlite_reader.h"
#include "tests/service/support/data_service_process.h"
#include "tests/support/installed_tree.h"
#include "tools/fee-batch/exit_status.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using kp::test::InstalledTree;
using kp::test::SqliteReader;

namespace {

// The demo data of 2024/03: the month 113/03 is the seventh of its fifteen.
const kp::demo::DemoOptions kDemo{40, 3, QDate(2024, 3, 15)};
// Year 113 of the Republic of China calendar is 113 + 1911 = 2024, so this is the FEE_YM 202403 of
// the queries below.
const QString kMonth = QStringLiteral("113/03");

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// The server database is written once and shared by all tests derived from this class, so a test
// that needs it damaged has to work on a copy. The tree, and with it connect.TXT, the templates
// and the work database, is new for each test.
class FeeBatchNotices : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_dir_ = new QTemporaryDir;
        const kp::Status written = kp::test::Write_Demo_Server(Server(), kDemo);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }
    static void TearDownTestSuite() {
        delete server_dir_;
        server_dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        ASSERT_TRUE(tree_.Write_Connect(QStringLiteral("DRIVER=SQLite3;Database=") + Server()));
    }

    static QString Server() { return server_dir_->filePath(QStringLiteral("server.db")); }
    // This is also the place the program chooses by itself under KP_DRIVE_C when --workdb is not
    // given.
    QString Work_Database() const { return tree_.Root() + QStringLiteral("/C/dururuvad/Data.Mdb"); }

    // The common options of the demo campus A and its clerk, then the given ones.
    QStringList Args(const QStringList& more,
                     const QString& school = QStringLiteral("快樂幼稚園")) const {
        // The given options come last because the later of two equal options counts: a test passes
        // "--user", "GUEST" or another "--month" to replace the common value and need not rebuild
        // the list.
        return QStringList{
                   "notices",  "--user",    "ADMIN",         "--user-name", "王 美玲",
                   "--branch", "A",         "--school",      school,        "--month",
                   kMonth,     "--app-dir", tree_.Exe_Dir(), "--workdb",    Work_Database()} +
               more;
    }

    // Runs the program to its end with both outputs on pipes. An empty drive_c means the tree's C
    // folder; a run that takes over two minutes fails the test, and a crash gives the status -1.
    Outcome Fee_Batch(const QStringList& args, const QString& drive_c = {}) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KP_DRIVE_C"),
                   drive_c.isEmpty() ? tree_.Root() + QStringLiteral("/C") : drive_c);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KP_FEE_BATCH), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Students of campus A on the roll with fee items in 2024/03: each merged notice's student.
    static int Students_Of_The_Month() {
        // DISTINCT makes a student with several items, or with items in two classes, count once,
        // just as a merged notice covers all of them. The number is read from the server and not
        // from the work database, so it is independent of the builders it checks.
        SqliteReader server(Server());
        return server
            .Column(QStringLiteral(
                "SELECT count(DISTINCT STUD_NO) FROM KPT08 WHERE BRANCH='A' AND FEE_YM='202403' "
                "AND STUD_NO IN (SELECT STUD_NO FROM KPM01 WHERE STATUS_CODE='1')"))
            .value(0)
            .toInt();
    }

    // A table name cannot be bound as a parameter, so it is put into the text; callers pass the
    // fixed names of the work tables.
    int Count(const QString& table) const {
        return SqliteReader(Work_Database())
            .Column(QStringLiteral("SELECT count(*) FROM %1").arg(table))
            .value(0)
            .toInt();
    }

    static QTemporaryDir* server_dir_;
    InstalledTree tree_;
};

QTemporaryDir* FeeBatchNotices::server_dir_ = nullptr;

// One printed form: the value for --form, the work table its builder fills, and whether it belongs
// to the campus 禾穗幼稚園, whose name the run must then give as its school.
struct FormCase {
    const char* form;
    const char* table;
    bool special;
};

// Joins the fixture with a parameter, so that each test below runs once for every form in the
// list.
class FeeBatchForms : public FeeBatchNotices, public testing::WithParamInterface<FormCase> {};

TEST_P(FeeBatchForms, BuildsTheFormsTableFromTheDemoData) {
    const FormCase& c = GetParam();
    const Outcome run =
        Fee_Batch(Args({"--form", c.form, "--remark-code", "01", "--due-date", "1130331"},
                       c.special ? QStringLiteral("禾穗幼稚園") : QStringLiteral("快樂幼稚園")));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, Work_Database() + QLatin1Char('\n'));

    const int students = Students_Of_The_Month();
    // With at least four students the A4 form needs a second sheet, so the rounding below is
    // really exercised.
    ASSERT_GT(students, 3);
    const QString table = QString::fromLatin1(c.table);
    const int records = Count(table);
    if (table == QLatin1String("WK_KP63370_3")) {
        // An A4 record holds three notices, and adding 2 before dividing rounds up: 4 students
        // give 6 / 3 = 2 records, 6 give 8 / 3 = 2 and 7 give 9 / 3 = 3.
        EXPECT_EQ(records, (students + 2) / 3);
    } else if (c.special) {
        // Students whose notice does not fit are named, the others written.
        const int left_out = run.err.isEmpty() ? 0 : run.err.count(QStringLiteral(" A0"));
        // Left-out students are counted by their numbers in the message, which begin with A0 after
        // a blank. Written and left out together must make up all the students, so nobody
        // disappears without being named.
        EXPECT_EQ(records + left_out, students) << run.err.toStdString();
    } else {
        EXPECT_EQ(records, students) << run.err.toStdString();
    }
    // The form's load made every table afresh; only the form's own holds this run.
    for (const char* other : {"WK_KP63370_2", "WK_KP63370_3", "WK_KP63370_4"}) {
        if (table != QLatin1String(other)) {
            EXPECT_EQ(Count(QString::fromLatin1(other)), 0) << other;
        }
    }
    SqliteReader work(Work_Database());
    // The date is typed as 1130331 and stored with slashes. Comparing the whole DISTINCT list with
    // one value also shows that no notice has another date.
    EXPECT_EQ(work.Column(QStringLiteral("SELECT DISTINCT PAY_DATE FROM %1").arg(table)),
              QStringList{QStringLiteral("113/03/31")});
    // Looks for one line of message 01 in the records and again expects a single value for the
    // whole table. The two envelope-2 forms are exempt from this check.
    if (QLatin1String(c.form) != QLatin1String("envelope-2") &&
        QLatin1String(c.form) != QLatin1String("envelope-2-upright")) {
        EXPECT_EQ(work.Column(QStringLiteral("SELECT DISTINCT FEE_REMK_02 FROM %1").arg(table)),
                  QStringList{QStringLiteral("逾期將酌收滯納金。")});
    }
}

// Eight forms share three work tables, so a form is told apart by its options and template, not by
// its table alone.
INSTANTIATE_TEST_SUITE_P(FeeBatch, FeeBatchForms,
                         testing::Values(FormCase{"three-part", "WK_KP63370_4", false},
                                         FormCase{"three-part-plain", "WK_KP63370_4", false},
                                         FormCase{"envelope-1", "WK_KP63370_2", false},
                                         FormCase{"envelope-2", "WK_KP63370_2", false},
                                         FormCase{"envelope-2-upright", "WK_KP63370_2", false},
                                         FormCase{"a4", "WK_KP63370_3", false},
                                         FormCase{"special-envelope", "WK_KP63370_2", true},
                                         FormCase{"special-receipt", "WK_KP63370_2", true}),
                         [](const auto& info) {
                             std::string name = info.param.form;
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a case, so three-part is listed as three_part.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The print run into --pdf: the form's template over the notices of the run.
TEST_P(FeeBatchForms, PrintsTheNoticesIntoThePdf) {
    const FormCase& c = GetParam();
    // Printing reads the form's template from the Report folder of the tree. QFile::copy does not
    // overwrite, so this works once per tree, and a template that is already there would fail the
    // test.
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const QString pdf = tree_.Root() + QStringLiteral("/notices.pdf");
    const Outcome run =
        Fee_Batch(Args({"--form", c.form, "--remark-code", "01", "--due-date", "1130331", "--title",
                        "O'Neil 班", "--print-date", "1130315", "--pdf", pdf},
                       c.special ? QStringLiteral("禾穗幼稚園") : QStringLiteral("快樂幼稚園")));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, pdf + QLatin1Char('\n'));
    // A print run also stores its due date in the program folder, where a later run without
    // --due-date picks it up.
    EXPECT_EQ(kp::notice::Read_Due_Date(tree_.Exe_Dir()), QStringLiteral("113/03/31"));

    const QString table = QString::fromLatin1(c.table);
    const int records = Count(table);
    const bool receipt = QLatin1String(c.form) == QLatin1String("special-receipt");
    // The receipt form puts two records on a page, rounded up: 5 records need (5 + 1) / 2 = 3
    // pages. The other forms use a page per record, and for A4 such a record is already a sheet of
    // three notices.
    EXPECT_EQ(kp::test::Pdf_Pages(pdf).size(), size_t(receipt ? (records + 1) / 2 : records));
    const QString first =
        SqliteReader(Work_Database())
            .Column(QStringLiteral("SELECT NAME_CHI FROM %1 ORDER BY SORT_NO").arg(table))
            .value(0);
    const auto words = kp::test::Pdf_Words(pdf);
    EXPECT_FALSE(kp::test::Find_Words(words, first, 0).empty()) << first.toStdString();
    // Every name and class of the notices is in the PDF's text as printed, 大象班 and 長頸鹿班
    // as well (not with the radicals ⼤ and ⻑ that share the glyphs of 大 and 長).
    auto without_blanks = [](QString text) { return text.remove(QRegularExpression("\\s+")); };
    // Text extraction may put blanks or line ends inside a name, and names may hold blanks
    // themselves, so they are taken out of both sides before the search.
    const QString text = without_blanks(kp::test::Pdf_Page_Texts(pdf).join(QString()));
    SqliteReader work(Work_Database());
    // The columns are asked from the table itself, because the A4 table repeats them with a suffix
    // for its second and third notice (NAME_CHI, NAME_CHIX, NAME_CHIY). The pattern finds them
    // all, and blank values are excluded since they would be found in any text.
    for (const QString& column :
         work.Column(QStringLiteral("SELECT name FROM pragma_table_info('%1') "
                                    "WHERE name LIKE 'NAME_CHI%' OR name LIKE 'CLASS_NAME_CHI%'")
                         .arg(table))) {
        for (const QString& value : work.Column(
                 QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 <> ''").arg(column, table))) {
            EXPECT_TRUE(text.contains(without_blanks(value)))
                << column.toStdString() << " " << value.toStdString();
        }
    }
    // The title has an apostrophe on purpose: it must come through quoting unchanged on its way
    // into the PDF.
    if (QLatin1String(c.form) == QLatin1String("special-envelope")) {
        EXPECT_FALSE(kp::test::Find_Words(words, QStringLiteral("O'Neil"), 0).empty());
        EXPECT_FALSE(kp::test::Find_Words(words, QStringLiteral("113/03/15"), 0).empty());
    }
    if (receipt) {
        // EMP_NAME: the user's name "王 美玲", as the form's load sets it.
        EXPECT_FALSE(kp::test::Find_Words(words, QStringLiteral("美玲"), 0).empty());
        // 15 is the day of the print date 1130315, expected as a word of its own on the receipt.
        EXPECT_FALSE(kp::test::Find_Words(words, QStringLiteral("15"), 0).empty());
    }
}

// The rows of a CSV file that quotes its fields, after the UTF-8 byte-order mark.
std::vector<QStringList> Csv_Rows(const QString& path) {
    // Splits the text in one pass, with quoted telling whether commas and line ends belong to the
    // field. A file that cannot be opened or lacks the byte-order mark gives no rows, so the
    // caller's comparison fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF")) return {};
    const QString text = QString::fromUtf8(bytes.mid(3));
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes two quotes mean one: "a""b" is read as a"b. The increment steps over
            // the second of the pair; otherwise it would be taken for the end of the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            rows.back() << field;
            field.clear();
        } else if (c == u'\n') {
            // The line end completes the last field, so a row counts as finished only with its
            // newline. Carriage returns outside quotes are dropped below, which makes both kinds
            // of line end read the same.
            rows.back() << field;
            field.clear();
            rows.emplace_back();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // The newline after the last row has opened one more; it is still empty and goes away here, so
    // that the number of rows is that of the file.
    if (rows.back().isEmpty()) rows.pop_back();
    return rows;
}

// Formats an amount as the notices print it: "12500" becomes "12,500". The English locale is named
// so that the machine's own settings do not change the separator.
QString Thousands(const QString& amount) {
    return QLocale(QLocale::English).toString(amount.toLongLong());
}

// --pdf-dir: one PDF per student of the form's work table, each holding its student's name
// and amount due and no other student, and the list for a mail merge.
TEST_P(FeeBatchForms, WritesOnePdfPerStudentAndTheirList) {
    const FormCase& c = GetParam();
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    // The folder does not exist yet and has a name outside ASCII; the run has to create it and to
    // print its path as given.
    const QString folder = tree_.Root() + QStringLiteral("/家長通知");
    const Outcome run =
        Fee_Batch(Args({"--form", c.form, "--due-date", "1130331", "--pdf-dir", folder},
                       c.special ? QStringLiteral("禾穗幼稚園") : QStringLiteral("快樂幼稚園")));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, folder + QLatin1Char('\n'));

    // What each student's notice prints as due, in the order of the notices.
    const QString table = QString::fromLatin1(c.table);
    QString sql;
    if (table == QLatin1String("WK_KP63370_3")) {
        QStringList parts;
        // Takes the three notices of a sheet apart into one row per student. The student columns
        // carry no suffix, X or Y, and the amount has the same letter in lower case. The slot
        // number is kept so that the notices can be put back in order, and unused places on the
        // last sheet have an empty STUD_NO and are left out.
        for (const auto& [slot, f, t] : {std::tuple{0, "", ""}, {1, "X", "x"}, {2, "Y", "y"}}) {
            parts << QStringLiteral(
                         "SELECT SORT_NO, %1 AS slot, STUD_NO%2, NAME_CHI%2, "
                         "CLASS_NAME_CHI%2, PAY_AMT_4%3 FROM WK_KP63370_3 "
                         "WHERE STUD_NO%2 <> ''")
                         .arg(slot)
                         .arg(QLatin1String(f), QLatin1String(t));
        }
        // Sorts by the first two result columns, sheet and then place: sheet 1 places 0, 1, 2,
        // then sheet 2. A UNION of several SELECTs has no single table to name here.
        sql = parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2");
    } else {
        // The constant 0 fills the place of the slot, so row[2] to row[5] mean the same for both
        // queries. Which column holds the amount due depends on the table.
        sql = QStringLiteral(
                  "SELECT SORT_NO, 0, STUD_NO, NAME_CHI, CLASS_NAME_CHI, %1 FROM %2 "
                  "ORDER BY SORT_NO")
                  .arg(table == QLatin1String("WK_KP63370_2") ? "PAY_AMT_1" : "PAY_AMT_4", table);
    }
    // The first row is the heading of the list, so students start at index 1 in the loops below.
    std::vector<QStringList> expected{{"學號", "姓名", "班級", "應繳金額", "檔名"}};
    for (const auto& row : SqliteReader(Work_Database()).Rows(sql)) {
        // A file is named after number, name and month, for instance A00001, the name and 113-03
        // joined by underscores. The month has a hyphen because a slash would separate folders. A
        // Null amount is listed as 0.
        const QString stud_no = row[2].value_or(QString()), name = row[3].value_or(QString());
        expected.push_back({stud_no, name, row[4].value_or(QString()), row[5].value_or("0"),
                            stud_no + "_" + name + "_113-03.pdf"});
    }
    // The heading and at least four students: enough for a second A4 sheet, and for the search for
    // foreign students to mean something.
    ASSERT_GT(expected.size(), 4u);
    const int files = int(expected.size()) - 1;
    EXPECT_TRUE(run.err.contains(QStringLiteral("已匯出 %1 個 PDF 檔").arg(files)))
        << run.err.toStdString();
    EXPECT_EQ(Csv_Rows(folder + QStringLiteral("/notices.csv")), expected);
    // One file per student and the list notices.csv; anything else in the folder, such as a
    // leftover of the run, breaks the count.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), files + 1);

    for (size_t i = 1; i < expected.size(); ++i) {
        const QString pdf = folder + QLatin1Char('/') + expected[i][4];
        const auto words = kp::test::Pdf_Words(pdf);
        ASSERT_FALSE(words.empty()) << pdf.toStdString();
        const QString text = kp::test::Pdf_Page_Texts(pdf).join(QString());
        EXPECT_TRUE(text.contains(expected[i][1])) << pdf.toStdString();
        EXPECT_FALSE(kp::test::Find_Words(words, Thousands(expected[i][3])).empty())
            << pdf.toStdString() << " " << expected[i][3].toStdString();
        // Three students share one A4 record, so a split by records instead of students would put
        // strangers into a parent's file. Looking for all the other numbers in each PDF finds
        // this.
        for (size_t j = 1; j < expected.size(); ++j) {
            if (j == i) continue;
            EXPECT_TRUE(kp::test::Find_Words(words, expected[j][0]).empty())
                << pdf.toStdString() << " shows " << expected[j][0].toStdString();
        }
    }
}

// A run that fails part-way (a file of the run cannot be written) leaves the folder as it was.
TEST_F(FeeBatchNotices, APerStudentRunThatFailsLeavesTheFolderAsItWas) {
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const QString first = tree_.Root() + QStringLiteral("/first");
    // This run goes to another folder and succeeds; it supplies the real file names and a genuine
    // list for the one that is to fail.
    ASSERT_EQ(Fee_Batch(Args({"--form", "envelope-1", "--pdf-dir", first})).status, 0);
    const QStringList names = QDir(first).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    ASSERT_GT(names.size(), 3);

    const QString folder = tree_.Root() + QStringLiteral("/again");
    // A folder that is not empty takes the name of the third PDF. A file cannot be moved or
    // written over it, so the run fails at that name although the rest of the target folder is
    // writable.
    ASSERT_TRUE(
        QDir().mkpath(folder + QLatin1Char('/') + names[2] + QStringLiteral("/in the way")));
    ASSERT_TRUE(QFile::copy(first + QStringLiteral("/notices.csv"), folder + "/notices.csv"));
    // Taken after the obstacle and the old list are in place, since these are what the failed run
    // must leave standing.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Outcome run = Fee_Batch(Args({"--form", "envelope-1", "--pdf-dir", folder}));
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.contains(names[2])) << run.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Nothing may remain beside the folder either: a temporary one named after it with a leading
    // dot would show here. QDir lists such names only when hidden entries are asked for.
    EXPECT_EQ(QDir(tree_.Root()).entryList({".again*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

TEST_F(FeeBatchNotices, MarginsOfTheOptionMoveTheNotices) {
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const QString pdf = tree_.Root() + QStringLiteral("/a4.pdf");
    // Prints the A4 form and answers where the first student's name stands on the paper. The
    // position is read before the next call writes the same PDF again. If the name is missing, the
    // failure is recorded and an empty word returned, so nothing is read past the end.
    auto first_name = [&](const QStringList& more) {
        const Outcome run = Fee_Batch(Args(QStringList{"--form", "a4", "--pdf", pdf} + more));
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QString name =
            SqliteReader(Work_Database())
                .Column(QStringLiteral("SELECT NAME_CHI FROM WK_KP63370_3 ORDER BY SORT_NO"))
                .value(0);
        const auto found = kp::test::Find_Words(kp::test::Pdf_Words(pdf), name, 0);
        EXPECT_EQ(found.size(), 1u) << name.toStdString();
        return found.empty() ? kp::test::PdfWord{} : found[0];
    };
    // Without --margins the run uses the template's own margins and gives the position to measure
    // from.
    const auto own = first_name({});
    // Margins that keep the sheet's three notices on the paper (at 2 cm on the left the third
    // would pass its right edge).
    const auto moved = first_name({"--margins", "0.8,1,1,0.8"});
    // The A4 template's own margins: 400 twips on top, 420 at the left.
    EXPECT_NEAR(moved.x_min - own.x_min, (567 - 420) / 20.0, 0.2);
    // The option gives centimetres, top first and left second. 1 cm is 567 twips and 0.8 cm about
    // 454, and 20 twips make a point: the name moves (567 - 420) / 20 = 7.35 points to the right
    // and (454 - 400) / 20 = 2.7 points down. The tolerance of 0.2 allows for rounding.
    EXPECT_NEAR(moved.y_min - own.y_min, (454 - 400) / 20.0, 0.2);
}

// The last A4 sheet of one student: its second and third notices are empty and print nothing,
// not even their totals.
TEST_F(FeeBatchNotices, EmptyNoticesOfTheLastA4SheetPrintNothing) {
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const QString pdf = tree_.Root() + QStringLiteral("/a4.pdf");
    const Outcome run = Fee_Batch(Args({"--form", "a4", "--stud-no", "1", "--pdf", pdf}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const auto pages = kp::test::Pdf_Pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto words = kp::test::Pdf_Words(pdf);
    // Shows that the page is not blank, because the loop below would also pass with no words at
    // all.
    EXPECT_FALSE(kp::test::Find_Words(words, QStringLiteral("A00001"), 0).empty());
    // The first notice ends at the first cut line, a third of the sheet in.
    for (const auto& w : words) EXPECT_LT(w.x_max, pages[0].width / 3) << w.text.toStdString();
}

// Every ticked student left out: the message names them, the run ends as done and no PDF
// stands at the path, not even one of an earlier run.
TEST_F(FeeBatchNotices, WhenEveryStudentIsLeftOutThereIsNoPdf) {
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const QString special = QStringLiteral("禾穗幼稚園");
    // Which students have too many items depends on the demo data, so a first run over all of them
    // is asked and the number taken from its message.
    const Outcome all = Fee_Batch(Args({"--form", "special-receipt"}, special));
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    // Captures the first number after the message's colon, an A with five digits; the name that
    // follows it is not needed.
    static const QRegularExpression left_out(QStringLiteral("不予列印：\\s*(A\\d{5}) "));
    const QRegularExpressionMatch first = left_out.match(all.err);
    ASSERT_TRUE(first.hasMatch()) << "the demo data has a student whose items do not fit\n"
                                  << all.err.toStdString();

    const QString pdf = tree_.Root() + QStringLiteral("/receipts.pdf");
    // An empty file stands in for the PDF of an earlier run. Without it the last check could not
    // tell a removed file from one that was never written.
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    const Outcome run = Fee_Batch(
        Args({"--form", "special-receipt", "--stud-no", first.captured(1), "--pdf", pdf}, special));
    // Leaving everyone out is a finished run, not a failure and not the status 3 of an empty
    // selection. The message must therefore give the real reason and not also claim that there is
    // no data.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("以下學生收費項目過多不予列印：")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(first.captured(1)));
    EXPECT_FALSE(run.err.contains(QStringLiteral("沒有資料"))) << run.err.toStdString();
    // Standard output carries the path of a result; with no PDF there is none to name.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(FeeBatchNotices, CriteriaAndOptionsReachTheBuilder) {
    // Separate collection lists a student once per class; merged once.
    ASSERT_EQ(Fee_Batch(Args({"--form", "three-part", "--separate"})).status, 0);
    // Read before the next run, which makes the work tables afresh.
    const int separate = Count("WK_KP63370_4");
    ASSERT_EQ(Fee_Batch(Args({"--form", "three-part"})).status, 0);
    // A student in two classes gives two separate notices but one merged, so the separate count
    // can be equal or larger, never smaller.
    EXPECT_GE(separate, Count("WK_KP63370_4"));

    // A student number of the demo campus, typed as its number alone.
    const Outcome one =
        Fee_Batch(Args({"--form", "three-part", "--stud-no", "1", "--head", "月費"}));
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    SqliteReader work(Work_Database());
    // Joins number and heading into one value, so a single comparison shows that "1" was completed
    // to A00001, that nobody else was selected and that --head arrived.
    EXPECT_EQ(
        work.Column(QStringLiteral("SELECT DISTINCT STUD_NO || ' ' || HEAD FROM WK_KP63370_4")),
        QStringList{QStringLiteral("A00001 月費")});
}

TEST_F(FeeBatchNotices, TheDueDateComesFromDueDateTxtWhenNotGiven) {
    // The file holds the date with slashes, unlike the seven digits of --due-date, and it has to
    // reach PAY_DATE in the same form.
    ASSERT_TRUE(tree_.Write_Lines(QStringLiteral("EXEFILE/due_date.txt"), {"113/04/10"}));
    ASSERT_EQ(Fee_Batch(Args({"--form", "a4"})).status, 0);
    EXPECT_EQ(SqliteReader(Work_Database())
                  .Column(QStringLiteral("SELECT DISTINCT PAY_DATE FROM WK_KP63370_3")),
              QStringList{QStringLiteral("113/04/10")});
}

// On a terminal the builder's running count, then the print run's count of pages laid out, go
// on one line of standard error, rewritten in place and ended at the last one, before the print
// run's count of printed students;
// through a pipe, as every other test here reads it, nothing of it.
TEST_F(FeeBatchNotices, ProgressShowsOnATerminalOnly) {
    // The terminal helper takes a ready environment, so the drive C setting that Fee_Batch makes
    // for the piped runs is repeated here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KP_DRIVE_C"), tree_.Root() + QStringLiteral("/C"));
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const QString pdf = tree_.Root() + QStringLiteral("/notices.pdf");
    // A count starts with a carriage return, which sends the cursor back to the start of the line,
    // then one of the two messages and "done/total". Both numbers are captured so that the last
    // count can be checked for completeness.
    static const QRegularExpression count(
        QStringLiteral(R"(\r(?:資料查詢中|報表產生中)\.\.\. (\d+)/(\d+))"));
    // The first run stops after building the records and the second prints as well. The patterns
    // are anchored at both ends: after the last count there may be blanks, which cover the rest of
    // a longer text, a newline, and for the print run its closing line, but nothing more.
    const struct {
        QStringList more;
        QRegularExpression after;  // what follows the last count
    } runs[] = {
        {{"--form", "three-part"}, QRegularExpression(QStringLiteral("^ *\n$"))},
        {{"--form", "envelope-1", "--pdf", pdf},
         QRegularExpression(QStringLiteral("^ *\n已列印 \\d+ 位學生的通知單。\n$"))},
    };
    for (const auto& [more, after] : runs) {
        const kp::test::TerminalRun run =
            kp::test::Run_With_Terminal_Stderr(QStringLiteral(KP_FEE_BATCH), Args(more), env);
        const QString terminal = QString::fromUtf8(run.terminal);
        ASSERT_EQ(run.exit_code, 0) << terminal.toStdString();
        QRegularExpressionMatch last;
        // Keeps the last of all matches, since the earlier counts are still in the byte stream
        // although a terminal would have overwritten them.
        for (auto it = count.globalMatch(terminal); it.hasNext();) last = it.next();
        ASSERT_TRUE(last.hasMatch()) << terminal.toStdString();
        // A final 12/12 is right and 11/12 would leave the clerk with an unfinished count. The
        // check for a total above 0 rules out 0/0.
        EXPECT_EQ(last.captured(1), last.captured(2)) << "the line ends at the last count";
        EXPECT_GT(last.captured(2).toInt(), 0);
        EXPECT_TRUE(after.match(terminal.mid(last.capturedEnd())).hasMatch())
            << "blanks and the newline after it: "
            << terminal.mid(last.capturedEnd()).toStdString();

        // The same command again through pipes. A log file would otherwise fill with carriage
        // returns and counts.
        const Outcome piped = Fee_Batch(Args(more));
        ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
        EXPECT_FALSE(piped.err.contains(u'\r')) << piped.err.toStdString();
        EXPECT_FALSE(piped.err.contains(QStringLiteral("資料查詢中"))) << piped.err.toStdString();
    }
}

TEST_F(FeeBatchNotices, WithoutWorkdbTheFileLivesUnderKpDriveC) {
    QStringList args = Args({"--form", "envelope-1"});
    const qsizetype at = args.indexOf(QStringLiteral("--workdb"));
    // Removes the option together with its value; the path left alone would be taken as an
    // argument of its own.
    args.remove(at, 2);
    // A drive folder apart from the tree's, so the file found below can only come from this run's
    // KP_DRIVE_C. The program has to create the dururuvad folder in it.
    QTemporaryDir drive_c;
    const Outcome run = Fee_Batch(args, drive_c.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString expected = drive_c.path() + QStringLiteral("/dururuvad/Data.Mdb");
    EXPECT_EQ(run.out, expected + QLatin1Char('\n'));
    EXPECT_TRUE(QFile::exists(expected));
}

// Through the data service every builder writes the same records as over ODBC.
TEST_F(FeeBatchNotices, ThroughTheDataServiceTheSameRecords) {
    const struct {
        QStringList options;
        const char* table;
    } cases[] = {
        {{"--form", "three-part"}, "WK_KP63370_4"},
        {{"--form", "three-part", "--separate"}, "WK_KP63370_4"},
        {{"--form", "envelope-2"}, "WK_KP63370_2"},
        {{"--form", "a4"}, "WK_KP63370_3"},
    };
    // Runs one form and answers its whole work table in the order of the notices. The due date is
    // fixed, so it cannot be a cause of differences between the two ways of connecting.
    auto records = [&](const QStringList& options, const char* table) {
        const Outcome run = Fee_Batch(Args(options + QStringList{"--due-date", "1130331"}));
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return SqliteReader(Work_Database())
            .Rows(QStringLiteral("SELECT * FROM %1 ORDER BY SORT_NO").arg(QLatin1String(table)));
    };
    // The direct results come first, while connect.TXT still names the database; afterwards the
    // same tree is pointed at the service and the forms are run again.
    std::vector<std::vector<std::vector<std::optional<QString>>>> direct;
    for (const auto& c : cases) {
        direct.push_back(records(c.options, c.table));
        // Two empty tables would be equal, so each form must have produced something to compare.
        EXPECT_FALSE(direct.back().empty()) << c.options.join(' ').toStdString();
    }

    kp::test::DataServiceOptions options;
    options.connect = QStringLiteral("DRIVER=SQLite3;Database=") + Server();
    // The service reads the same database file as the direct runs, and it must stay alive until
    // the last run below has ended.
    auto service = kp::test::DataServiceProcess::Start(options);
    ASSERT_TRUE(service) << service.error().message.toStdString();
    // The client finds its keys in this file, the signing key on the first line and the access key
    // on the second. They have to match those of the service before the address in connect.TXT is
    // of use.
    ASSERT_TRUE(tree_.Write_Lines(QStringLiteral("Report/Enc.rpt"),
                                  {kp::test::kTestSignKey, kp::test::kTestAccessKey}));
    ASSERT_TRUE(tree_.Write_Connect((*service)->Address()));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(records(cases[i].options, cases[i].table), direct[i])
            << cases[i].options.join(' ').toStdString();
    }
    // Equal records alone do not show which way they came. At least one logged client per form,
    // four in all, shows that the runs did not go past the service.
    EXPECT_GE((*service)->Output(std::size(cases)).count(QStringLiteral(" client=")),
              qsizetype(std::size(cases)))
        << "the runs went through it";
}

// The one table from codes to exit statuses, over runs that end with each code: the status a
// run ends with is the table's for the code of its failure, and the table's statuses are the
// ones the usage promises.
TEST_F(FeeBatchNotices, TheExitStatusIsTheTablesForTheFailuresCode) {
    // The query failure needs a server that connects but lacks a table. It is made from a copy,
    // since the other tests go on using the shared file.
    const QString broken_server = tree_.Root() + QStringLiteral("/broken.db");
    ASSERT_TRUE(QFile::copy(Server(), broken_server));
    SqliteReader(broken_server).Rows(QStringLiteral("DROP TABLE KPT08"));
    // Each case names the error code its run should end with and the status promised for it, so
    // table and process are checked against the same literal. arrange spoils one thing just before
    // the run and is empty where the arguments alone cause the failure.
    const struct {
        const char* why;
        QStringList args;
        std::function<void()> arrange;
        kp::ErrorCode code;
        int status;
        const char* message;
    } cases[] = {
        {"bad arguments", {"--form", "a5"}, {}, kp::ErrorCode::BadInput, 2, "unknown --form"},
        {"nothing to print",
         {"--form", "a4", "--stud-no", "NOBODY"},
         {},
         kp::ErrorCode::NothingToDo,
         3,
         "請先選取要列印的學生！"},
        {"a failed connection",
         {"--form", "a4"},
         [&] { ASSERT_TRUE(QFile::remove(tree_.Exe_Dir() + QStringLiteral("connect.TXT"))); },
         kp::ErrorCode::ConnectionFailed,
         4,
         "連線失敗！"},
        {"a refusal",
         {"--form", "a4", "--user", "GUEST"},
         {},
         kp::ErrorCode::Refused,
         5,
         "您沒有使用本程式的權限！"},
        {"a failed query",
         {"--form", "a4"},
         [&] {
             ASSERT_TRUE(
                 tree_.Write_Connect(QStringLiteral("DRIVER=SQLite3;Database=") + broken_server));
         },
         kp::ErrorCode::QueryFailed,
         1,
         "查詢資料時發生錯誤"},
        {"an unusable work database",
         {"--form", "a4"},
         [&] {
             // The file exists but 4096 times the letter x is no SQLite header, so opening it as
             // the work database fails. Its folder has to be made first, as no run has created it
             // yet.
             QFile junk(Work_Database());
             QDir().mkpath(QFileInfo(junk).absolutePath());
             ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
             junk.write(QByteArray(4096, 'x'));
         },
         kp::ErrorCode::FileFailed,
         1,
         "起始暫存檔時發生錯誤"},
    };
    // Undoes what the case before arranged: connect.TXT may have been removed or point at the
    // broken copy, and the work database may be junk. This has to come before arrange, or it would
    // undo the case's own preparation.
    for (const auto& c : cases) {
        ASSERT_TRUE(tree_.Write_Connect(QStringLiteral("DRIVER=SQLite3;Database=") + Server()));
        QFile::remove(Work_Database());
        if (c.arrange) c.arrange();
        // Checks the table by itself first; if the process then ends differently, the fault lies
        // in the code it reported and not in the table.
        EXPECT_EQ(kp::batch::Exit_Status(c.code), c.status) << c.why;
        const Outcome run = Fee_Batch(Args(c.args));
        EXPECT_EQ(run.status, kp::batch::Exit_Status(c.code)) << c.why << "\n"
                                                              << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << c.why << "\n"
                                                                    << run.err.toStdString();
    }
    // Success is a Status without an error and must map to 0.
    EXPECT_EQ(kp::batch::Exit_Status(kp::Status()), 0);
}

// One command line with the status and a part of the message it must produce. The name is the
// test's name and must be a valid identifier.
struct StatusCase {
    const char* name;
    QStringList args;  // after the common ones; "-" first: these alone
    int status;
    const char* message;  // on standard error
};

// Gives each case its own test and so a new tree, which is why nothing has to be put back between
// cases here.
class FeeBatchStatus : public FeeBatchNotices, public testing::WithParamInterface<StatusCase> {};

TEST_P(FeeBatchStatus, EndsWithItsStatusAndSaysWhy) {
    const StatusCase& c = GetParam();
    QStringList args = c.args;
    // A leading "-" marks a complete command line, needed where the common options would hide the
    // point, such as a missing --month or no subcommand at all.
    if (!args.isEmpty() && args.first() == QLatin1String("-"))
        args.removeFirst();
    else
        args = Args(args);
    // This preparation hangs on the name of the case, as does the next. Renaming the case in the
    // list without changing it here would let the run succeed and the test fail.
    if (QLatin1String(c.name) == QLatin1String("connection_failed")) {
        ASSERT_TRUE(QFile::remove(tree_.Exe_Dir() + QStringLiteral("connect.TXT")));
    }
    // Puts a file that is not a database where the work database belongs, so the start of the run
    // fails after the server was reached.
    if (QLatin1String(c.name) == QLatin1String("work_database_unusable")) {
        QFile junk(Work_Database());
        QDir().mkpath(QFileInfo(junk).absolutePath());
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    // The forms' templates, for the checks of the page against the paper.
    for (const QString& name : QDir(QStringLiteral(KP_REPORT_DIR)).entryList({"*.Rpt"})) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KP_REPORT_DIR "/") + name, tree_.Report_Dir() + name));
    }
    const Outcome run = Fee_Batch(args);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    // A script that reads the result's path from standard output must get nothing from a failed
    // run; the explanation goes to standard error.
    if (c.status != 0) {
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Covers the edges of each option: month 13, a hyphen for the slash, the 30th of February, two
// margins instead of four. A 1 with 320 zeros is larger than a double can hold (about 1.8e308) and
// must count as too large, not as malformed. The texts outside the Basic Multilingual Plane take
// two UTF-16 units per character and must end like any other unknown name or user.
INSTANTIATE_TEST_SUITE_P(
    FeeBatch, FeeBatchStatus,
    testing::Values(
        StatusCase{"no_subcommand", {"-"}, 2, "usage: fee-batch"},
        StatusCase{"unknown_subcommand", {"-", "export"}, 2, "usage: fee-batch"},
        StatusCase{
            "month_missing",
            {"-", "notices", "--user", "ADMIN", "--branch", "A", "--school", "x", "--form", "a4"},
            2,
            "--month is required"},
        StatusCase{"unknown_form", {"--form", "a5"}, 2, "unknown --form: a5"},
        StatusCase{
            "unknown_option", {"--form", "a4", "--colour", "red"}, 2, "usage: fee-batch notices"},
        StatusCase{"special_elsewhere",
                   {"--form", "special-receipt"},
                   2,
                   "only for the campus 禾穗幼稚園"},
        StatusCase{"bad_month", {"--form", "a4", "--month", "113/13"}, 2, "--month must be"},
        StatusCase{
            "month_with_a_hyphen", {"--form", "a4", "--month", "115-12"}, 2, "--month must be"},
        StatusCase{"bad_due_date",
                   {"--form", "a4", "--due-date", "1130230"},
                   2,
                   "繳費期限格式錯誤(YYMMDD)"},
        StatusCase{"bad_fee_way", {"--form", "a4", "--fee-way", "weekly"}, 2, "--fee-way must be"},
        StatusCase{"margins_refused",
                   {"--form", "a4", "--pdf", "out.pdf", "--margins", "27.01,0,0,0"},
                   2,
                   "上邊界過大"},
        StatusCase{"margins_left_negative",
                   {"--form", "a4", "--pdf", "out.pdf", "--margins", "1,-1,1,1"},
                   2,
                   "左邊界過小"},
        StatusCase{"margins_beyond_a_number",
                   {"--form", "a4", "--pdf", "out.pdf", "--margins",
                    "1" + QString(320, QLatin1Char('0')) + ",0,0,0"},
                   2,
                   "上邊界過大"},
        StatusCase{"margins_leave_the_paper",
                   {"--form", "three-part-plain", "--pdf", "out.pdf", "--margins", "1.5,2,2,1.5"},
                   2,
                   "版面超出紙張：右側超出 0.94 公分，下側超出 0.40 公分"},
        StatusCase{"margins_leave_the_paper_on_the_right",
                   {"--form", "three-part", "--pdf", "out.pdf", "--margins", "1.5,2,2,1.5"},
                   2,
                   "版面超出紙張：右側超出 0.24 公分；"},
        StatusCase{"margins_malformed",
                   {"--form", "a4", "--pdf", "out.pdf", "--margins", "1,2"},
                   2,
                   "--margins 要寫成"},
        StatusCase{"margins_without_pdf",
                   {"--form", "a4", "--margins", "1,1,1,1"},
                   2,
                   "--margins needs --pdf"},
        StatusCase{"nothing_to_print",
                   {"--form", "a4", "--stud-no", "NOBODY"},
                   3,
                   "請先選取要列印的學生！"},
        StatusCase{"nothing_to_print_outside_bmp",
                   {"--form", "a4", "--name", "𠀋😀"},
                   3,
                   "請先選取要列印的學生！"},
        StatusCase{"connection_failed", {"--form", "a4"}, 4, "連線失敗！"},
        StatusCase{"refused", {"--form", "a4", "--user", "GUEST"}, 5, "您沒有使用本程式的權限！"},
        StatusCase{
            "refused_outside_bmp", {"--form", "a4", "--user", "😀"}, 5, "您沒有使用本程式的權限！"},
        StatusCase{"work_database_unusable",
                   {"--form", "a4"},
                   1,
                   "起始暫存檔時發生錯誤： file is not a database"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
