// frmKP64480 on the offscreen platform over a fixture database reached by start-up: the load
// sequence, both pickers, clearing, a typed month, and the form disabled while a query runs.

#include "query/forms/frm_kp64480.h"
#include "receivable_fixture.h"
#include "shared/base/messages.h"
#include "shared/ui/code_picker.h"
#include "shared/ui/month_list.h"
#include "tests/support/stand_in_opener.h"
#include "xls_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kp;
using namespace kp::query;

namespace {

// The row of the open picker's grid whose code is given; -1 when none.
int Grid_Row(const ui::CodePicker& picker, const QString& code) {
    // Starts at 1, so a hit is never 0 and callers can test for row > 0. Column 1 holds the code;
    // column 0 holds the tick.
    for (int row = 1; row < picker.grdBrn()->Rows(); ++row)
        if (picker.grdBrn()->Text_Matrix(row, 1) == code) return row;
    return -1;
}

}  // namespace

// The program and its database are started once and shared by all tests, while init() gives a new
// form to each test function and to each of its data rows. Tests may therefore change the criteria
// freely, but files in the export folder stay from one test to the next.
class TestFrmKP64480 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void loads_with_the_current_month_and_empty_criteria();
    void pickers_fill_their_own_boxes_data();
    void pickers_fill_their_own_boxes();
    void clearing_empties_everything_and_the_query_asks_for_a_month();
    void a_typed_month_is_used_as_typed_data();
    void a_typed_month_is_used_as_typed();
    void the_form_is_disabled_while_the_query_runs();
    void tab_walks_the_form_and_enter_presses_the_focused_button();
    void the_saved_workbook_is_named_when_nothing_opens_it_data();
    void the_saved_workbook_is_named_when_nothing_opens_it();

private:
    // Declared before the form, so that even without cleanupTestCase() the form would be destroyed
    // first.
    std::unique_ptr<test::TestProgram> program_;
    QTemporaryDir drive_c_;
    std::unique_ptr<FrmKP64480> form_;
};

void TestFrmKP64480::initTestCase() {
    // The export folder lies under the folder that stands for drive C.
    qputenv("KP_DRIVE_C", drive_c_.path().toUtf8());
    auto program = test::TestProgram::Start(test::Backend::Sqlite, test::Receivable_Rows(),
                                            test::Query_Program());
    // error() may only be asked when the start failed, hence the choice inside the message
    // argument.
    QVERIFY2(program.ok(), program ? "" : qPrintable(program.error().message));
    program_ = std::move(program).value();
}

// Opening is switched off before anything can run a query, so no test launches a spreadsheet
// program unless it switches opening on itself. Form_Load() is called by hand before show(), and
// the tests rely on what it has filled in.
void TestFrmKP64480::init() {
    form_ = std::make_unique<FrmKP64480>();
    form_->Set_Opens_Workbook(false);
    form_->Form_Load();
    form_->show();
}

// The form goes before the program whose database and context it uses.
void TestFrmKP64480::cleanupTestCase() {
    form_.reset();
    program_.reset();
}

void TestFrmKP64480::loads_with_the_current_month_and_empty_criteria() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("學生應收費用查詢"));
    QCOMPARE(form_->stbStatus()->Message(), QStringLiteral("輸入查詢條件後請按[查詢]鈕."));
    QCOMPARE(form_->cboFEE_YM_ST()->count(), 15);
    // Fifteen months are offered and the current one is at index 7, the middle, with seven on
    // either side.
    QCOMPARE(form_->cboFEE_YM_ST()->currentText(), ui::Month_List(QDate::currentDate())[7]);
    QVERIFY(form_->cboFEE_YM_ST()->isEditable());
    // The codes live in hidden boxes and the read-only boxes show their descriptions. Criteria are
    // made from the codes, so the two boxes of a pair have to change together.
    QVERIFY(form_->txtCLASS_KEY()->isHidden());
    QVERIFY(form_->txtFEE_KIND()->isHidden());
    QVERIFY(form_->txtCLASS_NAME_CHI()->isReadOnly());
    QVERIFY(form_->txtFEE_KIND_DESC()->isReadOnly());
    const ReceivableCriteria c = form_->Criteria();
    QCOMPARE(c.branch, QStringLiteral("A"));
    QVERIFY(c.class_keys.isEmpty());
    QVERIFY(c.fee_kinds.isEmpty());
    QVERIFY(!form_->picBrn()->isVisible());
    QVERIFY2(form_->Form_Layout().Last_Width() > 0, "the design layout is recorded");
    // Columns count from 1: 26 is Z, so 27 is the first with two letters.
    QCOMPARE(form_->Get_Excel_Col(27), QStringLiteral("AA"));
}

