// The engine as the print run drives it: its settings, every failure a clerk can meet told
// in a clear message, the margins moving the whole page, pages laid out in any order, the
// maximised preview drawing only the pages in sight, printing, PDF export.

#include "pdf_reader.h"
#include "platform/preview/page_view.h"
#include "platform/preview/print_preview.h"
#include "platform/report/formula.h"
#include "platform/report/page_painter.h"
#include "platform/report/report_engine.h"
#include "work_table_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace kp::report {
namespace {

// Drives the report engine from a template file and a work table, both written to a temporary
// folder, and checks what comes out: a PDF read back word by word, a laid-out document, an error
// message or the preview window. Settings go in before Run or Render, which is where templates,
// data and formula texts are judged. Run blocks while the preview is open, so those tests queue a
// timer first that inspects the window and closes it. The paging tests reuse the same fixture with
// a larger table, and one test paints a page straight onto an image.
const char* kTemplate = R"(report table=WK_KP63370_2 paper=A5 margins=567,567,567,567
field   at=0,0     size=4000,400 name=NAME_CHI
field   at=4000,0  size=2000,400 align=right format=#,### name=AMT_1
formula at=0,600   size=4000,400 name=TITLE
)";

class ReportEngineTest : public ::testing::Test {
protected:
    // The record with SORT_NO 2 is written first, so a test that finds 王小明 on the first page shows
    // that the pages follow SORT_NO and not the order of insertion.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("Data.db");
        test::Write_Work_Table(db_, "WK_KP63370_2",
                               {{{"SORT_NO", 2}, {"NAME_CHI", "林怡君"}, {"AMT_1", 8500}},
                                {{"SORT_NO", 1}, {"NAME_CHI", "王小明"}, {"AMT_1", 12000}}});
        Write("form.Rpt", kTemplate);
    }
    // Uses EXPECT because a gtest ASSERT needs a function that returns void. The file is closed
    // when f goes out of scope on return, so the text is on disk before an engine opens it.
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QString Pdf() const { return dir_.filePath("out.pdf"); }

    // Removes the folder and what is in it when the test ends, so database, templates and PDF last
    // no longer than one test.
    QTemporaryDir dir_;
    QString db_;
};

TEST_F(ReportEngineTest, ExportsOnePagePerRecordInSortOrderWithFormulas) {
    ReportEngine engine(db_);
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    // Formula_Text doubles the quote in O'Brien, and the word found in the PDF further down has a
    // single one again.
    ASSERT_TRUE(engine.Set_Formula(0, Formula_Text("TITLE", "O'Brien 的家")));
    ASSERT_TRUE(engine.Set_Export("pdf", Pdf()));
    auto status = engine.Run();
    ASSERT_TRUE(status) << status.error().message.toStdString();

    // The last argument of Find_Words below is a page index from 0, so 林怡君, with SORT_NO 2, is
    // looked for on page 1.
    const auto words = test::Pdf_Words(Pdf());
    ASSERT_EQ(test::Pdf_Pages(Pdf()).size(), 2u);
    EXPECT_EQ(test::Find_Words(words, "王小明", 0).size(), 1u);
    EXPECT_EQ(test::Find_Words(words, "12,000", 0).size(), 1u);
    EXPECT_EQ(test::Find_Words(words, "林怡君", 1).size(), 1u);
    EXPECT_EQ(test::Find_Words(words, "O'Brien", 0).size(), 1u);
}

