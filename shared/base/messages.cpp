/*
 * Passes each message to one process-wide sink, held in a function-local static so that it exists
 * before its first use. Replacing the sink hands back the old one, which is how a capture restores
 * it.
 */
#include "messages.h"

#include <cstdio>

namespace kp {
namespace {

void Write_To_Stderr(const Message& m) {
    const QByteArray line = (m.title.isEmpty() ? m.text : m.title + QStringLiteral("：") + m.text)
                                .toUtf8()
                                .replace("\r\n", " ")
                                .replace('\n', ' ');
    std::fprintf(stderr, "%s\n", line.constData());
}

// Part of the program context: one message road for the whole process.
MessageSink& Sink() {
    static MessageSink sink = Write_To_Stderr;
    return sink;
}

}  // namespace

void Show_Message(const QString& text, const QString& title, MessageIcon icon) {
    Sink()(Message{text, title, icon});
}

MessageSink Set_Message_Sink(MessageSink sink) {
    MessageSink previous = std::move(Sink());
    // Calling an empty std::function throws, so an empty sink is replaced by the stderr writer.
    Sink() = sink ? std::move(sink) : MessageSink(Write_To_Stderr);
    return previous;
}

MessageCapture::MessageCapture()
    : previous_(Set_Message_Sink([this](const Message& m) { messages_.push_back(m); })) {}

// Nested captures must end in reverse order, or an ended one would be put back as the sink.
MessageCapture::~MessageCapture() { Set_Message_Sink(std::move(previous_)); }

}  // namespace kp
