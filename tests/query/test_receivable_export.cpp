// The whole export on fixture databases over ODBC, directly and through the data service:
// messages and status texts, the text file's bytes, the workbook read back by xlrd and
// LibreOffice, the workbook names, and the failures that must leave nothing behind, also when
// the service stops.

#include "query/engine/export_folder.h"
#include "query/engine/receivable_export.h"
#include "receivable_fixture.h"
#include "shared/base/messages.h"
#include "shared/data/gateway.h"
#include "xls_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/shared/base/print_qstring.h"

using namespace kp;
using namespace kp::query;
using kp::test::Backend;
using kp::test::TestProgram;

namespace {

// The spaces are taken out before decoding, so expected bytes can be laid out in readable pairs:
// "0d 0a" becomes the two bytes 0x0D 0x0A.
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The code an export ended with; nullopt when it saved the workbook.
std::optional<ErrorCode> Failure(const Expected<QString>& saved) {
    // The error may be read only when there is no value, so success has to leave first. Tests then
    // compare one optional: nullopt for a saved workbook, otherwise the code.
    if (saved) return std::nullopt;
    return saved.error().code;
}

// The saved workbook's path; empty when the export failed.
QString Saved(const Expected<QString>& saved) { return saved ? *saved : QString(); }

// Each test calls Start first and returns at once if it gives false. Exports then run into
// folder_, a temporary directory of the test's own that goes away with the fixture, so no workbook
// or lock file reaches another test. The progress callback feeds Note, which fills statuses_ and
// text_file_ for the checks that follow.
class ReceivableExport : public testing::TestWithParam<Backend> {
protected:
    // False (the test is skipped) when the backend is not there: no PostgreSQL server.
    [[nodiscard]] bool Start(const QString& rows) {
        auto program = TestProgram::Start(GetParam(), rows, test::Query_Program());
        if (!program) {
            // GTEST_SKIP contains a return without a value, which does not compile in a function
            // returning bool, so it sits in a lambda of its own. It leaves just that lambda: Start
            // must still return false, and the test must return too.
            [&] { GTEST_SKIP() << program.error().message.toStdString(); }();
            return false;
        }
        // The fixture owns the program from here on, so database and service stay up until the
        // test ends or resets program_.
        program_ = std::move(program).value();
        return true;
    }
    // Runs the export into the temporary folder, recording the status texts and, while the
    // text file exists, its bytes.
    Expected<QString> Run(const QString& classes = {}, const QString& kinds = {},
                          const QString& month = QStringLiteral("113/03")) {
        // Status texts are those of the latest run alone. Captured messages are not cleared here,
        // so a test that runs twice and counts messages clears them itself.
        statuses_.clear();
        ExportSettings settings;
        settings.folder = folder_.path();
        settings.format = format_;
        // The criteria are given by position: branch, month, classes, kinds. The last two are
        // comma-separated lists, and an empty one does not narrow the query.
        return Run_Receivable_Export({Context().Branch, month, classes, kinds}, settings,
                                     [this](const Progress& p) { Note(p.Shown()); });
    }
    // The text file is deleted before the export returns, so its bytes can be caught only from
    // inside the progress callback.
    void Note(const QString& status) {
        statuses_ << status;
        QFile text(folder_.filePath(QStringLiteral("KP64480.txt")));
        // A status shown while the file is absent fails to open it and leaves the bytes already
        // caught alone. Otherwise each status replaces them with the file's current content.
        if (text.open(QIODevice::ReadOnly)) text_file_ = text.readAll();
    }
    QStringList Files() const {
        // Hidden files are listed so that a lock file beginning with a dot counts as well.
        // Directories are not listed, and the order by name lets tests compare the whole list.
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<TestProgram> program_;
    QTemporaryDir folder_;
    // Collects the messages the export shows. Tests check the count before they index the first
    // one.
    MessageCapture messages_;
    QStringList statuses_;
    QByteArray text_file_;
    // Run reads this on each call, so a test changes the format by setting it before the next Run.
    WorkbookFormat format_ = WorkbookFormat::Xls;
};

TEST_P(ReceivableExport, WritesTheTextFileThenTheWorkbookAndDeletesTheText) {
    if (!Start(test::Receivable_Rows())) return;
    const Expected<QString> result = Run(QStringLiteral("C02"));
    ASSERT_EQ(Failure(result), std::nullopt);
    EXPECT_EQ(Saved(result), folder_.filePath(QStringLiteral("KP64480.xls")));
    EXPECT_TRUE(messages_.messages().empty());
    // The closing empty text is what clears the status display. The list is compared whole, so an
    // extra, missing or reordered status fails the test.
    EXPECT_EQ(statuses_, (QStringList{QStringLiteral("資料查詢中..."),
                                      QStringLiteral("產生 Excel 檔案...   "), QString()}));
    // The text file is a step on the way to the workbook and must be gone by now, although its
    // bytes were caught during the run.
    EXPECT_EQ(Files(), QStringList{QStringLiteral("KP64480.xls")});

    // Code page 950, CRLF; data lines end in a tab.
    EXPECT_EQ(text_file_.toHex(' '),
              Hex("31 31 33 2f 30 33 20 af 5a af c5 b6 4f a5 ce a9 fa b2 d3 ac 64 b8 df 0d 0a"
                  "af 5a af c5 bd 73 b8 b9 09 af 5a af c5 a6 57 ba d9 09 be c7 a5 cd bd 73 b8 b9"
                  " 09 be c7 a5 cd a9 6d a6 57 09 c0 b3 a6 ac 09 b9 ea a6 ac 09 a4 ed c3 ba 09"
                  " be c7 b6 4f 0d 0a"
                  "43 30 32 09 a4 70 af 5a 09 30 30 30 33 09 b3 af a4 6a a6 50 09 32 2c 30 30 30"
                  " 09 35 30 30 09 2d 31 2c 35 30 30 09 32 2c 30 30 30 09 0d 0a"
                  "43 30 32 09 a4 70 af 5a 09 30 30 30 34 09 aa 4c ac fc 09 37 30 30 09 09 2d 37"
                  " 30 30 09 09 0d 0a")
                  .toHex(' '));
}

// The kind query's own connection refused (a login allowed one connection): the kinds are
// read on the program's connection and the files are the same.
TEST_P(ReceivableExport, KindsAreReadOnTheProgramsConnectionWhenASecondIsRefused) {
    if (!Start(test::Receivable_Rows())) return;
    ASSERT_EQ(Failure(Run()), std::nullopt);
    // Copied because the second run overwrites text_file_.
    const QByteArray text = text_file_;
    const QString connect = Context().Connect_String;
    // No driver has this name, so a new connection made from this string fails, while the
    // connection the program already holds is not affected.
    Context().Connect_String = QStringLiteral("DRIVER={KP no such driver}");
    const Expected<QString> result = Run();
    // Put back before the assertion below: a failing ASSERT leaves the test at once, and the
    // changed string would stay in the shared context.
    Context().Connect_String = connect;
    ASSERT_EQ(Failure(result), std::nullopt);
    EXPECT_TRUE(messages_.messages().empty());
    EXPECT_EQ(text_file_, text);
}

// Row and column count from 0, so the title is row 0, the headings row 1 and the first student row
// 2. Cell(s, 1, 9) is the tenth heading.
QJsonObject Cell(const QJsonObject& sheet, int row, int column) {
    return sheet[QStringLiteral("cells")].toArray()[row].toArray()[column].toObject();
}

// LibreOffice's reading of the workbook's page setup, where it is installed: landscape, one
// page across and as many down as needed, the header rows repeated.
void Expect_LibreOffice_Prints_Landscape_One_Page_Wide(const QString& path) {
    if (test::Soffice().isEmpty()) return;  // LibreOffice is optional
    const auto flat = test::Soffice_Flat_Xml(path);
    // ASSERT_TRUE returns from this helper alone, not from the calling test, so callers make this
    // their last step.
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->contains(QStringLiteral("style:print-orientation=\"landscape\"")));
    EXPECT_TRUE(flat->contains(QStringLiteral("style:scale-to-X=\"1\"")));
    // A vertical scale of 1 would squeeze all rows onto a single page, however long the list.
    EXPECT_FALSE(flat->contains(QStringLiteral("style:scale-to-Y=\"1\"")))
        << "as many pages down as needed";
    EXPECT_TRUE(flat->contains(QStringLiteral("<table:table-header-rows>")));
}

TEST_P(ReceivableExport, WorkbookHoldsWhatTheImportGives) {
    if (!Start(test::Receivable_Rows())) return;
    const Expected<QString> result = Run();
    ASSERT_EQ(Failure(result), std::nullopt);
    QString warnings;
    const auto book = test::Read_Xls(Saved(result), &warnings);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject s = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("KP64480"));
    // Title, headings and five student rows. One student is in two classes and has a row in each.
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 7);
    // Seven fixed columns come before the fee kinds: 7 + 3 kinds = 10.
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 10);
    // The ranges are first row, end row, first column, end column, with the ends exclusive: row 0
    // alone, columns 0 to 9.
    EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 10}}));
    EXPECT_EQ(Cell(s, 0, 0)[QStringLiteral("value")].toString(),
              QStringLiteral("113/03 班級費用明細查詢"));
    // The title is checked in all ten columns because the cells under a merge keep formats of
    // their own.
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(Cell(s, 0, c)[QStringLiteral("align")].toInt(), 2) << "title " << c;
        EXPECT_EQ(Cell(s, 1, c)[QStringLiteral("align")].toInt(), 2) << "heading " << c;
        EXPECT_EQ(Cell(s, 1, c)[QStringLiteral("type")].toString(), QStringLiteral("text"));
    }
    // The kinds start at column 7, so the third and last one stands at 7 + 2 = 9.
    EXPECT_EQ(Cell(s, 1, 9)[QStringLiteral("value")].toString(), QStringLiteral("餐費"));

    // Row 3 of the sheet: C01 0002 李小華, 1,500 due, nothing paid.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Cell(s, 3, c)[QStringLiteral("type")].toString(), QStringLiteral("text"));
        EXPECT_EQ(Cell(s, 3, c)[QStringLiteral("format")].toString(), QStringLiteral("@"));
    }
    // The text type and the "@" format keep the leading zeros; as a number this would read 2.
    EXPECT_EQ(Cell(s, 3, 2)[QStringLiteral("value")].toString(), QStringLiteral("0002"));
    // The value is a real number and the thousands comma comes from the cell format, so the sheet
    // can still calculate with it.
    EXPECT_EQ(Cell(s, 3, 4)[QStringLiteral("value")].toDouble(), 1500);
    EXPECT_EQ(Cell(s, 3, 4)[QStringLiteral("format")].toString(), QStringLiteral("#,##0"));
    // With nothing paid the cell stays empty; it does not hold a 0.
    EXPECT_EQ(Cell(s, 3, 5)[QStringLiteral("type")].toString(), QStringLiteral("empty"));
    // What is owed is shown negative: 0 paid less 1,500 due gives -1500.
    EXPECT_EQ(Cell(s, 3, 6)[QStringLiteral("value")].toDouble(), -1500);
    EXPECT_EQ(Cell(s, 3, 6)[QStringLiteral("type")].toString(), QStringLiteral("number"));
    // Row 2 has 3,000 due and 3,000 paid. The difference of 0 is left out, not written as a
    // number.
    EXPECT_EQ(Cell(s, 2, 6)[QStringLiteral("type")].toString(), QStringLiteral("empty"))
        << "paid in full";
    // Column 8 is the second fee kind, 7 + 1, where this student has 1,000 of the 3,000 due.
    EXPECT_EQ(Cell(s, 2, 8)[QStringLiteral("value")].toDouble(), 1000);

    // Widths fit the widest shown text, a Chinese character counting twice, one to spare:
    // 班級編號 (8) in A; 1,500 and -1,500 under 欠繳 (6 against 4) in G.
    const QJsonObject widths = s[QStringLiteral("widths")].toObject();
    // Widths are stored in 1/256 of a character, so 8 shown plus 1 spare is 9 * 256 = 2304.
    EXPECT_EQ(widths[QStringLiteral("0")].toInt(), 9 * 256);
    EXPECT_EQ(widths[QStringLiteral("3")].toInt(), 9 * 256);
    // "-1,500" has 6 characters, more than the 4 of the heading, so 6 + 1 = 7 characters.
    EXPECT_EQ(widths[QStringLiteral("6")].toInt(), 7 * 256);

    if (test::Soffice().isEmpty()) return;  // LibreOffice is optional
    const auto csv = test::Soffice_Csv(Saved(result));
    ASSERT_TRUE(csv);
    const QStringList lines = csv->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    // The CSV carries the shown texts, so amounts have their comma and are quoted for it. The
    // empty field after the amount due is the missing payment, and the two commas at the end are
    // the second and third kinds.
    EXPECT_EQ(lines[3], QStringLiteral("C01,大班,0002,李小華,\"1,500\",,\"-1,500\",\"1,500\",,"));
}

