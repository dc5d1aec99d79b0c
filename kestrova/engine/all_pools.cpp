/*
 * Runs the pools into a playlist by repeated weighted draws, and posts main-thread tasks that
 * apply the fill rule later. A static flag vector, reset at the start of each run_all_pools call,
 * keeps a pool whose run failed out of later draws in that call. Between calls the vector still
 * holds the flags of the last call, so pick_pool_by_priority sees those.
 */
#include "kestrova/engine/all_pools.h"

#include <vector>

#include "host/core_api.h"
#include "host/playlist.h"
#include "host/random.h"
#include "kestrova/engine/autoadd.h"
#include "kestrova/engine/run_pool.h"
#include "kestrova/model/settings.h"

namespace kestrova {

namespace {

// One flag per pool whose run failed during the current call of run_all_pools. Cleared,
// not freed, at the start of every call.
std::vector<char>& excluded_pools() {
    static std::vector<char> excluded;
    return excluded;
}

bool is_excluded(size_t index) {
    const auto& excluded = excluded_pools();
    return index < excluded.size() && excluded[index];
}

}  // namespace

uint32_t pick_pool_by_priority() {
    const size_t count = pools.get_count();
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        if (!is_excluded(i)) sum += pools[i].priority;

    auto random = orvex::standard_api_create_t<orvex::random_number_generator>();
    random->seed(orvex::timestamp_counter_low());
    const uint32_t v = random->random(sum);

    uint32_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (is_excluded(i)) continue;
        total += pools[i].priority;
        // The first pool whose running total exceeds the draw wins. With priorities 3, 0 and 5,
        // draws 0 to 2 pick pool 0 and draws 3 to 7 pick pool 2, while the zero-priority pool is
        // never picked.
        if (total > v) return uint32_t(i);
    }
    return orvex::infinite32;
}

void run_all_pools(uint32_t playlist) {
    auto& excluded = excluded_pools();
    excluded.assign(pools.get_count(), 0);
    const size_t attempts = pools.get_count();
    for (size_t a = 0; a < attempts; ++a) {
        const uint32_t k = pick_pool_by_priority();
        if (k == orvex::infinite32) continue;
        if (run_pool(k, playlist)) return;
        // A failed pool is flagged so that the next draw in this call leaves it out.
        excluded[k] = 1;
    }
}

void post_autoadd_check(uint32_t playlist) {
    orvex::service_ptr_t<orvex::main_thread_callback> task = orvex::make_service<AddPoolMainThreadCallback>(playlist);
    orvex::standard_api_create_t<orvex::main_thread_callback_manager>()->add_callback(task);
}

void AddPoolMainThreadCallback::callback_run() { check_fill_rule(playlist_); }

}  // namespace kestrova
