#pragma once
// What the runner's commands need from the host's playlists and title formatting, through
// the host interfaces a component would use.
#include <cstdint>
#include <string>

#include "host/metadb.h"
#include "host/playlist.h"
#include "host/titleformat.h"

namespace orvex::app {

service_ptr_t<playlist_manager_v2> playlists();
// The playlist's index (names compare without regard to case); CommandError when none.
uint32_t playlist_by_name(const std::string& name);
std::string playlist_name(uint32_t playlist);
// CommandError when the playlist has no such item.
service_ptr_t<metadb_handle> playlist_item(uint32_t playlist, uint32_t item);
// CommandError when the script does not compile.
service_ptr_t<titleformat_object> compile_format(const std::string& script);
std::string format_track(const metadb_handle& track, const service_ptr_t<titleformat_object>& compiled);
std::string format_track(const metadb_handle& track, const std::string& script);

}  // namespace orvex::app
