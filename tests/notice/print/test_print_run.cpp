// The print run from the form's values to the PDF: which builder and template it picks, what
// it does when nothing is ticked, the dialog is cancelled or the builder fails, the formulas
// it passes, the margins in twips, and the due date saved only when a print really runs.
// The builder here is a fixture that fills its work table with sample notices; the margins
// dialog is answered by the test; the engine, work database, templates and DUE_DATE.TXT are
// the real ones.

#include "notice/form_logic/due_date.h"
#include "notice/print/batch_print.h"
#include "notice/print/print_run.h"
#include "pdf_reader.h"
#include "shared/base/messages.h"
#include "work_table_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace kp::notice {
namespace {

// Each test gets its own installed tree, work database and due date file in a temporary folder,
// changes inputs or seam answers, then calls Run. The seams count and record what the run asks
// for, so a test can check the order of steps as well as the outcome.
class PrintRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The installed tree: <root>/EXEFILE (App_Dir) beside <root>/Report.
        ASSERT_TRUE(QDir(root_.path()).mkpath("EXEFILE"));
        // Report must sit beside EXEFILE, because the template paths have the form
        // ..\Report\name.Rpt and are resolved from App_Dir.
        ASSERT_TRUE(QDir(root_.path()).mkpath("Report"));
        // The templates are copied, not used in place, so that a test can delete one without
        // touching the source folder.
        for (const QString& name : QDir(KP_REPORT_DIR).entryList({"*.Rpt"})) {
            ASSERT_TRUE(
                QFile::copy(QDir(KP_REPORT_DIR).filePath(name), root_.filePath("Report/" + name)));
        }
        inputs_.notice.App_Dir = root_.filePath("EXEFILE") + "/";
        inputs_.notice.work_database = root_.filePath("Data.Mdb");
        // Two of the three rows are ticked with "v" and have a class number, so Print_Count is 2
        // in the tests that keep these rows.
        inputs_.notice.rows = {{"v", "C01", "大班", "A00001", "王小明"},
                               {"", "C01", "大班", "A00002", "林怡君"},
                               {"v", "C02", "中班", "A00003", "陳冠宇"}};
        inputs_.notice.txtFEE_DUE_DATE = "1130331";
        // A fixed day keeps the date formulas repeatable: 2024-03-15 is printed as 113/03/15,
        // since the year is counted from 1911.
        inputs_.today = QDate(2024, 3, 15);
        // The stored date differs from the form's 1130331 on purpose: reading back 113/01/31 means
        // nothing was saved, 113/03/31 means the save ran.
        ASSERT_TRUE(Save_Due_Date(inputs_.notice.App_Dir, "113/01/31"));

