/*
 * Thin wrappers over the host's playlist manager and title-format compiler that turn the host's
 * failure signals (a not-found index, a false return, an empty pointer) into CommandError naming
 * what was asked for. Each call fetches the playlist manager afresh through playlists().
 */
#include "orvex/app/playlist_access.h"

#include "host/core_api.h"
#include "host/titleformat.h"
#include "orvex/app/command_words.h"

namespace orvex::app {

service_ptr_t<playlist_manager_v2> playlists() { return standard_api_create_t<playlist_manager_v2>(); }

uint32_t playlist_by_name(const std::string& name) {
    uint32_t index = playlists()->find_playlist(name.data(), name.size());
    // find_playlist answers infinite32 when no playlist has that name.
    if (index == infinite32) throw CommandError("no playlist: " + name);
    return index;
}

std::string playlist_name(uint32_t playlist) {
    string8 name;
    playlists()->playlist_get_name(playlist, name);
    return name.str();
}

service_ptr_t<metadb_handle> playlist_item(uint32_t playlist, uint32_t item) {
    service_ptr_t<metadb_handle> track;
    // A false return and an empty handle both count as a missing item; the message names the
    // playlist through playlist_name.
    if (!playlists()->playlist_get_item_handle(playlist, item, track) || !track.is_valid())
        throw CommandError("no item " + std::to_string(item) + " in playlist " + playlist_name(playlist));
    return track;
}

service_ptr_t<titleformat_object> compile_format(const std::string& script) {
    service_ptr_t<titleformat_object> compiled;
    if (!standard_api_create_t<titleformat_compiler>()->compile(compiled, script.c_str()) || !compiled.is_valid())
        throw CommandError("invalid title format: " + script);
    return compiled;
}

std::string format_track(const metadb_handle& track, const service_ptr_t<titleformat_object>& compiled) {
    string8 out;
    track.format_title(nullptr, out, compiled, nullptr);
    return out.str();
}

// Compiles on every call; a caller formatting many tracks can compile once and use the overload
// above.
std::string format_track(const metadb_handle& track, const std::string& script) {
    return format_track(track, compile_format(script));
}

}  // namespace orvex::app
