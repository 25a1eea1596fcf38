#pragma once
// The service's worker threads. Each worker owns one read-only database connection, made in
// that thread and closed when the thread ends, because a Qt SQL connection may only be used
// by the thread that made it. The gate hands every whole request to the pool.

#include "service/read_only_database.h"
#include "service/stop_signal.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kp::service {

class WorkerPool {
public:
    WorkerPool(int workers, QString connect_string, std::chrono::seconds timeout, StopSignal& stop);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Enqueue(std::function<void()> task);
    // Whether a task waits that no idle worker is there to take; without taking the lock, so
    // that it may be asked often.
    bool Has_Waiting() const {
        return waiting_.load(std::memory_order_relaxed) > idle_.load(std::memory_order_relaxed);
    }
    // Runs the tasks given so far, then ends the threads.
    void Shut_Down();

    // The connection of the worker thread that calls; only valid inside a task.
    static ReadOnlyDatabase& Current_Database();

private:
    void Work();

    QString connect_string_;
    std::chrono::seconds timeout_;
    StopSignal& stop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<int> waiting_{0};  // tasks_.size(), for Has_Waiting
    std::atomic<int> idle_{0};     // workers waiting for a task
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kp::service
