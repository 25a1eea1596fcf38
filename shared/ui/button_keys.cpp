#include "button_keys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace kp::ui {
namespace {

// Sees the keys that the window's children left unhandled on their way up to the window.
class EnterPresses : public QObject {
public:
    explicit EnterPresses(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        // Keys go to the window's focus widget, so that is where this one was left unhandled.
        auto* button = qobject_cast<QPushButton*>(window_->focusWidget());
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    }

private:
    QWidget* window_;
};

}  // namespace

void Enter_Presses_Focused_Button(QWidget* window) {
    window->installEventFilter(new EnterPresses(window));
}

}  // namespace kp::ui