TEST_P(ReceivableExport, WorkbookPrintsLandscapeOnePageWideWithTheHeadingsOnEveryPage) {
    if (!Start(test::Receivable_Rows())) return;
    const Expected<QString> result = Run();
    ASSERT_EQ(Failure(result), std::nullopt);
    QString warnings;
    const auto book = test::Read_Xls(Saved(result), &warnings, 0);
    ASSERT_TRUE(book) << warnings.toStdString();
    // Print_Titles of sheet 0: rows 1 and 2 (xlrd counts ends exclusive), columns A to IV.
    EXPECT_EQ((*book)[QStringLiteral("names")].toArray(),
              (QJsonArray{QJsonObject{
                  {QStringLiteral("name"), QStringLiteral("Print_Titles")},
                  {QStringLiteral("scope"), 0},
                  {QStringLiteral("areas"), QJsonArray{QJsonArray{0, 1, 0, 2, 0, 256}}}}}));

    Expect_LibreOffice_Prints_Landscape_One_Page_Wide(Saved(result));
}

TEST_P(ReceivableExport, NineteenKindsEndAtZAndTwentyAtAA) {
    // The sheet has 7 fixed columns, so 19 kinds make 26 columns, ending at Z, and 20 make 27,
    // ending at AA. This is the step from one column letter to two, where a wrongly built cell
    // range would show.
    if (!Start(test::Many_Kinds_Rows(20))) return;
    QStringList nineteen;
    // The numbers are padded to three digits to match the fixture's kinds: K001 to K019.
    for (int k = 1; k <= 19; ++k) nineteen << QStringLiteral("K%1").arg(k, 3, 10, QLatin1Char('0'));
    // The first case names nineteen of the twenty kinds; the second has no kind criterion and so
    // takes all twenty.
    const struct {
        QString kinds;
        int columns;
    } cases[] = {{nineteen.join(QLatin1Char(',')), 26}, {QString(), 27}};
    for (const auto& c : cases) {
        const Expected<QString> result = Run({}, c.kinds);
        ASSERT_EQ(Failure(result), std::nullopt);
        QString warnings;
        const auto book = test::Read_Xls(Saved(result), &warnings);
        ASSERT_TRUE(book) << warnings.toStdString();
        const QJsonObject s = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
        EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), c.columns);
        // The title's merge has to grow with the kinds and end at the last column.
        EXPECT_EQ(s[QStringLiteral("merged")].toArray(),
                  (QJsonArray{QJsonArray{0, 1, 0, c.columns}}));
        EXPECT_EQ(Cell(s, 1, c.columns - 1)[QStringLiteral("align")].toInt(), 2);
    }
}

