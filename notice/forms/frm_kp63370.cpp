// frmKP63370's behaviour: the load sequence, the month list, the student query and the
// marks, clearing, the printed-form options, the notice messages and the date checks.

#include "frm_kp63370.h"

#include "notice/engine/print_work_tables.h"
#include "notice/engine/program_title.h"
#include "notice/form_logic/due_date.h"
#include "notice/form_logic/message_maintenance.h"
#include "notice/forms/frm_kp63371.h"
#include "notice/forms/frm_page_margins.h"
#include "platform/preview/print_preview.h"
#include "platform/process/run_and_wait.h"
#include "platform/report/report_engine.h"
#include "platform/widgets/flex_grid.h"
#include "shared/base/messages.h"
#include "shared/base/roc_calendar.h"
#include "shared/data/program_context.h"
#include "shared/ui/code_picker.h"
#include "shared/ui/month_list.h"
#include "shared/ui/wait_cursor.h"
#include "shared/ui/window_placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <initializer_list>

namespace kp::notice {
namespace {

// Clears the chosen button of a group by code: Qt's auto-exclusive buttons refuse to be
// unchecked while exclusive.
void Clear_Group(std::initializer_list<QRadioButton*> group) {
    // setChecked sends toggled but not clicked, so the option handlers, which are connected to
    // clicked, do not run again from here. Exclusivity is switched back on so that later clicks
    // still leave one choice.
    for (QRadioButton* button : group) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

}  // namespace

// The controls must be built before Connect_Events, which uses their pointers. Data and start
// values come later, in Form_Load.
FrmKP63370::FrmKP63370(QWidget* parent)
    : ui::MainShell(ui::Notice_Shell_Settings(), parent),
      CrystalReport1_(std::make_unique<report::ReportEngine>(Work_Database_Path(), kProgramTitle)) {
    setObjectName(QStringLiteral("frmKP63370"));
    CrystalReport1_->Set_Preview(report::Show_Print_Preview);
    Build_Controls();
    Connect_Events();
}

FrmKP63370::~FrmKP63370() = default;

// Both combos are connected through activated, which Qt sends only for a choice by the user. Code
// that sets an index itself has to call the handler too, as Label4_Click does.
void FrmKP63370::Connect_Events() {
    connect(cmdQuery_, &QPushButton::clicked, this, &FrmKP63370::cmdQuery_Click);
    connect(cmdSel_All_, &QPushButton::clicked, this, &FrmKP63370::cmdSel_All_Click);
    connect(cmdSel_None_, &QPushButton::clicked, this, &FrmKP63370::cmdSel_None_Click);
    connect(grid_, &platform::FlexGrid::Mouse_Up, this, [this] { Toggle_Grid_Mark(grid_, 1); });
    connect(cmdLOGO_, &QPushButton::clicked, this, &FrmKP63370::cmdLOGO_Click);
    connect(cmdSELECT_0_, &QPushButton::clicked, this, &FrmKP63370::cmdSELECT_Click);
    connect(cboFEE_YM_ST_, &QComboBox::activated, this, &FrmKP63370::cboFEE_YM_ST_Click);
    connect(cboFEE_REMK_CODE_, &QComboBox::activated, this, &FrmKP63370::Show_Remark_Texts);

    // clicked carries the button's own checked state, so the lambdas pass a fixed flag instead:
    // only optTYPE_5 shows chkTYPE_5.
    for (QRadioButton* ordinary : {optTYPE_1_, optTYPE_2_, optTYPE_3_, optTYPE_4_})
        connect(ordinary, &QRadioButton::clicked, this, [this] { Ordinary_Form_Click(false); });
    connect(optTYPE_5_, &QRadioButton::clicked, this, [this] { Ordinary_Form_Click(true); });
    for (QRadioButton* special : {optTYPE_II_1_, optTYPE_II_2_})
        connect(special, &QRadioButton::clicked, this, &FrmKP63370::Special_Form_Click);

    for (QObject* watched :
         {static_cast<QObject*>(cboFEE_YM_ST_), static_cast<QObject*>(Label4_),
          static_cast<QObject*>(txtFEE_DUE_DATE_), static_cast<QObject*>(txtPrintDate_)})
        watched->installEventFilter(this);
    // lineEdit() is null for a combo that is not editable.
    if (cboFEE_YM_ST_->lineEdit()) cboFEE_YM_ST_->lineEdit()->installEventFilter(this);

    for (QWidget* field :
         {static_cast<QWidget*>(txtNAME_CHI_), static_cast<QWidget*>(txtSTUD_NO_),
          static_cast<QWidget*>(txtCONT_TEL_H_1_), static_cast<QWidget*>(txtFEE_DUE_DATE_),
          static_cast<QWidget*>(txtEMP_NAME_), static_cast<QWidget*>(txtPrintDate_),
          static_cast<QWidget*>(txtFEE_YM_ST_)})
        Apply_Field_Conventions(field);
}

// Fills the form once its controls exist. All dates derive from the one day passed in, so the
// month, the month list and the print date agree even around midnight.
void FrmKP63370::Form_Load(const QDate& today) {
    const ProgramContext& context = Context();
    cboHEAD_->setVisible(true);
    cboHEAD_->clear();
    cboHEAD_->clearEditText();
    cboHEAD_->addItems({QStringLiteral("註冊費"), QStringLiteral("月費"), QStringLiteral("才藝費"),
                        QStringLiteral("月費/才藝費")});
    // Qt selects the first item when items are added to an empty combo; -1 leaves the fee category
    // unchosen.
    cboHEAD_->setCurrentIndex(-1);
    labhead_->setVisible(true);

    ui::Center_Form(this);
    // The Republic of China year is the western year less 1911, so a day in March 2024 goes in as
    // 202403 and shows as 113/03.
    txtFEE_YM_ST_->setText(Format_Roc_YM(To_Roc_YM(today.toString(QStringLiteral("yyyyMM")))));
    ui::Load_Month_List(*cboFEE_YM_ST_, today);
    // Called by hand to bring the text box into line with whatever the month list now shows.
    cboFEE_YM_ST_Click();
    Load_Remark_Codes();
    Save_Form_Layout();
    // A table that cannot be made has been named; the form opens all the same, as the print
    // run fails with its own message.
    static_cast<void>(Recreate_Work_Tables(Work_Database_Path()));
    // Has to follow the setVisible calls for cboHEAD and labhead above, as the chosen form decides
    // whether the two stay visible.
    Arrange_Print_Options();

    if (context.School_Name == kSpecialCampus) {
        frmII_->setVisible(true);
        txtEMP_NAME_->setText(context.User_Name);
        txtPrintDate_->setText(
            Format_Roc_Date(To_Roc_Date(today.toString(QStringLiteral("yyyyMMdd")))));
        txtTitle_->clear();
    }
    // Without a file the box keeps its content; a file with an empty first line clears it.
    if (const std::optional<QString> due = Read_Due_Date(context.App_Dir))
        txtFEE_DUE_DATE_->setText(*due);
}

// Handles leaving the month and date fields, and clicks on Label4, for widgets that have no
// handler of their own. Focus events are still passed on to the base class, so that Qt completes
// the focus change.
bool FrmKP63370::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A pop-up list or a message box of our own takes the focus only for a moment.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == cboFEE_YM_ST_ || watched == cboFEE_YM_ST_->lineEdit()) {
                // The combo and its inner edit line are both watched; the field counts as left
                // only when the combo no longer has the focus.
                if (!cboFEE_YM_ST_->hasFocus()) cboFEE_YM_ST_LostFocus();
            } else if (watched == txtFEE_DUE_DATE_) {
                Date_LostFocus(txtFEE_DUE_DATE_, QStringLiteral("繳費期限格式錯誤(YYMMDD)"));
            } else if (watched == txtPrintDate_) {
                Date_LostFocus(txtPrintDate_, QStringLiteral("列印日期格式錯誤(YYMMDD)"));
            }
        }
    } else if (watched == Label4_ && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4_Click();
        // Ends the handling of this release, so neither the base class filter nor the label sees
        // it.
        return true;
    }
    return ui::MainShell::eventFilter(watched, event);
}

