#pragma once
// The keyboard manners of the forms' typing fields: the whole text is selected when a field
// gets the focus; any key clears the status message; Up and Down move to the previous and
// next control in tab order (as Shift+Tab and Tab would), Enter to the next; those keys go no
// further. Other keys behave normally.

#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace kp::ui {

// Selects the whole text of a box that has just got the focus, once the focus change has
// settled: a click into the box would otherwise put the caret at the mouse and undo it.
void Select_All_On_Entry(QLineEdit* box);

class FieldConventions : public QObject {
    Q_OBJECT
public:
    // clear_status runs on every key pressed in a watched field.
    explicit FieldConventions(std::function<void()> clear_status, QObject* parent = nullptr);

    // Starts watching a field (a QLineEdit for the selection on focus; the keys work on any
    // widget that passes Tab on to the focus chain).
    void Watch(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> clear_status_;
};

}  // namespace kp::ui
