#pragma once
// The status bar stbStatus of a main form: panel 1 the message text, panel 2 today's date,
// panels 3 and 4 the Caps Lock and Num Lock lamps (lit when on, greyed when off).
//
// The date follows midnight. The lamps are read from the window system where it tells
// (Windows, X11) whenever a lock key is pressed or released and whenever the program becomes
// active; where it does not (the offscreen platform, Wayland) they start off and follow the
// presses of the lock keys.

#include <QDate>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace kp::ui {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QString Message() const { return message_->text(); }
    void Set_Message(const QString& text) { message_->setText(text); }

    QString Date_Text() const { return date_->text(); }
    bool Caps_Lock_Lit() const { return caps_->isEnabled(); }
    bool Num_Lock_Lit() const { return num_->isEnabled(); }

    // The four panels, left to right, for layout and looks.
    QLabel* Panel(int index) const;

    // The date as panel 2 shows it, "yyyy/MM/dd".
    static QString Format_Date(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show_Today();
    void Refresh_Lock_Keys();

    QLabel* message_;
    QLabel* date_;
    QLabel* caps_;
    QLabel* num_;
    QTimer midnight_;
};

}  // namespace kp::ui
