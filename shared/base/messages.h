#pragma once
// The one road by which the programs tell the clerk something. The window shell installs a
// sink that shows a modal message box; fee-batch installs one that writes standard-error
// lines; tests install one that records. Until a sink is installed, messages go to stderr.

#include <QString>

#include <functional>
#include <vector>

namespace kp {

// None: a plain box with only its text and an OK button.
enum class MessageIcon { Information, Exclamation, Critical, Question, None };

struct Message {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::Information;
};

using MessageSink = std::function<void(const Message&)>;

// Shows the message through the installed sink; returns when the clerk has seen it.
void Show_Message(const QString& text, const QString& title, MessageIcon icon);

// Installs a sink and returns the one it replaces.
MessageSink Set_Message_Sink(MessageSink sink);

// Records every message shown while it lives, then puts the previous sink back.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<Message>& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    std::vector<Message> messages_;
    MessageSink previous_;
};

}  // namespace kp
