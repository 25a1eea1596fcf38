// KP64480's help document: "說明" opens the one the build installs, and that document names
// every control of frmKP64480 and quotes what the program really says and writes.

#include "query/engine/export_folder.h"
#include "query/engine/receivable_export.h"
#include "query/engine/receivable_query.h"
#include "query/engine/receivable_text.h"
#include "query/forms/frm_kp64480.h"
#include "shared/base/messages.h"
#include "shared/data/program_context.h"
#include "tests/support/help_text.h"
#include "tests/support/stand_in_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kp;
using namespace kp::query;

namespace {

// KP64480_HELP_DOC has to be a string literal given by the build, since QStringLiteral accepts
// nothing else.
QString Installed_Text() { return test::Help_Document_Text(QStringLiteral(KP64480_HELP_DOC)); }

}  // namespace

class TestKP64480HelpDoc : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. No test program is started here, so the application folder is set by
    // hand, with the slash at its end.
    void init() { Context().App_Dir = QStringLiteral(KP_EXEFILE_DIR) + u'/'; }

    void help_button_opens_the_installed_document() {
        FrmKP64480 form;
        const test::StandInOpener opener(0);
        QVERIFY(opener.Ready());
        MessageCapture capture;
        form.Dispatch_Toolbar_Key(QStringLiteral("Help"));
        QCOMPARE(capture.messages().size(), std::size_t{0});
        QCOMPARE(opener.Opened().size(), 1);
        // Canonical paths are compared, so links or ".." on the way to the document make no
        // difference.
        QCOMPARE(QFileInfo(opener.Opened()[0]).canonicalFilePath(),
                 QFileInfo(QStringLiteral(KP64480_HELP_DOC)).canonicalFilePath());
    }

    void document_names_every_control() {
        const QString text = Installed_Text();
        // Checked first, so that a document that cannot be read is reported by its path and not as
        // a missing form name.
        QVERIFY2(!text.isEmpty(), KP64480_HELP_DOC);
        FrmKP64480 form;
        QVERIFY(text.contains(form.objectName()));
        QVERIFY(text.contains(form.windowTitle()));
        const test::ControlCoverage coverage = test::Controls_Missing_From(form, text);
        QVERIFY2(coverage.missing.isEmpty(), qPrintable(coverage.missing.join(u", ")));
        // An empty list of missing controls proves nothing if no controls were looked at, so a
        // minimum number is required.
        QVERIFY(coverage.checked > 20);
    }

    // The messages, status texts, headings and file names, taken from the program where it
    // gives them out, so that a changed text shows here.
    void document_says_what_the_program_says() {
        const QString text = Installed_Text();
        // The constants and calls follow the program by themselves. The literals do not: a text
        // changed in the program has to be changed here as well.
        QStringList expected = {kNoData,
                                kTextFileName,
                                ui::Query_Shell_Settings().initial_status,
                                QStringLiteral("連線失敗！"),
                                QStringLiteral("您沒有使用本程式的權限！"),
                                QStringLiteral("資料查詢中..."),
                                QStringLiteral("產生 Excel 檔案..."),
                                QStringLiteral("資料查詢失敗："),
                                QStringLiteral("建立文字檔"),
                                QStringLiteral("儲存活頁簿"),
                                QStringLiteral("未產生檔案。"),
                                QStringLiteral("找不到可開啟它的試算表程式，請另行開啟。"),
                                QStringLiteral("C:\\QOV_wk"),
                                QStringLiteral("fee-batch receivables")};
        // The first criteria lack the campus and the second the month, so each is stopped by a
        // different check and adds its own message.
        for (const ReceivableCriteria& stopped :
             {ReceivableCriteria{{}, QStringLiteral("113/03"), {}, {}},
              ReceivableCriteria{QStringLiteral("A"), {}, {}, {}}})
            expected << Check_Receivable_Criteria(stopped).error().message;

        // Even an empty table gives a title line and a heading line. The headings are separated by
        // tabs, so the split yields one text to look for per column.
        const QStringList lines =
            Receivable_Text_Lines(ReceivableTable{}, QStringLiteral("113/03"));
        expected << lines[0] << lines[1].split(u'\t');

        ReceivableTable too_many;
        // 65535 students and the two rows above them make 65537, one more than the .xls limit.
        for (int n = 0; n < 65535; ++n) too_many.students.Add({});
        too_many.kinds.resize(1);
        const QString limit = Check_Workbook_Limits(too_many).error().message;
        // The part before the first full-width comma counts the rows and columns of this one
        // table, which no document can quote. What follows it, up to the end of the line, is the
        // same for any table that is too large.
        expected << limit.section(QStringLiteral("，"), 1).section(u'\n', 0, 0);

        QTemporaryDir folder;
        for (const QString& name :
             {QStringLiteral("KP64480.xls"), QStringLiteral(".~lock.KP64480.xls#")}) {
            QFile file(QDir(folder.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The lock file beside KP64480.xls makes the choice move on to KP64480_1.xls, so the
        // document must show both the plain and a numbered name.
        expected << QStringLiteral("KP64480.xls") << Choose_Workbook_Name(folder.path());

        // Each piece may stand anywhere in the document. The first one not found ends the test and
        // is printed.
        for (const QString& piece : expected) QVERIFY2(text.contains(piece), qPrintable(piece));
    }
};

QTEST_MAIN(TestKP64480HelpDoc)
#include "test_kp64480_help_doc.moc"
