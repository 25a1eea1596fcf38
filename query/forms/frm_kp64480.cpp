/*
 * Builds the query window in code and turns what its controls hold into a workbook export and a
 * status line. The constructor creates the controls, and Form_Load, a separate call after it,
 * places the form, fills the months and records the layout. For each criterion the picker is
 * handed a hidden key box and a visible description box; Criteria reads the key boxes alone.
 * cmdQuery_Click checks those criteria, reads the workbook format and runs the export with the
 * controls disabled, and a failure at one stage keeps the later ones from running.
 */
#include "frm_kp64480.h"

#include "query/engine/excel_columns.h"
#include "query/engine/receivable_export.h"
#include "query/engine/receivable_query.h"
#include "shared/base/messages.h"
#include "shared/base/program_captions.h"
#include "shared/data/program_context.h"
#include "shared/ui/code_picker.h"
#include "shared/ui/desktop_open.h"
#include "shared/ui/month_list.h"
#include "shared/ui/wait_cursor.h"
#include "shared/ui/window_placement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <initializer_list>

namespace kp::query {
namespace {

// The design size of the form, its client area in pixels at 96 dpi.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 440;

QLabel* New_Label(const QString& caption, QWidget* parent, int x, int y) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(x, y, 80, 24);
    return label;
}

QPlainTextEdit* New_Description_Box(const QString& name, QWidget* parent, int x, int y) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    box->setGeometry(x, y, 430, 72);
    return box;
}

// Hidden explicitly, so that showing the parent does not show it; it therefore needs no geometry.
// Its text is what Criteria passes to the query.
QLineEdit* New_Key_Box(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->hide();
    return box;
}

}  // namespace

FrmKP64480::FrmKP64480(QWidget* parent) : MainShell(ui::Query_Shell_Settings(), parent) {
    setObjectName(QStringLiteral("frmKP64480"));
    Build_Controls();
    resize(kDesignWidth, kDesignHeight);
}

// Every widget gets a parent, which deletes it, so the member pointers are plain and hold only
// while the form lives. The frames come first, as the later controls are made inside them.
void FrmKP64480::Build_Controls() {
    QWidget* area = Central_Area();
    frame1_ = new QFrame(area);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setFrameShape(QFrame::NoFrame);
    frame1_->setGeometry(10, 10, 620, 300);

    frame2_ = new QGroupBox(QStringLiteral("查詢條件.."), frame1_);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setGeometry(0, 0, 620, 300);

    New_Label(QStringLiteral("月份："), frame2_, 20, 34);
    cboFEE_YM_ST_ = new QComboBox(frame2_);
    cboFEE_YM_ST_->setObjectName(QStringLiteral("cboFEE_YM_ST"));
    cboFEE_YM_ST_->setEditable(true);
    // A typed month is not added to the list; Criteria still sees it, because it reads the edit
    // text and not the selected entry.
    cboFEE_YM_ST_->setInsertPolicy(QComboBox::NoInsert);
    cboFEE_YM_ST_->setGeometry(100, 34, 110, 24);

    const QString captions[2] = {QStringLiteral("班級："), QStringLiteral("費用種類：")};
    for (int index = 0; index < 2; ++index) {
        // Index 0 gives y = 76 and index 1 gives 76 + 92 = 168, the tops of the two description
        // boxes placed below; move them together.
        const int y = 76 + 92 * index;
        New_Label(captions[index], frame2_, 20, y);
        cmdSELECT_[index] = new QPushButton(QStringLiteral("..."), frame2_);
        cmdSELECT_[index]->setObjectName(QStringLiteral("cmdSELECT(%1)").arg(index));
        cmdSELECT_[index]->setGeometry(100, y, 30, 24);
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(cmdSELECT_[index], &QPushButton::clicked, this,
                [this, index] { cmdSELECT_Click(index); });
    }
    txtCLASS_KEY_ = New_Key_Box(QStringLiteral("txtCLASS_KEY"), frame2_);
    txtCLASS_NAME_CHI_ = New_Description_Box(QStringLiteral("txtCLASS_NAME_CHI"), frame2_, 140, 76);
    txtFEE_KIND_ = New_Key_Box(QStringLiteral("txtFEE_KIND"), frame2_);
    txtFEE_KIND_DESC_ = New_Description_Box(QStringLiteral("txtFEE_KIND_DESC"), frame2_, 140, 168);

    cmdQuery_ = new QPushButton(QStringLiteral("查詢"), frame2_);
    cmdQuery_->setObjectName(QStringLiteral("cmdQuery"));
    cmdQuery_->setGeometry(490, 256, 80, 28);
    connect(cmdQuery_, &QPushButton::clicked, this, [this] { cmdQuery_Click(); });

    // Top to bottom: each "..." before the box it fills, then 查詢.
    const std::initializer_list<QWidget*> tab_order = {cboFEE_YM_ST_,      cmdSELECT_[0],
                                                       txtCLASS_NAME_CHI_, cmdSELECT_[1],
                                                       txtFEE_KIND_DESC_,  cmdQuery_};
    // Links neighbours in pairs, six controls by five calls; the loop stops at the last control,
    // which has no successor.
    for (auto it = tab_order.begin(); it + 1 != tab_order.end(); ++it) setTabOrder(*it, *(it + 1));

    picBrn_ = new ui::CodePicker(ui::PickerVariant::Query, frame1_, area);
    picBrn_->move(90, 20);
    picBrn_->hide();
}