// Index 0 is the class picker and 1 the fee kind picker, the same numbers as for cmdSELECT.
void TestFrmKP64480::pickers_fill_their_own_boxes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("classes") << 0 << "C02"
                             << "小班";
    QTest::newRow("fee kinds") << 1 << "03"
                               << "餐費";
}

void TestFrmKP64480::pickers_fill_their_own_boxes() {
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, description);
    form_->cmdSELECT(index)->click();
    QCOMPARE(form_->Picker_Target(), index);
    ui::CodePicker& picker = *form_->picBrn();
    QVERIFY(picker.isVisible());
    // The criteria are locked while the picker is open and come back when it closes; otherwise a
    // second picker could be opened over the first.
    QVERIFY(!form_->Frame1()->isEnabled());
    const int row = Grid_Row(picker, code);
    QVERIFY(row > 0);
    // Writes the tick straight into the grid, standing in for the user's click on the row.
    picker.grdBrn()->Set_Text_Matrix(row, 0, QStringLiteral("v"));
    picker.cmdOk()->click();
    QVERIFY(form_->Frame1()->isEnabled());

    // Both arrays follow the picker index, so 1 - index is the other pair. It must stay empty,
    // since one picker control serves both criteria and could fill the wrong boxes.
    QLineEdit* keys[2] = {form_->txtCLASS_KEY(), form_->txtFEE_KIND()};
    QPlainTextEdit* descriptions[2] = {form_->txtCLASS_NAME_CHI(), form_->txtFEE_KIND_DESC()};
    QCOMPARE(keys[index]->text(), code);
    QCOMPARE(descriptions[index]->toPlainText(), description);
    QVERIFY(keys[1 - index]->text().isEmpty());
    QVERIFY(descriptions[1 - index]->toPlainText().isEmpty());

    // Reopening ticks what the criterion holds.
    form_->cmdSELECT(index)->click();
    // The same row number is used again, so the grid has to list the codes in the same order each
    // time it opens.
    QCOMPARE(picker.grdBrn()->Text_Matrix(row, 0), QStringLiteral("v"));
    // Cancel must leave the criterion as it was, although the grid still holds the tick.
    picker.cmdCANCEL()->click();
    QCOMPARE(keys[index]->text(), code);
}