// Formula slots run from 0 to 3: slot 3 is accepted here, while 4 and -1 are refused. The
// destination is set before Reset and not again, so the PDF written by the later Run proves that
// it was kept.
TEST_F(ReportEngineTest, ResetClearsEverySettingButTheDestination) {
    ReportEngine engine(db_);
    ASSERT_TRUE(engine.Set_Export("pdf", Pdf()));
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    ASSERT_TRUE(engine.Set_Formula(3, Formula_Text("TITLE", "x")));
    // Differs from the template's 567, so the margin read after Reset tells whether this value was
    // dropped.
    engine.Set_Top_Margin(1000);
    engine.Reset();
    EXPECT_TRUE(engine.Report_File_Name().isEmpty());
    EXPECT_TRUE(engine.Formula(3).isEmpty());
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    auto doc = engine.Render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->margins.top, 567);  // the template's own again
    ASSERT_TRUE(engine.Run());
    EXPECT_TRUE(QFile::exists(Pdf()));
    EXPECT_FALSE(engine.Set_Formula(4, "TITLE='x'"));
    EXPECT_FALSE(engine.Set_Formula(-1, "TITLE='x'"));
}

TEST_F(ReportEngineTest, MarginsMoveEveryItemOfThePage) {
    // Takes the margins as top, left, right, bottom, or none to keep the template's own. Both
    // calls write the same out.pdf, so the words are read back before the next call replaces them.
    auto positions = [&](std::optional<std::array<std::int16_t, 4>> margins) {
        ReportEngine engine(db_);
        engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
        if (margins) {
            engine.Set_Top_Margin((*margins)[0]);
            engine.Set_Left_Margin((*margins)[1]);
            engine.Set_Right_Margin((*margins)[2]);
            engine.Set_Bottom_Margin((*margins)[3]);
        }
        EXPECT_TRUE(engine.Set_Export("pdf", Pdf()));
        EXPECT_TRUE(engine.Run());
        return test::Pdf_Words(Pdf());
    };
    const auto own = positions(std::nullopt);
    const auto moved = positions(std::array<std::int16_t, 4>{1134, 850, 0, 0});
    // The words are compared pair by pair below, so the counts must agree; the check for an empty
    // list keeps the loop from passing without comparing anything.
    ASSERT_EQ(own.size(), moved.size());
    ASSERT_FALSE(own.empty());
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(own[i].text, moved[i].text);
        // Margins are in twips, 20 to the point, and the PDF's words are measured in points. A
        // left margin going from 567 to 850 shifts x by 283 / 20 = 14.15 points.
        EXPECT_NEAR(moved[i].x_min - own[i].x_min, (850 - 567) / 20.0, 0.1)
            << own[i].text.toStdString();
        // The top margin goes from 567 to 1134, which moves y down by 567 / 20 = 28.35 points.
        EXPECT_NEAR(moved[i].y_min - own[i].y_min, (1134 - 567) / 20.0, 0.1)
            << own[i].text.toStdString();
    }
}

// One way for a run to fail. A null template_text leaves the template file out, a null formula
// leaves slot 0 unset, and expected is a part of the message, not the whole of it.
struct FailureCase {
    const char* name;
    const char* template_text;  // nullptr: no template file at all
    const char* formula;        // slot 0
    bool empty_table;
    bool no_database;
    const char* expected;
};

// gtest finds this by argument-dependent lookup and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReportEngineFailures : public ::testing::TestWithParam<FailureCase> {};

// Every setting is accepted and Run alone fails, so the message comes from the run. The missing
// PDF at the end shows that a failed run leaves no partial file behind.
TEST_P(ReportEngineFailures, GiveTheEnginesMessageAndWriteNothing) {
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    const QString db = dir.filePath("Data.db");
    // Without a database the path is still handed to the engine, but nothing exists there.
    if (!c.no_database) {
        test::Write_Work_Table(db, "WK_KP63370_2",
                               c.empty_table ? std::vector<test::Record>{}
                                             : std::vector<test::Record>{{{"SORT_NO", 1}}});
    }
    const QString rpt = dir.filePath("KP63370_1.Rpt");
    if (c.template_text) {
        // Lives only in this block, so the template is flushed and closed before the engine reads
        // it.
        QFile f(rpt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.template_text);
    }
    ReportEngine engine(db);
    engine.Set_Report_File_Name(rpt);
    if (c.formula) {
        // Succeeds even for the malformed TITLE=x: the slot takes the text as it is, and the
        // complaint comes from Run.
        ASSERT_TRUE(engine.Set_Formula(0, QString::fromUtf8(c.formula)));
    }
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(engine.Set_Export("pdf", pdf));
    auto status = engine.Run();
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QString::fromUtf8(c.expected)))
        << status.error().message.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// A template that parses and names no table field, for the cases whose fault lies in the database,
