/*
 * Parks one counted reference in a queued main-thread task whose run releases it, so the last
 * release happens later on the main thread instead of inside the caller.
 */
#include "quenby/display/deferred_release.h"

#include "quenby/display/callback_guard.h"

namespace quenby {

namespace {

class DeferredRelease : public orvex::main_thread_callback {
public:
    void callback_run() override { held.release(); }
    orvex::service_ptr_t<orvex::service_base> held;
};

}  // namespace

bool release_later(orvex::service_base* reference) {
    bool queued = guarded("deferred release", [&] {
        auto queue = orvex::standard_api_create_t<orvex::main_thread_callback_manager>();
        auto task = orvex::make_service<DeferredRelease>();
        task->held.attach(reference);
        try {
            queue->add_callback(orvex::service_ptr_t<orvex::main_thread_callback>(task.get_ptr()));
        } catch (...) {
            (void)task->held.detach();
            // Detaching without releasing leaves the reference with the caller, as the header
            // promises, before the error is rethrown to guarded.
            throw;
        }
    });
    return queued;
}

}  // namespace quenby
