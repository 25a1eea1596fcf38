#pragma once
// The code picker panel picBrn: a panel on the main form with the grid grdBrn (選擇, 代碼,
// 說明) and the buttons 全選, 全不選, 確定 and 取消, by which the clerk chooses several codes
// of one kind (classes, fee kinds) for a query criterion. The criterion lives in two boxes of
// the form: a hidden key box with the codes joined by "," and a locked description box with
// the descriptions joined by " , ".
//
// Opening fills the grid from the server, ticks the codes the key box holds, disables the
// criteria frame and shows the panel; 確定 writes the ticked codes into both boxes and
// closes; 取消 closes and leaves the boxes as they were. A click on a row with a code ticks
// or unticks it; a drag over several rows ticks them all.
//
// The panel comes hidden and at its design size (the narrower or wider variant); the form
// places it with move() and calls Open from its "..." buttons with the list query of the kind
// (Class_List_Sql, Fee_Kind_List_Sql). Its grid and buttons stand at fixed places inside it,
// so that the proportional layout scales them with the form.

#include "platform/widgets/flex_grid.h"
#include "shared/data/code_list.h"  // the list queries Open takes

#include <QFrame>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kp::ui {

// KP63370's panel is light orange and narrower; KP64480's is pink and wider.
enum class PickerVariant { Notice, Query };

// The heading format string of grdBrn for the variant.
QString Picker_Heading_Format(PickerVariant variant);

class CodePicker : public QFrame {
    Q_OBJECT
public:
    // criteria_frame is the form's Frame1, disabled while the panel is open.
    CodePicker(PickerVariant variant, QWidget* criteria_frame, QWidget* parent);

    // Opens the panel for one criterion: fills the grid from list_sql (code and description
    // in its first two columns), ticks the codes of key_box and shows the panel with the grid
    // focused. When the list query fails, shows the database's words (the form's caption as
    // title), leaves the panel closed and returns false.
    bool Open(const QString& list_sql, QLineEdit* key_box, QPlainTextEdit* description_box);

    platform::FlexGrid* grdBrn() const { return grid_; }
    QPushButton* cmdAll() const { return all_; }
    QPushButton* cmdNo() const { return none_; }
    QPushButton* cmdOk() const { return ok_; }
    QPushButton* cmdCANCEL() const { return cancel_; }

    // The handlers behind the grid and the buttons.
    void grdBrn_MouseUp();
    void cmdAll_Click() { Mark_All(QStringLiteral("v")); }
    void cmdNo_Click() { Mark_All(QString()); }
    void cmdOk_Click();
    void cmdCANCEL_Click() { Close(); }

private:
    bool Load_Grid(const QString& list_sql);
    void Tick_Keys(const QString& key_text);
    void Mark_All(const QString& mark);
    void Close();

    QPointer<QWidget> criteria_frame_;
    platform::FlexGrid* grid_;
    QPushButton* all_;
    QPushButton* none_;
    QPushButton* ok_;
    QPushButton* cancel_;
    // The boxes of the criterion the open panel serves.
    QPointer<QLineEdit> key_box_;
    QPointer<QPlainTextEdit> description_box_;
};

}  // namespace kp::ui
