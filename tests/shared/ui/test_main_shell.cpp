// The window shell: its toolbars, pictures, menus and status panels for both programs,
// ReportStatus, the toolbar dispatch, the field conventions, the exit path, the help
// document and centring.

#include "platform/db/odbc_connection.h"
#include "shared/base/messages.h"
#include "shared/data/program_context.h"
#include "shared/ui/code_picker.h"
#include "shared/ui/main_shell.h"
#include "shared/ui/window_placement.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/stand_in_opener.h"
#include "tests/support/test_database.h"

using namespace kp;
using namespace kp::ui;

namespace {

// A file beside the test program, in the build folder.
QString Beside_Program(const QString& name) {
    // The path is built from the program's own folder, not the working directory, so the pictures
    // land in the same place wherever the test is started from.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// A main form as the programs build one: it counts the commands the shell hands it.
class CountingForm : public MainShell {
public:
    using MainShell::MainShell;
    // Names in the order the commands arrived. The dispatch test clears the list between its
    // steps, so each comparison sees one step's commands.
    QStringList commands;

protected:
    // The three overrides record a word and do not call the base class, so a command has no effect
    // here beyond its entry in the list.
    void mnuClear_Click() override { commands << QStringLiteral("clear"); }
    void mnuQuery_Click() override { commands << QStringLiteral("query"); }
    void mnuPrint_Click() override { commands << QStringLiteral("print"); }
};

// Counts the paint events of the widget it is installed on as an event filter. Paints delivered
// before the installation are not counted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the widget, which still paints itself as usual.
        return false;
    }
};

// Lists the object names of a toolbar's actions in bar order. Actions without a name, such as
// separators, are left out, so the result can be compared with a plain list of keys.
QStringList Keys(const QToolBar* bar) {
    QStringList keys;
    for (const QAction* action : bar->actions()) {
        if (!action->objectName().isEmpty()) keys << action->objectName();
    }
    return keys;
}

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name.
class TestMainShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void toolbars_have_their_keys_tips_and_pictures();
    void menus_and_their_visibility_data();
    void menus_and_their_visibility();
    void status_bar_has_four_panels();
    void report_status_repaints_once_for_the_same_text();
    void toolbar_keys_dispatch_data();
    void toolbar_keys_dispatch();
    void field_conventions_data();
    void field_conventions();
    void a_key_in_a_field_clears_the_status();
    void a_field_selects_its_text_on_focus();
    void lock_lamps_follow_the_lock_keys();
    void exit_paths_end_the_program_data();
    void exit_paths_end_the_program();
    void help_document_missing_or_unopenable();
    void every_window_carries_the_program_icon();
    void center_form_puts_the_form_in_the_middle();
    void resizing_the_window_scales_the_form_controls();
    void looks();
    void cleanupTestCase();

private:
    // Created by the first row of the exit test and kept for its later rows, so the database is
    // set up once. It stays null when that test is not run.
    std::unique_ptr<test::TestDatabase> database_;  // the server the exit paths disconnect from
};

void TestMainShell::cleanupTestCase() {
    // The context goes first because it can still hold a connection into the database that the
    // next line destroys.
    Reset_Context();
    database_.reset();
}

// Runs before each test and again before each data row, so an App_Dir, connection mode or
// connection set by one does not reach the next.
void TestMainShell::init() { Reset_Context(); }

