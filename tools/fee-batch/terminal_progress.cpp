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

ProgressReporter TerminalProgress::Reporter() {
    return [this](const Progress& progress) { Show(progress); };
}

void TerminalProgress::Show(const Progress& progress) {
    if (!terminal_) return;
    if (progress.text.isEmpty()) {
        End_Line();
        return;
    }
    latest_ = progress;
    const auto now = std::chrono::steady_clock::now();
    // A new step is drawn at once, the count of a step a few times a second.
    if (drawn_.text.isEmpty() || progress.text != drawn_.text || now - drawn_at_ >= kRedrawInterval)
        Draw(progress);
}

void TerminalProgress::Draw(const Progress& progress) {
    const QString text = progress.Shown();
    const qsizetype columns = Columns(text);
    // Blanks over what is left of a longer line before.
    const QString blanks(std::max<qsizetype>(0, columns_ - columns), QLatin1Char(' '));
    std::fprintf(stderr, "\r%s", (text + blanks).toUtf8().constData());
    std::fflush(stderr);
    drawn_ = progress;
    columns_ = columns;
    drawn_at_ = std::chrono::steady_clock::now();
}

void TerminalProgress::End_Line() {
    if (latest_.text.isEmpty()) return;
    if (latest_.Shown() != drawn_.Shown()) Draw(latest_);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    latest_ = {};
    drawn_ = {};
    columns_ = 0;
}

}  // namespace kp::batch
