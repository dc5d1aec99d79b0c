#pragma once
// Keeping the tracks of a list that match a search query.
#include <string>

#include "host/metadb.h"

namespace kestrova {

// True when the host can build a search filter from `query`.
bool validate_query(const char* query);

// Keeps exactly the tracks matching `query`, in order, and answers true; answers false and
// leaves the list as it was when no filter can be built from the query.
bool filter_tracks(orvex::metadb_handle_list& tracks, const char* query);

// Appends to `out` the tracks of `tracks` that match `query`, in order, and answers true;
// answers false and appends nothing when no filter can be built from the query.
bool select_tracks(const orvex::metadb_handle_list& tracks, const char* query, orvex::metadb_handle_list& out);

}  // namespace kestrova