void TestMainShell::toolbars_have_their_keys_tips_and_pictures() {
    MainShell shell(Notice_Shell_Settings());
    QCOMPARE(shell.windowTitle(), QStringLiteral("學生繳費通知單列印"));
    // The comparison covers order as well as content: a button moved along the bar fails here.
    QCOMPARE(Keys(shell.Toolbar1()), (QStringList{"Home", "aaaa", "Clear", "Query", "Print"}));
    QCOMPARE(Keys(shell.Toolbar2()), (QStringList{"Example", "Help", "End"}));
    QCOMPARE(shell.Toolbar_Button("Home")->text(), QStringLiteral("回前頁"));
    // The caption and the tip of this button differ by design, and the tip is the one shared with
    // "aaaa". Both are therefore checked apart from the loop below.
    QCOMPARE(shell.Toolbar_Button("Home")->toolTip(), QStringLiteral("回首頁"));
    QCOMPARE(shell.Toolbar_Button("aaaa")->toolTip(), QStringLiteral("回首頁"));
    const QList<std::pair<QString, QString>> captions = {{"Clear", "清畫面"}, {"Query", "查詢"},
                                                         {"Print", "列印"},   {"Example", "範例"},
                                                         {"Help", "說明"},    {"End", "離開"}};
    for (const auto& [key, caption] : captions) {
        QAction* button = shell.Toolbar_Button(key);
        // Stops at a missing button before it is dereferenced, and names the key in the failure
        // text.
        QVERIFY2(button, qPrintable(key));
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->toolTip().isEmpty());
        QVERIFY2(!button->icon().isNull(), qPrintable(key));
        // Equal cache keys mean that the button holds the very icon of the image list, not another
        // one that merely looks alike.
        QCOMPARE(button->icon().cacheKey(), shell.ImageList3()->Icon(key).cacheKey());
    }
    QCOMPARE(shell.ImageList3()->objectName(), QStringLiteral("ImageList3"));
    // The two bars have eight keys but the list holds seven pictures. The loop above looks at six
    // of them, so the total is checked on its own.
    QCOMPARE(shell.ImageList3()->Count(), 7);
}

void TestMainShell::menus_and_their_visibility_data() {
    QTest::addColumn<bool>("notice");
    QTest::newRow("KP63370") << true;
    QTest::newRow("KP64480") << false;
}

void TestMainShell::menus_and_their_visibility() {
    QFETCH(bool, notice);
    MainShell shell(notice ? Notice_Shell_Settings() : Query_Shell_Settings());
    QCOMPARE(shell.mnuFile()->title(), QStringLiteral("檔案(&F)"));
    QCOMPARE(shell.mnuData()->title(), QStringLiteral("資料(&D)"));
    QCOMPARE(shell.mnuHelpx()->title(), QStringLiteral("說明(&H)"));
    QCOMPARE(shell.mnuHome()->text(), QStringLiteral("首頁"));
    QCOMPARE(shell.mnuEnd()->text(), QStringLiteral("離開"));
    QCOMPARE(shell.mnuClear()->text(), QStringLiteral("清畫面"));
    QCOMPARE(shell.mnuQuery()->text(), QStringLiteral("查詢"));
    QCOMPARE(shell.mnuPrint()->text(), QStringLiteral("列印"));
    QCOMPARE(shell.mnuExample()->text(), QStringLiteral("範例"));
    QCOMPARE(shell.mnuHelp()->text(), QStringLiteral("說明"));
    // For an action, isVisible() is its own flag and not whether it is on screen, so these checks
    // work although the shell is never shown.
    QVERIFY(shell.mnuHome()->isVisible() && shell.mnuEnd()->isVisible());
    QVERIFY(shell.mnuClear()->isVisible());
    QVERIFY(!shell.mnuQuery()->isVisible());
    // Print is the entry that differs between the two programs: the menu entry and its toolbar
    // button appear together or not at all.
    QCOMPARE(shell.mnuPrint()->isVisible(), notice);
    QCOMPARE(shell.Toolbar_Button("Print")->isVisible(), notice);
    // A menu is hidden through its menuAction(). The visible flag of the QMenu itself only tells
    // whether it is popped up at the moment.
    QVERIFY(!shell.mnuHelpx()->menuAction()->isVisible());
    QVERIFY(!shell.mnuHelpx()->menuAction()->isEnabled());
    QCOMPARE(shell.windowTitle(),
             notice ? QStringLiteral("學生繳費通知單列印") : QStringLiteral("學生應收費用查詢"));
    // The status bar already carries a hint right after construction, before any call to
    // ReportStatus.
    QCOMPARE(shell.stbStatus()->Message(), notice ? QStringLiteral("挑選學生後請按[列印]鈕.")
                                                  : QStringLiteral("輸入查詢條件後請按[查詢]鈕."));
}

