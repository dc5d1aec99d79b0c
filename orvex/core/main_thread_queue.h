#pragma once
// Tasks posted to the main thread. The host's loop (or the headless runner, after each
// command) drains the queue; each task runs once and is released right after its run.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "host/main_thread.h"
#include "orvex/core/live_object.h"

namespace orvex::core {

class MainThreadQueue : public main_thread_callback_manager {
public:
    static constexpr size_t default_run_limit = 100000;

    // Safe from any thread. Calls the wake-up, when one is set, after queueing the task.
    void add_callback(const service_ptr_t<main_thread_callback>& task) override;

    // Told (on the posting thread) that a task was queued: the GUI host posts itself a
    // message so that its loop drains the queue. Set it before other threads post.
    void set_wakeup(std::function<void()> wakeup) { wakeup_ = std::move(wakeup); }

    // Runs queued tasks, including those the tasks post, until the queue is empty (true).
    // After `run_limit` runs with tasks still queued it stops and answers false, leaving
    // the rest queued and the reason in error(): a task that keeps posting tasks.
    // A task that throws is released and its error passes to the caller.
    bool drain(size_t run_limit = default_run_limit);

    size_t pending() const;
    uint64_t runs() const { return runs_; }
    const std::string& error() const { return error_; }

private:
    mutable std::mutex mutex_;
    std::deque<service_ptr_t<main_thread_callback>> tasks_;
    uint64_t runs_ = 0;
    std::string error_;
    std::function<void()> wakeup_;
    LiveObject live_;
};

}  // namespace orvex::core
