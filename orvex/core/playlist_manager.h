#pragma once
// The host's playlists: named lists of tracks with a selection flag per item, the active
// and the playing playlist, the playing item and the playback order. Static playlist
// callbacks, found through the registry at each notification, are told of every change
// after it happened (items-removing comes before the removal, by its nature), each only of
// the notifications its flags subscribe to. A change that changes nothing tells nobody.
//
// Name lengths of SIZE_MAX mean zero-terminated names.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/playlist.h"
#include "orvex/core/live_object.h"
#include "orvex/core/playback_order.h"

namespace orvex::core {

class PlaylistManager : public playlist_manager_v2 {
public:
    explicit PlaylistManager(core_api& core) : core_(core) {}

    uint32_t get_playlist_count() override;
    uint32_t get_active_playlist() override;
    void set_active_playlist(uint32_t playlist) override;
    uint32_t get_playing_playlist() override;
    bool get_playing_item_location(uint32_t& playlist, uint32_t& item) override;

    uint32_t create_playlist(const char* name, size_t name_len, uint32_t position) override;
    bool remove_playlist(uint32_t playlist) override;
    bool playlist_rename(uint32_t playlist, const char* name, size_t name_len) override;
    bool playlist_get_name(uint32_t playlist, string_out& out) override;
    uint32_t find_playlist(const char* name, size_t name_len) override;

    uint32_t playlist_get_item_count(uint32_t playlist) override;
    void playlist_enum_items(uint32_t playlist, playlist_item_callback& callback, const bit_array& mask) override;
    uint32_t playlist_insert_items(uint32_t playlist, uint32_t base, const metadb_handle_list& items,
                                   const bit_array& selection) override;
    bool playlist_remove_items(uint32_t playlist, const bit_array& mask) override;

    uint32_t playback_order_get_count() override;
    const char* playback_order_get_name(uint32_t index) override;
    uint32_t playback_order_get_active() override;
    void playback_order_set_active(uint32_t index) override;

    void playlist_get_all_items(uint32_t playlist, metadb_handle_list& out) override;
    bool playlist_get_item_handle(uint32_t playlist, uint32_t item, service_ptr_t<metadb_handle>& out) override;
    void playlist_clear(uint32_t playlist) override;

    // For the player: the item that plays. The playing playlist stays set when its playing
    // item is removed (the location is then unknown); indexes follow insertions and removals.
    void set_playing(uint32_t playlist, uint32_t item);
    void clear_playing();
    bool is_item_selected(uint32_t playlist, uint32_t item) const;
    PlaybackOrder active_order() const { return order_; }

    // Counts every change of the playlists, their items, the active playlist and the order.
    uint64_t revision() const { return revision_; }
    // Told after each such change (the GUI host schedules keeping them).
    void set_change_listener(std::function<void()> listener) { on_change_ = std::move(listener); }

private:
    struct Item {
        service_ptr_t<metadb_handle> track;
        bool selected = false;
    };
    struct Playlist {
        std::string name;
        std::vector<Item> items;
    };

    bool valid(uint32_t playlist) const { return playlist < playlists_.size(); }
    template <class F>
    void notify(uint32_t flag, F&& call);
    void changed();

    core_api& core_;
    std::vector<Playlist> playlists_;
    uint32_t active_ = infinite32;
    uint32_t playing_playlist_ = infinite32;
    uint32_t playing_item_ = infinite32;
    PlaybackOrder order_ = PlaybackOrder::default_order;
    uint64_t revision_ = 0;
    std::function<void()> on_change_;
    LiveObject live_;
};

}  // namespace orvex::core