void TestMainShell::status_bar_has_four_panels() {
    MainShell shell(Query_Shell_Settings());
    StatusBar* bar = shell.stbStatus();
    QCOMPARE(bar->objectName(), QStringLiteral("stbStatus"));
    for (int i = 0; i < 4; ++i) QVERIFY(bar->Panel(i));
    // Panels are numbered 0 to 3, and an index past the end gives null instead of failing.
    QCOMPARE(bar->Panel(4), nullptr);
    QCOMPARE(bar->Date_Text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    // A fixed date with a one-digit month and day shows the zero padding: 5 March must read 03/05,
    // which today's date would not prove on 25 December.
    QCOMPARE(StatusBar::Format_Date(QDate(2024, 3, 5)), QStringLiteral("2024/03/05"));
    // The lamp captions are fixed text. Whether a lamp is lit is asked through Caps_Lock_Lit and
    // Num_Lock_Lit.
    QCOMPARE(bar->Panel(2)->text(), QStringLiteral("CAPS"));
    QCOMPARE(bar->Panel(3)->text(), QStringLiteral("NUM"));
}

void TestMainShell::report_status_repaints_once_for_the_same_text() {
    MainShell shell(Notice_Shell_Settings());
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    // Delivers the paints still pending from the first showing, so that they are not counted once
    // the filter is in place.
    QCoreApplication::processEvents();
    PaintCounter counter;
    shell.stbStatus()->Panel(0)->installEventFilter(&counter);
    // No event processing in between, as in a long loop: only the shell's own repaint shows.
    shell.ReportStatus(QStringLiteral("資料查詢中... 1/3"));
    QCOMPARE(counter.paints, 1);
    shell.ReportStatus(QStringLiteral("資料查詢中... 1/3"));
    // Repeating the text must cost no repaint, so the count stays at 1. A loop can therefore
    // report at each step without slowing down on unchanged text.
    QCOMPARE(counter.paints, 1);
    QCOMPARE(shell.stbStatus()->Message(), QStringLiteral("資料查詢中... 1/3"));
    shell.ReportStatus(QStringLiteral("資料查詢中... 2/3"));
    // A changed text is painted at once again, which takes the count from 1 to 2.
    QCOMPARE(counter.paints, 2);
    // A null string empties the panel. QString treats null and empty as equal, so the comparison
    // below holds for either.
    shell.ReportStatus(QString());
    QCOMPARE(shell.stbStatus()->Message(), QString());
}

void TestMainShell::toolbar_keys_dispatch_data() {
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("key");
    // The words expected from CountingForm. An empty list means that the key must reach none of
    // the three commands.
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("Clear") << true << "Clear" << QStringList{"clear"};
    QTest::newRow("Query") << true << "Query" << QStringList{"query"};
    QTest::newRow("Print") << true << "Print" << QStringList{"print"};
    // The form overrides the print command here too, so an empty list proves that the shell holds
    // the key back in the query program.
    QTest::newRow("Print in the query program") << false << "Print" << QStringList{};
    QTest::newRow("Example") << true << "Example" << QStringList{};
    QTest::newRow("aaaa") << true << "aaaa" << QStringList{};
    // No button has this key: the dispatch has to ignore it quietly.
    QTest::newRow("unknown") << true << "Other" << QStringList{};
}

void TestMainShell::toolbar_keys_dispatch() {
    QFETCH(bool, notice);
    QFETCH(QString, key);
    QFETCH(QStringList, commands);
    CountingForm form(notice ? Notice_Shell_Settings() : Query_Shell_Settings());
    // None of the keys in this table may end the program. Home and End do, and have their own
    // test.
    QSignalSpy ending(&form, &MainShell::Program_Ending);
    form.Dispatch_Toolbar_Key(key);
    QCOMPARE(form.commands, commands);
    QCOMPARE(ending.count(), 0);

    // The buttons and the menu entries lead to the same commands.
    form.commands.clear();
    // "Other" has no button, so nothing is triggered and the expected empty list still matches. In
    // the query program the Print button is hidden, yet triggering it from code must also give no
    // command.
    if (QAction* button = form.Toolbar_Button(key)) button->trigger();
    QCOMPARE(form.commands, commands);
    form.commands.clear();
    form.mnuClear()->trigger();
    // The query entry is hidden in the menu of both programs, but its action still works when
    // triggered.
    form.mnuQuery()->trigger();
    QCOMPARE(form.commands, (QStringList{"clear", "query"}));
}

void TestMainShell::field_conventions_data() {
    // Start and focused are positions in the list of three fields, counted from 0. Starting Up and
    // Down at 1 leaves a neighbour on either side, so a move in the wrong direction is noticed.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focused");
    QTest::newRow("Down to the next") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("Up to the previous") << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("Enter to the next") << 0 << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter to the next") << 0 << int(Qt::Key_Enter) << 1;
    QTest::newRow("a letter stays") << 1 << int(Qt::Key_A) << 1;
}

void TestMainShell::field_conventions() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, focused);
    MainShell shell(Notice_Shell_Settings());
    QList<QLineEdit*> fields;
    for (int i = 0; i < 3; ++i) {
        // The central area owns the fields as their parent. They are stacked 30 pixels apart, at y
        // = 10, 40 and 70, so "next" is also the one below.
        auto* field = new QLineEdit(QStringLiteral("abc"), shell.Central_Area());
        field->setGeometry(10, 10 + 30 * i, 120, 24);
        shell.Apply_Field_Conventions(field);
        fields << field;
    }
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    // A widget reports focus only while its window is active, so the window is activated before
    // the field is given the focus.
    shell.activateWindow();
    fields[start]->setFocus();
    // Waits until the field has the focus and has selected its text. The letter row depends on
    // that selection.
    QTRY_COMPARE(fields[start]->selectedText(), QStringLiteral("abc"));
    QTest::keyClick(fields[start], Qt::Key(key));
    QTRY_VERIFY(fields[focused]->hasFocus());
    // The arrows and Enter go no further than the move: the text stays as it was.
    const QString expected_text = key == Qt::Key_A ? QStringLiteral("a") : QStringLiteral("abc");
    QCOMPARE(fields[start]->text(), expected_text);
}

