// The worker threads behind a run of one-page PDFs.

#include "platform/report/pdf_file_pool.h"

#include "platform/report/page_painter.h"
#include "platform/report/pdf_exporter.h"

#include <QThread>

#include <algorithm>
#include <cassert>

namespace kp::report {

PdfFilePool::PdfFilePool(const Document& doc, int threads)
    : doc_(doc), max_waiting_(std::size_t(std::max(threads, 1)) * 2) {
    for (int i = 0; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { Work(); });
}

PdfFilePool::~PdfFilePool() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

int PdfFilePool::Threads_For_This_Machine() {
    // Each worker holds its own copy of the faces' tables, about 20 MB: four are four times
    // as fast as one, and eight only half as fast again for twice the memory.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

Status PdfFilePool::Write(const QString& path, Page page) {
    std::unique_lock lock(mutex_);
    job_taken_.wait(lock, [this] { return failure_ || queue_.size() < max_waiting_; });
    if (failure_) return *failure_;
    queue_.push_back(Job{path, std::move(page)});
    lock.unlock();
    job_ready_.notify_one();
    return {};
}

Status PdfFilePool::Finish() {
    std::unique_lock lock(mutex_);
    job_taken_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
    if (failure_) return *failure_;
    return {};
}

void PdfFilePool::Work() {
    PagePainter painter;  // its fonts and shaped texts are this thread's own
    std::unique_lock lock(mutex_);
    for (;;) {
        job_ready_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, nothing left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (failure_ || closing_) {
            job_taken_.notify_all();
            continue;  // the run has failed or was given up: nothing more is started
        }
        ++writing_;
        lock.unlock();
        const Status written = Write_Pdf(
            doc_, job.path, 1, [&job](int) -> Expected<Page> { return std::move(job.page); }, {},
            &painter);
        lock.lock();
        --writing_;
        assert(writing_ >= 0);
        if (!written && !failure_) failure_ = written.error();
        job_taken_.notify_all();
    }
}

}  // namespace kp::report
