#include "worker_pool.h"

namespace kp::service {
namespace {
thread_local ReadOnlyDatabase* current_database = nullptr;
}

WorkerPool::WorkerPool(int workers, QString connect_string, std::chrono::seconds timeout,
                       StopSignal& stop)
    : connect_string_(std::move(connect_string)), timeout_(timeout), stop_(stop) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Shut_Down(); }

void WorkerPool::Enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ++waiting_;
    }
    wake_.notify_one();
}

void WorkerPool::Shut_Down() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}

ReadOnlyDatabase& WorkerPool::Current_Database() { return *current_database; }

void WorkerPool::Work() {
    ReadOnlyDatabase database(connect_string_, timeout_, &stop_);
    current_database = &database;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            --idle_;
            if (tasks_.empty()) break;  // stopping, and every accepted connection is served
            task = std::move(tasks_.front());
            tasks_.pop_front();
            --waiting_;
        }
        task();
    }
    current_database = nullptr;
}

}  // namespace kp::service