void TestMainShell::a_key_in_a_field_clears_the_status() {
    MainShell shell(Notice_Shell_Settings());
    auto* field = new QLineEdit(shell.Central_Area());
    shell.Apply_Field_Conventions(field);
    // This field is not given the conventions and serves as the control: a key typed here must
    // leave the message alone.
    auto* plain = new QLineEdit(shell.Central_Area());
    plain->move(0, 40);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    shell.ReportStatus(QStringLiteral("無資料！"));
    // The plain field comes first, while the message is still there. After the other field had
    // cleared it, this check could show nothing.
    QTest::keyClick(plain, Qt::Key_X);
    QCOMPARE(shell.stbStatus()->Message(), QStringLiteral("無資料！"));
    // Shift types no character, so the clearing hangs on the key press itself and not on a change
    // of the text.
    QTest::keyClick(field, Qt::Key_Shift);
    QCOMPARE(shell.stbStatus()->Message(), QString());
}

void TestMainShell::a_field_selects_its_text_on_focus() {
    MainShell shell(Notice_Shell_Settings());
    // Takes the focus at the start, so that the click below is what brings the other field its
    // focus.
    auto* first = new QLineEdit(shell.Central_Area());
    auto* field = new QLineEdit(QStringLiteral("王小明"), shell.Central_Area());
    field->move(0, 40);
    // Puts the caret inside the text with nothing selected, so a full selection later can come
    // only from gaining the focus.
    field->setCursorPosition(1);
    shell.Apply_Field_Conventions(field);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    shell.activateWindow();
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    // A click would put the caret where the mouse is; the field selects all the same.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    // The check is repeated for a while, so a selection made after the mouse press has been
    // handled counts as well.
    QTRY_COMPARE(field->selectedText(), QStringLiteral("王小明"));
}

