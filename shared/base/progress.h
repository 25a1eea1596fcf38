#pragma once
// How a long operation tells its progress to whoever shows it: the form's status bar and
// progress bar, fee-batch's terminal line. The count travels as numbers beside the words, so
// that nobody reads it back out of a text.

#include <QString>

#include <functional>

namespace kp {

struct Progress {
    int done = 0;   // steps done, from 1; with total, 0 for a step that has no count
    int total = 0;  // steps in all
    QString text;   // the step's words ("資料查詢中... "); empty: the operation is over

    bool Counted() const { return done != 0 || total != 0; }
    // The status-bar text: the words, then "done/total" when counted ("資料查詢中... 3/10").
    QString Shown() const {
        return Counted() ? text + QString::number(done) + QLatin1Char('/') + QString::number(total)
                         : text;
    }
};

// Takes each step as it happens; an empty reporter takes nothing.
using ProgressReporter = std::function<void(const Progress&)>;

// Reports through reporter when there is one.
inline void Report(const ProgressReporter& reporter, const Progress& progress) {
    if (reporter) reporter(progress);
}

}  // namespace kp