void TestFrmKP64480::clearing_empties_everything_and_the_query_asks_for_a_month() {
    // Filled directly rather than through the pickers, so that a picker failure does not show up
    // here too.
    form_->txtCLASS_KEY()->setText(QStringLiteral("C01"));
    form_->txtCLASS_NAME_CHI()->setPlainText(QStringLiteral("大班"));
    form_->txtFEE_KIND()->setText(QStringLiteral("01"));
    form_->txtFEE_KIND_DESC()->setPlainText(QStringLiteral("學費"));
    form_->Dispatch_Toolbar_Key(QStringLiteral("Clear"));
    QVERIFY(form_->txtCLASS_KEY()->text().isEmpty());
    QVERIFY(form_->txtCLASS_NAME_CHI()->toPlainText().isEmpty());
    QVERIFY(form_->txtFEE_KIND()->text().isEmpty());
    QVERIFY(form_->txtFEE_KIND_DESC()->toPlainText().isEmpty());
    // Both are checked because an editable combo box can show typed text while no entry is
    // selected.
    QCOMPARE(form_->cboFEE_YM_ST()->currentIndex(), -1);
    QVERIFY(form_->cboFEE_YM_ST()->currentText().isEmpty());

    MessageCapture messages;
    form_->Dispatch_Toolbar_Key(QStringLiteral("Query"));
    QCOMPARE(messages.messages().size(), std::size_t{1});
    QCOMPARE(messages.messages()[0].text, QStringLiteral("請先輸入月份！"));
    QCOMPARE(messages.messages()[0].title, QStringLiteral("學生應收費用查詢"));
    QVERIFY(messages.messages()[0].icon == MessageIcon::Exclamation);
}

// Neither 113/13 nor 三月 is rejected as bad input: the query runs, finds no rows and says so. 11303
// finds the same month as 113/03.
void TestFrmKP64480::a_typed_month_is_used_as_typed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("113/03") << "113/03" << true;
    QTest::newRow("11303 without the slash") << "11303" << true;
    QTest::newRow("a month without data") << "113/13" << false;
    QTest::newRow("not a month") << "三月" << false;
}

void TestFrmKP64480::a_typed_month_is_used_as_typed() {
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    form_->cboFEE_YM_ST()->setEditText(typed);
    MessageCapture messages;
    // Called directly instead of through click(), because only the call returns the path of the
    // workbook, or an empty string when none was made.
    const QString path = form_->cmdQuery_Click();
    if (!saved) {
        QVERIFY(path.isEmpty());
        QCOMPARE(messages.messages().size(), std::size_t{1});
        QCOMPARE(messages.messages()[0].text, QStringLiteral("無資料！"));
        return;
    }
    QVERIFY(messages.messages().empty());
    // The second saved row gets KP64480.xls again, not a numbered name: the workbook of the first
    // is not held open and is replaced.
    QCOMPARE(
        path,
        QDir(drive_c_.filePath(QStringLiteral("QOV_wk"))).filePath(QStringLiteral("KP64480.xls")));
    QString warnings;
    const auto book = test::Read_Xls(path, &warnings, 1);
    QVERIFY2(book.has_value(), qPrintable(warnings));
    const QJsonObject sheet = (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
    // The title carries the month exactly as it stood in the box.
    QCOMPARE(sheet[QStringLiteral("cells")]
                 .toArray()[0]
                 .toArray()[0]
                 .toObject()[QStringLiteral("value")]
                 .toString(),
             typed + QStringLiteral(" 班級費用明細查詢"));
    // The text file KP64480.txt must not remain once the workbook is saved.
    QVERIFY(!QFile::exists(
        QDir(drive_c_.filePath(QStringLiteral("QOV_wk"))).filePath(QStringLiteral("KP64480.txt"))));
}

void TestFrmKP64480::the_form_is_disabled_while_the_query_runs() {
    // No fixture row belongs to 112/01, so the query ends in the no-data message. That message is
    // the one moment at which the test gets control while the query is still running.
    form_->cboFEE_YM_ST()->setEditText(QStringLiteral("112/01"));
    struct Seen {
        bool criteria_enabled, toolbar_enabled;
        QString status;
    };
    std::vector<Seen> seen;
    // The sink only records. A QVERIFY in here would return from the lambda alone and let the test
    // go on.
    const MessageSink previous = Set_Message_Sink([&](const Message&) {
        seen.push_back({form_->Frame1()->isEnabled() && form_->Central_Area()->isEnabled(),
                        form_->Toolbar1()->isEnabled(), form_->stbStatus()->Message()});
    });
    form_->cmdQuery()->click();
    // Restored before the checks, since a failing check returns at once and would leave a sink
    // that refers to dead local variables.
    Set_Message_Sink(previous);
    QCOMPARE(seen.size(), std::size_t{1});
    QVERIFY(!seen[0].criteria_enabled);
    QVERIFY(!seen[0].toolbar_enabled);
    QCOMPARE(seen[0].status, QStringLiteral("資料查詢中..."));
    // After the query the form is usable again and the status bar is empty, even though nothing
    // was found.
    QVERIFY(form_->Central_Area()->isEnabled());
    QVERIFY(form_->Toolbar1()->isEnabled());
    QVERIFY(form_->stbStatus()->Message().isEmpty());
}

void TestFrmKP64480::tab_walks_the_form_and_enter_presses_the_focused_button() {
    // Focus is only given to a widget in the active window, so the test waits for activation
    // before it sends keys.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->cboFEE_YM_ST()->setFocus();
    QTRY_VERIFY(form_->cboFEE_YM_ST()->hasFocus());
    QStringList walked;
    // Each Tab goes to whichever widget has the focus at that moment, and the one reached is
    // noted. The read-only description boxes are stops too; the hidden code boxes are not.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"cmdSELECT(0)", "txtCLASS_NAME_CHI", "cmdSELECT(1)",
                                  "txtFEE_KIND_DESC", "cmdQuery"}));
    // Enter on the focused 查詢 runs the query: the month is there, so the workbook is saved.
    form_->cboFEE_YM_ST()->setEditText(QStringLiteral("113/03"));
    MessageCapture messages;
    QTest::keyClick(form_->cmdQuery(), Qt::Key_Return);
    QVERIFY2(form_->stbStatus()->Message().contains(QStringLiteral("KP64480.xls")),
             qPrintable(form_->stbStatus()->Message()));
}

