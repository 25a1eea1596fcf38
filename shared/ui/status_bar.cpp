/*
 * Shows a message, today's date and the Caps Lock and Num Lock lamps in four panels. The date
 * keeps itself current through a timer that Show_Today starts again each time it runs. The lamps
 * follow key events and program activation, seen through a filter on the whole application; an
 * enabled label means the lock is on.
 */
#include "status_bar.h"

#include "platform/widgets/lock_keys.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>

namespace kp::ui {
namespace {

QLabel* New_Panel(const QString& text, QWidget* parent) {
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setMargin(1);
    return panel;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent),
      message_(New_Panel(QString(), this)),
      date_(New_Panel(QString(), this)),
      caps_(New_Panel(QStringLiteral("CAPS"), this)),
      num_(New_Panel(QStringLiteral("NUM"), this)) {
    setObjectName(QStringLiteral("stbStatus"));
    setSizeGripEnabled(false);
    // Otherwise a long message would set the label's minimum width and could force the window
    // wider.
    message_->setMinimumWidth(1);
    message_->setTextFormat(Qt::PlainText);
    addWidget(message_, 1);
    addPermanentWidget(date_);
    addPermanentWidget(caps_);
    addPermanentWidget(num_);

    midnight_.setSingleShot(true);
    connect(&midnight_, &QTimer::timeout, this, &StatusBar::Show_Today);
    Show_Today();

    // Both lamps start as off, which is how they stay if the lock state cannot be read.
    caps_->setEnabled(false);
    num_->setEnabled(false);
    Refresh_Lock_Keys();
    qApp->installEventFilter(this);
}

QLabel* StatusBar::Panel(int index) const {
    switch (index) {
        case 0:
            return message_;
        case 1:
            return date_;
        case 2:
            return caps_;
        case 3:
            return num_;
        default:
            return nullptr;
    }
}

QString StatusBar::Format_Date(const QDate& date) {
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

// Writes the date and sets the timer for the next change. At 23:59:30 there are 30000 ms left, so
// it starts with 31000.
void StatusBar::Show_Today() {
    const QDateTime now = QDateTime::currentDateTime();
    date_->setText(Format_Date(now.date()));
    const QDateTime next_day(now.date().addDays(1), QTime(0, 0));
    // A second past midnight, so that a timer firing a little early still sees the new day.
    midnight_.start(static_cast<int>(now.msecsTo(next_day)) + 1000);
}

// When the platform gives no state the lamps are left as they are, so what eventFilter has toggled
// is kept.
void StatusBar::Refresh_Lock_Keys() {
    if (const auto states = platform::Read_Lock_Keys()) {
        caps_->setEnabled(states->caps_lock);
        num_->setEnabled(states->num_lock);
    }
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // A key event passes the filter once per receiver on its way up: take it at the focus
        // widget, or at the window when nothing has the focus.
        QWidget* focus = QApplication::focusWidget();
        const bool first_receiver = focus ? watched == focus : watched->isWindowType();
        if (first_receiver) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock) {
                if (platform::Read_Lock_Keys()) {
                    Refresh_Lock_Keys();
                } else if (type == QEvent::KeyPress) {
                    // With no state to read, the lamp is flipped instead. Only the press counts,
                    // or the release would flip it back.
                    QLabel* lamp = key == Qt::Key_CapsLock ? caps_ : num_;
                    lamp->setEnabled(!lamp->isEnabled());
                }
            }
        }
    } else if (type == QEvent::ApplicationStateChange && watched == qApp &&
               QGuiApplication::applicationState() == Qt::ApplicationActive) {
        // The locks may have been switched while another program had the keyboard, and those key
        // events did not come here.
        Refresh_Lock_Keys();
    }
    // The filter only watches: the base returns false, so the event still goes on to its receiver.
    return QStatusBar::eventFilter(watched, event);
}

}  // namespace kp::ui
