#pragma once
// One-page PDFs written on worker threads, each worker with a painter of its own. Writing a
// file is mostly Qt embedding the fonts, work that depends on nothing but the file, so a run
// of many files goes as fast as the machine has cores. At most a few files wait at a time, so
// memory does not grow with the run.
//
// Invariants: every file given before the first failure is written or failed; no file is
// started after a failure is known, nor once the pool is being destroyed; the workers have
// ended when it is.

#include "platform/core/expected.h"
#include "platform/report/document.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kp::report {

class PdfFilePool {
public:
    // `threads` workers (at least one) write pages of `doc`, which must outlive the pool.
    PdfFilePool(const Document& doc, int threads);
    ~PdfFilePool();
    PdfFilePool(const PdfFilePool&) = delete;
    PdfFilePool& operator=(const PdfFilePool&) = delete;

    // Hands a page over to be written to `path`; waits while enough are waiting. Fails with
    // the first failure of a file when one is known, and takes nothing more after it.
    Status Write(const QString& path, Page page);

    // Waits until every file given is written; the first failure when there was one.
    Status Finish();

    // The workers a run gets on this machine.
    static int Threads_For_This_Machine();

private:
    struct Job {
        QString path;
        Page page;
    };
    void Work();

    const Document& doc_;
    std::mutex mutex_;
    std::condition_variable job_ready_;  // a job was queued, or the pool is closing
    std::condition_variable job_taken_;  // room in the queue, or a job ended
    std::deque<Job> queue_;
    std::size_t max_waiting_;
    int writing_ = 0;  // jobs taken and not yet ended
    bool closing_ = false;
    std::optional<Error> failure_;
    std::vector<std::thread> workers_;
};

}  // namespace kp::report
