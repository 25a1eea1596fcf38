#pragma once
// frmPageMargins "邊界設定": the modal dialog in which the clerk keeps the template's margins
// or enters four margins in centimetres. Every showing starts from the design state (default
// ticked, boxes "0.00" and disabled); the answer is read with Margin_Result() after exec().

#include "notice/print/page_margins.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kp::notice {

class FrmPageMargins : public QDialog {
    Q_OBJECT
public:
    explicit FrmPageMargins(QWidget* parent = nullptr);

    // Entry 0 "OK" after "確定"; all entries empty after "取消" or closing the window.
    const MarginResult& Margin_Result() const { return result_; }

    QLineEdit* txtTop() const { return boxes_[0]; }
    QLineEdit* txtLeft() const { return boxes_[1]; }
    QLineEdit* txtRight() const { return boxes_[2]; }
    QLineEdit* txtBottom() const { return boxes_[3]; }
    QCheckBox* chkDefault() const { return chkDefault_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chkDefault_Click();
    void cmdOK_Click();
    MarginTexts Texts() const;

    QLineEdit* boxes_[4] = {};
    QCheckBox* chkDefault_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    MarginResult result_;
};

// Shows the dialog modally over parent and returns its Margin_Result.
MarginResult Show_Page_Margins(QWidget* parent);

}  // namespace kp::notice
