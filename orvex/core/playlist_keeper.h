#pragma once
// Takes the host's playlists into their stored form (orvex/core/playlist_file.h) and back.
#include "orvex/core/playlist_file.h"

namespace orvex::core {

class PlaylistManager;

// The playlists as they are now: names, items in order, the active one and the order.
StoredPlaylists capture_playlists(PlaylistManager& playlists);

// Adds the stored playlists after any that exist, with tracks of their own (one store for
// all of them, freed with the last item that holds one), and makes the stored active one
// active and the stored order the order in force. An order this host does not know is
// left as it is.
void restore_playlists(PlaylistManager& playlists, const StoredPlaylists& stored);

}  // namespace orvex::core
