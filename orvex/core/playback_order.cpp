/*
 * Maps a playback order index to its display name, following the enum's order, or null past the
 * end.
 */
#include "orvex/core/playback_order.h"

namespace orvex::core {

const char* playback_order_name(uint32_t index) {
    static const char* const names[playback_order_count] = {
        "Default", "Repeat (playlist)", "Repeat (track)", "Random", "Shuffle (tracks)", "Shuffle (albums)", "Shuffle (folders)",
    };
    return index < playback_order_count ? names[index] : nullptr;
}

}  // namespace orvex::core
