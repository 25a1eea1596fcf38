#pragma once
// The campus-information form: the campus's remark lines, header lines and title typed over a
// picture of a sample receipt, where each prints. Opened modally from the notice form; left
// only by "存檔離開", which saves into REMK.TXT and closes.

#include "notice/engine/campus_lines.h"

#include <QDialog>
#include <QLineEdit>

#include <array>

namespace kp::notice {

class FrmKP63371 : public QDialog {
    Q_OBJECT
public:
    // app_dir: where REMK.TXT lives. show_title: the main form's optTYPE_3 is chosen.
    FrmKP63371(const QString& app_dir, bool show_title, QWidget* parent = nullptr);

    // Writes the eight boxes to REMK.TXT when the file exists. Returns what
    // Save_Campus_Lines returns.
    Status Save_Campus_Info();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Command4_Click();
    CampusLines Boxes() const;

    QString app_dir_;
    std::array<QLineEdit*, 3> remarks_{};
    std::array<QLineEdit*, 4> heads_{};
    QLineEdit* title_ = nullptr;
};

}  // namespace kp::notice
