#pragma once
// SIGTERM and SIGINT end the statements that are running, not only the listening: the signal's
// thread raises the stop, which interrupts every registered database session, and a session
// started afterwards refuses to run anything.

#include <atomic>
#include <mutex>
#include <vector>

namespace kp::service {

class Interruptible {
public:
    // Ends the statement running in another thread, if any; safe to call from any thread.
    virtual void Interrupt() = 0;

protected:
    ~Interruptible() = default;
};

class StopSignal {
public:
    void Raise();
    bool Raised() const { return raised_.load(std::memory_order_relaxed); }

    // A session registers while it may run statements; Remove before it is destroyed.
    void Add(Interruptible* session);
    void Remove(Interruptible* session);

private:
    std::atomic<bool> raised_{false};
    std::mutex mutex_;
    std::vector<Interruptible*> sessions_;
};

}  // namespace kp::service