TEST_P(ReceivableExport, TakesTheNextNameWhileAWorkbookIsHeldOpen) {
    if (!Start(test::Receivable_Rows())) return;
    ASSERT_EQ(Saved(Run()), folder_.filePath(QStringLiteral("KP64480.xls")));
    // Not open: the next run replaces it.
    ASSERT_EQ(Saved(Run()), folder_.filePath(QStringLiteral("KP64480.xls")));

    // A spreadsheet program holds it (its lock file stands beside it).
    QFile lock(folder_.filePath(QStringLiteral(".~lock.KP64480.xls#")));
    // An empty file is enough, since it is the lock file's name beside the workbook that marks it
    // as open.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    // The held workbook is left as it is and the export takes the first free numbered name.
    EXPECT_EQ(Saved(Run()), folder_.filePath(QStringLiteral("KP64480_1.xls")));
    // The second workbook is marked with the other lock file style, "~$" before the name, so both
    // styles must be recognised.
    QFile excel_lock(folder_.filePath(QStringLiteral("~$KP64480_1.xls")));
    ASSERT_TRUE(excel_lock.open(QIODevice::WriteOnly));
    excel_lock.close();
    // The plain name and _1 are both held now, so the search has to go on to _2.
    EXPECT_EQ(Saved(Run()), folder_.filePath(QStringLiteral("KP64480_2.xls")));
    // The lock files belong to the program holding the workbooks and must survive the export,
    // while the text file of each run is gone.
    EXPECT_EQ(Files(),
              (QStringList{QStringLiteral(".~lock.KP64480.xls#"), QStringLiteral("KP64480.xls"),
                           QStringLiteral("KP64480_1.xls"), QStringLiteral("KP64480_2.xls"),
                           QStringLiteral("~$KP64480_1.xls")}));
}