        // Stands in for the real builders: it notes the choice and the count, reports one progress
        // step, then either fails or fills the work table that the engine reads.
        seams_.build = [this](const NoticeInputs& in, const ProgressReporter& status) {
            builder_runs_.push_back(Builder_For(in.options));
            seen_print_count_ = in.Print_Count;
            // The reporter is a function object that may be empty, and calling an empty one would
            // throw. With two ticked rows the text shown becomes "資料查詢中... 1/2".
            if (status) status({.done = 1, .total = in.Print_Count, .text = "資料查詢中... "});
            const Error failed{ErrorCode::FileFailed, "寫入暫存檔時發生錯誤："};
            // The result starts as a failure and becomes a success only below, so the early return
            // needs nothing but the switch in builder_answers_built_.
            NoticeResult result{.built = failed, .notice_title = std::nullopt};
            if (!builder_answers_built_) return result;
            result.built = BuiltNotices{};
            const char* table = nullptr;
            switch (Builder_For(in.options)) {
                case NoticeBuilder::Envelope:
                    table = "WK_KP63370_2";
                    break;
                case NoticeBuilder::Special:
                    // Special shares its work table with Envelope. The records differ through the
                    // last argument of Sample_Records, so that flag has to follow the builder and
                    // not the table name.
                    table = "WK_KP63370_2";
                    break;
                case NoticeBuilder::A4:
                    table = "WK_KP63370_3";
                    break;
                case NoticeBuilder::ThreePart:
                    table = "WK_KP63370_4";
                    // Only this builder hands back a title; for the others notice_title stays
                    // empty and the form's own title is left to apply.
                    result.notice_title = title_from_remk_;
                    break;
                case NoticeBuilder::None:
                    return NoticeResult{.built = failed, .notice_title = {}};
            }
            // The records are samples made from the table name and the count, not from the ticked
            // rows. The names found in a PDF are therefore those of the samples.
            test::Write_Work_Table(
                in.work_database, table,
                test::Sample_Records(table, in.Print_Count,
                                     Builder_For(in.options) == NoticeBuilder::Special));
            return result;
        };
        seams_.ask_margins = [this] {
            ++dialogs_;
            return answer_;
        };
        // The form's date is read when the run calls this, not when the seam is set, so a test may
        // change it after SetUp.
        seams_.save_due_date = [this] {
            return Save_Due_Date(inputs_.notice.App_Dir, inputs_.notice.txtFEE_DUE_DATE);
        };
        // Keeps the text as the status bar would show it, in order, so that a test can look for
        // one text in the middle or check the last.
        seams_.status = [this](const Progress& p) { statuses_.push_back(p.Shown()); };
    }

    // Runs once with a fresh engine and always the same PDF path, so a second call in a test
    // overwrites the first PDF. The expectations after the print hold for every ending, cancelled
    // and failed ones included: the engine is left without a report file or formulas.
    PrintRunOutcome Run() {
        report::ReportEngine engine(inputs_.notice.work_database);
        EXPECT_TRUE(engine.Set_Export("pdf", Pdf()));
        PrintRunOutcome outcome = Print_Notices(inputs_, seams_, engine);
        EXPECT_TRUE(engine.Report_File_Name().isEmpty());
        // Four slots cover the longest formula list in these tests, the receipt's name, year,
        // month and day.
        for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(engine.Formula(slot).isEmpty());
        return outcome;
    }
    QString Pdf() const { return root_.filePath("notices.pdf"); }
    // A file that can't be read gives "(missing)", which no expected date equals, so the
    // comparison fails with a readable text.
    QString Due_Date_File() const {
        return Read_Due_Date(inputs_.notice.App_Dir).value_or("(missing)");
    }
    // A new PrintedFormOptions has optTYPE_4 and optTYPE_II_2 set. Both are cleared before the
    // wanted one is set; in the other order, asking for one of these two would leave nothing
    // chosen.
    static PrintedFormOptions Only(bool PrintedFormOptions::*option) {
        PrintedFormOptions o;
        o.optTYPE_4 = false;
        o.optTYPE_II_2 = false;
        o.*option = true;
        return o;
    }

    QTemporaryDir root_;
    PrintRunInputs inputs_;
    PrintRunSeams seams_;
    // "DEFAULT" keeps the template's own margins. A default-constructed MarginResult counts as a
    // cancelled dialog.
    MarginResult answer_{"OK", "DEFAULT", "", "", ""};
    bool builder_answers_built_ = true;
    // Without a value the builder reports no title, which is not the same as reporting an empty
    // one.
    std::optional<QString> title_from_remk_ = QString("快樂幼兒園繳費通知單");
    std::vector<NoticeBuilder> builder_runs_;
    // Minus one means the builder has not run, which a count of 0 could not tell.
    std::int16_t seen_print_count_ = -1;
    int dialogs_ = 0;
    std::vector<QString> statuses_;
    MessageCapture messages_;
};

// The two rows each miss one half of the condition: the first has the tick but no class number,
// the second the class number but no tick. The count is 0 and the run ends before the builder and
// the dialog.
TEST_F(PrintRunTest, NothingTickedShowsTheMessageAndRunsNoBuilder) {
    // A ticked row without a class number (the empty row of an empty result) does not count.
    inputs_.notice.rows = {{"v", "", "", "", ""}, {"", "C01", "大班", "A00001", "王小明"}};
    const auto outcome = Run();
    EXPECT_EQ(outcome.end, PrintRunEnd::NothingSelected);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text, "請先選取要列印的學生！");
    EXPECT_EQ(messages_.messages()[0].title, "檢查");
    EXPECT_EQ(messages_.messages()[0].icon, MessageIcon::Information);
    EXPECT_TRUE(builder_runs_.empty());
    EXPECT_EQ(dialogs_, 0);
    EXPECT_FALSE(QFile::exists(Pdf()));
}

