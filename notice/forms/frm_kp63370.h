#pragma once
// frmKP63370 "學生繳費通知單列印", the notice program's main form: the fee month and the
// criteria, the student query into the grid grdKP63370 where the clerk ticks students, the
// printed-form options and the texts that go on the notices (due date, notice messages, the
// fee-category heading, the special edition's fields). It gathers what the notice builders
// and the print run read; the query and the builders themselves run headless in the engine.
//
// The controls carry the names the clerk's world knows them by (object names), at design
// size in pixels of 15 twips; the shell's proportional layout scales them when the window
// grows.

#include "notice/engine/notice_builders.h"
#include "notice/engine/notice_inputs.h"
#include "notice/engine/student_query.h"
#include "notice/form_logic/print_options.h"
#include "notice/form_logic/remark_codes.h"
#include "notice/print/print_run.h"
#include "shared/ui/main_shell.h"

#include <QDate>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kp::platform {
class FlexGrid;
}
namespace kp::report {
class ReportEngine;
}
namespace kp::ui {
class CodePicker;
}

namespace kp::notice {

class FrmKP63370 : public ui::MainShell {
    Q_OBJECT
public:
    explicit FrmKP63370(QWidget* parent = nullptr);
    ~FrmKP63370() override;

    // The load sequence; today is the day the month list and the print date are taken from.
    void Form_Load(const QDate& today = QDate::currentDate());

    // The student query of cmdQuery, mnuQuery and the toolbar key "Query".
    void cmdQuery_Click();
    void cmdSel_All_Click();
    void cmdSel_None_Click();
    // The mouse-up marking of a grid: a click toggles the mark of its row, a drag over rows
    // marks them all and clears none; row 0 is never marked.
    void Toggle_Grid_Mark(platform::FlexGrid* grid, int column);

    // The notice messages: the code list from KPC09, and the ten lines of the chosen code.
    void Load_Remark_Codes();
    void Show_Remark_Texts();
    // Label4 "☆通知訊息：": runs kp69930, then reloads the codes and selects the same code.
    void Label4_Click();
    // Shows the message controls that the chosen printed form uses.
    void Arrange_Print_Options();
    // DUE_DATE.TXT gets the due date; fails with the file's words.
    Status Save_Due_Date();

    // What the builders read, captured from the controls.
    NoticeInputs Notice_Inputs() const;
    StudentCriteria Student_Criteria() const;
    PrintedFormOptions Printed_Form_Options() const;
    std::vector<GridRow> Grid_Rows() const;

    // The print run's inputs: the builders' and the special edition's, with Notice_Title.
    PrintRunInputs Print_Run_Inputs() const;
    // The print run of 列印 on the form's report engine; the outcome for those who ask.
    PrintRunOutcome Print_Run();
    report::ReportEngine& CrystalReport1() { return *CrystalReport1_; }
    const QString& Notice_Title() const { return Notice_Title_; }

    // Runs a builder with the form disabled, the hourglass, and progress in panel 1 and in
    // the progress bar beside it.
    NoticeResult Run_Builder(
        const std::function<NoticeResult(const NoticeInputs&, const ProgressReporter&)>& builder,
        const NoticeInputs& inputs);

    platform::FlexGrid* grdKP63370() const { return grid_; }
    QProgressBar* Progress_Bar() const { return progress_; }
    ui::CodePicker* picBrn() const { return picBrn_; }

protected:
    void mnuClear_Click() override;
    void mnuQuery_Click() override { cmdQuery_Click(); }
    void mnuPrint_Click() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build_Controls();
    void Build_Criteria(QWidget* frame);
    void Build_Messages(QWidget* frame);
    void Build_Special_Edition(QWidget* frame);
    void Connect_Events();

    void cboFEE_YM_ST_Click();
    void cboFEE_YM_ST_LostFocus();
    void Date_LostFocus(QLineEdit* box, const QString& message);
    void Ordinary_Form_Click(bool upright_shown);
    void Special_Form_Click();
    void cmdSELECT_Click();
    void cmdLOGO_Click();
    void Empty_Grid();
    void Show_Query_Error(const QString& message);

    RemarkList remarks_;
    QString Notice_Title_;  // line 8 of REMK.TXT, as the three-part builder last read it
    std::unique_ptr<report::ReportEngine> CrystalReport1_;

    QFrame* Frame1_ = nullptr;
    QRadioButton* optTYPE_1_ = nullptr;
    QRadioButton* optTYPE_2_ = nullptr;
    QRadioButton* optTYPE_3_ = nullptr;
    QRadioButton* optTYPE_4_ = nullptr;
    QRadioButton* optTYPE_5_ = nullptr;
    QCheckBox* chkTYPE_5_ = nullptr;
    QCheckBox* chkFEE_WAY_1_ = nullptr;
    QCheckBox* chkFEE_WAY_2_ = nullptr;
    QCheckBox* chkPREPAY_ = nullptr;
    QRadioButton* optTOGETHER_Y_ = nullptr;
    QRadioButton* optTOGETHER_N_ = nullptr;
    QRadioButton* chkON_DUTY_ = nullptr;
    QRadioButton* chkOFF_DUTY_ = nullptr;
    QComboBox* cboFEE_YM_ST_ = nullptr;
    QLineEdit* txtFEE_YM_ST_ = nullptr;
    QLineEdit* txtCLASS_KEY_ = nullptr;
    QPlainTextEdit* txtCLASS_NAME_CHI_ = nullptr;
    QPushButton* cmdSELECT_0_ = nullptr;
    QLineEdit* txtNAME_CHI_ = nullptr;
    QLineEdit* txtSTUD_NO_ = nullptr;
    QLineEdit* txtCONT_TEL_H_1_ = nullptr;
    QPushButton* cmdQuery_ = nullptr;
    platform::FlexGrid* grid_ = nullptr;
    QPushButton* cmdSel_All_ = nullptr;
    QPushButton* cmdSel_None_ = nullptr;

    QGroupBox* Frame4_ = nullptr;
    QPushButton* cmdLOGO_ = nullptr;
    QLabel* labhead_ = nullptr;
    QComboBox* cboHEAD_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLineEdit* txtFEE_DUE_DATE_ = nullptr;
    QLabel* Label4_ = nullptr;
    QComboBox* cboFEE_REMK_CODE_ = nullptr;
    QGroupBox* Frame6_ = nullptr;
    std::array<QLineEdit*, 10> txtFEE_REMK_DESC_{};

    QGroupBox* frmII_ = nullptr;
    QRadioButton* optTYPE_II_1_ = nullptr;
    QRadioButton* optTYPE_II_2_ = nullptr;
    QLineEdit* txtEMP_NAME_ = nullptr;
    QLineEdit* txtPrintDate_ = nullptr;
    QLabel* Label9_ = nullptr;
    QLineEdit* txtTitle_ = nullptr;

    ui::CodePicker* picBrn_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

}  // namespace kp::notice
