#pragma once
// frmKP64480 "學生應收費用查詢", the one window of KP64480: the fee month, the classes and fee
// kinds chosen through the code picker panel, and "查詢", which runs the receivable export.
// The result is not shown in the window: it is saved as a workbook and opened in the
// desktop's spreadsheet program.

#include "query/engine/receivable_criteria.h"
#include "shared/ui/main_shell.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kp::ui {
class CodePicker;
}

namespace kp::query {

class FrmKP64480 : public ui::MainShell {
    Q_OBJECT
public:
    explicit FrmKP64480(QWidget* parent = nullptr);

    // The load sequence: centre the form, fill the month list (the current month selected),
    // record the design layout.
    void Form_Load();

    // The spreadsheet's column letters of a column number (1 → "A", 256 → "IV"; empty text
    // outside 1 … 256).
    QString Get_Excel_Col(std::int16_t column) const;

    // Whether a saved workbook is opened in the desktop's spreadsheet program (the default);
    // off for tests.
    void Set_Opens_Workbook(bool opens) { opens_workbook_ = opens; }

    // The criteria of the next query, as the controls hold them.
    ReceivableCriteria Criteria() const;

    // "..." beside 班級 (index 0) or 費用種類 (index 1): the code picker panel for that
    // criterion.
    void cmdSELECT_Click(int index);
    // "查詢": the receivable export in the format that KP64480.ini beside the program chooses,
    // with the form disabled while it runs. Returns the path of the saved workbook, or empty
    // text when none was saved.
    QString cmdQuery_Click();

    // Which criterion the open panel serves: 0 classes, 1 fee kinds.
    int Picker_Target() const { return picker_target_; }

    QFrame* Frame1() const { return frame1_; }
    QGroupBox* Frame2() const { return frame2_; }
    QComboBox* cboFEE_YM_ST() const { return cboFEE_YM_ST_; }
    QPushButton* cmdSELECT(int index) const { return cmdSELECT_[index]; }
    QLineEdit* txtCLASS_KEY() const { return txtCLASS_KEY_; }
    QPlainTextEdit* txtCLASS_NAME_CHI() const { return txtCLASS_NAME_CHI_; }
    QLineEdit* txtFEE_KIND() const { return txtFEE_KIND_; }
    QPlainTextEdit* txtFEE_KIND_DESC() const { return txtFEE_KIND_DESC_; }
    QPushButton* cmdQuery() const { return cmdQuery_; }
    ui::CodePicker* picBrn() const { return picBrn_; }

protected:
    // 清畫面: empties every text box (the hidden key boxes too) and the month.
    void mnuClear_Click() override;
    void mnuQuery_Click() override { cmdQuery_Click(); }

private:
    void Build_Controls();
    // Disables (true) or enables what the clerk could start another run from.
    void Set_Busy(bool busy);

    QFrame* frame1_;
    QGroupBox* frame2_;
    QComboBox* cboFEE_YM_ST_;
    QPushButton* cmdSELECT_[2];
    QLineEdit* txtCLASS_KEY_;
    QPlainTextEdit* txtCLASS_NAME_CHI_;
    QLineEdit* txtFEE_KIND_;
    QPlainTextEdit* txtFEE_KIND_DESC_;
    QPushButton* cmdQuery_;
    ui::CodePicker* picBrn_;
    int picker_target_ = 0;
    bool opens_workbook_ = true;
};

}  // namespace kp::query
