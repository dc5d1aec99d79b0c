/*
 * Tests MainThreadQueue: callbacks queued with add_callback run only when drain is called, in
 * posting order, and are released after running. Task wraps a std::function and holds a
 * LiveObject, so comparing LiveObject::count() before and after shows whether the queue still
 * holds tasks. Tasks posted during a drain run in that same drain. A run limit stops endless
 * reposting and reports an error string. An exception from one task leaves the later tasks queued
 * for the next drain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orvex/core/live_object.h"
#include "orvex/core/main_thread_queue.h"

namespace orvex::core {
namespace {

class Task : public main_thread_callback {
public:
    explicit Task(std::function<void()> run) : run_(std::move(run)) {}
    void callback_run() override { run_(); }

private:
    std::function<void()> run_;
    // Makes every Task show up in LiveObject::count(), which the tests use to detect tasks still
    // referenced.
    LiveObject live_;
};

service_ptr_t<main_thread_callback> task(std::function<void()> run) { return make_service<Task>(std::move(run)); }

TEST(MainThreadQueue, TasksRunOnceInOrderAndAreReleased) {
    auto queue = make_service<MainThreadQueue>();
    long before = LiveObject::count();
    std::vector<int> order;
    queue->add_callback(task([&] { order.push_back(1); }));
    queue->add_callback(task([&] { order.push_back(2); }));
    EXPECT_TRUE(order.empty());  // nothing runs inside add_callback
    EXPECT_EQ(queue->pending(), 2u);
    EXPECT_TRUE(queue->drain());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The count returning to its earlier value means both tasks were released once they had run.
    EXPECT_EQ(LiveObject::count(), before);
    // Draining an empty queue succeeds and runs nothing again.
    EXPECT_TRUE(queue->drain());
    EXPECT_EQ(order.size(), 2u);
}

TEST(MainThreadQueue, TasksPostedByTasksRunInTheSameDrain) {
    auto queue = make_service<MainThreadQueue>();
    std::vector<std::string> log;
    queue->add_callback(task([&] {
        log.push_back("outer");
        queue->add_callback(task([&] {
            log.push_back("inner");
            queue->add_callback(task([&] { log.push_back("innermost"); }));
        }));
    }));
    queue->add_callback(task([&] { log.push_back("second"); }));
    EXPECT_TRUE(queue->drain());
    // Nested posts go to the back of the queue. "second" was already queued when "outer" posted
    // "inner", and "innermost", posted by "inner", comes last, all within one drain call.
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "second", "inner", "innermost"}));
    EXPECT_EQ(queue->pending(), 0u);
}

TEST(MainThreadQueue, RunawayPostingIsReportedInsteadOfHanging) {
    auto queue = make_service<MainThreadQueue>();
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        queue->add_callback(task(again));
    };
    queue->add_callback(task(again));
    // Every run posts a replacement, so the queue never empties. drain(1000) stops after 1000
    // runs, returns false, and leaves exactly the one just-posted task queued.
    EXPECT_FALSE(queue->drain(1000));
    EXPECT_EQ(runs, 1000);
    EXPECT_EQ(queue->pending(), 1u);
    EXPECT_NE(queue->error().find("still queued after 1000 runs"), std::string::npos);
    // With no argument, drain uses default_run_limit, so the same runaway posting adds that many
    // more runs.
    EXPECT_FALSE(queue->drain());
    EXPECT_EQ(runs, 1000 + int(MainThreadQueue::default_run_limit));
}

TEST(MainThreadQueue, ThrowingTaskIsReleasedAndTheRestStaysQueued) {
    auto queue = make_service<MainThreadQueue>();
    long before = LiveObject::count();
    bool second = false;
    queue->add_callback(task([] { throw std::runtime_error("boom"); }));
    queue->add_callback(task([&] { second = true; }));
    EXPECT_THROW(queue->drain(), std::runtime_error);
    // Only the thrown task was released, and the second task is still held, so one more live
    // object than before remains.
    EXPECT_EQ(LiveObject::count(), before + 1);
    EXPECT_FALSE(second);
    EXPECT_TRUE(queue->drain());
    EXPECT_TRUE(second);
}

}  // namespace
}  // namespace orvex::core
