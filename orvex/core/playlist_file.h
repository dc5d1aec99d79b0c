#pragma once
// The stored form of the host's playlists: their names and items in order, the active
// playlist and the playback order. Each item carries what its track shows (path, length,
// size and metadata), so the playlists come back whole whatever the library holds.
//
// Layout, little-endian: magic "ORVXPLS1", a 64-bit checksum of everything after it, then
// the active index (u32, 0xFFFFFFFF for none), the order's name, the playlist count and per
// playlist its name, item count and items (path, length as a double, size as u64, field
// count, then name and value per field). Texts are a u32 byte count and UTF-8 bytes.
// Decoding never trusts the bytes: a count is checked against what is left before anything
// is reserved, and a form that does not check out is refused whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::core {

struct StoredItem {
    std::string path;
    double length = 0;
    uint64_t size = 0;
    std::vector<std::pair<std::string, std::string>> meta;

    friend bool operator==(const StoredItem&, const StoredItem&) = default;
};

struct StoredPlaylist {
    std::string name;
    std::vector<StoredItem> items;

    friend bool operator==(const StoredPlaylist&, const StoredPlaylist&) = default;
};

struct StoredPlaylists {
    static constexpr uint32_t no_active = 0xFFFFFFFF;
    uint32_t active = no_active;
    std::string order;
    std::vector<StoredPlaylist> playlists;

    friend bool operator==(const StoredPlaylists&, const StoredPlaylists&) = default;
};

class PlaylistFile {
public:
    static std::vector<uint8_t> encode(const StoredPlaylists& playlists);
    // False, with a reason for a person, when `bytes` are not a whole stored form.
    static bool decode(std::string_view bytes, StoredPlaylists& out, std::string& problem);
};

}  // namespace orvex::core
