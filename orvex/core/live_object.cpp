/*
 * Counts live objects: the members' counter plus the tracks TrackStore reports as referenced.
 */
#include "orvex/core/live_object.h"

#include "orvex/core/track.h"

namespace orvex::core {

long LiveObject::count() noexcept {
    return counter().load(std::memory_order_relaxed) + TrackStore::referenced_tracks();
}

}  // namespace orvex::core