void TestMainShell::lock_lamps_follow_the_lock_keys() {
    if (QGuiApplication::platformName() != u"offscreen") {
        QSKIP("the window system reports the lamps itself");
    }
    MainShell shell(Notice_Shell_Settings());
    auto* field = new QLineEdit(shell.Central_Area());
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    shell.activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // The starting state is read and not assumed to be off. The checks below are all relative to
    // it.
    const bool caps = shell.stbStatus()->Caps_Lock_Lit();
    const bool num = shell.stbStatus()->Num_Lock_Lit();
    QTest::keyClick(field, Qt::Key_CapsLock);
    QCOMPARE(shell.stbStatus()->Caps_Lock_Lit(), !caps);
    // Each key may change its own lamp alone.
    QCOMPARE(shell.stbStatus()->Num_Lock_Lit(), num);
    QTest::keyClick(field, Qt::Key_NumLock);
    QTest::keyClick(field, Qt::Key_CapsLock);
    // Caps Lock was pressed twice and Num Lock once. Starting from off and off, the lamps go to
    // on/off after the first key and end at off/on.
    QCOMPARE(shell.stbStatus()->Caps_Lock_Lit(), caps);
    QCOMPARE(shell.stbStatus()->Num_Lock_Lit(), !num);
}

void TestMainShell::exit_paths_end_the_program_data() {
    // Holds a menu action's name, a toolbar key or "close". The test compares the first kinds by
    // name and takes what is left as a toolbar key.
    QTest::addColumn<QString>("path");
    QTest::newRow("mnuEnd") << "mnuEnd";
    QTest::newRow("mnuHome") << "mnuHome";
    QTest::newRow("toolbar Home") << "Home";
    QTest::newRow("toolbar End") << "End";
    QTest::newRow("close box") << "close";
}

void TestMainShell::exit_paths_end_the_program() {
    QFETCH(QString, path);
    if (!database_) {
        auto database = test::TestDatabase::Create(test::Backend::Sqlite);
        // The conditional reads error() only after a failure, since a successful result has no
        // error to give.
        QVERIFY2(database, qPrintable(database ? QString() : database.error().message));
        database_ = std::move(*database);
    }
    // Each row opens a connection of its own, because the exit under test closes the one it finds.
    auto connection = platform::OdbcConnection::Open(database_->Connect_String());
    QVERIFY2(connection, qPrintable(connection ? QString() : connection.error().message));
    Context().Connect_Mode = ConnectMode::Direct;
    // The context takes over ownership, so a null pointer here later on shows that the exit path
    // let the connection go.
    Context().Db_Connection = std::move(*connection);

    CountingForm form(Notice_Shell_Settings());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy ending(&form, &MainShell::Program_Ending);
    // The connection is already closed when the program is told to end.
    bool closed_first = false;
    connect(&form, &MainShell::Program_Ending, this,
            [&] { closed_first = Context().Db_Connection == nullptr; });
    if (path == u"mnuEnd") {
        form.mnuEnd()->trigger();
    } else if (path == u"mnuHome") {
        form.mnuHome()->trigger();
    } else if (path == u"close") {
        // close() returns false when the window refuses to close, so this also checks that the
        // close box meets no objection.
        QVERIFY(form.close());
    } else {
        form.Toolbar_Button(path)->trigger();
    }
    // Exactly one signal, also where ending the program and closing the window might each have
    // raised it.
    QCOMPARE(ending.count(), 1);
    QVERIFY(closed_first);
    QVERIFY(form.commands.isEmpty());
}