TEST_P(ReceivableExport, StopsWithTheFormsMessages) {
    if (!Start(test::Receivable_Rows())) return;
    // The first two cases lack a branch or a month and stop before any query. The others are
    // complete and find no rows: a month of "abc" counts as nothing found, not as bad input.
    const struct {
        QString branch, month, classes;
        ErrorCode code;
        const char* message;
        // Tells whether the export got as far as the query, which decides the status texts
        // expected below.
        bool queried;
    } cases[] = {
        {QString(), QStringLiteral("113/03"), {}, ErrorCode::BadInput, "請先輸入查詢條件！", false},
        {QStringLiteral("A"), QString(), {}, ErrorCode::BadInput, "請先輸入月份！", false},
        {QStringLiteral("A"),
         QStringLiteral("112/01"),
         {},
         ErrorCode::NothingToDo,
         "無資料！",
         true},
        {QStringLiteral("A"), QStringLiteral("abc"), {}, ErrorCode::NothingToDo, "無資料！", true},
        {QStringLiteral("Z"),
         QStringLiteral("113/03"),
         {},
         ErrorCode::NothingToDo,
         "無資料！",
         true},
    };
    for (const auto& c : cases) {
        // These cases call the export directly, without Run, so both records are cleared here for
        // each case.
        messages_.clear();
        statuses_.clear();
        ExportSettings settings;
        settings.folder = folder_.path();
        const Expected<QString> result =
            Run_Receivable_Export({c.branch, c.month, c.classes, {}}, settings,
                                  [this](const Progress& p) { Note(p.Shown()); });
        EXPECT_EQ(Failure(result), c.code) << c.message;
        // An ASSERT, because the next line reads the first message.
        ASSERT_EQ(messages_.messages().size(), 1u);
        const Message& m = messages_.messages()[0];
        EXPECT_EQ(m.text, QString::fromUtf8(c.message));
        EXPECT_EQ(m.title, QStringLiteral("學生應收費用查詢"));
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        // After a query without rows the status is cleared straight away; the workbook status does
        // not appear, as there is nothing to write.
        const QStringList queried{QStringLiteral("資料查詢中..."), QString()};
        EXPECT_EQ(statuses_, c.queried ? queried : QStringList());
    }
    EXPECT_TRUE(Files().isEmpty()) << "no file is written";
}