void FrmKP63370::cboFEE_YM_ST_Click() { txtFEE_YM_ST_->setText(cboFEE_YM_ST_->currentText()); }

// Brings a typed month into display form and copies it to txtFEE_YM_ST_. Both must agree, because
// the student query reads the combo while the notices read the text box.
void FrmKP63370::cboFEE_YM_ST_LostFocus() {
    cboFEE_YM_ST_->setEditText(Format_Roc_YM(cboFEE_YM_ST_->currentText()));
    txtFEE_YM_ST_->setText(cboFEE_YM_ST_->currentText());
}

// An accepted date is rewritten in display form, and an empty box passes. A refused text stays in
// the box for correction, and the focus is brought back to it.
void FrmKP63370::Date_LostFocus(QLineEdit* box, const QString& message) {
    const std::optional<QString> checked = Checked_Roc_Date(box->text());
    if (checked) {
        box->setText(*checked);
        return;
    }
    Show_Message(message, QStringLiteral("注意"), MessageIcon::None);
    // After the focus change that took it away has finished.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
}

StudentCriteria FrmKP63370::Student_Criteria() const {
    StudentCriteria criteria;
    criteria.Branch = Context().Branch;
    criteria.cboFEE_YM_ST = cboFEE_YM_ST_->currentText();
    criteria.txtCLASS_KEY = txtCLASS_KEY_->text();
    criteria.txtNAME_CHI = txtNAME_CHI_->text();
    criteria.txtSTUD_NO = txtSTUD_NO_->text();
    criteria.txtCONT_TEL_H_1 = txtCONT_TEL_H_1_->text();
    criteria.chkFEE_WAY_1 = chkFEE_WAY_1_->isChecked();
    criteria.chkFEE_WAY_2 = chkFEE_WAY_2_->isChecked();
    criteria.optTOGETHER_Y = optTOGETHER_Y_->isChecked();
    criteria.chkOFF_DUTY = chkOFF_DUTY_->isChecked();
    return criteria;
}