// the table or the formula.
const char* kGood = "report table=WK_KP63370_2\nformula at=0,0 size=10,10 name=TITLE\n";

// Template lines are counted from 1, so the bad line after the report line is 第 2 行. The lambda
// turns each case's name into the test's name, which is why names must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportEngineFailures,
    ::testing::Values(
        FailureCase{"MissingTemplate", nullptr, nullptr, false, false, "找不到報表範本"},
        FailureCase{"TemplateThatDoesNotParse", "report table=WK_KP63370_2\nbox at=0,0\n", nullptr,
                    false, false, "報表範本 KP63370_1.Rpt 有錯誤：第 2 行"},
        FailureCase{"NotUtf8", "report table=WK_KP63370_2\ntext at=0,0 size=1,1 text=\xb1\xc4\n",
                    nullptr, false, false, "不是 UTF-8"},
        FailureCase{"UnknownField", "report table=WK_KP63370_2\nfield at=0,0 size=1,1 name=NAME\n",
                    nullptr, false, false, "第 2 行的欄位 NAME 不在資料表 WK_KP63370_2 中"},
        FailureCase{"UnknownWhenField",
                    "report table=WK_KP63370_2\ntext at=0,0 size=1,1 text=a when=STUD\n", nullptr,
                    false, false, "欄位 STUD 不在資料表"},
        FailureCase{"MissingTable", "report table=WK_KP63370_3\n", nullptr, false, false,
                    "工作資料庫中沒有資料表 WK_KP63370_3"},
        FailureCase{"MissingDatabase", kGood, nullptr, false, true, "找不到工作資料庫"},
        FailureCase{"EmptyTable", kGood, nullptr, true, false,
                    "資料表 WK_KP63370_2 沒有資料，沒有通知單可列印"},
        FailureCase{"FormulaTheTemplateLacks", kGood, "EMP_NAME='x'", false, false,
                    "報表範本 KP63370_1 沒有公式 EMP_NAME"},
        FailureCase{"MalformedFormula", kGood, "TITLE=x", false, false, "公式「TITLE=x」格式錯誤"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportEngineTest, NotADatabaseIsReportedNotCrashed) {
    QFile f(db_);
    // Truncate wipes the valid database that SetUp wrote at this path.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("this is not an SQLite file, but a clerk's stray text file");
    // Needed because f lives until the test ends: text still in its buffer would leave an empty
    // file, which SQLite accepts as an empty database.
    f.close();
    ReportEngine engine(db_);
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    auto doc = engine.Render();
    ASSERT_FALSE(doc);
    EXPECT_TRUE(doc.error().message.contains("工作資料庫")) << doc.error().message.toStdString();
}

// The creator is the constructor's second argument, and it is read back from the PDF's own
// metadata.
TEST_F(ReportEngineTest, TheCreatorGivenToTheEngineIsThePdfsCreator) {
    ReportEngine engine(db_, QStringLiteral("KP63370"));
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    ASSERT_TRUE(engine.Set_Export("pdf", Pdf()));
    ASSERT_TRUE(engine.Run());
    EXPECT_EQ(test::Pdf_Creator(Pdf()), "KP63370");
}

// Without a window to show the pages in, a run that exports nothing is refused, not lost.
TEST_F(ReportEngineTest, ARunWithNeitherPreviewNorDestinationIsRefused) {
    ReportEngine engine(db_);
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    const Status ran = engine.Run();
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().code, ErrorCode::BadInput);
    // The message has to name the report, here by the form in form.Rpt.
    EXPECT_TRUE(ran.error().message.contains("form")) << ran.error().message.toStdString();
}

