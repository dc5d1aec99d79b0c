#pragma once
// The host's playlists and their notifications. Playlist and item indexes are unsigned
// 32-bit; ~0u (pfc_infinite) means none.
#include <cstddef>
#include <cstdint>

#include "host/bit_array.h"
#include "host/metadb.h"
#include "host/service.h"
#include "host/string_out.h"

namespace orvex {

constexpr uint32_t infinite32 = ~uint32_t(0);

// Called once per enumerated item; answer false to stop.
class playlist_item_callback {
public:
    virtual bool on_item(size_t index, metadb_handle* track, bool selected) = 0;

protected:
    ~playlist_item_callback() = default;
};

class playlist_manager : public service_base {
    ORVEX_SERVICE_CLASS(playlist_manager, "{D8D51855-D79D-49B8-97A8-065785FA2426}")
public:
    virtual uint32_t get_playlist_count() = 0;
    virtual uint32_t get_active_playlist() = 0;
    virtual void set_active_playlist(uint32_t playlist) = 0;
    virtual uint32_t get_playing_playlist() = 0;
    // False when nothing plays from a playlist.
    virtual bool get_playing_item_location(uint32_t& playlist, uint32_t& item) = 0;

    virtual uint32_t create_playlist(const char* name, size_t name_len, uint32_t position) = 0;  // ~0u: at the end
    virtual bool remove_playlist(uint32_t playlist) = 0;
    virtual bool playlist_rename(uint32_t playlist, const char* name, size_t name_len) = 0;
    virtual bool playlist_get_name(uint32_t playlist, string_out& out) = 0;
    virtual uint32_t find_playlist(const char* name, size_t name_len) = 0;  // case-insensitive; ~0u if none

    virtual uint32_t playlist_get_item_count(uint32_t playlist) = 0;
    virtual void playlist_enum_items(uint32_t playlist, playlist_item_callback& callback, const bit_array& mask) = 0;
    // Inserts at `base` (~0u: after the last item). Answers the index of the first inserted
    // item, or ~0u when the playlist does not exist.
    virtual uint32_t playlist_insert_items(uint32_t playlist, uint32_t base, const metadb_handle_list& items,
                                           const bit_array& selection) = 0;
    virtual bool playlist_remove_items(uint32_t playlist, const bit_array& mask) = 0;

    virtual uint32_t playback_order_get_count() = 0;
    virtual const char* playback_order_get_name(uint32_t index) = 0;
    virtual uint32_t playback_order_get_active() = 0;
    virtual void playback_order_set_active(uint32_t index) = 0;
};

class playlist_manager_v2 : public playlist_manager {
    ORVEX_EXTENSION(playlist_manager_v2, playlist_manager, "{CEA7B49E-ACF2-4EA2-9986-950A56A2C0EF}")
public:
    virtual void playlist_get_all_items(uint32_t playlist, metadb_handle_list& out) = 0;
    virtual bool playlist_get_item_handle(uint32_t playlist, uint32_t item, service_ptr_t<metadb_handle>& out) = 0;
    virtual void playlist_clear(uint32_t playlist) = 0;
};

// Static services told of playlist changes, after each change, by subscription flags.
class playlist_callback_static : public service_base {
    ORVEX_SERVICE_CLASS(playlist_callback_static, "{242D9341-211A-4637-A69F-F6684B52F9D6}")
public:
    enum : uint32_t {
        flag_on_items_added = 1 << 0,
        flag_on_items_reordered = 1 << 1,
        flag_on_items_removing = 1 << 2,
        flag_on_items_removed = 1 << 3,
        flag_on_playlist_activate = 1 << 4,
        flag_on_playlist_created = 1 << 5,
        flag_on_playlists_removed = 1 << 6,
        flag_on_playlist_renamed = 1 << 7,
        flag_on_playback_order_changed = 1 << 8,
    };
    virtual uint32_t get_flags() = 0;
    virtual void on_items_added(uint32_t playlist, uint32_t start, const metadb_handle_list& items,
                                const bit_array& selection) = 0;
    virtual void on_items_reordered(uint32_t playlist, const uint32_t* order, uint32_t count) = 0;
    virtual void on_items_removing(uint32_t playlist, const bit_array& mask, uint32_t old_count,
                                   uint32_t new_count) = 0;
    virtual void on_items_removed(uint32_t playlist, const bit_array& mask, uint32_t old_count,
                                  uint32_t new_count) = 0;
    virtual void on_playlist_activate(uint32_t old_playlist, uint32_t new_playlist) = 0;
    virtual void on_playlist_created(uint32_t playlist, const char* name, size_t name_len) = 0;
    virtual void on_playlists_removed(const bit_array& mask, uint32_t old_count, uint32_t new_count) = 0;
    virtual void on_playlist_renamed(uint32_t playlist, const char* name, size_t name_len) = 0;
    // The active playback order is now `new_index` (playlist_manager::playback_order_get_name).
    virtual void on_playback_order_changed(uint32_t new_index) = 0;
};

// Base with empty notifications, for implementations that take only a few.
class playlist_callback_static_base : public playlist_callback_static {
public:
    void on_items_added(uint32_t, uint32_t, const metadb_handle_list&, const bit_array&) override {}
    void on_items_reordered(uint32_t, const uint32_t*, uint32_t) override {}
    void on_items_removing(uint32_t, const bit_array&, uint32_t, uint32_t) override {}
    void on_items_removed(uint32_t, const bit_array&, uint32_t, uint32_t) override {}
    void on_playlist_activate(uint32_t, uint32_t) override {}
    void on_playlist_created(uint32_t, const char*, size_t) override {}
    void on_playlists_removed(const bit_array&, uint32_t, uint32_t) override {}
    void on_playlist_renamed(uint32_t, const char*, size_t) override {}
    void on_playback_order_changed(uint32_t) override {}
};

}  // namespace orvex