// The kind query runs beside the others, in a thread of its own in direct mode: whichever of
// the three fails, alone or with a later one, the export stops with the words of the first
// to fail in the order student, kind and amount query, and leaves no file.
TEST_P(ReceivableExport, AFailingQueryStopsTheExportWithTheFirstFailuresWords) {
    // KPM01 breaks the student query, KPC05 the kind query and the ADJ_AMT column of KPT08 the
    // amount query. In the double cases the later query is broken first, so the expected name
    // follows the order of the queries and not that of the damage: with KPC05 and KPM01 both
    // dropped, KPM01 is named.
    const struct {
        QStringList breaks;
        const char* named;  // in the database's words
    } cases[] = {
        {{QStringLiteral("DROP TABLE KPM01")}, "KPM01"},
        {{QStringLiteral("DROP TABLE KPC05")}, "KPC05"},
        {{QStringLiteral("ALTER TABLE KPT08 DROP COLUMN ADJ_AMT")}, "ADJ_AMT"},
        {{QStringLiteral("DROP TABLE KPC05"), QStringLiteral("DROP TABLE KPM01")}, "KPM01"},
        {{QStringLiteral("ALTER TABLE KPT08 DROP COLUMN ADJ_AMT"),
          QStringLiteral("DROP TABLE KPC05")},
         "KPC05"},
    };
    for (const auto& c : cases) {
        // The damage is permanent, so each case needs a new database. The old program is let go
        // first, because Start assigns the new one only after it is running and the two would
        // otherwise exist side by side.
        program_.reset();
        if (!Start(test::Receivable_Rows())) return;
        for (const QString& sql : c.breaks) ASSERT_TRUE(program_->Database().Execute(sql).ok());
        messages_.clear();
        EXPECT_EQ(Failure(Run()), ErrorCode::QueryFailed) << c.named;
        ASSERT_EQ(messages_.messages().size(), 1u);
        const Message& m = messages_.messages()[0];
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("資料查詢失敗：")));
        // Case is ignored because databases differ in how they give back names; PostgreSQL folds
        // unquoted ones to lower case.
        EXPECT_TRUE(m.text.contains(QLatin1String(c.named), Qt::CaseInsensitive))
            << c.named << ": " << m.text.toStdString();
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_TRUE(Files().isEmpty()) << c.named;
        // The result set is shared by the whole program, so rows left in it after a failure would
        // be seen by the next user.
        EXPECT_EQ(Query_Result().RecordCount(), 0) << "the shared result set is released";
    }
}