void TestMainShell::help_document_missing_or_unopenable() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("EXEFILE")));
    // The program folder is EXEFILE under a temporary root, with a closing slash. The help folder
    // made further down lies beside EXEFILE, not inside it.
    Context().App_Dir = root.filePath(QStringLiteral("EXEFILE")) + u'/';
    MainShell shell(Notice_Shell_Settings());
    {
        // Each block has its own capture, so the counts start at zero and messages from one case
        // do not show up in the next.
        MessageCapture capture;
        shell.Dispatch_Toolbar_Key(QStringLiteral("Help"));
        // A wrong count ends the test here, before the first element is read.
        QCOMPARE(capture.messages().size(), std::size_t{1});
        const Message& message = capture.messages()[0];
        QVERIFY(message.text.startsWith(QStringLiteral("找不到說明文件")));
        QVERIFY(message.text.contains(QStringLiteral("kp63370繳費通知單.doc")));
        QCOMPARE(message.title, QStringLiteral("學生繳費通知單列印"));
        QCOMPARE(message.icon, MessageIcon::Exclamation);
    }
    // The document found, its name cased differently as some installers leave it.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("說明")));
    QFile document(root.filePath(QStringLiteral("說明/KP63370繳費通知單.DOC")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();
    const QString full_path =
        QDir::toNativeSeparators(QFileInfo(document.fileName()).absoluteFilePath());
    {
        test::StandInOpener opener(0);
        QVERIFY(opener.Ready());
        MessageCapture capture;
        shell.Dispatch_Toolbar_Key(QStringLiteral("Help"));
        // With 0 from the opener the shell counts the document as opened and stays silent.
        QCOMPARE(capture.messages().size(), std::size_t{0});
        QCOMPARE(opener.Opened().size(), 1);
        // Canonical paths resolve links, so a temporary folder reached through a symbolic link
        // still compares equal.
        QCOMPARE(QFileInfo(opener.Opened()[0]).canonicalFilePath(),
                 QFileInfo(document.fileName()).canonicalFilePath());
    }
    {
        // xdg-open is there but finds no program for the document: the desktop would call
        // that opened.
        test::StandInOpener opener(3);
        QVERIFY(opener.Ready());
        MessageCapture capture;
        shell.Dispatch_Toolbar_Key(QStringLiteral("Help"));
        // The shell did hand the document over. The message that follows therefore reports a
        // failed opening, not a missing file.
        QCOMPARE(opener.Opened().size(), 1);
        QCOMPARE(capture.messages().size(), std::size_t{1});
        const Message& message = capture.messages()[0];
        QVERIFY(message.text.startsWith(QStringLiteral("無法開啟說明文件")));
        // The user is told the full path, in the separators of the platform, so the document can
        // be found by hand.
        QVERIFY2(message.text.contains(full_path), qPrintable(message.text));
        QCOMPARE(message.icon, MessageIcon::Exclamation);
    }
}

void TestMainShell::every_window_carries_the_program_icon() {
    for (const ShellSettings& settings : {Notice_Shell_Settings(), Query_Shell_Settings()}) {
        MainShell shell(settings);
        QVERIFY(!shell.windowIcon().isNull());
        // Dialogs without a parent, the preview among them, take the program's icon.
        QCOMPARE(QApplication::windowIcon().cacheKey(), shell.windowIcon().cacheKey());
        // Built after the shell, with no parent and no icon of its own, so it falls back to the
        // application's icon.
        QDialog dialog;
        QCOMPARE(dialog.windowIcon().cacheKey(), shell.windowIcon().cacheKey());
    }
}

void TestMainShell::center_form_puts_the_form_in_the_middle() {
    QWidget form;
    form.resize(300, 200);
    form.move(0, 0);
    QVERIFY(Center_Form(&form));
    // The whole screen is the measure, not the area left free by task bars.
    const QRect screen = form.screen()->geometry();
    const QRect outer = form.frameGeometry();
    // The frame counts, not just the client area. On a screen 800 wide starting at 0, a frame of
    // 300 belongs at (800 - 300) / 2 = 250.
    QCOMPARE(outer.left(), screen.left() + (screen.width() - outer.width()) / 2);
    QCOMPARE(outer.top(), screen.top() + (screen.height() - outer.height()) / 2);
}

void TestMainShell::resizing_the_window_scales_the_form_controls() {
    MainShell shell(Query_Shell_Settings());
    auto* field = new QLineEdit(shell.Central_Area());
    field->setGeometry(10, 20, 100, 24);
    auto* picker = new CodePicker(PickerVariant::Query, nullptr, shell.Central_Area());
    picker->move(200, 10);
    picker->show();
    // The sizes before any scaling are kept, because the picker chooses its own width and the test
    // has no fixed number for it.
    const int picker_width = picker->width();
    const int column_width = picker->grdBrn()->Col_Width(2);
    shell.resize(600, 400);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    // Records the present geometry as the base for scaling, so it has to come after the window has
    // its size of 600 by 400 and is laid out.
    shell.Save_Form_Layout();
    const QSize design_area = shell.Central_Area()->size();
    // Growing before the design size was recorded would have moved nothing; now it scales,
    // with the central area: the bars around it keep their height.
    shell.resize(1200, 800);
    // The window goes from 600 to 1200 wide, a factor of 2, so the width of 100 becomes 200 and x
    // moves from 10 to 20.
    QTRY_COMPARE(field->width(), 200);
    // The vertical factor is measured. If the bars took 100 pixels, the area would grow from 300
    // to 700, a factor of about 2.33 instead of 2.
    const double fy = double(shell.Central_Area()->height()) / design_area.height();
    QVERIFY2(fy > 2, "the area grows more than the window, as the bars do not grow");
    QCOMPARE(field->x(), 20);
    QVERIFY(qAbs(field->y() - 20 * fy) <= 1);
    // A line edit moves and widens but keeps its height, although the area has more than doubled
    // in height.
    QCOMPARE(field->height(), 24);
    QVERIFY(qAbs(picker->width() - 2 * picker_width) <= 1);
    // The picker passes the scaling on to the columns of its grid. One pixel of rounding is
    // allowed.
    QVERIFY(qAbs(picker->grdBrn()->Col_Width(2) - 2 * column_width) <= 1);
    shell.resize(600, 400);
    // The exact rectangle has to come back, so rounding may not add up from one resize to the
    // next.
    QTRY_COMPARE(field->geometry(), QRect(10, 20, 100, 24));
}

void TestMainShell::looks() {
    // Pictures of both empty shells for a person to look at, beside the test program (in the
    // build folder); nothing is compared.
    for (const ShellSettings& settings : {Notice_Shell_Settings(), Query_Shell_Settings()}) {
        MainShell shell(settings);
        shell.resize(792, 462);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // popup() returns at once, where exec() would wait for a choice. The menu opens at the
        // lower left corner of the menu bar.
        shell.mnuFile()->popup(shell.menuBar()->mapToGlobal(QPoint(0, shell.menuBar()->height())));
        QCoreApplication::processEvents();
        const QString name = settings.offers_print ? QStringLiteral("shell-KP63370.png")
                                                   : QStringLiteral("shell-KP64480.png");
        // Draws the shell alone. The open menu is a window of its own and does not appear in this
        // picture.
        QVERIFY(shell.grab().save(Beside_Program(name)));
        // The whole screen as well, with the open menu, where the platform can give it.
        const QPixmap screen = shell.screen()->grabWindow(0);
        if (!screen.isNull()) screen.save(Beside_Program(QStringLiteral("screen-") + name));
        shell.mnuFile()->hide();
    }
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainShell)
#include "test_main_shell.moc"
