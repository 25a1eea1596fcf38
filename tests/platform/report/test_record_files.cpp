// One PDF per student through the engine: the A4 record's three students each alone in the
// first slot, the mail-merge list quoted and safe to open in a spreadsheet, and the folder
// left as it was when a file cannot be written.

#include "pdf_reader.h"
#include "platform/preview/print_preview.h"
#include "platform/report/record_files.h"
#include "platform/report/report_engine.h"
#include "work_table_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace kp::report {
namespace {

// Three notices a sheet, as the A4 form lays them out; the totals carry x and y.
const char* kA4Template =
    R"(report table=WK_KP63370_3 paper=A4 orientation=landscape margins=400,400,400,400
repeat s=",X,Y" t=",x,y" step=5000,0
  field at=0,0   size=4000,400 name=STUD_NO{s} when=STUD_NO{s}
  field at=0,500 size=4000,400 name=NAME_CHI{s}
  field at=0,1000 size=4000,400 format=#,##0 name=PAY_AMT_4{t} when=STUD_NO{s}
end
)";

RecordFilesPlan A4_Plan() {
    RecordFilesPlan plan;
    plan.student_suffixes = {QString(), QStringLiteral("X"), QStringLiteral("Y")};
    plan.name_fields = {QStringLiteral("STUD_NO"), QStringLiteral("NAME_CHI")};
    plan.name_tail = QStringLiteral("115-12");
    plan.columns = {{QStringLiteral("學號"), QStringLiteral("STUD_NO")},
                    {QStringLiteral("姓名"), QStringLiteral("NAME_CHI")},
                    {QStringLiteral("班級"), QStringLiteral("CLASS_NAME_CHI")},
                    {QStringLiteral("應繳金額"), QStringLiteral("PAY_AMT_4")}};
    return plan;
}

struct Student {
    QString stud_no, name, class_name;
    qint64 due = 0;
    QString amount_text;  // as the page prints it
};

// Five students on two sheets; names a spreadsheet would run as formulas or that need
// quoting, one that would escape the folder, and two pupils of the same number and name.
const std::vector<Student> kStudents = {
    {"S01", "王小明", "大象班", 12000, "12,000"},
    {"S02", "=HYPERLINK(\"x\")", "小熊班, 午班", -500, "-500"},
    {"S03", "林\"怡\"君", "@班", 0, "0"},
    {"S04", "../陳大同", "+班", 3210, "3,210"},
    {"S04", "../陳大同", "+班", 77, "77"},
};

class RecordFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("Data.db");
        std::vector<test::Record> records;
        for (size_t i = 0; i < kStudents.size(); ++i) {
            if (i % 3 == 0) records.push_back({{"SORT_NO", int(records.size()) + 1}});
            const Student& s = kStudents[i];
            const QString f = QStringList{"", "X", "Y"}[qsizetype(i % 3)];
            const QString t = QStringList{"", "x", "y"}[qsizetype(i % 3)];
            test::Record& r = records.back();
            r["STUD_NO" + f] = s.stud_no;
            r["NAME_CHI" + f] = s.name;
            r["CLASS_NAME_CHI" + f] = s.class_name;
            r["PAY_AMT_4" + t] = s.due;
        }
        test::Write_Work_Table(db_, "WK_KP63370_3", records);
        QFile form(dir_.filePath("a4.Rpt"));
        ASSERT_TRUE(form.open(QIODevice::WriteOnly));
        form.write(kA4Template);
    }

    Status Export(const QString& folder) {
        ReportEngine engine(db_);
        engine.Set_Report_File_Name(dir_.filePath("a4.Rpt"));
        engine.Set_Record_Files(A4_Plan());
        engine.Set_Record_Folder(folder);
        const Status ran = engine.Run();
        files_ = engine.Record_Files_Written();
        return ran;
    }

    // Every file of the folder with its bytes, and what else stands beside the folder.
    static std::map<QString, QByteArray> Contents(const QString& folder) {
        std::map<QString, QByteArray> contents;
        for (const QFileInfo& f :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(f.filePath());
            contents[f.fileName()] =
                f.isDir() ? QByteArray("<dir>")
                          : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return contents;
    }

    QTemporaryDir dir_;
    QString db_;
    int files_ = -1;
};