// The refusal comes from Set_Export itself, before any run, and pdf is the one format registered.
TEST_F(ReportEngineTest, UnknownExportFormatIsRefused) {
    ReportEngine engine(db_);
    EXPECT_FALSE(engine.Set_Export("docx", Pdf()));
    EXPECT_EQ(engine.Exporters().Formats(), QStringList({"pdf"}));
}

TEST_F(ReportEngineTest, RunShowsAMaximisedPreviewWithPrintAndExportButtons) {
    ReportEngine engine(db_);
    engine.Set_Preview(Show_Print_Preview);
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    engine.Set_Window_State(WindowState::Maximized);
    const QString export_name = dir_.filePath(QStringLiteral("繳費通知單_115-12_三聯單(套)"));
    engine.Set_Export_Name(export_name);
    // Filled in by the timer and checked after Run. Were the preview never to open, seen would
    // stay false and fail the test, whereas checks inside the callback would simply not run.
    bool seen = false, maximised = false, has_export = false;
    QString print_text, proposed, page_count;
    // Queued before Run, which does not return while the preview is open; the callback fires in
    // the preview's event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QDialog*>(w);
            if (!preview || !preview->isVisible() || w->objectName() != "print_preview") continue;
            seen = true;
            maximised = preview->windowState().testFlag(Qt::WindowMaximized);
            if (const auto* print = preview->findChild<QAction*>("print"))
                print_text = print->text();
            if (auto* label = preview->findChild<QLabel*>("page_count")) page_count = label->text();
            auto* export_pdf = preview->findChild<QAction*>("export_pdf");
            has_export = export_pdf != nullptr;
            if (export_pdf) {
                // Has to be queued before the trigger below, which opens the file dialog and waits
                // for an answer. Reading the proposed name and rejecting the dialog lets the
                // trigger return.
                QTimer::singleShot(0, [&] {
                    if (auto* files =
                            qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                        proposed = files->selectedFiles().value(0);
                        files->reject();
                    }
                });
                export_pdf->trigger();
            }
            // Closes the preview; without it Run would wait for a clerk and the test would hang.
            preview->reject();
        }
    });
    auto status = engine.Run();
    ASSERT_TRUE(status) << status.error().message.toStdString();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(has_export);
    EXPECT_EQ(print_text, QStringLiteral("列印"));
    // Two records at one page each.
    EXPECT_EQ(page_count.trimmed(), "/ 2 頁");
    // Where the print run says and under its name, never the current folder.
    EXPECT_EQ(proposed, export_name + QStringLiteral(".pdf"));
}

// Records sharing a page, an odd number of them: the last page is half full.
class PagedEngineTest : public ReportEngineTest {
protected:
    // The base SetUp comes first because it sets db_, whose table is then replaced. Record i
    // carries the name 學生i and the amount i * 100, so a page's texts tell which records it holds.
    void SetUp() override {
        ReportEngineTest::SetUp();
        std::vector<test::Record> records;
        for (int i = records_; i >= 1; --i) {  // written out of order
            records.push_back({{"SORT_NO", i},
                               {"NAME_CHI", QStringLiteral("學生%1").arg(i)},
                               {"AMT_1", i * 100}});
        }
        test::Write_Work_Table(db_, "WK_KP63370_2", records);
        Write("paged.Rpt",
              "report table=WK_KP63370_2 paper=A5\n"
              "records per-page=2 step=0,4000\n"
              "field at=0,0 size=4000,400 name=NAME_CHI\n"
              "field at=4000,0 size=2000,400 format=#,### name=AMT_1\n");
    }
    // The engine is destroyed on return, so the document must be able to lay out its pages without
    // it.
    Expected<Document> Paged() {
        ReportEngine engine(db_);
        engine.Set_Report_File_Name(dir_.filePath("paged.Rpt"));
        return engine.Render();
    }
    // Flattens a page to strings such as 學生2@0,4000, text and position together, so that two pages
    // can be compared in one step.
    static QStringList Texts(const Page& page) {
        QStringList texts;
        for (const PageItem& item : page.items) {
            texts << QStringLiteral("%1@%2,%3").arg(item.text).arg(item.x).arg(item.y);
        }
        return texts;
    }