void FrmKP64480::Form_Load() {
    ui::Center_Form(this);
    // The layout has one way of handling toolbars, plain scaling, so there is nothing to
    // choose before Save_Form_Layout.
    ui::Load_Month_List(*cboFEE_YM_ST_);
    Save_Form_Layout();
}

QString FrmKP64480::Get_Excel_Col(std::int16_t column) const {
    // The qualifier picks the free function; without it the name would find this member, which
    // would call itself without end.
    return query::Get_Excel_Col(column);
}

// A snapshot of the controls, unchecked: cmdQuery_Click has it checked before use. A key box is
// empty after mnuClear_Click, and that empty text is passed on as it is.
ReceivableCriteria FrmKP64480::Criteria() const {
    return ReceivableCriteria{Context().Branch, cboFEE_YM_ST_->currentText(), txtCLASS_KEY_->text(),
                              txtFEE_KIND_->text()};
}

// The list's SQL is built at each click from the branch of that moment. Any index other than 0
// opens the fee kinds.
void FrmKP64480::cmdSELECT_Click(int index) {
    picker_target_ = index;
    if (index == 0)
        picBrn_->Open(Class_List_Sql(Context().Branch), txtCLASS_KEY_, txtCLASS_NAME_CHI_);
    else
        picBrn_->Open(Fee_Kind_List_Sql(Context().Branch), txtFEE_KIND_, txtFEE_KIND_DESC_);
}

// Disabling the central area reaches all the controls inside it, while the toolbars and the menu
// bar need calls of their own. Each call with true needs one with false after it, or the form
// stays unusable.
void FrmKP64480::Set_Busy(bool busy) {
    Central_Area()->setEnabled(!busy);
    Toolbar1()->setEnabled(!busy);
    Toolbar2()->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
}

QString FrmKP64480::cmdQuery_Click() {
    // Taken once, so the criteria that were checked are the very ones exported.
    const ReceivableCriteria criteria = Criteria();
    if (const Status checked = Check_Receivable_Criteria(criteria); !checked) {
        Show_Message(checked.error().message, kQueryCaption, MessageIcon::Exclamation);
        return {};
    }
    const Expected<WorkbookFormat> format = Read_Workbook_Format(Context().App_Dir);
    if (!format) {
        Show_Message(format.error().message, kQueryCaption, MessageIcon::Exclamation);
        return {};
    }
    ExportSettings settings;
    settings.format = *format;
    // When opening is off, open_workbook keeps the default of ExportSettings.
    if (opens_workbook_) settings.open_workbook = ui::Open_With_Desktop;
    // The lambda bounds the life of the wait cursor: it ends with the run, before the status line
    // below is written.
    const Expected<QString> saved = [&] {
        // The toolbars and menus are disabled with the criteria, not the window, so that the
        // run's messages still take the clerk's answer.
        const ui::WaitCursor hourglass;
        Set_Busy(true);
        Expected<QString> path = Run_Receivable_Export(
            criteria, settings,
            [this](const Progress& progress) { ReportStatus(progress.Shown()); });
        Set_Busy(false);
        return path;
    }();
    if (!saved) return {};  // the export has said why
    // Where the workbook is stays in sight, opened or not.
    ReportStatus(QStringLiteral("活頁簿已儲存於 %1")
                     .arg(QDir::toNativeSeparators(QFileInfo(*saved).absoluteFilePath())));
    return *saved;
}

void FrmKP64480::mnuClear_Click() {
    const ui::WaitCursor hourglass;
    // The keys must go together with the descriptions: a key left behind would still narrow the
    // next query with nothing on screen to show it.
    for (QLineEdit* box : {txtCLASS_KEY_, txtFEE_KIND_}) box->clear();
    for (QPlainTextEdit* box : {txtCLASS_NAME_CHI_, txtFEE_KIND_DESC_}) box->clear();
    // The selection and the edit text are separate in an editable box; the text is the part that
    // Criteria reads.
    cboFEE_YM_ST_->setCurrentIndex(-1);
    cboFEE_YM_ST_->setEditText(QString());
}

}  // namespace kp::query
