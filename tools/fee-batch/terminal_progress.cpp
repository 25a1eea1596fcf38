#include "terminal_progress.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kp::batch {
namespace {

bool Stderr_Is_Terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// A builder reports every student; the terminal needs no more than a few lines a second.
constexpr std::chrono::milliseconds kRedrawInterval{100};

// What a text takes on a terminal: a Chinese character two columns, as in code page 950.
qsizetype Columns(const QString& text) { return codepage::To_Cp950(text).size(); }

// The text before its running count, "資料查詢中... " of "資料查詢中... 12/300": a new step
// is drawn at once.
QString Step_Of(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isDigit() || text[end - 1] == u'/')) --end;
    return text.left(end);
}

}  // namespace

TerminalProgress::TerminalProgress() : terminal_(Stderr_Is_Terminal()) {
    if (!terminal_) return;
    previous_ = Set_Message_Sink([this](const Message& m) {
        End_Line();
        previous_(m);
    });
}

TerminalProgress::~TerminalProgress() {
    if (!terminal_) return;
    End_Line();
    Set_Message_Sink(std::move(previous_));
}

std::function<void(const QString&)> TerminalProgress::Reporter() {
    return [this](const QString& text) { Show(text); };
}

void TerminalProgress::Show(const QString& text) {
    if (!terminal_) return;
    if (text.isEmpty()) {
        End_Line();
        return;
    }
    latest_ = text;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_.isEmpty() || Step_Of(text) != Step_Of(drawn_) || now - drawn_at_ >= kRedrawInterval)
        Draw(text);
}

void TerminalProgress::Draw(const QString& text) {
    const qsizetype columns = Columns(text);
    // Blanks over what is left of a longer line before.
    const QString blanks(std::max<qsizetype>(0, columns_ - columns), QLatin1Char(' '));
    std::fprintf(stderr, "\r%s", (text + blanks).toUtf8().constData());
    std::fflush(stderr);
    drawn_ = text;
    columns_ = columns;
    drawn_at_ = std::chrono::steady_clock::now();
}

void TerminalProgress::End_Line() {
    if (latest_.isEmpty()) return;
    if (latest_ != drawn_) Draw(latest_);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    latest_.clear();
    drawn_.clear();
    columns_ = 0;
}

}  // namespace kp::batch
