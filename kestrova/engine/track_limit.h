#pragma once
// Cutting a track list to a limit in tracks, seconds or bytes.
#include <cstdint>

#include "host/metadb.h"
#include "kestrova/model/pool.h"

namespace kestrova {

enum class LimitKind { tracks, seconds, bytes };

// Keeps tracks while their summed value stays within `limit` and stops at the first one
// that would exceed it. Unless the pool limits after sorting, the tracks are visited in a
// random order, so the kept tracks are a random selection. A limit of 0 changes nothing.
void apply_limit(const Pool& pool, orvex::metadb_handle_list& tracks, uint64_t limit, LimitKind kind);

// The pool's three limits, in the order tracks, seconds, bytes.
void apply_pool_limits(const Pool& pool, orvex::metadb_handle_list& tracks);

// Limits and sorts a list as the pool's flags say: limits first unless the pool limits
// after sorting, then the sort when there is a sort expression.
void limit_and_sort(const Pool& pool, orvex::metadb_handle_list& tracks);

}  // namespace kestrova