// Fixes the order of steps: build, ask for margins, save the due date, print. A cancel falls
// between the second and the third, so the work table is filled but the old date stays.
TEST_F(PrintRunTest, CancelledDialogPrintsNothingAndKeepsTheDueDate) {
    answer_ = MarginResult{};
    const auto outcome = Run();
    EXPECT_EQ(outcome.end, PrintRunEnd::Cancelled);
    EXPECT_EQ(builder_runs_.size(), 1u);  // the builder has run before the dialog
    EXPECT_EQ(dialogs_, 1);
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(Due_Date_File(), "113/01/31");
    // The status text stays as the builder left it.
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), "資料查詢中... 1/2");
    EXPECT_TRUE(messages_.messages().empty());
}

// The dialog is answered with OK here, so it is the failed build alone that stops the save and the
// print. Unlike a cancel, this ending empties the status text.
TEST_F(PrintRunTest, ABuilderThatFailsPrintsNothingAndClearsTheStatus) {
    builder_answers_built_ = false;
    const auto outcome = Run();
    EXPECT_EQ(outcome.end, PrintRunEnd::NotBuilt);
    EXPECT_EQ(dialogs_, 1);  // the dialog is shown in any case
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(Due_Date_File(), "113/01/31");
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), "");
}

TEST_F(PrintRunTest, APrintSavesTheDueDateAndPrintsEveryTickedStudent) {
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_1);
    const auto outcome = Run();
    ASSERT_EQ(outcome.end, PrintRunEnd::Printed) << outcome.report_error.value_or("").toStdString();
    EXPECT_EQ(outcome.Print_Count, 2);
    EXPECT_EQ(seen_print_count_, 2);
    // The form's 1130331 is stored with slashes, replacing the 113/01/31 written by SetUp.
    EXPECT_EQ(Due_Date_File(), "113/03/31");
    // The path has forward slashes although the template name is given with backslashes, so it has
    // been converted on the way.
    EXPECT_TRUE(outcome.report_file.endsWith("/Report/KP63370_1.Rpt"))
        << outcome.report_file.toStdString();
    EXPECT_TRUE(outcome.formulas.empty());
    EXPECT_FALSE(outcome.margins);
    const auto words = test::Pdf_Words(Pdf());
    // This template gives one page for each record, and page numbers in Find_Words start at 0.
    EXPECT_EQ(test::Pdf_Pages(Pdf()).size(), 2u);
    EXPECT_FALSE(test::Find_Words(words, "王小明", 0).empty());
    // The second page shows the second sample record. The form's second row is not ticked, and its
    // name matches only because the samples use it too.
    EXPECT_FALSE(test::Find_Words(words, "林怡君", 1).empty());
    // The pages written are told in the status bar, which is cleared at the end.
    EXPECT_NE(std::find(statuses_.begin(), statuses_.end(), "報表產生中... 2/2"), statuses_.end());
    EXPECT_EQ(statuses_.back(), "");
}

// The start state has two options set at once, so the outcome rests on the order in which they are
// tested. Builder and template must agree on that order, or the report would read a table that was
// not filled.
TEST_F(PrintRunTest, ThreePartWinsOverTheReceiptWhenBothAreChosen) {
    PrintedFormOptions both;  // the start state: 三聯單(套) and 收據
    ASSERT_TRUE(both.optTYPE_4 && both.optTYPE_II_2);
    inputs_.notice.options = both;
    const auto outcome = Run();
    ASSERT_EQ(outcome.end, PrintRunEnd::Printed) << outcome.report_error.value_or("").toStdString();
    ASSERT_EQ(builder_runs_.size(), 1u);
    EXPECT_EQ(builder_runs_[0], NoticeBuilder::ThreePart);
    EXPECT_TRUE(outcome.report_file.endsWith("KP63370_4.Rpt"));
    EXPECT_TRUE(outcome.formulas.empty());
    // One page carries three parts, each with the student's name, hence three hits for one
    // student.
    EXPECT_EQ(test::Find_Words(test::Pdf_Words(Pdf()), "王小明", 0).size(), 3u);
}

// Of the two three-part options only optTYPE_3 passes a Title formula. The builder's title wins
// over the form's and is also handed back in the outcome.
TEST_F(PrintRunTest, PlainThreePartGetsTheTitleOfRemkTxt) {
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_3);
    inputs_.Notice_Title = "舊標題";
    const auto outcome = Run();
    ASSERT_EQ(outcome.end, PrintRunEnd::Printed) << outcome.report_error.value_or("").toStdString();
    EXPECT_EQ(outcome.Notice_Title, "快樂幼兒園繳費通知單");
    EXPECT_EQ(outcome.formulas, std::vector<QString>{"Title='快樂幼兒園繳費通知單'"});
    EXPECT_EQ(test::Find_Words(test::Pdf_Words(Pdf()), "快樂幼兒園繳費通知單", 0).size(), 3u);

    // Without an eighth line the form's title stays.
    title_from_remk_.reset();
    // The old title is still there for the second run, which shows that the first one did not
    // write the builder's title into the inputs.
    EXPECT_EQ(Run().formulas, std::vector<QString>{"Title='舊標題'"});
}