TEST_F(RecordFilesTest, EachStudentGetsAFileOfTheirOwnAndARowOfTheList) {
    const QString folder = dir_.filePath("out");
    const Status ran = Export(folder);
    ASSERT_TRUE(ran) << ran.error().message.toStdString();
    EXPECT_EQ(files_, 5);

    const QStringList names = {"S01_王小明_115-12.pdf", "S02_=HYPERLINK(-x-)_115-12.pdf",
                               "S03_林-怡-君_115-12.pdf", "S04_..-陳大同_115-12.pdf",
                               "S04_..-陳大同_115-12_2.pdf"};
    QStringList expected = names;
    expected << "notices.csv";
    QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(QDir(dir_.path()).entryList({".out*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());  // nothing left beside the folder

    for (size_t i = 0; i < kStudents.size(); ++i) {
        const QString pdf = folder + "/" + names[qsizetype(i)];
        ASSERT_EQ(test::Pdf_Pages(pdf).size(), 1u) << pdf.toStdString();
        const QString text = test::Pdf_Page_Texts(pdf).join(QString());
        EXPECT_TRUE(text.contains(kStudents[i].name)) << text.toStdString();
        EXPECT_TRUE(text.contains(kStudents[i].amount_text)) << text.toStdString();
        for (size_t j = 0; j < kStudents.size(); ++j) {
            if (kStudents[j].stud_no == kStudents[i].stud_no) continue;
            EXPECT_FALSE(text.contains(kStudents[j].stud_no)) << text.toStdString();
        }
        // Alone in the first slot: the page's words stand where the first notice's do.
        for (const auto& w : test::Pdf_Words(pdf)) EXPECT_LT(w.x_min, 5000 / 20.0);
    }

    QFile list(folder + "/notices.csv");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray bytes = list.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));  // so spreadsheets read it as UTF-8
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              "\"學號\",\"姓名\",\"班級\",\"應繳金額\",\"檔名\"\r\n"
              "\"S01\",\"王小明\",\"大象班\",\"12000\",\"S01_王小明_115-12.pdf\"\r\n"
              "\"S02\",\"'=HYPERLINK(\"\"x\"\")\",\"小熊班, 午班\",\"-500\","
              "\"S02_=HYPERLINK(-x-)_115-12.pdf\"\r\n"
              "\"S03\",\"林\"\"怡\"\"君\",\"'@班\",\"0\",\"S03_林-怡-君_115-12.pdf\"\r\n"
              "\"S04\",\"../陳大同\",\"'+班\",\"3210\",\"S04_..-陳大同_115-12.pdf\"\r\n"
              "\"S04\",\"../陳大同\",\"'+班\",\"77\",\"S04_..-陳大同_115-12_2.pdf\"\r\n");
}

