#pragma once
// The window shell both programs' main forms are built on: Toolbar1 and Toolbar2 with their
// pictures from ImageList3, the menus 檔案(&F), 資料(&D) and the hidden 說明(&H), the status
// bar stbStatus, ReportStatus, the toolbar dispatch by button key, and the exit path that
// closes the direct connection and ends the program.
//
// A main form derives from MainShell, puts its controls on Central_Area() at fixed places and
// overrides the commands it offers (mnuClear_Click, mnuQuery_Click, mnuPrint_Click). Its
// typing fields get the field conventions through Apply_Field_Conventions. At the end of its
// load it calls Save_Form_Layout; from then on every resize of the window rescales the
// controls (the shell's resize event hands the form to Resize_Form). The controls scale with
// the central area, not the whole window: the menu, toolbars and status bar keep their height,
// so scaling by the window's height would leave an empty band above the status bar.

#include "shared/ui/form_layout.h"
#include "shared/ui/image_list.h"
#include "shared/ui/status_bar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QString>
#include <QToolBar>

namespace kp::ui {

class FieldConventions;

// What sets the two programs' shells apart.
struct ShellSettings {
    QString caption;           // window caption
    QString initial_status;    // panel 1 at start
    bool offers_print = true;  // Toolbar1 "Print" and mnuPrint are shown
    QString help_document;     // beside the installation, written the suite's way from App_Dir
    QStringList icon_names;    // the program's window icon, from the icon theme
};

ShellSettings Notice_Shell_Settings();  // KP63370
ShellSettings Query_Shell_Settings();   // KP64480

class MainShell : public QMainWindow {
    Q_OBJECT
public:
    explicit MainShell(const ShellSettings& settings, QWidget* parent = nullptr);
    ~MainShell() override;

    // Where the form puts its controls.
    QWidget* Central_Area() const { return central_; }

    // Shows message in panel 1 and repaints the form at once, so progress shows while a long
    // operation keeps the event loop busy. The same text again does nothing; empty text
    // clears the panel.
    void ReportStatus(const QString& message);

    // Runs the command of a toolbar button key: "Home", "Clear", "Query", "Print" on
    // Toolbar1; "Example", "Help", "End" on Toolbar2. Any other key does nothing.
    void Dispatch_Toolbar_Key(const QString& key);

    // Records the design size for the proportional layout; call once at the end of the load.
    void Save_Form_Layout();
    const FormLayout& Form_Layout() const { return form_layout_; }

    // Gives a typing field the field conventions; a key in it clears the status message.
    void Apply_Field_Conventions(QWidget* field);

    // 首頁 and 離開: close the direct connection (connection mode 2) and end the program.
    void mnuHome_Click() { mnuEnd_Click(); }
    void mnuEnd_Click();

    // Opens the help document; a message tells when it is missing or nothing can open it.
    void Open_Help();

    const ShellSettings& Settings() const { return settings_; }

    QToolBar* Toolbar1() const { return toolbar1_; }
    QToolBar* Toolbar2() const { return toolbar2_; }
    const ImageList* ImageList3() const { return image_list_; }
    StatusBar* stbStatus() const { return stbStatus_; }
    // A toolbar button by its key; nullptr for an unknown key.
    QAction* Toolbar_Button(const QString& key) const;

    QMenu* mnuFile() const { return mnu_file_; }
    QMenu* mnuData() const { return mnu_data_; }
    QMenu* mnuHelpx() const { return mnu_helpx_; }
    QAction* mnuHome() const { return mnu_home_; }
    QAction* mnuEnd() const { return mnu_end_; }
    QAction* mnuClear() const { return mnu_clear_; }
    QAction* mnuQuery() const { return mnu_query_; }
    QAction* mnuPrint() const { return mnu_print_; }
    QAction* mnuExample() const { return mnu_example_; }
    QAction* mnuHelp() const { return mnu_help_; }

signals:
    // The program is about to end: the direct connection is closed and the event loop is
    // told to quit.
    void Program_Ending();

protected:
    // The form's commands; the shell itself offers none of them.
    virtual void mnuClear_Click() {}
    virtual void mnuQuery_Click() {}
    virtual void mnuPrint_Click() {}

    // Closing the window ends the program, without a question.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build_Image_List();
    void Build_Toolbars();
    void Build_Menus();
    QAction* Add_Button(QToolBar* bar, const QString& key, const QString& caption,
                        const QString& tip);

    ShellSettings settings_;
    QWidget* central_;
    ImageList* image_list_;
    StatusBar* stbStatus_;
    FieldConventions* field_conventions_;
    FormLayout form_layout_;
    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QMenu* mnu_file_ = nullptr;
    QMenu* mnu_data_ = nullptr;
    QMenu* mnu_helpx_ = nullptr;
    QAction* mnu_home_ = nullptr;
    QAction* mnu_end_ = nullptr;
    QAction* mnu_clear_ = nullptr;
    QAction* mnu_query_ = nullptr;
    QAction* mnu_print_ = nullptr;
    QAction* mnu_example_ = nullptr;
    QAction* mnu_help_ = nullptr;
    bool ending_ = false;
};

}  // namespace kp::ui