// Prints the same notice with given margins and with the template's own, then compares where the
// name lands on the page.
TEST_F(PrintRunTest, MarginsInCentimetresReachTheEngineAsTwips) {
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_2);
    answer_ = MarginResult{"OK", "1.50", "2.00", "2.00", "1.50"};
    const auto outcome = Run();
    ASSERT_EQ(outcome.end, PrintRunEnd::Printed) << outcome.report_error.value_or("").toStdString();
    ASSERT_TRUE(outcome.margins);
    // An inch is 2.54 cm or 1440 twips: 1.50 cm gives 850.4 and 2.00 cm gives 1133.9, rounded to
    // 850 and 1134. The first value is the top margin, the second the left.
    EXPECT_EQ(*outcome.margins, (std::array<std::int16_t, 4>{850, 1134, 1134, 850}));
    // The words must be read now, because the next Run writes to the same PDF path.
    const auto moved = test::Find_Words(test::Pdf_Words(Pdf()), "王小明", 0);

    answer_ = MarginResult{"OK", "DEFAULT", "", "", ""};
    ASSERT_EQ(Run().end, PrintRunEnd::Printed);
    const auto own = test::Find_Words(test::Pdf_Words(Pdf()), "王小明", 0);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(own.size(), 1u);
    // The A4 template's own margins are 400 twips on top and 420 at the left.
    EXPECT_NEAR(moved[0].x_min - own[0].x_min, (1134 - 420) / 20.0, 0.2);
    // Twenty twips make a point, so the name moves (850 - 400) / 20 = 22.5 points down and (1134 -
    // 420) / 20 = 35.7 to the right. The 0.2 leaves room for rounding.
    EXPECT_NEAR(moved[0].y_min - own[0].y_min, (850 - 400) / 20.0, 0.2);
}

// The build succeeds and the dialog is answered, so the run gets as far as the engine. The failure
// shows one message, leaves no PDF and still clears the status.
TEST_F(PrintRunTest, AMissingTemplateIsTheEnginesMessage) {
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_5);
    ASSERT_TRUE(QFile::remove(root_.filePath("Report/KP63370_5.Rpt")));
    const auto outcome = Run();
    EXPECT_EQ(outcome.end, PrintRunEnd::ReportFailed);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_TRUE(messages_.messages()[0].text.startsWith("找不到報表範本"));
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(statuses_.back(), "");
}

// The margins come as text in centimetres, top first and left second, in place of the dialog's
// answer.
TEST_F(PrintRunTest, BatchPrintTakesTheMarginsOfTheOptionOrRefusesThem) {
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_1);
    // The second number is the left margin, and -1 is refused with the message for that side.
    auto refused = Print_Notices_To_Pdf(inputs_, {Pdf(), "1,-1,0,0", {}, {}}, seams_.build);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "左邊界過小");
    EXPECT_TRUE(builder_runs_.empty());  // refused before anything was built

    auto printed = Print_Notices_To_Pdf(inputs_, {Pdf(), "1.5,2,2,1.5", seams_.save_due_date, {}},
                                        seams_.build);
    ASSERT_TRUE(printed) << printed.error().message.toStdString();
    EXPECT_EQ(printed->end, PrintRunEnd::Printed);
    EXPECT_EQ(*printed->margins, (std::array<std::int16_t, 4>{850, 1134, 1134, 850}));
    EXPECT_FALSE(test::Find_Words(test::Pdf_Words(Pdf()), "王小明", 0).empty());
    EXPECT_EQ(Due_Date_File(), "113/03/31");
}

