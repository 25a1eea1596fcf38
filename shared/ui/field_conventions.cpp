/*
 * Filters the events of each field given to Watch: a focus gain queues the selection of its text,
 * and a key press first runs the status callback and is then either turned into a Tab or passed
 * on.
 */
#include "field_conventions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace kp::ui {
namespace {

// Moves the focus on as the Tab key would, so the form's own tab order decides.
void Send_Tab(QObject* field, bool forward) {
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    // The event is handled before sendEvent returns, so it can live on the stack. It passes
    // through the same filter again, which runs the status callback once more and then lets the
    // Tab through.
    QCoreApplication::sendEvent(field, &tab);
}

}  // namespace

void Select_All_On_Entry(QLineEdit* box) {
    QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
}

FieldConventions::FieldConventions(std::function<void()> clear_status, QObject* parent)
    : QObject(parent), clear_status_(std::move(clear_status)) {}

void FieldConventions::Watch(QWidget* field) { field->installEventFilter(this); }

bool FieldConventions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) Select_All_On_Entry(edit);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    if (clear_status_) clear_status_();
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
            Send_Tab(watched, false);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Send_Tab(watched, true);
            return true;
        default:
            return false;
    }
}

}  // namespace kp::ui
