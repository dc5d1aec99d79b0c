#pragma once
// The host's search-filter manager and the filters it makes (the language is described
// in search_query.h).
#include <memory>

#include "host/search_filter.h"
#include "orvex/core/live_object.h"
#include "orvex/core/search_query.h"

namespace orvex::core {

class SearchFilter : public search_filter {
public:
    SearchFilter(std::unique_ptr<Query> query, std::shared_ptr<Query::ScriptValues> values)
        : query_(std::move(query)), values_(std::move(values)) {}

    bool test(const metadb_handle* track) override;
    void test_multi(const metadb_handle_list& items, bool* out) override;

private:
    std::unique_ptr<Query> query_;
    std::shared_ptr<Query::ScriptValues> values_;
    LiveObject live_;
};

class SearchFilterManager : public search_filter_manager_v2 {
public:
    // Both throw exception_invalid_query when the query does not parse. The notification
    // is never called: a filter depends on nothing that changes.
    service_ptr_t<search_filter> create(const char* query) override;
    service_ptr_t<search_filter> create_ex(const char* query, service_ptr_t<completion_notify> notify,
                                           uint32_t flags) override;

private:
    // The values of the last script tested on a long list, for the next filter on that list.
    std::shared_ptr<Query::ScriptValues> values_ = std::make_shared<Query::ScriptValues>();
};

}  // namespace orvex::core