TEST_F(RecordFilesTest, AFileThatCannotBeWrittenLeavesTheFolderAsItWas) {
    const QString folder = dir_.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder + "/S03_林-怡-君_115-12.pdf/in the way"));
    for (const auto& [name, text] : {std::pair{"S01_王小明_115-12.pdf", "last month's"},
                                     std::pair{"keep.txt", "the clerk's own"}}) {
        QFile f(folder + "/" + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const auto before = Contents(folder);

    const Status ran = Export(folder);
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().message.contains("S03_林-怡-君_115-12.pdf"))
        << ran.error().message.toStdString();
    EXPECT_EQ(files_, 0);
    EXPECT_EQ(Contents(folder), before);
    EXPECT_EQ(QDir(dir_.path()).entryList({".out*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());

    // Without what stood in the way the same run replaces last month's file.
    ASSERT_TRUE(QDir(folder + "/S03_林-怡-君_115-12.pdf").removeRecursively());
    ASSERT_TRUE(Export(folder));
    EXPECT_EQ(files_, 5);
    const auto after = Contents(folder);
    EXPECT_EQ(after.size(), 7u);  // five PDFs, the list and the clerk's own file
    ASSERT_TRUE(after.count("S01_王小明_115-12.pdf"));
    EXPECT_TRUE(after.at("S01_王小明_115-12.pdf").startsWith("%PDF"));
    EXPECT_EQ(Contents(folder)["keep.txt"], QByteArray("the clerk's own"));
}

// Far more students than files are written at a time: every file holds its own student's
// notice and no other's, and the list names them in the run's order.
TEST_F(RecordFilesTest, ManyStudentsEachGetTheirOwnNoticeAndTheListKeepsTheirOrder) {
    std::vector<test::Record> records;
    QStringList numbers;
    for (int i = 0; i < 90; ++i) {
        if (i % 3 == 0) records.push_back({{"SORT_NO", int(records.size()) + 1}});
        const QString f = QStringList{"", "X", "Y"}[i % 3];
        const QString no = QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
        records.back()["STUD_NO" + f] = no;
        records.back()["NAME_CHI" + f] = QStringLiteral("學生") + no;
        numbers << no;
    }
    test::Write_Work_Table(db_, "WK_KP63370_3", records);
    const QString folder = dir_.filePath("out");
    const Status ran = Export(folder);
    ASSERT_TRUE(ran) << ran.error().message.toStdString();
    ASSERT_EQ(files_, 90);

    QFile list(folder + "/notices.csv");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(list.readAll().mid(3)).split("\r\n");
    ASSERT_EQ(rows.size(), 92);  // the headings, the students and the empty end
    for (int i = 0; i < 90; ++i) {
        const QString& no = numbers[i];
        const QString name = no + "_學生" + no + "_115-12.pdf";
        EXPECT_TRUE(rows[i + 1].startsWith("\"" + no + "\"")) << rows[i + 1].toStdString();
        EXPECT_TRUE(rows[i + 1].endsWith("\"" + name + "\"")) << rows[i + 1].toStdString();
        const QString text = test::Pdf_Page_Texts(folder + "/" + name).join(QString());
        EXPECT_TRUE(text.contains("學生" + no)) << text.toStdString();
        EXPECT_EQ(text.count(QRegularExpression("N\\d{3}")), 2) << text.toStdString();
    }
}

// Files that cannot be made at all (names longer than the file system takes): the run
// fails naming the file, and leaves nothing in the folder or beside it.
TEST_F(RecordFilesTest, FilesThatCannotBeMadeFailTheRunAndLeaveNothing) {
    const QString folder = dir_.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    ReportEngine engine(db_);
    engine.Set_Report_File_Name(dir_.filePath("a4.Rpt"));
    RecordFilesPlan plan = A4_Plan();
    plan.name_tail = QString(300, QLatin1Char('m'));
    engine.Set_Record_Files(plan);
    engine.Set_Record_Folder(folder);
    const Status ran = engine.Run();
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().message.contains("無法寫入 PDF 檔"))
        << ran.error().message.toStdString();
    EXPECT_TRUE(ran.error().message.contains(plan.name_tail)) << ran.error().message.toStdString();
    EXPECT_EQ(engine.Record_Files_Written(), 0);
    EXPECT_TRUE(Contents(folder).empty());
    EXPECT_EQ(QDir(dir_.path()).entryList({".out*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

TEST_F(RecordFilesTest, AFolderThatCannotBeMadeIsRefusedAndNothingIsWritten) {
    for (const QString& folder : {dir_.filePath("no such parent/out"), db_}) {
        const Status ran = Export(folder);
        EXPECT_FALSE(ran) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath("no such parent")));
    }
    ReportEngine engine(db_);
    engine.Set_Report_File_Name(dir_.filePath("a4.Rpt"));
    engine.Set_Record_Folder(dir_.filePath("out"));
    EXPECT_FALSE(engine.Run());  // no plan: the form does not split
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("out")));
}

// 匯出個別 PDF in the preview writes the same files into the folder the clerk picks.
TEST_F(RecordFilesTest, ThePreviewExportsOnePdfPerStudentIntoTheChosenFolder) {
    const QString picked = dir_.filePath("picked");
    ASSERT_TRUE(QDir().mkpath(picked));
    ReportEngine engine(db_);
    engine.Set_Preview(Show_Print_Preview);
    engine.Set_Report_File_Name(dir_.filePath("a4.Rpt"));
    engine.Set_Record_Files(A4_Plan());
    QString told;
    // The folder dialog, then the message that tells what was written.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* folders = qobject_cast<QFileDialog*>(modal)) {
            folders->setDirectory(picked);  // what the dialog answers when nothing is selected
            static_cast<QDialog*>(folders)->accept();  // QFileDialog keeps it protected
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = box->text();
            box->accept();
        }
    });
    answer.start(20);
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QDialog*>(w);
            if (!preview || !preview->isVisible() || w->objectName() != "print_preview") continue;
            auto* action = preview->findChild<QAction*>("export_students");
            ASSERT_TRUE(action);
            EXPECT_EQ(action->text(), "匯出個別 PDF");
            action->trigger();
            preview->reject();
        }
    });
    ASSERT_TRUE(engine.Run());
    EXPECT_TRUE(told.contains("5 個 PDF")) << told.toStdString();
    EXPECT_EQ(QDir(picked).entryList(QDir::Files).size(), 6);
    EXPECT_TRUE(test::Pdf_Page_Texts(picked + "/S02_=HYPERLINK(-x-)_115-12.pdf")
                    .join(QString())
                    .contains("=HYPERLINK"));
}

TEST(SpreadsheetSafe, NeutralisesWhatASpreadsheetWouldRun) {
    for (const auto& [given, safe] :
         std::vector<std::pair<QString, QString>>{{"=1+1", "'=1+1"},
                                                  {"+886 2", "'+886 2"},
                                                  {"-x", "'-x"},
                                                  {"@SUM(A1)", "'@SUM(A1)"},
                                                  {"\tx", "'\tx"},
                                                  {"-500", "-500"},
                                                  {"12000", "12000"},
                                                  {"王=", "王="},
                                                  {"", ""}}) {
        EXPECT_EQ(Spreadsheet_Safe(given), safe) << given.toStdString();
    }
    EXPECT_EQ(Safe_File_Name_Part("a/b\\c:d*e?f\"g<h>i|j\nk"), "a-b-c-d-e-f-g-h-i-j-k");
}

}  // namespace
}  // namespace kp::report
