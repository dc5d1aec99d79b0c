#pragma once
// Adding from all pools, drawn by priority, and deferring a top-up decision to a task.
#include <cstdint>

#include "host/main_thread.h"

namespace kestrova {

// Draws pools by priority among those not yet tried and runs them into `playlist`
// (~0u: the active playlist at each run) until one run succeeds; at most one attempt per pool.
void run_all_pools(uint32_t playlist);

// A pool index drawn with probability priority / sum among the pools not excluded in the
// current call of run_all_pools, or ~0u when none can be drawn.
uint32_t pick_pool_by_priority();

// Posts an AddPoolMainThreadCallback for `playlist`; the fill rule decides when it runs.
void post_autoadd_check(uint32_t playlist);

class AddPoolMainThreadCallback : public orvex::main_thread_callback {
public:
    explicit AddPoolMainThreadCallback(uint32_t playlist) : playlist_(playlist) {}
    void callback_run() override;
    uint32_t playlist() const { return playlist_; }

private:
    uint32_t playlist_;
};

}  // namespace kestrova
