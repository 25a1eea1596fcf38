#pragma once
// The progress line of a run whose standard error is a terminal: each status text the engines
// report (the notice builders' "資料查詢中... n/Print_Count", the export's steps) rewrites one
// line in place, and the line is ended by a newline before any message and when the run is
// done. When standard error is not a terminal (a pipe, a file, a log) nothing is written, so
// what a script captures stays as it was.

#include "shared/base/messages.h"

#include <QString>

#include <chrono>
#include <functional>

namespace kp::batch {

class TerminalProgress {
public:
    TerminalProgress();
    // Ends the line and gives the message road back.
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The status callback for the engines; empty text ends the line.
    std::function<void(const QString&)> Reporter();

private:
    void Show(const QString& text);
    void Draw(const QString& text);
    void End_Line();

    bool terminal_ = false;
    QString drawn_;        // the text on the line
    qsizetype columns_ = 0;  // the columns it takes
    QString latest_;       // the last text reported, drawn or not
    std::chrono::steady_clock::time_point drawn_at_;
    MessageSink previous_;
};

}  // namespace kp::batch
