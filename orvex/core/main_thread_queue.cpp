/*
 * Queues main-thread tasks under a mutex and runs them one at a time in posting order, popping
 * each under the lock and running it outside the lock so that tasks may post more.
 */
#include "orvex/core/main_thread_queue.h"

namespace orvex::core {

void MainThreadQueue::add_callback(const service_ptr_t<main_thread_callback>& task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(task);
    }
    // Called outside the lock, so a wake-up that posts or drains does not deadlock on the mutex.
    if (wakeup_) wakeup_();
}

bool MainThreadQueue::drain(size_t run_limit) {
    error_.clear();
    for (size_t done = 0;; ++done) {
        service_ptr_t<main_thread_callback> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return true;
            if (done == run_limit) {
                error_ = "main-thread tasks still queued after " + std::to_string(run_limit) +
                         " runs: a task keeps posting new tasks";
                return false;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        ++runs_;
        task->callback_run();
    }
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace orvex::core
