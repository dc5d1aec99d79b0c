#pragma once
// Running one pool into a playlist.
#include <cstdint>

#include "host/metadb.h"

namespace kestrova {

// Runs pool `pool_index` of `pools` into `playlist` (~0u: the playlist active now) and
// appends the result after its last item, unselected. True when the run reached the
// insertion and the host accepted it.
bool run_pool(uint32_t pool_index, uint32_t playlist);

// Removes from `candidates` (in ascending identity order) every track that `targets`
// holds, keeping the order of the rest; one binary search per target track.
void exclude_tracks(orvex::metadb_handle_list& candidates, const orvex::metadb_handle_list& targets);

}  // namespace kestrova