// The first column is the form's own switch; the row named after KP_OPEN_WORKBOOK sets that switch
// and not the variable. Only an opener that was tried and failed, here with exit status 3, leads
// to a message.
void TestFrmKP64480::the_saved_workbook_is_named_when_nothing_opens_it_data() {
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("opener_status");
    QTest::addColumn<bool>("told");
    QTest::newRow("opened") << true << 0 << false;
    QTest::newRow("xdg-open finds no program") << true << 3 << true;
    QTest::newRow("KP_OPEN_WORKBOOK=0") << false << 0 << false;
}

void TestFrmKP64480::the_saved_workbook_is_named_when_nothing_opens_it() {
    QFETCH(bool, opens);
    QFETCH(int, opener_status);
    QFETCH(bool, told);
    // Has to exist before the query runs, so that it receives the workbook instead of a real
    // program.
    const test::StandInOpener opener(opener_status);
    QVERIFY(opener.Ready());
    // Overrides the setting made in init().
    form_->Set_Opens_Workbook(opens);
    form_->cboFEE_YM_ST()->setEditText(QStringLiteral("113/03"));
    MessageCapture messages;
    const QString path = form_->cmdQuery_Click();
    QVERIFY(!path.isEmpty());
    const QString full_path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // The opener is handed the path even when it goes on to fail, so the list has one entry for
    // status 3 as well. It gets the path with forward slashes, whereas the message and the status
    // bar show native separators.
    QCOMPARE(opener.Opened(),
             opens ? QStringList{QFileInfo(path).absoluteFilePath()} : QStringList{});
    QCOMPARE(messages.messages().size(), std::size_t{told ? 1u : 0u});
    if (told) {
        QVERIFY2(messages.messages()[0].text.contains(full_path),
                 qPrintable(messages.messages()[0].text));
        QCOMPARE(messages.messages()[0].icon, MessageIcon::Information);
    }
    // Opened or not, the status bar keeps where the workbook is.
    QVERIFY2(form_->stbStatus()->Message().contains(full_path),
             qPrintable(form_->stbStatus()->Message()));
}

// Supplies main() with the QApplication that the form needs. The moc include follows because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFrmKP64480)
#include "test_frm_kp64480.moc"