// Works in two steps: the query runs first, and the grid is touched only once its result is known.
// The lambda's end restores the cursor and the form is enabled again, so an error message appears
// on a usable form.
void FrmKP63370::cmdQuery_Click() {
    Expected<std::vector<GridRow>> result = [this] {
        ui::WaitCursor hourglass;
        setEnabled(false);
        Expected<std::vector<GridRow>> found = Query_Students(Student_Criteria());
        setEnabled(true);
        return found;
    }();
    if (!result) {
        // A query that failed takes the old rows and their marks with it, as when it had run;
        // without criteria none ran and the grid keeps its rows.
        if (result.error().code != ErrorCode::BadInput) Empty_Grid();
        Show_Query_Error(result.error().message);
        return;
    }

    ui::WaitCursor hourglass;
    setEnabled(false);
    // Painting is held back while the cells are filled; the matching Set_Redraw(true) below must
    // be reached, or the grid stays frozen.
    grid_->Set_Redraw(false);
    const std::vector<GridRow>& rows = *result;
    // Row 0 holds the headings, so three students need four rows and result entry 0 goes to row 1.
    grid_->Set_Rows(1 + static_cast<int>(rows.size()));
    const QColor window_background = QApplication::palette().color(QPalette::Base);
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const GridRow& row = rows[r - 1];
        grid_->Set_Text_Matrix(r, 0, QString::number(r));
        // Rows are reused between queries, so the old mark must go, or it would pass to a
        // different student.
        grid_->Set_Text_Matrix(r, 1, QString());
        grid_->Set_Text_Matrix(r, 2, row.class_no);
        grid_->Set_Text_Matrix(r, 3, row.class_name);
        grid_->Set_Text_Matrix(r, 4, row.stud_no);
        grid_->Set_Text_Matrix(r, 5, row.stud_name);
        grid_->Set_Cell_Back_Color(r, 1, window_background);
    }
    // An empty result would leave the heading alone; one blank row is kept so that row 1 exists
    // for Set_Row below.
    if (grid_->Rows() == 1) grid_->Set_Rows(2);
    grid_->Set_Row(1);
    grid_->Set_Redraw(true);
    grid_->Refresh();
    setEnabled(true);
}

void FrmKP63370::Show_Query_Error(const QString& message) {
    Show_Message(message, windowTitle(), MessageIcon::Exclamation);
}

void FrmKP63370::cmdSel_All_Click() {
    for (int r = 1; r < grid_->Rows(); ++r) grid_->Set_Text_Matrix(r, 1, QStringLiteral("v"));
}

