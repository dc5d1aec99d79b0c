/*
 * Fills a playlist from one pool. run_pool takes every library item and narrows it by the pool's
 * filter query. It can then drop tracks already in the target playlist, build the groups through
 * GroupRun, and limit and sort the whole result unless that was done per group, before appending
 * it. exclude_tracks needs `candidates` in ascending pointer order, so one binary search per
 * target finds its duplicate. TrackCollector and playlist_tracks copy a playlist's items into a
 * list for that check.
 */
#include "kestrova/engine/run_pool.h"

#include <algorithm>
#include <memory>

#include "host/bit_array.h"
#include "host/core_api.h"
#include "host/library.h"
#include "host/playlist.h"
#include "kestrova/engine/group.h"
#include "kestrova/engine/track_filter.h"
#include "kestrova/engine/track_limit.h"
#include "kestrova/model/settings.h"

namespace kestrova {

namespace {

class TrackCollector final : public orvex::playlist_item_callback {
public:
    explicit TrackCollector(orvex::metadb_handle_list& out) : out_(out) {}
    bool on_item(size_t, orvex::metadb_handle* track, bool) override {
        out_.add_item(track);
        return true;
    }

private:
    orvex::metadb_handle_list& out_;
};

orvex::metadb_handle_list playlist_tracks(orvex::playlist_manager& manager, uint32_t playlist) {
    orvex::metadb_handle_list tracks;
    TrackCollector collector(tracks);
    manager.playlist_enum_items(playlist, collector, orvex::bit_array_true());
    return tracks;
}

}  // namespace

void exclude_tracks(orvex::metadb_handle_list& candidates, const orvex::metadb_handle_list& targets) {
    const size_t n = candidates.get_count();
    // One flag per candidate, all true at first. The extra element keeps the array non-empty when
    // `candidates` is empty, and only positions matched exactly by a target turn false.
    std::unique_ptr<bool[]> keep(new bool[n + 1]);
    std::fill_n(keep.get(), n + 1, true);
    const auto first = candidates.begin();
    const auto last = candidates.end();
    for (orvex::metadb_handle* track : targets) {
        // std::less gives a total order even for unrelated pointers. The search only finds a match
        // when `candidates` is sorted by that same order.
        auto found = std::lower_bound(first, last, track, std::less<const orvex::metadb_handle*>());
        if (found != last && *found == track) keep[size_t(found - first)] = false;
    }
    candidates.filter_mask(keep.get());
}

bool run_pool(uint32_t pool_index, uint32_t playlist) {
    if (pool_index >= pools.get_count()) return false;
    auto manager = orvex::standard_api_create_t<orvex::playlist_manager_v2>();
    // infinite32 stands for the active playlist; when no playlist is active the next check ends
    // the run.
    if (playlist == orvex::infinite32) playlist = manager->get_active_playlist();
    if (playlist == orvex::infinite32) return false;
    const Pool& pool = pools[pool_index];

    orvex::metadb_handle_list candidates;
    orvex::standard_api_create_t<orvex::library_manager_v2>()->get_all_items(candidates);
    if (!pool.filter_expression.empty()) {
        // A query the host cannot turn into a filter, or one that matches nothing, ends the run
        // with nothing inserted.
        if (!filter_tracks(candidates, pool.filter_expression.c_str()) || candidates.is_empty()) return false;
    }
    if (pool.exclude_target_tracks) {
        exclude_tracks(candidates, playlist_tracks(*manager, playlist));
        if (candidates.is_empty()) return false;
    }

    orvex::metadb_handle_list result;
    GroupRun groups(pool);
    // Stopping once the values are used up spares a huge group_count billions of empty calls.
    for (uint32_t g = 0; g < pool.group_count && (g == 0 || groups_left(pool)); ++g)
        groups.add_group(g, candidates, result);
    // When each group was already limited and sorted on its own, the combined result is left as it
    // is.
    if (!pool.sort_limit_each_group) limit_and_sort(pool, result);

    // The insertion is counted as failed when the host answers infinite32. bit_array_false leaves
    // the new items unselected.
    return manager->playlist_insert_items(playlist, orvex::infinite32, result, orvex::bit_array_false()) !=
           orvex::infinite32;
}

}  // namespace kestrova