TEST_P(ReceivableExport, RefusesMoreColumnsThanASheetHasBeforeWritingAnything) {
    // 250 kinds and 7 fixed columns make 257, one more than the 256 an .xls sheet can hold.
    if (!Start(test::Many_Kinds_Rows(250))) return;
    EXPECT_EQ(Failure(Run()), ErrorCode::TooLarge);
    ASSERT_EQ(messages_.messages().size(), 1u);
    // The message gives both numbers, the columns needed and the columns possible.
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("257 欄")));
    EXPECT_TRUE(messages_.messages()[0].text.contains(QStringLiteral("256 欄")));
    EXPECT_TRUE(Files().isEmpty());

    messages_.clear();
    QStringList kinds;
    // One kind fewer gives 7 + 249 = 256 columns, the largest sheet that fits, so the limit itself
    // must be accepted.
    for (int k = 1; k <= 249; ++k) kinds << QStringLiteral("K%1").arg(k, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(Failure(Run({}, kinds.join(QLatin1Char(',')))), std::nullopt) << "256 fit";
}

// The .xlsx of the same month holds what the .xls holds, cell by cell, as openpyxl and
// xlrd read them; the text file is gone and the .xls is left alone.
TEST_P(ReceivableExport, XlsxHoldsTheSameSheetAsTheXls) {
    if (!Start(test::Receivable_Rows())) return;
    const Expected<QString> xls = Run();
    ASSERT_EQ(Failure(xls), std::nullopt);
    // The same criteria and folder are used again with just the format changed, so any difference
    // between the sheets comes from the writer.
    format_ = WorkbookFormat::Xlsx;
    const Expected<QString> xlsx = Run();
    ASSERT_EQ(Failure(xlsx), std::nullopt);
    EXPECT_EQ(Saved(xlsx), folder_.filePath(QStringLiteral("KP64480.xlsx")));
    EXPECT_EQ(statuses_, (QStringList{QStringLiteral("資料查詢中..."),
                                      QStringLiteral("產生 Excel 檔案...   "), QString()}));
    // The two formats differ in extension, so the second export neither replaces the .xls nor
    // takes a numbered name.
    EXPECT_EQ(Files(),
              (QStringList{QStringLiteral("KP64480.xls"), QStringLiteral("KP64480.xlsx")}));
    EXPECT_TRUE(messages_.messages().empty());

    QString warnings;
    const auto old_book = test::Read_Xls(Saved(xls), &warnings);
    ASSERT_TRUE(old_book) << warnings.toStdString();
    const auto new_book = test::Read_Xlsx(Saved(xlsx), &warnings);
    ASSERT_TRUE(new_book) << warnings.toStdString();
    const QJsonObject old_sheet = (*old_book)[QStringLiteral("sheets")].toArray()[0].toObject();
    const QJsonObject new_sheet = (*new_book)[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(new_sheet[QStringLiteral("nrows")].toInt(), 7);
    // The comparison walks the keys of the .xls reading, so nothing found there may be missing or
    // different in the .xlsx. A key that only the .xlsx reading has is not compared.
    for (const QString& key : old_sheet.keys())
        EXPECT_EQ(new_sheet[key], old_sheet[key]) << key.toStdString();
}

// The .xlsx prints as the .xls does: landscape on A4, one page wide, the title and headings
// on every page.
TEST_P(ReceivableExport, XlsxPrintsAsTheXlsDoes) {
    if (!Start(test::Receivable_Rows())) return;
    format_ = WorkbookFormat::Xlsx;
    const Expected<QString> result = Run();
    ASSERT_EQ(Failure(result), std::nullopt);
    QString warnings;
    const auto book = test::Read_Xlsx(Saved(result), &warnings, 0);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject print = (*book)[QStringLiteral("sheets")]
                                  .toArray()[0]
                                  .toObject()[QStringLiteral("print")]
                                  .toObject();
    // The whole object is compared, so an extra setting fails too. The fit counts take effect only
    // with fit_to_page on, and a height of 0 sets no limit on the pages down. The title rows count
    // from 1 here.
    EXPECT_EQ(print, (QJsonObject{{QStringLiteral("paper"), 9},
                                  {QStringLiteral("orientation"), QStringLiteral("landscape")},
                                  {QStringLiteral("fit_to_page"), true},
                                  {QStringLiteral("fit_width"), 1},
                                  {QStringLiteral("fit_height"), 0},
                                  {QStringLiteral("title_rows"), QStringLiteral("$1:$2")}}));

    Expect_LibreOffice_Prints_Landscape_One_Page_Wide(Saved(result));
}

// 250 fee kinds do not fit the .xls sheet; the .xlsx holds them, the title over all 257
// columns.
TEST_P(ReceivableExport, XlsxTakesTheKindsTheXlsCannot) {
    if (!Start(test::Many_Kinds_Rows(250))) return;
    format_ = WorkbookFormat::Xlsx;
    const Expected<QString> result = Run();
    ASSERT_EQ(Failure(result), std::nullopt);
    EXPECT_TRUE(messages_.messages().empty());
    QString warnings;
    const auto book = test::Read_Xlsx(Saved(result), &warnings);
    ASSERT_TRUE(book) << warnings.toStdString();
    const QJsonObject s = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
    // Title, headings and a single student row.
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 3);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 257);
    EXPECT_EQ(s[QStringLiteral("merged")].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 257}}));
    // The last kind stands at 7 + 250 - 1 = 256, counted from 0, a column the .xls format does not
    // have.
    EXPECT_EQ(Cell(s, 1, 256)[QStringLiteral("value")].toString(), QStringLiteral("費用K250"));
    EXPECT_EQ(Cell(s, 2, 256)[QStringLiteral("value")].toDouble(), 100);
}

