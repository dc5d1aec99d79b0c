#pragma once
// A track's length as the engine adds it up.
#include <cmath>

#include "host/metadb.h"

namespace kestrova {

// Seconds a track counts towards a sum of lengths: a length that is not finite or not
// positive counts 0, so one bad value cannot turn a whole sum into nonsense.
inline double counted_length(const orvex::metadb_handle* track) {
    const double length = track->get_length();
    return std::isfinite(length) && length > 0 ? length : 0.0;
}

}  // namespace kestrova