    // Seven records at two a page make four pages, the last with one record.
    static constexpr int records_ = 7;
};

TEST_F(PagedEngineTest, PagesAskedForInAnyOrderAreThoseOfTheRunInOrder) {
    auto doc = Paged();
    ASSERT_TRUE(doc) << doc.error().message.toStdString();
    ASSERT_EQ(doc->Page_Count(), 4);
    std::vector<QStringList> in_order;
    for (int i = 0; i < doc->Page_Count(); ++i) {
        auto page = doc->Page_At(i);
        ASSERT_TRUE(page);
        in_order.push_back(Texts(*page));
    }
    // The second record of a page repeats the first one's fields 4000 lower, as the template's
    // step says: 學生2 stands at 0,4000 and its amount at 4000,4000.
    EXPECT_EQ(in_order[0],
              QStringList({"學生1@0,0", "100@4000,0", "學生2@0,4000", "200@4000,4000"}));
    EXPECT_EQ(in_order[3], QStringList({"學生7@0,0", "700@4000,0"}));
    // Jumps to the end, goes back and asks for page 2 twice in a row, so a page that depended on
    // the one laid out before it would differ from the ordered pass.
    for (int i : {3, 0, 2, 2, 1, 0, 3}) {
        auto page = doc->Page_At(i);
        ASSERT_TRUE(page);
        EXPECT_EQ(Texts(*page), in_order[size_t(i)]) << "page " << i;
    }
}

// The printer's range counts pages from 1. Pages 2 and 3 hold records 3 to 6, so 學生3 lands on the
// first page of the output and 學生6 on the second. Progress reports the document's page numbers, 2
// and 3, with a total of 4, not a count of the pages chosen.
TEST_F(PagedEngineTest, PrintingPagesThroughTheChosenRange) {
    auto doc = Paged();
    ASSERT_TRUE(doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pdf());
    QPageRanges ranges;
    ranges.addRange(2, 3);
    printer.setPageRanges(ranges);
    std::vector<int> told;
    ASSERT_TRUE(Print_Document(printer, *doc, [&](int done, int total) {
        EXPECT_EQ(total, 4);
        told.push_back(done);
    }));
    EXPECT_EQ(told, std::vector<int>({2, 3}));
    ASSERT_EQ(test::Pdf_Pages(Pdf()).size(), 2u);
    const auto words = test::Pdf_Words(Pdf());
    EXPECT_EQ(test::Find_Words(words, "學生3", 0).size(), 1u);
    EXPECT_EQ(test::Find_Words(words, "學生6", 1).size(), 1u);
    EXPECT_TRUE(test::Find_Words(words, "學生1", 0).empty());
}

// Looks at the first page, jumps to the last of 500 and then asks the view how many pages it has
// laid out. Laying out the whole run, or what lies between the two, would break the bound of 10.
TEST_F(ReportEngineTest, ThePreviewLaysOutOnlyThePagesInSight) {
    std::vector<test::Record> records;
    for (int i = 1; i <= 500; ++i) records.push_back({{"SORT_NO", i}, {"NAME_CHI", "王小明"}});
    test::Write_Work_Table(db_, "WK_KP63370_2", records);
    ReportEngine engine(db_);
    engine.Set_Preview(Show_Print_Preview);
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    engine.Set_Window_State(WindowState::Maximized);
    int shown_first = -1, shown_last = -1, laid_out = -1;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "print_preview" || !w->isVisible()) continue;
            auto* view = w->findChild<PageView*>();
            auto* number = w->findChild<QSpinBox*>("page_number");
            auto* last = w->findChild<QAction*>("last_page");
            if (!view || !number || !last) continue;
            // grab paints the viewport at once, so the pages in sight are laid out now and not at
            // some later paint event. The same is done after the jump to the last page.
            view->viewport()->grab();
            shown_first = number->value();
            last->trigger();
            view->viewport()->grab();
            shown_last = number->value();
            laid_out = view->Pages_Laid_Out();
            static_cast<QDialog*>(w)->reject();
        }
    });
    ASSERT_TRUE(engine.Run());
    EXPECT_EQ(shown_first, 1);
    EXPECT_EQ(shown_last, 500);
    EXPECT_GT(laid_out, 0);
    EXPECT_LT(laid_out, 10);
}

