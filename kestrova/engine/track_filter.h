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

}  // namespace kestrova