void FrmKP63370::cmdSel_None_Click() {
    for (int r = 1; r < grid_->Rows(); ++r) grid_->Set_Text_Matrix(r, 1, QString());
}

// A single row flips its mark, while a range is marked throughout and never unmarked. Dragging
// upwards from row 5 to row 2 gives Row 5 and RowSel 2, so start is 2, end is 5 and rows 2 to 5
// are marked.
void FrmKP63370::Toggle_Grid_Mark(platform::FlexGrid* grid, int column) {
    const int start = std::min(grid->Row(), grid->RowSel());
    const int end = std::max(grid->Row(), grid->RowSel());
    if (start == end) {
        // A click on the heading row marks nothing; a range that begins there starts at row 1
        // instead.
        if (start != 0)
            grid->Set_Text_Matrix(
                start, column,
                grid->Text_Matrix(start, column).isEmpty() ? QStringLiteral("v") : QString());
    } else {
        for (int r = std::max(start, 1); r <= end; ++r)
            grid->Set_Text_Matrix(r, column, QStringLiteral("v"));
    }
    grid->Refresh();
}

// Shrinking to the heading drops the data rows with their marks; growing again adds one blank row,
// the same shape cmdQuery_Click gives an empty result.
void FrmKP63370::Empty_Grid() {
    grid_->Set_Rows(1);
    grid_->Set_Rows(2);
}

// Empties the text boxes, the month and the grid. The check boxes, the form options, the fee
// category and the message selection keep their state, and the due date saved on disk is not
// touched.
void FrmKP63370::mnuClear_Click() {
    ui::WaitCursor hourglass;
    for (QLineEdit* box :
         {txtFEE_YM_ST_, txtCLASS_KEY_, txtNAME_CHI_, txtSTUD_NO_, txtCONT_TEL_H_1_,
          txtFEE_DUE_DATE_, txtEMP_NAME_, txtPrintDate_, txtTitle_})
        box->clear();
    for (QLineEdit* line : txtFEE_REMK_DESC_) line->clear();
    txtCLASS_NAME_CHI_->clear();
    cboFEE_YM_ST_->setCurrentIndex(-1);
    cboFEE_YM_ST_->clearEditText();
    Empty_Grid();
}

// Returns marked and unmarked rows alike, with the mark in the first field, so the selection is
// left to the receiver. The braces fill GridRow in member order, which must therefore match grid
// columns 1 to 5.
std::vector<GridRow> FrmKP63370::Grid_Rows() const {
    std::vector<GridRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max(0, grid_->Rows() - 1)));
    for (int r = 1; r < grid_->Rows(); ++r)
        rows.push_back({grid_->Text_Matrix(r, 1), grid_->Text_Matrix(r, 2),
                        grid_->Text_Matrix(r, 3), grid_->Text_Matrix(r, 4),
                        grid_->Text_Matrix(r, 5)});
    return rows;
}

// Takes the buttons as they stand, with both groups possibly holding a choice. Hiding a check box
// does not uncheck it, so chkTYPE_5 can be set here while it is invisible.
PrintedFormOptions FrmKP63370::Printed_Form_Options() const {
    PrintedFormOptions options;
    options.optTYPE_1 = optTYPE_1_->isChecked();
    options.optTYPE_2 = optTYPE_2_->isChecked();
    options.optTYPE_3 = optTYPE_3_->isChecked();
    options.optTYPE_4 = optTYPE_4_->isChecked();
    options.optTYPE_5 = optTYPE_5_->isChecked();
    options.chkTYPE_5 = chkTYPE_5_->isChecked();
    options.optTYPE_II_1 = optTYPE_II_1_->isChecked();
    options.optTYPE_II_2 = optTYPE_II_2_->isChecked();
    return options;
}

