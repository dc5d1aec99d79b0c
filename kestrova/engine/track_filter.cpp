#include "kestrova/engine/track_filter.h"

#include <memory>

#include "host/core_api.h"
#include "host/search_filter.h"

namespace kestrova {

namespace {

// Any failure of the host's filter construction, whatever its kind, means "no filter".
orvex::service_ptr_t<orvex::search_filter> make_filter(const char* query) {
    try {
        auto manager = orvex::standard_api_create_t<orvex::search_filter_manager_v2>();
        auto notify = orvex::make_service<orvex::completion_notify_dummy>();
        return manager->create_ex(query, notify, 0);
    } catch (...) {
        return nullptr;
    }
}

// The filter's answer for every track, or null when no filter can be built.
std::unique_ptr<bool[]> match_mask(const orvex::metadb_handle_list& tracks, const char* query) {
    auto filter = make_filter(query);
    if (!filter) return nullptr;
    std::unique_ptr<bool[]> keep(new bool[tracks.get_count() + 1]());
    filter->test_multi(tracks, keep.get());
    return keep;
}

}  // namespace

bool validate_query(const char* query) { return make_filter(query).is_valid(); }

bool filter_tracks(orvex::metadb_handle_list& tracks, const char* query) {
    const auto keep = match_mask(tracks, query);
    if (!keep) return false;
    tracks.filter_mask(keep.get());
    return true;
}

bool select_tracks(const orvex::metadb_handle_list& tracks, const char* query, orvex::metadb_handle_list& out) {
    const auto keep = match_mask(tracks, query);
    if (!keep) return false;
    for (size_t i = 0; i < tracks.get_count(); ++i)
        if (keep[i]) out.add_item(tracks[i]);
    return true;
}

}  // namespace kestrova
