/*
 * Filters hold a parsed query and the manager's shared ScriptValues index; a list is first offered
 * to the indexed path, and otherwise tested track by track with one Pass, so answers per stored
 * value carry along the list.
 */
#include "orvex/core/search_filter_manager.h"

namespace orvex::core {

bool SearchFilter::test(const metadb_handle* track) { return track && query_->test(TrackView(*track)); }

void SearchFilter::test_multi(const metadb_handle_list& items, bool* out) {
    const Query& query = *query_;
    // Answers false with nothing set unless the query is one indexed IS test and every track is
    // the host's own.
    if (query.test_many(items, out, *values_)) return;
    Query::Pass pass;
    // Tracks of a long list lie all over the library: each is asked for a little ahead.
    constexpr size_t ahead = 8;
    const size_t count = items.get_count();
    for (size_t i = 0; i < count; ++i) {
        if (i + ahead < count) __builtin_prefetch(items[i + ahead]);
        // Null handles test false.
        out[i] = items[i] && query.test(TrackView(*items[i]), pass);
    }
}

service_ptr_t<search_filter> SearchFilterManager::create(const char* query) { return create_ex(query, nullptr, 0); }

service_ptr_t<search_filter> SearchFilterManager::create_ex(const char* query, service_ptr_t<completion_notify>,
                                                            uint32_t) {
    // A null query parses as empty text, which the parser rejects as empty.
    auto parsed = std::make_unique<Query>(query ? query : "");
    return make_service<SearchFilter>(std::move(parsed), values_);
}

}  // namespace orvex::core