// Copies everything a builder needs out of the widgets, so a run works on fixed values. Hidden
// fields such as the due date or the category are copied too.
NoticeInputs FrmKP63370::Notice_Inputs() const {
    const ProgramContext& context = Context();
    NoticeInputs inputs;
    inputs.rows = Grid_Rows();
    // Counted from the very rows handed over, so that the progress range in Run_Builder fits the
    // run.
    inputs.Print_Count = Count_Print_Rows(inputs.rows);
    inputs.txtFEE_YM_ST = txtFEE_YM_ST_->text();
    inputs.txtFEE_DUE_DATE = txtFEE_DUE_DATE_->text();
    for (std::size_t i = 0; i < txtFEE_REMK_DESC_.size(); ++i)
        inputs.txtFEE_REMK_DESC[i] = txtFEE_REMK_DESC_[i]->text();
    inputs.cboHEAD = cboHEAD_->currentText();
    inputs.chkFEE_WAY_1 = chkFEE_WAY_1_->isChecked();
    inputs.chkFEE_WAY_2 = chkFEE_WAY_2_->isChecked();
    inputs.optTOGETHER_Y = optTOGETHER_Y_->isChecked();
    inputs.options = Printed_Form_Options();
    inputs.Branch = context.Branch;
    inputs.School_Name = context.School_Name;
    inputs.App_Dir = context.App_Dir;
    return inputs;
}

// The other group is cleared before the arranging, because the visibility rules look at both
// groups and a leftover choice could count.
void FrmKP63370::Ordinary_Form_Click(bool upright_shown) {
    Clear_Group({optTYPE_II_1_, optTYPE_II_2_});
    chkTYPE_5_->setVisible(upright_shown);
    Arrange_Print_Options();
}

void FrmKP63370::Special_Form_Click() {
    Clear_Group({optTYPE_1_, optTYPE_2_, optTYPE_3_, optTYPE_4_, optTYPE_5_});
    // With the ordinary buttons cleared the rules fall through to their last case: due date,
    // message code and message lines are shown, the logo button and the category hidden.
    Arrange_Print_Options();
    Label9_->setVisible(optTYPE_II_1_->isChecked());
    txtTitle_->setVisible(optTYPE_II_1_->isChecked());
}

void FrmKP63370::Arrange_Print_Options() {
    // The notice:: prefix is needed: inside the class the plain name finds this member, which
    // takes no arguments, and not the free function.
    const MessageControls shown = notice::Arrange_Print_Options(Printed_Form_Options());
    cmdLOGO_->setVisible(shown.cmdLOGO);
    labhead_->setVisible(shown.fee_category);
    cboHEAD_->setVisible(shown.fee_category);
    Label3_->setVisible(shown.due_date);
    txtFEE_DUE_DATE_->setVisible(shown.due_date);
    Label4_->setVisible(shown.message_code);
    cboFEE_REMK_CODE_->setVisible(shown.message_code);
    Frame6_->setVisible(shown.message_lines);
    Frame4_->setEnabled(true);
}

// Replaces remarks_ and the combo's items together, since Code_Of_Item turns a combo position into
// an entry of remarks_. Filling one without the other would pair names with wrong codes.
void FrmKP63370::Load_Remark_Codes() {
    ui::WaitCursor hourglass;
    Expected<RemarkList> loaded = notice::Load_Remark_Codes();
    if (!loaded) {
        Show_Query_Error(loaded.error().message);
        // After a failure the list gets the shape of an empty table, entries 0 and 1 both blank,
        // so the combo still offers its one empty item.
        remarks_ = RemarkList{};
        remarks_.Remark_Codes << QString();
        remarks_.Remark_Names << QString();
    } else {
        remarks_ = std::move(*loaded);
    }
    cboFEE_REMK_CODE_->clear();
    cboFEE_REMK_CODE_->addItems(remarks_.Items());
    // Undoes the selection of the first item that Qt makes when filling an empty combo.
    cboFEE_REMK_CODE_->setCurrentIndex(-1);
}

void FrmKP63370::Show_Remark_Texts() {
    // Cleared before the query, so that a failure leaves blank lines and not the texts of the code
    // chosen before.
    for (QLineEdit* line : txtFEE_REMK_DESC_) line->clear();
    const Expected<RemarkLines> lines =
        Load_Remark_Texts(remarks_.Code_Of_Item(cboFEE_REMK_CODE_->currentIndex()));
    if (!lines) {
        Show_Query_Error(lines.error().message);
        return;
    }
    for (std::size_t i = 0; i < lines->size(); ++i) txtFEE_REMK_DESC_[i]->setText((*lines)[i]);
}