// One PDF and a folder of them alike: the notice program names itself as their creator.
TEST_F(PrintRunTest, BatchPdfsNameTheNoticeProgramAsTheirCreator) {
    // No margins and no save function are given in this test; the print goes ahead without either.
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_1);
    ASSERT_TRUE(Print_Notices_To_Pdf(inputs_, {Pdf(), {}, {}, {}}, seams_.build));
    EXPECT_EQ(test::Pdf_Creator(Pdf()), "KP63370");

    // The folder does not exist yet, so the call has to create it.
    const QString folder = root_.filePath("students");
    ASSERT_TRUE(Print_Notices_To_Pdf(inputs_, {{}, {}, {}, folder}, seams_.build));
    const QStringList files = QDir(folder).entryList({"*.pdf"}, QDir::Files);
    // Without this check an empty folder would pass, as the loop below would have nothing to
    // compare.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files)
        EXPECT_EQ(test::Pdf_Creator(QDir(folder).filePath(file)), "KP63370") << file.toStdString();
}

// Pins the template for each option, and which one wins when several are set. chkTYPE_5 counts
// only together with optTYPE_5, where it turns KP63370_5 into KP63370_52; beside optTYPE_1 it
// changes nothing. No option gives an empty name.
TEST(ReportTemplateFor, TestsTheOptionsInItsOrder) {
    auto options = [](std::initializer_list<bool PrintedFormOptions::*> chosen) {
        PrintedFormOptions o;
        o.optTYPE_4 = false;
        o.optTYPE_II_2 = false;
        for (auto member : chosen) o.*member = true;
        return o;
    };
    using O = PrintedFormOptions;
    const std::pair<PrintedFormOptions, const char*> cases[] = {
        {options({&O::optTYPE_1}), "..\\Report\\KP63370_1.Rpt"},
        {options({&O::optTYPE_2}), "..\\Report\\KP63370_2.Rpt"},
        {options({&O::optTYPE_3}), "..\\Report\\KP63370_3.Rpt"},
        {options({&O::optTYPE_4}), "..\\Report\\KP63370_4.Rpt"},
        {options({&O::optTYPE_5}), "..\\Report\\KP63370_5.Rpt"},
        {options({&O::optTYPE_5, &O::chkTYPE_5}), "..\\Report\\KP63370_52.Rpt"},
        {options({&O::optTYPE_1, &O::chkTYPE_5}), "..\\Report\\KP63370_1.Rpt"},
        {options({&O::optTYPE_II_1}), "..\\Report\\KP63370_7.Rpt"},
        {options({&O::optTYPE_II_2}), "..\\Report\\KP63370_6.Rpt"},
        {options({&O::optTYPE_4, &O::optTYPE_II_2}), "..\\Report\\KP63370_4.Rpt"},
        {options({}), ""},
    };
    for (const auto& [o, file] : cases) EXPECT_EQ(Report_Template_For(o), file) << file;
}

// The file name joins a fixed word, the month and the form's name with underscores. The slash of
// 115/12 becomes a dash, and an empty month drops out together with its underscore.
TEST(ExportBasePath, IsTheExportFolderTheFormAndTheMonth) {
    QTemporaryDir drive;
    ASSERT_TRUE(drive.isValid());
    const QByteArray previous = qgetenv("KP_DRIVE_C");
    // Points the drive at the temporary folder, so that the expected paths don't depend on the
    // machine.
    qputenv("KP_DRIVE_C", drive.path().toUtf8());
    const QString folder = drive.filePath("QOV_wk") + "/";
    auto notice = [](const char* month, bool PrintedFormOptions::*chosen) {
        NoticeInputs n;
        n.txtFEE_YM_ST = QString::fromUtf8(month);
        n.options.optTYPE_4 = false;
        n.options.optTYPE_II_2 = false;
        n.options.*chosen = true;
        return n;
    };
    using O = PrintedFormOptions;
    const std::pair<NoticeInputs, const char*> cases[] = {
        {notice("115/12", &O::optTYPE_4), "繳費通知單_115-12_三聯單(套)"},
        {notice("113/03", &O::optTYPE_II_2), "繳費通知單_113-03_收據"},
        {notice("", &O::optTYPE_2), "繳費通知單_A4(左右)"},
        // A month typed by hand holds nothing that leads the file elsewhere.
        {notice("../x:y", &O::optTYPE_1), "繳費通知單_..-x-y_套收費袋-1"},
    };
    for (const auto& [n, name] : cases)
        EXPECT_EQ(Export_Base_Path(n), folder + QString::fromUtf8(name)) << name;
    // The checkbox changes the form's name as well as the template: "(直)" is added at the end.
    NoticeInputs upright = notice("115/01", &O::optTYPE_5);
    upright.options.chkTYPE_5 = true;
    EXPECT_EQ(Export_Base_Path(upright),
              folder + QStringLiteral("繳費通知單_115-01_套收費袋-2(直)"));
    qputenv("KP_DRIVE_C", previous);
}

