/*
 * Turns each message into a modal box and chooses at start whether boxes can be used at all. The
 * installers only hand Show_Message_Box, or null, to Set_Message_Sink; the box itself is made
 * later, for each message.
 */
#include "message_box_sink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace kp::ui {
namespace {

QMessageBox::Icon Box_Icon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            return QMessageBox::NoIcon;
    }
    // Reached only by a value outside the enumerators; such a message still shows, without an
    // icon.
    return QMessageBox::NoIcon;
}

void Show_Message_Box(const Message& message) {
    // The messages break lines with CR LF; a label wants a bare line feed.
    QString text = message.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // With no active window the parent is null and the box stands on its own.
    QMessageBox box(Box_Icon(message.icon), message.title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

MessageSink Install_Message_Box_Sink() { return Set_Message_Sink(Show_Message_Box); }

// Call it once the application object exists: before that the platform name is empty, and the
// message box would be chosen even without a screen.
MessageSink Install_Program_Message_Sink() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return Set_Message_Sink(nullptr);  // the standard-error sink
    return Install_Message_Box_Sink();
}

}  // namespace kp::ui