void FrmKP63370::Label4_Click() {
    const ProgramContext& context = Context();
    // The code is kept and not the position, because edits in the maintenance program can shift
    // the items. With nothing selected the code is empty, which later selects the empty last item.
    const QString remembered = remarks_.Code_Of_Item(cboFEE_REMK_CODE_->currentIndex());
    // A program that cannot start returns at once; the list is reloaded all the same.
    platform::Run_And_Wait(Maintenance_Program(context.App_Dir),
                           Maintenance_Arguments(context.User_Id, context.User_Name, context.Branch,
                                                 context.School_Name));
    Load_Remark_Codes();
    // If the code is gone, nothing is selected and the message lines keep their present texts.
    // Otherwise they are fetched again, as they may have been edited under the same code.
    if (const std::optional<int> item = remarks_.Item_Of_Code(remembered)) {
        cboFEE_REMK_CODE_->setCurrentIndex(*item);
        Show_Remark_Texts();
    }
}

Status FrmKP63370::Save_Due_Date() {
    return notice::Save_Due_Date(Context().App_Dir, txtFEE_DUE_DATE_->text());
}

void FrmKP63370::cmdSELECT_Click() {
    picBrn_->Open(Class_List_Sql(Context().Branch, chkON_DUTY_->isChecked()), txtCLASS_KEY_,
                  txtCLASS_NAME_CHI_);
}

void FrmKP63370::cmdLOGO_Click() {
    // exec runs the dialog modally, so the object on the stack outlives its use.
    FrmKP63371 campus(Context().App_Dir, optTYPE_3_->isChecked(), this);
    campus.exec();
}

// Runs one builder with the form disabled and the bar shown, and undoes both when it returns. The
// builder runs within this call, so its reports may use this form directly.
NoticeResult FrmKP63370::Run_Builder(
    const std::function<NoticeResult(const NoticeInputs&, const ProgressReporter&)>& builder,
    const NoticeInputs& inputs) {
    ui::WaitCursor hourglass;
    setEnabled(false);
    // The upper end is at least 1, because Qt shows a range of 0 to 0 as a busy bar without end.
    progress_->setRange(0, std::max<int>(1, inputs.Print_Count));
    progress_->setValue(0);
    progress_->setVisible(true);
    const NoticeResult result = builder(inputs, [this](const Progress& progress) {
        // Reports without a count change the status text only and leave the bar where it is.
        if (progress.Counted()) progress_->setValue(progress.done);
        ReportStatus(progress.Shown());
    });
    progress_->setVisible(false);
    setEnabled(true);
    return result;
}

PrintRunInputs FrmKP63370::Print_Run_Inputs() const {
    PrintRunInputs inputs;
    inputs.notice = Notice_Inputs();
    inputs.txtPrintDate = txtPrintDate_->text();
    inputs.txtEMP_NAME = txtEMP_NAME_->text();
    inputs.txtTitle = txtTitle_->text();
    inputs.Notice_Title = Notice_Title_;
    return inputs;
}

// Print_Notices drives the run and reaches the form only through these callbacks, which capture
// this and are used within this call.
PrintRunOutcome FrmKP63370::Print_Run() {
    PrintRunSeams seams;
    // The reporter passed in is left unused, because Run_Builder supplies its own, which moves the
    // bar as well as the status text.
    seams.build = [this](const NoticeInputs& inputs, const ProgressReporter&) {
        return Run_Builder(
            [](const NoticeInputs& in, const ProgressReporter& progress) {
                return Run_Notice_Builder(in, progress);
            },
            inputs);
    };
    seams.ask_margins = [this] { return Show_Page_Margins(this); };
    seams.save_due_date = [this] { return Save_Due_Date(); };
    seams.status = [this](const Progress& progress) { ReportStatus(progress.Shown()); };
    // Qt stacks override cursors, so each call with true needs one with false to bring the normal
    // cursor back.
    seams.hourglass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    const PrintRunOutcome outcome = Print_Notices(Print_Run_Inputs(), seams, *CrystalReport1_);
    // Kept for the next run, which receives it through Print_Run_Inputs.
    Notice_Title_ = outcome.Notice_Title;
    return outcome;
}

void FrmKP63370::mnuPrint_Click() { Print_Run(); }

}  // namespace kp::notice
