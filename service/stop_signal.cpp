#include "stop_signal.h"

#include <algorithm>

namespace kp::service {

void StopSignal::Raise() {
    raised_ = true;
    std::lock_guard lock(mutex_);
    for (Interruptible* session : sessions_) session->Interrupt();
}

void StopSignal::Add(Interruptible* session) {
    std::lock_guard lock(mutex_);
    sessions_.push_back(session);
}

void StopSignal::Remove(Interruptible* session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
}

}  // namespace kp::service
