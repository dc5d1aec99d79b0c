#pragma once
// Search filters built from query texts.
#include <cstdint>

#include "host/metadb.h"
#include "host/service.h"

namespace orvex {

class search_filter : public service_base {
    ORVEX_SERVICE_CLASS(search_filter, "{8D3E61B2-5C07-4A9F-B41D-2E96F07C1A83}")
public:
    virtual bool test(const metadb_handle* track) = 0;
    // out[i] := whether items[i] matches, for every item.
    virtual void test_multi(const metadb_handle_list& items, bool* out) = 0;
};

// Told when something a filter depends on changes. The components pass one that does nothing.
class completion_notify : public service_base {
    ORVEX_SERVICE_CLASS(completion_notify, "{4F2A9D18-B6C3-47E5-9A01-D8E3C5B7F692}")
public:
    virtual void on_completion(uint32_t code) = 0;
};

class completion_notify_dummy : public completion_notify {
public:
    void on_completion(uint32_t) override {}
};

class search_filter_manager : public service_base {
    ORVEX_SERVICE_CLASS(search_filter_manager, "{AD0BAA03-EBD4-4A72-A0A7-9803A9E1E4F4}")
public:
    // Throws exception_invalid_query (with a message) when the query does not parse.
    virtual service_ptr_t<search_filter> create(const char* query) = 0;
};

class search_filter_manager_v2 : public search_filter_manager {
    ORVEX_EXTENSION(search_filter_manager_v2, search_filter_manager, "{AC62A380-7771-4DC9-8A26-414139B43EE2}")
public:
    virtual service_ptr_t<search_filter> create_ex(const char* query, service_ptr_t<completion_notify> notify,
                                                   uint32_t flags) = 0;
};

}  // namespace orvex
