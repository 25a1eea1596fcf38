#pragma once
// The progress line of a run whose standard error is a terminal: each step the engines report
// (the notice builders' "資料查詢中... n/Print_Count", the export's steps) rewrites one line in
// place, and the line is ended by a newline before any message and when the run is done. When
// standard error is not a terminal (a pipe, a file, a log) nothing is written, so what a script
// captures stays as it was.

#include "shared/base/messages.h"
#include "shared/base/progress.h"

#include <QString>

#include <chrono>

namespace kp::batch {

class TerminalProgress {
public:
    TerminalProgress();
    // Ends the line and gives the message road back.
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The reporter for the engines; a step without words ends the line.
    ProgressReporter Reporter();

private:
    void Show(const Progress& progress);
    void Draw(const Progress& progress);
    void End_Line();

    bool terminal_ = false;
    Progress drawn_;         // what the line shows
    qsizetype columns_ = 0;  // the columns it takes
    Progress latest_;        // the last step reported, drawn or not
    std::chrono::steady_clock::time_point drawn_at_;
    MessageSink previous_;
};

}  // namespace kp::batch