// One row of input and the formulas expected from it, in order, since the vectors are compared
// element by element.
struct FormulaCase {
    const char* name;
    bool envelope;  // 收費袋 (optTYPE_II_1); otherwise 收據 (optTYPE_II_2)
    const char* print_date;
    const char* title;
    std::vector<const char*> formulas;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

class SpecialFormulas : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(SpecialFormulas, CarryThePrintDateNameAndTitle) {
    const FormulaCase& c = GetParam();
    PrintRunInputs in;
    in.today = QDate(2024, 3, 15);
    in.txtPrintDate = QString::fromUtf8(c.print_date);
    in.txtEMP_NAME = "陳美玲";
    in.txtTitle = QString::fromUtf8(c.title);
    PrintedFormOptions o;
    // optTYPE_4 is set at the start and would win over both special forms, so it has to be
    // cleared.
    o.optTYPE_4 = false;
    o.optTYPE_II_1 = c.envelope;
    o.optTYPE_II_2 = !c.envelope;
    std::vector<QString> expected;
    for (const char* f : c.formulas) expected.push_back(QString::fromUtf8(f));
    // The last argument is a title that neither special form uses; were it taken, "unused" would
    // turn up in the list.
    EXPECT_EQ(Report_Formulas_For(o, in, "unused"), expected);
}

// The receipt gets year, month and day apart, the envelope one date and a title. An empty date or
// an incomplete one such as 1/2 falls back to today, 113/03/15. Only ordinary blanks are trimmed
// from the title, so a tab or a wide blank stays, and an apostrophe is doubled to keep the quoted
// text whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialFormulas,
    ::testing::Values(
        FormulaCase{"Receipt",
                    false,
                    "113/03/15",
                    "",
                    {"EMP_NAME='陳美玲'", "YYY='113'", "MM='03'", "DD='15'"}},
        FormulaCase{"ReceiptTwoDigitYear",
                    false,
                    "99/12/01",
                    "",
                    {"EMP_NAME='陳美玲'", "YYY='99'", "MM='12'", "DD='01'"}},
        FormulaCase{"ReceiptToday",
                    false,
                    "",
                    "",
                    {"EMP_NAME='陳美玲'", "YYY='113'", "MM='03'", "DD='15'"}},
        FormulaCase{"EnvelopeToday",
                    true,
                    "",
                    " 抬頭 ",
                    {"EMP_NAME='陳美玲'", "YYY='113/03/15'", "TITLE='抬頭'"}},
        FormulaCase{"EnvelopeShortDate",
                    true,
                    "1/2",
                    "",
                    {"EMP_NAME='陳美玲'", "YYY='113/03/15'", "TITLE=''"}},
        FormulaCase{"EnvelopeTitleTrimmedOfBlanksOnly",
                    true,
                    "1130301",
                    " \t\u3000抬頭\u3000 ",
                    {"EMP_NAME='陳美玲'", "YYY='113/03/01'", "TITLE='\t\u3000抬頭\u3000'"}},
        FormulaCase{"EnvelopeApostrophe",
                    true,
                    "1130301",
                    "O'Neil's 班",
                    {"EMP_NAME='陳美玲'", "YYY='113/03/01'", "TITLE='O''Neil''s 班'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the doubled apostrophe through the engine: the formula holds O''Neil''s, and the page
// must show it single again.
TEST_F(PrintRunTest, ATitleWithAnApostropheArrivesIntactOnTheEnvelope) {
    inputs_.notice.options = Only(&PrintedFormOptions::optTYPE_II_1);
    inputs_.txtTitle = "O'Neil's 班";
    inputs_.txtEMP_NAME = "陳美玲";
    inputs_.txtPrintDate = "";
    const auto outcome = Run();
    ASSERT_EQ(outcome.end, PrintRunEnd::Printed) << outcome.report_error.value_or("").toStdString();
    EXPECT_TRUE(outcome.report_file.endsWith("KP63370_7.Rpt"));
    const auto words = test::Pdf_Words(Pdf());
    // Only the part before the blank is searched for, as a word of the PDF.
    EXPECT_FALSE(test::Find_Words(words, "O'Neil's", 0).empty());
    EXPECT_FALSE(test::Find_Words(words, "113/03/15", 0).empty());
    EXPECT_FALSE(test::Find_Words(words, "陳美玲", 0).empty());
}

}  // namespace
}  // namespace kp::notice
