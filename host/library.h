/*
 * Declares the library service and its extension: the base reports whether the library is enabled,
 * and the extension adds filling a metadb_handle_list with every library track.
 */
#pragma once
#include "host/metadb.h"
#include "host/service.h"

namespace orvex {

class library_manager : public service_base {
    ORVEX_SERVICE_CLASS(library_manager, "{FEBD85B5-C12D-45B5-B55D-0D3F432B0C6B}")
public:
    virtual bool is_library_enabled() = 0;
};

class library_manager_v2 : public library_manager {
    ORVEX_EXTENSION(library_manager_v2, library_manager, "{33DC0F1F-16F0-4E27-A703-63577235B01C}")
public:
    // Appends every library track, in ascending identity order.
    virtual void get_all_items(metadb_handle_list& out) = 0;
};

}  // namespace orvex
