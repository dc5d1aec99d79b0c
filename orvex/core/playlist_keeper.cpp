/*
 * Converts between the playlist manager's live playlists and the StoredPlaylists form.
 * capture_playlists reads names, items, the active index and the order name through the manager's
 * calls, turning each track into a StoredItem. restore_playlists works in two stages: it first
 * builds every track in one TrackStore, in playlist order, and only then creates the playlists and
 * inserts the tracks, walking them in that same order.
 */
#include "orvex/core/playlist_keeper.h"

#include <vector>

#include "host/bit_array.h"
#include "host/metadb.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/track.h"

namespace orvex::core {

namespace {

StoredItem stored_item(const metadb_handle& track) {
    StoredItem item;
    item.path = track.get_path();
    item.length = track.get_length();
    item.size = track.get_filestats().size;
    // Only tracks that Track::of recognises carry metadata; any other track leaves meta empty.
    if (const Track* own = Track::of(&track)) item.meta = own->meta();
    return item;
}

}  // namespace

StoredPlaylists capture_playlists(PlaylistManager& playlists) {
    StoredPlaylists out;
    out.active = playlists.get_active_playlist();
    // An active index beyond the playlists, such as the manager's none value, is stored as
    // no_active.
    if (out.active >= playlists.get_playlist_count()) out.active = StoredPlaylists::no_active;
    out.order = playlists.playback_order_get_name(playlists.playback_order_get_active());
    const uint32_t count = playlists.get_playlist_count();
    out.playlists.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        StoredPlaylist& list = out.playlists[i];
        string8 name;
        playlists.playlist_get_name(i, name);
        list.name = name.str();
        metadb_handle_list items;
        playlists.playlist_get_all_items(i, items);
        list.items.reserve(items.size());
        for (size_t j = 0; j < items.size(); ++j) list.items.push_back(stored_item(*items[j]));
    }
    return out;
}

void restore_playlists(PlaylistManager& playlists, const StoredPlaylists& stored) {
    size_t total = 0;
    for (const StoredPlaylist& list : stored.playlists) total += list.items.size();
    auto* store = new TrackStore();
    // A file in several places is one track, as it is in the library.
    std::vector<size_t> index_of;
    index_of.reserve(total);
    metadb_handle_list tracks;
    try {
        // If anything throws here, the handler still calls give_up before letting the exception go
        // on.
        store->reserve(total);
        for (const StoredPlaylist& list : stored.playlists)
            for (const StoredItem& item : list.items)
                index_of.push_back(store->add(item.path, item.length, item.size, item.meta));
        store->finish();
        // The playlists' references keep the store alive once it is given up.
        tracks.reserve(total);
        for (size_t i : index_of) tracks.add_item(store->track(i));
    } catch (...) {
        store->give_up();
        throw;
    }
    store->give_up();

    // Stored indexes count from here, since the new playlists go after the existing ones; e.g.
    // with 2 existing, a stored active of 1 becomes 3.
    const uint32_t first = playlists.get_playlist_count();
    size_t next = 0;
    for (const StoredPlaylist& list : stored.playlists) {
        // create_playlist clamps infinite32 to the count, so each playlist is appended.
        const uint32_t index = playlists.create_playlist(list.name.data(), list.name.size(), infinite32);
        metadb_handle_list items;
        items.reserve(list.items.size());
        // tracks holds every item of every playlist in file order, so next picks up where the
        // previous playlist ended.
        for (size_t i = 0; i < list.items.size(); ++i) items.add_item(tracks[next++]);
        // All items are inserted unselected.
        playlists.playlist_insert_items(index, 0, items, bit_array_false());
    }
    if (stored.active != StoredPlaylists::no_active) playlists.set_active_playlist(first + stored.active);
    // Names are compared exactly, case included.
    for (uint32_t i = 0; i < playlists.playback_order_get_count(); ++i)
        if (stored.order == playlists.playback_order_get_name(i)) playlists.playback_order_set_active(i);
}

}  // namespace orvex::core
