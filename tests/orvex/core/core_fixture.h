/*
 * Gives the playlist and playback tests a ready player and a way to watch what it does. PlayerRig
 * builds a registry, a library whose report callback drops every line, a random source, a playlist
 * manager made through that registry and a Playback over all of them, and then creates one
 * playlist. make_track and list_of build the tracks and handle lists that tests insert.
 * RecordingPlaylistCallback turns each notification into one line of text in events, adding state
 * read back from the manager during the call, so a test can compare the whole sequence with a list
 * of strings.
 */
#pragma once
// Tracks, recording callbacks and a registry for tests of the playlist manager and player.
#include <string>
#include <vector>

#include "host/playback.h"
#include "host/playlist.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "orvex/core/service_registry.h"
#include "orvex/core/track.h"

namespace orvex::core::test {

// The player over an empty library, with one playlist "P" (index p).
struct PlayerRig {
    // Members are built in declaration order, so the registry, library and random source exist
    // before the manager and Playback that are given them, and are destroyed after them.
    ServiceRegistry registry;
    Library library{[](const std::string&) {}};
    RandomSource random;
    service_ptr_t<PlaylistManager> playlists = make_service<PlaylistManager>(registry);
    Playback playback{*playlists, library, random, registry};
    uint32_t p = playlists->create_playlist("P", SIZE_MAX, infinite32);
};

inline service_ptr_t<metadb_handle> make_track(const std::string& path, double length = 10,
                                               std::vector<std::pair<std::string, std::string>> meta = {}) {
    return Track::make(path, length, 0, meta);
}

inline metadb_handle_list list_of(const std::vector<service_ptr_t<metadb_handle>>& tracks) {
    metadb_handle_list out;
    for (const auto& t : tracks) out.add_item(t.get_ptr());
    return out;
}

// A playlist callback that records each notification as a line of text, together with the
// playlist's state at that moment as seen through the manager.
class RecordingPlaylistCallback : public playlist_callback_static {
public:
    RecordingPlaylistCallback(uint32_t flags, playlist_manager& manager) : flags_(flags), manager_(manager) {}
    uint32_t get_flags() override { return flags_; }

    void on_items_added(uint32_t p, uint32_t start, const metadb_handle_list& items, const bit_array& sel) override {
        // Example: two items added at position 0 of playlist 1 with only the first selected, the
        // playlist then holding two items, log as "added 1 0 n=2 sel=10 items=2".
        std::string s = "added " + std::to_string(p) + " " + std::to_string(start) + " n=" + std::to_string(items.get_count()) + " sel=";
        for (size_t i = 0; i < items.get_count(); ++i) s += sel.get(i) ? '1' : '0';
        log(s + count_now(p));
    }
    void on_items_reordered(uint32_t p, const uint32_t*, uint32_t n) override {
        log("reordered " + std::to_string(p) + " " + std::to_string(n));
    }
    void on_items_removing(uint32_t p, const bit_array& mask, uint32_t o, uint32_t n) override {
        // The mask is written for the o items the playlist had before, so removing the middle one
        // of three logs "removing 0 010 3->2" followed by the item count the manager gives during
        // the call.
        log("removing " + std::to_string(p) + " " + bits(mask, o) + " " + std::to_string(o) + "->" + std::to_string(n) + count_now(p));
    }
    void on_items_removed(uint32_t p, const bit_array& mask, uint32_t o, uint32_t n) override {
        log("removed " + std::to_string(p) + " " + bits(mask, o) + " " + std::to_string(o) + "->" + std::to_string(n) + count_now(p));
    }
    void on_playlist_activate(uint32_t o, uint32_t n) override {
        // A ~0u index prints as "none", so a first activation logs "activate none->0 active=0"
        // when the manager then answers 0.
        log("activate " + index(o) + "->" + index(n) + " active=" + index(manager_.get_active_playlist()));
    }
    void on_playlist_created(uint32_t p, const char* name, size_t len) override {
        log("created " + std::to_string(p) + " " + std::string(name, len) + " count=" + std::to_string(manager_.get_playlist_count()));
    }
    void on_playlists_removed(const bit_array& mask, uint32_t o, uint32_t n) override {
        log("playlists removed " + bits(mask, o) + " " + std::to_string(o) + "->" + std::to_string(n) +
            " count=" + std::to_string(manager_.get_playlist_count()));
    }
    void on_playlist_renamed(uint32_t p, const char* name, size_t len) override {
        string8 now;
        manager_.playlist_get_name(p, now);
        log("renamed " + std::to_string(p) + " " + std::string(name, len) + " now=" + now.str());
    }
    void on_playback_order_changed(uint32_t order) override {
        log("order " + std::to_string(order) + " " + manager_.playback_order_get_name(order) +
            " active=" + std::to_string(manager_.playback_order_get_active()));
    }

    std::vector<std::string> events;

private:
    void log(const std::string& s) { events.push_back(s); }
    static std::string index(uint32_t v) { return v == ~0u ? "none" : std::to_string(v); }
    static std::string bits(const bit_array& mask, uint32_t n) {
        std::string s;
        for (uint32_t i = 0; i < n; ++i) s += mask.get(i) ? '1' : '0';
        return s;
    }
    std::string count_now(uint32_t p) { return " items=" + std::to_string(manager_.playlist_get_item_count(p)); }

    uint32_t flags_;
    // Kept by reference: the manager must outlive this callback, since count_now and the other
    // lookups call it during notifications.
    playlist_manager& manager_;
};

}  // namespace orvex::core::test
