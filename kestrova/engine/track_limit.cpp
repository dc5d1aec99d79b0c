/*
 * Cuts a track list down to a pool's limits on count, seconds and bytes, and combines that with
 * sorting. apply_limit visits positions in list order, or in shuffled order when the pool limits
 * before sorting, summing each track's value until the bound is passed. limit_and_sort decides
 * whether the limits run before or after sort_tracks.
 */
#include "kestrova/engine/track_limit.h"

#include <numeric>
#include <utility>
#include <vector>

#include "host/core_api.h"
#include "host/random.h"
#include "kestrova/engine/track_length.h"
#include "kestrova/engine/track_sort.h"

namespace kestrova {

namespace {

double track_value(const orvex::metadb_handle* track, LimitKind kind) {
    switch (kind) {
        case LimitKind::tracks:
            return 1.0;
        case LimitKind::seconds:
            return counted_length(track);
        case LimitKind::bytes:
            return double(track->get_filestats().size);
    }
    return 0.0;
}

// Every step draws from the whole range, as the visiting order has always been made.
void shuffle_positions(std::vector<uint32_t>& order) {
    auto random = orvex::standard_api_create_t<orvex::random_number_generator>();
    random->seed(orvex::timestamp_counter_low());
    const uint32_t n = uint32_t(order.size());
    // Each swap draws its partner from all n positions, not only from i onwards.
    for (uint32_t i = 0; i < n; ++i) std::swap(order[i], order[random->random(n)]);
}

}  // namespace

void apply_limit(const Pool& pool, orvex::metadb_handle_list& tracks, uint64_t limit, LimitKind kind) {
    const size_t n = tracks.get_count();
    if (limit == 0 || n == 0) return;
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    if (!pool.limit_after_sort) shuffle_positions(order);

    const double bound = double(limit);
    double sum = 0.0;
    orvex::metadb_handle_list kept;
    for (uint32_t position : order) {
        orvex::metadb_handle* track = tracks[position];
        sum += track_value(track, kind);
        // The first track that pushes the sum past the bound ends the walk, even when later,
        // smaller tracks would fit. Example: a limit of 10 seconds with lengths 4, 7, 2 keeps only
        // the first track.
        if (bound < sum) break;
        kept.add_item(track);
    }
    // The kept tracks are in visiting order, so a shuffled walk also leaves the list shuffled.
    tracks.swap(kept);
}

void apply_pool_limits(const Pool& pool, orvex::metadb_handle_list& tracks) {
    apply_limit(pool, tracks, pool.track_limit, LimitKind::tracks);
    // Minutes become seconds, so 90 minutes gives a bound of 5400.
    apply_limit(pool, tracks, uint32_t(pool.minute_limit * 60u), LimitKind::seconds);
    // A shift by 20 turns megabytes into bytes, so 3 gives 3,145,728.
    apply_limit(pool, tracks, pool.megabyte_limit << 20, LimitKind::bytes);
}

void limit_and_sort(const Pool& pool, orvex::metadb_handle_list& tracks) {
    if (!pool.limit_after_sort) apply_pool_limits(pool, tracks);
    if (!pool.sort_expression.empty()) sort_tracks(tracks, pool.sort_expression.c_str());
    if (pool.limit_after_sort) apply_pool_limits(pool, tracks);
}

}  // namespace kestrova