TEST_P(ReceivableExport, AnUnwritableFolderIsNamedAndLeavesNothing) {
    if (!Start(test::Receivable_Rows())) return;
    // Something that is not a file stands where the text file goes.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("KP64480.txt")));
    // A directory of that name cannot be opened for writing by any user, whereas a write-protected
    // folder would not stop an administrator.
    EXPECT_EQ(Failure(Run()), ErrorCode::FileFailed);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_TRUE(messages_.messages()[0].text.contains(QDir::toNativeSeparators(folder_.path())));
    // The blocking directory itself is not counted, since Files lists no directories.
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(statuses_.last(), QString()) << "the status text is cleared";

    // A file stands where the export folder would be made.
    messages_.clear();
    QFile blocker(folder_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportSettings settings;
    // The parent of this path is a plain file, so the folder cannot be created.
    settings.folder = folder_.filePath(QStringLiteral("blocker/out"));
    // The progress callback is left empty, so the export must also run without one.
    EXPECT_EQ(Failure(Run_Receivable_Export({QStringLiteral("A"), QStringLiteral("113/03"), {}, {}},
                                            settings, {})),
              ErrorCode::FileFailed);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_TRUE(messages_.messages()[0].text.contains(QDir::toNativeSeparators(settings.folder)));
}

TEST_P(ReceivableExport, AMissingSpreadsheetProgramOnlyNamesTheSavedWorkbook) {
    if (!Start(test::Receivable_Rows())) return;
    ExportSettings settings;
    settings.folder = folder_.path();
    QStringList opened;
    // Stands in for the desktop: it records the path it is given, and its false tells the export
    // that the workbook could not be opened.
    settings.open_workbook = [&](const QString& path) {
        opened << path;
        return false;  // nothing on this desktop opens .xls files
    };
    const Expected<QString> result = Run_Receivable_Export(
        {QStringLiteral("A"), QStringLiteral("113/03"), {}, {}}, settings, {});
    // The workbook is already saved when opening it fails, so the export still counts as a
    // success.
    EXPECT_EQ(Failure(result), std::nullopt);
    // Opening is tried exactly once, with the same path that the export returns.
    EXPECT_EQ(opened, QStringList{Saved(result)});
    ASSERT_EQ(messages_.messages().size(), 1u);
    // The icon is for information, unlike the exclamation mark of a failed export, because the
    // user loses nothing and just needs to know where the workbook is.
    EXPECT_EQ(messages_.messages()[0].icon, MessageIcon::Information);
    EXPECT_TRUE(messages_.messages()[0].text.contains(QDir::toNativeSeparators(Saved(result))));
    EXPECT_TRUE(QFile::exists(Saved(result)));
}

// Each test above runs once for each backend in the list, with the backend's name in the test
// name. Backends that cannot start are skipped by Start.
INSTANTIATE_TEST_SUITE_P(Backends, ReceivableExport, test::All_Backends_And_Remote(),
                         test::Backend_Name);

// Remote mode: the data service goes away as the query starts.
class ReceivableExportServiceStops : public ReceivableExport {};

TEST_P(ReceivableExportServiceStops, TheExportFailsWithItsMessageAndLeavesNoFile) {
    if (!Start(test::Receivable_Rows())) return;
    // The callback below uses this pointer, so the test must end here if there is no service.
    ASSERT_NE(program_->Service(), nullptr);
    ExportSettings settings;
    settings.folder = folder_.path();
    // Called directly, since Run's own callback just records and this one must also stop the
    // service.
    const Expected<QString> result = Run_Receivable_Export(
        {Context().Branch, QStringLiteral("113/03"), {}, {}}, settings, [&](const Progress& p) {
            // The callback runs within the export, so the service is already gone when it returns
            // and the query goes on. Stop must report 0, a clean end, so that the failure comes
            // from the missing service and not from a crash.
            if (p.Shown() == QStringLiteral("資料查詢中...")) {
                EXPECT_EQ(program_->Service()->Stop(), 0);
            }
            Note(p.Shown());
        });
    EXPECT_EQ(Failure(result), ErrorCode::QueryFailed);
    ASSERT_EQ(messages_.messages().size(), 1u);
    const Message& m = messages_.messages()[0];
    // The message joins the usual words for a failed query with the cause, that the remote data
    // service cannot be reached.
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("資料查詢失敗：無法連線到遠端資料服務")))
        << m.text.toStdString();
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);
    EXPECT_TRUE(Files().isEmpty()) << "neither text file nor workbook";
    EXPECT_EQ(statuses_.last(), QString()) << "the status text is cleared";
}

// Limited to the two remote backends, as the test needs a service to stop. The tests of the base
// fixture are not repeated here: a derived fixture is a suite of its own.
INSTANTIATE_TEST_SUITE_P(Remote, ReceivableExportServiceStops,
                         testing::Values(Backend::RemoteSqlite, Backend::RemotePostgres),
                         test::Backend_Name);

}  // namespace
