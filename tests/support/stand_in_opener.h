#pragma once
// A stand-in for the desktop's opener: an xdg-open script in a folder of its own, put first on
// PATH while the object lives, that notes every file it is asked to open and ends with the
// exit status given (0 as when a program took the file; 3 as xdg-open's "no method
// available").

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace kp::test {

class StandInOpener {
public:
    explicit StandInOpener(int exit_status);
    ~StandInOpener();
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    bool Ready() const { return ready_; }
    // The files asked for, in order.
    QStringList Opened() const;

private:
    QTemporaryDir folder_;
    QByteArray previous_path_;
    bool ready_ = false;
};

}  // namespace kp::test
