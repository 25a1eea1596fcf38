/*
 * Builds the main window from a ShellSettings value: a central widget for the form's controls, two
 * toolbars, the menus and a status bar. A toolbar click goes through Dispatch_Toolbar_Key, while a
 * pick from the file or data menu calls its command directly; both reach the same click methods,
 * of which a derived form overrides the virtual ones. Home, End and closing the window meet in
 * mnuEnd_Click, where ending_ lets only the first call through. Window resizes reach the controls
 * through form_layout_, which stays idle until Save_Form_Layout has run.
 */
#include "main_shell.h"

#include "shared/base/program_captions.h"
#include "shared/base/text_files.h"
#include "shared/data/program_context.h"
#include "shared/ui/button_keys.h"
#include "shared/ui/field_conventions.h"
#include "shared/ui/help_document.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QSizePolicy>

namespace kp::ui {

// The values fill ShellSettings by position, so a field added or moved there has to be matched
// here and in Query_Shell_Settings. The icon names are tried in the order given.
ShellSettings Notice_Shell_Settings() {
    return {kNoticeCaption,
            QStringLiteral("挑選學生後請按[列印]鈕."),
            true,
            QStringLiteral("..\\說明\\kp63370繳費通知單.doc"),
            {QStringLiteral("document-print"), QStringLiteral("printer")}};
}

ShellSettings Query_Shell_Settings() {
    // The query program prints nothing, so it shows no print button.
    return {kQueryCaption,
            QStringLiteral("輸入查詢條件後請按[查詢]鈕."),
            false,
            QStringLiteral("..\\說明\\kp64480繳費通知單.doc"),
            {QStringLiteral("x-office-spreadsheet"), QStringLiteral("application-vnd.ms-excel")}};
}

// The callback given to FieldConventions clears the status panel through stbStatus_, so the status
// bar is created before it. The members are initialised in the order the class declares them,
// whatever the order written here.
MainShell::MainShell(const ShellSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(settings),
      central_(new QWidget(this)),
      image_list_(new ImageList(this)),
      stbStatus_(new StatusBar(this)),
      field_conventions_(new FieldConventions([this] { ReportStatus(QString()); }, this)) {
    setWindowTitle(settings_.caption);
    // The program's icon for every window it opens, dialogs and the preview included.
    const QIcon icon = ImageList::Find_Icon(settings_.icon_names, QStyle::SP_ComputerIcon);
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
    central_->setObjectName(QStringLiteral("Central_Area"));
    setCentralWidget(central_);
    setStatusBar(stbStatus_);
    // Goes straight to the status bar, since nothing is on screen yet that ReportStatus would have
    // to repaint.
    stbStatus_->Set_Message(settings_.initial_status);
    // The pictures come before the toolbars because Add_Button fetches each one as it makes the
    // button; in the other order the buttons would get null icons.
    Build_Image_List();
    Build_Toolbars();
    Build_Menus();
    Enter_Presses_Focused_Button(this);
}

MainShell::~MainShell() = default;

// Only pending repaints of this window are delivered, not clicks or keys, so a long run that
// reports its progress is not re-entered by the clerk pressing a button meanwhile. The early
// return spares the repaint when a loop reports the same text again.
void MainShell::ReportStatus(const QString& message) {
    if (stbStatus_->Message() == message) return;
    stbStatus_->Set_Message(message);
    // Paints now whatever of the form waits to be painted (the new text, a form just
    // disabled), without repainting what has not changed: long runs call this at every step.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

void MainShell::Dispatch_Toolbar_Key(const QString& key) {
    if (key == u"Home") {
        mnuHome_Click();
    } else if (key == u"Print") {
        // Hiding the button is not enough, because this method is public and can be given "Print"
        // by other code; the setting is therefore checked here too.
        if (settings_.offers_print) mnuPrint_Click();
    } else if (key == u"Query") {
        mnuQuery_Click();
    } else if (key == u"Clear") {
        mnuClear_Click();
    } else if (key == u"Help") {
        Open_Help();
    } else if (key == u"End") {
        mnuEnd_Click();
    }
    // "Example" and the entry "aaaa" have no action.
}

void MainShell::Apply_Field_Conventions(QWidget* field) { field_conventions_->Watch(field); }

// Ends the program in a fixed order: the direct connection is dropped first, so receivers of
// Program_Ending already find it closed, and then the event loop is told to stop. In other
// connection modes Db_Connection is left alone. The exit call returns here, and the program ends
// once control is back in the event loop.
void MainShell::mnuEnd_Click() {
    if (ending_) return;
    // Set before the signal goes out, so that a receiver that closes the window comes back through
    // closeEvent without a second round.
    ending_ = true;
    ProgramContext& context = Context();
    if (context.Connect_Mode == ConnectMode::Direct) context.Db_Connection.reset();
    emit Program_Ending();
    QCoreApplication::exit(0);
}

void MainShell::Open_Help() {
    // The two strings are joined as they stand, so App_Dir has to bring its own trailing
    // separator. The result can be dropped because Open_Help_Document has already told the clerk
    // about a failure, under this window's title.
    Open_Help_Document(Suite_Path(Context().App_Dir + settings_.help_document), windowTitle());
}

// Finds a button by the object name Add_Button gave it, searching Toolbar1 first. Hidden buttons
// are found too: in the query program "Print" returns an action that is not visible.
QAction* MainShell::Toolbar_Button(const QString& key) const {
    for (QToolBar* bar : {toolbar1_, toolbar2_}) {
        for (QAction* action : bar->actions()) {
            if (action->objectName() == key) return action;
        }
    }
    return nullptr;
}

// Accepting lets the window close at once; the program is then ended by the same path as the End
// button, which does nothing if that path is already running.
void MainShell::closeEvent(QCloseEvent* event) {
    event->accept();
    mnuEnd_Click();
}

void MainShell::Save_Form_Layout() {
    // Before the window shows, its layout has not yet given the central area its size.
    if (layout()) layout()->activate();
    // Without the activation above, a stale size would be taken as the design size and every later
    // scale factor would be measured from it. A central area of 800 by 600 pixels is recorded as
    // 12000 by 9000 twips.
    form_layout_.Save_Form_Layout(*central_);
}

void MainShell::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The window's layout has already placed the central area at its new size.
    form_layout_.Resize_Form(*central_);
}

// The keys must be the same strings Build_Toolbars passes to Add_Button, since the icon is looked
// up by them; a key missing here leaves its button with a null icon.
void MainShell::Build_Image_List() {
    image_list_->Add(QStringLiteral("Home"), {QStringLiteral("go-home")}, QStyle::SP_DirHomeIcon);
    image_list_->Add(QStringLiteral("Clear"), {QStringLiteral("edit-clear")},
                     QStyle::SP_DialogResetButton);
    image_list_->Add(QStringLiteral("Query"),
                     {QStringLiteral("edit-find"), QStringLiteral("system-search")},
                     QStyle::SP_FileDialogContentsView);
    image_list_->Add(QStringLiteral("Print"), {QStringLiteral("document-print")},
                     QStyle::SP_DialogSaveButton);
    image_list_->Add(QStringLiteral("Example"),
                     {QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")},
                     QStyle::SP_FileIcon);
    image_list_->Add(QStringLiteral("Help"),
                     {QStringLiteral("help-browser"), QStringLiteral("help-contents")},
                     QStyle::SP_DialogHelpButton);
    image_list_->Add(QStringLiteral("End"),
                     {QStringLiteral("application-exit"), QStringLiteral("system-log-out")},
                     QStyle::SP_DialogCloseButton);
}

// One key serves three purposes: it picks the icon, names the action for Toolbar_Button and is
// what the click sends to Dispatch_Toolbar_Key. The lambda keeps its own copy, as the reference is
// gone by the time of a click.
QAction* MainShell::Add_Button(QToolBar* bar, const QString& key, const QString& caption,
                               const QString& tip) {
    QAction* button = bar->addAction(image_list_->Icon(key), caption);
    button->setObjectName(key);
    button->setToolTip(tip);
    connect(button, &QAction::triggered, this, [this, key] { Dispatch_Toolbar_Key(key); });
    return button;
}

void MainShell::Build_Toolbars() {
    toolbar1_ = new QToolBar(QStringLiteral("Toolbar1"), this);
    toolbar2_ = new QToolBar(QStringLiteral("Toolbar2"), this);
    for (QToolBar* bar : {toolbar1_, toolbar2_}) {
        bar->setObjectName(bar->windowTitle());
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(24, 24));
        // Stops the right click from passing to the main window, whose own menu would let the
        // clerk hide a toolbar.
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    Add_Button(toolbar1_, QStringLiteral("Home"), QStringLiteral("回前頁"),
               QStringLiteral("回首頁"));
    // The entry "aaaa" only spaces the buttons; it has no action.
    QAction* spacer = toolbar1_->addSeparator();
    // Named like a button, so Toolbar_Button finds the separator as well, but it is not connected
    // to the dispatch.
    spacer->setObjectName(QStringLiteral("aaaa"));
    spacer->setToolTip(QStringLiteral("回首頁"));
    Add_Button(toolbar1_, QStringLiteral("Clear"), QStringLiteral("清畫面"),
               QStringLiteral("清畫面"));
    Add_Button(toolbar1_, QStringLiteral("Query"), QStringLiteral("查詢"), QStringLiteral("查詢"));
    // The button is made in both programs and only hidden where printing is not offered, so the
    // Toolbar1 actions are the same in each.
    Add_Button(toolbar1_, QStringLiteral("Print"), QStringLiteral("列印"), QStringLiteral("列印"))
        ->setVisible(settings_.offers_print);
    // Toolbar2 sits at the right: as the last bar of the row it gets the free width, which
    // a stretch before its buttons takes up.
    auto* stretch = new QWidget(toolbar2_);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar2_->addWidget(stretch);
    Add_Button(toolbar2_, QStringLiteral("Example"), QStringLiteral("範例"),
               QStringLiteral("範例"));
    Add_Button(toolbar2_, QStringLiteral("Help"), QStringLiteral("說明"), QStringLiteral("說明"));
    Add_Button(toolbar2_, QStringLiteral("End"), QStringLiteral("離開"), QStringLiteral("離開"));
    addToolBar(Qt::TopToolBarArea, toolbar1_);
    addToolBar(Qt::TopToolBarArea, toolbar2_);
}

// The lambdas call the click methods through this, so the override of the derived form runs even
// though the menus are built in the base constructor.
void MainShell::Build_Menus() {
    mnu_file_ = menuBar()->addMenu(QStringLiteral("檔案(&F)"));
    mnu_file_->setObjectName(QStringLiteral("mnuFile"));
    mnu_home_ = mnu_file_->addAction(QStringLiteral("首頁"), this, [this] { mnuHome_Click(); });
    mnu_home_->setObjectName(QStringLiteral("mnuHome"));
    mnu_end_ = mnu_file_->addAction(QStringLiteral("離開"), this, [this] { mnuEnd_Click(); });
    mnu_end_->setObjectName(QStringLiteral("mnuEnd"));

    mnu_data_ = menuBar()->addMenu(QStringLiteral("資料(&D)"));
    mnu_data_->setObjectName(QStringLiteral("mnuData"));
    mnu_clear_ = mnu_data_->addAction(QStringLiteral("清畫面"), this, [this] { mnuClear_Click(); });
    mnu_clear_->setObjectName(QStringLiteral("mnuClear"));
    mnu_query_ = mnu_data_->addAction(QStringLiteral("查詢"), this, [this] { mnuQuery_Click(); });
    mnu_query_->setObjectName(QStringLiteral("mnuQuery"));
    // Hidden in both programs; the clerk starts a query from the toolbar button.
    mnu_query_->setVisible(false);
    mnu_print_ = mnu_data_->addAction(QStringLiteral("列印"), this, [this] { mnuPrint_Click(); });
    mnu_print_->setObjectName(QStringLiteral("mnuPrint"));
    mnu_print_->setVisible(settings_.offers_print);

    mnu_helpx_ = menuBar()->addMenu(QStringLiteral("說明(&H)"));
    mnu_helpx_->setObjectName(QStringLiteral("mnuHelpx"));
    // This entry and the next get no handler, and the menu that holds them is hidden below; help
    // is opened from the toolbar.
    mnu_example_ = mnu_helpx_->addAction(QStringLiteral("範例"));
    mnu_example_->setObjectName(QStringLiteral("mnuExample"));
    mnu_help_ = mnu_helpx_->addAction(QStringLiteral("說明"));
    mnu_help_->setObjectName(QStringLiteral("mnuHelp"));
    // The menu's title in the bar belongs to its menu action, so that is what has to be hidden;
    // hiding the QMenu would only close its popup.
    mnu_helpx_->menuAction()->setVisible(false);
    mnu_helpx_->menuAction()->setEnabled(false);
}

}  // namespace kp::ui
