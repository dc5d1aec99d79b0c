#pragma once
// The playback orders, in the order the playlist manager lists them.
#include <cstdint>

namespace orvex::core {

enum class PlaybackOrder : uint32_t {
    default_order = 0,
    repeat_playlist,
    repeat_track,
    random,
    shuffle_tracks,
    shuffle_albums,
    shuffle_folders,
};

inline constexpr uint32_t playback_order_count = 7;

// "Default", "Repeat (playlist)", ...; null for an index out of range.
const char* playback_order_name(uint32_t index);

}  // namespace orvex::core