// The lowest inked pixel row within columns [left, right) of the image.
int Lowest_Ink(const QImage& image, int left, int right) {
    // Scans from the bottom up, so the first dark pixel met is the lowest. Grey levels of 128 and
    // above, such as faint antialiased edges, do not count as ink, and -1 means the columns are
    // blank.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128) return y;
    return -1;
}

TEST(PagePainterTest, DigitsBesideChineseSitOnTheBaselineOfDigitsAlone) {
    // As a template names its fonts: a Latin face first, the Chinese one behind it.
    const FontSpec font{
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC")}, 30, false};
    Page page;
    for (const auto& [x, text] :
         {std::pair{0, QStringLiteral("115")}, std::pair{6000, QStringLiteral("115大象班")}}) {
        PageItem item;
        item.x = x;
        item.width = 5800;  // room enough: neither text is shrunk to fit
        item.height = 1200;
        item.text = text;
        // The item keeps a pointer, so font has to outlive the painting of the page.
        item.font = &font;
        page.items.push_back(item);
    }
    // At ten twips to the pixel this holds 12000 by 1200 twips: both items side by side, each as
    // tall as the image.
    QImage image(1200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The enclosing block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.scale(0.1, 0.1);  // ten twips to the pixel
        PagePainter().Paint(painter, page);
    }
    // The first digit of each: the same bottom row, whatever font draws the Chinese after it.
    const int alone = Lowest_Ink(image, 0, 15);
    // The second text starts at 6000 twips, which is pixel 600, so these 15 columns match columns
    // 0 to 15 of the first.
    const int beside = Lowest_Ink(image, 600, 615);
    // Two blank strips would both give -1 and pass as equal, so ink must be found first.
    ASSERT_GE(alone, 0);
    EXPECT_NEAR(beside, alone, 1);
}

// 匯出 PDF in the preview paints with the fonts of the preview and of fee-batch: the text of
// the file is the text on the page (小 and 大, not the radicals ⼩ and ⼤ of the same glyphs).
TEST_F(ReportEngineTest, ThePreviewExportsThePdfWithThePrintedText) {
    ReportEngine engine(db_);
    engine.Set_Preview(Show_Print_Preview);
    engine.Set_Report_File_Name(dir_.filePath("form.Rpt"));
    ASSERT_TRUE(engine.Set_Formula(0, Formula_Text("TITLE", "大象班")));
    // Set only once the file dialog has been accepted. A failed ASSERT inside the callback leaves
    // just the callback, so the test checks this flag after Run.
    bool exported = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QDialog*>(w);
            if (!preview || !preview->isVisible() || w->objectName() != "print_preview") continue;
            // Queued ahead of the trigger below, since the file dialog it answers keeps that call
            // from returning.
            QTimer::singleShot(0, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_TRUE(files);
                files->selectFile(Pdf());
                static_cast<QDialog*>(files)->accept();  // QFileDialog keeps it protected
                exported = true;
            });
            preview->findChild<QAction*>("export_pdf")->trigger();
            preview->reject();
        }
    });
    ASSERT_TRUE(engine.Run());
    ASSERT_TRUE(exported);
    const QStringList pages = test::Pdf_Page_Texts(Pdf());
    // One page per record in SORT_NO order: 王小明 on the first, 林怡君 on the second.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("王小明") && pages[0].contains("大象班"))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("林怡君")) << pages[1].toStdString();
}

}  // namespace
}  // namespace kp::report
