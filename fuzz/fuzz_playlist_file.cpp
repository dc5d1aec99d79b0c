// Stored playlists of any shape: decoding answers playlists or a reason, never more than the
// bytes can hold, and what it accepts encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orvex/core/playlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    orvex::core::StoredPlaylists playlists;
    std::string problem;
    if (orvex::core::PlaylistFile::decode(bytes, playlists, problem)) {
        const auto back = orvex::core::PlaylistFile::encode(playlists);
        if (std::string_view(reinterpret_cast<const char*>(back.data()), back.size()) != bytes) __builtin_trap();
    } else if (problem.empty() || !playlists.playlists.empty()) {
        __builtin_trap();
    }
    return 0;
}
