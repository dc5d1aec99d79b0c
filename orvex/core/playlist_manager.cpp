/*
 * Keeps the host's playlists, each a name and a list of items holding a track and a selection
 * flag, along with the active playlist, the playing position and the playback order. Every change
 * goes through notify, which first bumps a revision counter and runs the change hook, then calls
 * each playlist_callback_static service whose flags ask for that event. The indexes kept as state
 * (active, playing playlist and playing item) are shifted or cleared when playlists or items are
 * inserted or removed, so they keep naming the same entries. infinite32 marks none throughout.
 */
#include "orvex/core/playlist_manager.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/platform.h"
#include "host/utf8.h"
#include "orvex/core/service_list.h"

namespace orvex::core {

namespace {

std::string_view name_text(const char* name, size_t len) {
    // A null name is empty; a length of SIZE_MAX means the text runs to its terminating zero.
    if (!name) return {};
    return len == SIZE_MAX ? std::string_view(name) : std::string_view(name, len);
}

// Only characters below 0x10000 are lowercased; others compare as they are.
uint32_t fold(uint32_t c) { return c < 0x10000 ? char_lower(c) : c; }

// Case-insensitive comparison per decoded character; each utf8_decode call moves its index past
// one character, and both texts must run out together, so a prefix never matches.
bool same_name(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (fold(utf8_decode(a, i)) != fold(utf8_decode(b, j))) return false;
    return i == a.size() && j == b.size();
}

}  // namespace

template <class F>
void PlaylistManager::notify(uint32_t flag, F&& call) {
    // Runs on every notification whether or not any callback takes the flag; services are looked
    // up afresh each time.
    changed();
    for (auto& callback : services_of<playlist_callback_static>(core_))
        if (callback->get_flags() & flag) call(*callback);
}

uint32_t PlaylistManager::get_playlist_count() { return uint32_t(playlists_.size()); }

uint32_t PlaylistManager::get_active_playlist() { return active_; }

void PlaylistManager::set_active_playlist(uint32_t playlist) {
    // infinite32 is accepted to mean no active playlist; other out-of-range values and the current
    // one change nothing and send nothing.
    if (playlist != infinite32 && !valid(playlist)) return;
    if (playlist == active_) return;
    uint32_t old = active_;
    active_ = playlist;
    notify(playlist_callback_static::flag_on_playlist_activate,
           [&](playlist_callback_static& c) { c.on_playlist_activate(old, playlist); });
}

uint32_t PlaylistManager::get_playing_playlist() { return playing_playlist_; }

bool PlaylistManager::get_playing_item_location(uint32_t& playlist, uint32_t& item) {
    // False unless both halves are set; item removal can clear only the item, so a playing
    // playlist alone is not enough.
    if (playing_playlist_ == infinite32 || playing_item_ == infinite32) return false;
    playlist = playing_playlist_;
    item = playing_item_;
    return true;
}

uint32_t PlaylistManager::create_playlist(const char* name, size_t name_len, uint32_t position) {
    std::string_view text = name_text(name, name_len);
    // The position is clamped, so infinite32 or anything past the end appends; e.g. with 3
    // playlists it lands at 3.
    uint32_t index = std::min<uint32_t>(position, uint32_t(playlists_.size()));
    playlists_.insert(playlists_.begin() + index, Playlist{std::string(text), {}});
    // Indexes at or after the insertion point move up by one to keep naming the same playlist.
    if (active_ != infinite32 && active_ >= index) ++active_;
    if (playing_playlist_ != infinite32 && playing_playlist_ >= index) ++playing_playlist_;
    // Callbacks get this copy, so the text they see stays valid if one of them renames the
    // playlist.
    std::string stored = playlists_[index].name;
    notify(playlist_callback_static::flag_on_playlist_created,
           [&](playlist_callback_static& c) { c.on_playlist_created(index, stored.data(), stored.size()); });
    return index;
}

bool PlaylistManager::remove_playlist(uint32_t playlist) {
    if (!valid(playlist)) return false;
    uint32_t old_count = uint32_t(playlists_.size());
    // The mask marks the removed index within the old count, for the callbacks.
    bit_array_bittable mask(old_count);
    mask.set(playlist);
    playlists_.erase(playlists_.begin() + playlist);
    uint32_t new_count = old_count - 1;

    // When the active playlist goes, the one now at its index becomes active, or the new last one;
    // e.g. removing index 2 of 3 makes 1 active, and removing the only playlist leaves none.
    bool active_removed = active_ == playlist;
    if (active_removed)
        active_ = new_count == 0 ? infinite32 : std::min(playlist, new_count - 1);
    else if (active_ != infinite32 && active_ > playlist)
        --active_;
    // The playing position is cleared entirely, since its playlist no longer exists.
    if (playing_playlist_ == playlist) {
        playing_playlist_ = infinite32;
        playing_item_ = infinite32;
    } else if (playing_playlist_ != infinite32 && playing_playlist_ > playlist) {
        --playing_playlist_;
    }

    notify(playlist_callback_static::flag_on_playlists_removed,
           [&](playlist_callback_static& c) { c.on_playlists_removed(mask, old_count, new_count); });
    // The removed playlist no longer has an index, so the old side of the change is none.
    if (active_removed && active_ != infinite32) {
        uint32_t now = active_;
        notify(playlist_callback_static::flag_on_playlist_activate,
               [&](playlist_callback_static& c) { c.on_playlist_activate(infinite32, now); });
    }
    return true;
}

bool PlaylistManager::playlist_rename(uint32_t playlist, const char* name, size_t name_len) {
    if (!valid(playlist)) return false;
    std::string stored(name_text(name, name_len));
    playlists_[playlist].name = stored;
    notify(playlist_callback_static::flag_on_playlist_renamed,
           [&](playlist_callback_static& c) { c.on_playlist_renamed(playlist, stored.data(), stored.size()); });
    return true;
}

bool PlaylistManager::playlist_get_name(uint32_t playlist, string_out& out) {
    if (!valid(playlist)) return false;
    out.set_string(playlists_[playlist].name);
    return true;
}

uint32_t PlaylistManager::find_playlist(const char* name, size_t name_len) {
    std::string_view text = name_text(name, name_len);
    // Returns the first match in index order, compared as same_name does; infinite32 when none
    // matches.
    for (size_t i = 0; i < playlists_.size(); ++i)
        if (same_name(playlists_[i].name, text)) return uint32_t(i);
    return infinite32;
}

uint32_t PlaylistManager::playlist_get_item_count(uint32_t playlist) {
    // An invalid playlist reads as empty.
    return valid(playlist) ? uint32_t(playlists_[playlist].items.size()) : 0;
}

void PlaylistManager::playlist_enum_items(uint32_t playlist, playlist_item_callback& callback, const bit_array& mask) {
    // Indexes are re-checked on every step, so a callback that changes the playlist cannot
    // make the walk read past its end.
    for (size_t i = 0; valid(playlist) && i < playlists_[playlist].items.size(); ++i) {
        if (!mask.get(i)) continue;
        // The item is copied, so the callback gets a track reference and flag of its own for this
        // step.
        Item item = playlists_[playlist].items[i];
        if (!callback.on_item(i, item.track.get_ptr(), item.selected)) return;
    }
}

uint32_t PlaylistManager::playlist_insert_items(uint32_t playlist, uint32_t base, const metadb_handle_list& items,
                                                const bit_array& selection) {
    if (!valid(playlist)) return infinite32;
    auto& list = playlists_[playlist].items;
    // base is clamped to the end, so an out-of-range base appends.
    uint32_t start = std::min<uint32_t>(base, uint32_t(list.size()));
    size_t count = items.get_count();
    if (count == 0) return start;

    std::vector<Item> fresh(count);
    // Selection bits are read by position within items, not within the playlist.
    for (size_t i = 0; i < count; ++i) fresh[i] = Item{service_ptr_t<metadb_handle>(items[i]), selection.get(i)};
    list.insert(list.begin() + start, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // e.g. playing item 5 and 3 items inserted at 2: the playing item becomes 8; an insert after
    // it leaves it alone.
    if (playlist == playing_playlist_ && playing_item_ != infinite32 && playing_item_ >= start)
        playing_item_ += uint32_t(count);

    notify(playlist_callback_static::flag_on_items_added,
           [&](playlist_callback_static& c) { c.on_items_added(playlist, start, items, selection); });
    return start;
}

bool PlaylistManager::playlist_remove_items(uint32_t playlist, const bit_array& mask) {
    if (!valid(playlist)) return false;
    uint32_t old_count = uint32_t(playlists_[playlist].items.size());
    bit_array_bittable removed(old_count);
    uint32_t removed_count = 0;
    // Only bits below the old count are read, so a wider mask has no effect beyond the playlist's
    // end.
    for (uint32_t i = 0; i < old_count; ++i)
        if (mask.get(i)) {
            removed.set(i);
            ++removed_count;
        }
    // With nothing to remove no notifications go out, and the call still reports success.
    if (removed_count == 0) return true;
    uint32_t new_count = old_count - removed_count;

    notify(playlist_callback_static::flag_on_items_removing,
           [&](playlist_callback_static& c) { c.on_items_removing(playlist, removed, old_count, new_count); });
    // A removing notification must not change the playlist; if one did, the mask no longer
    // describes it and nothing is removed.
    if (!valid(playlist) || playlists_[playlist].items.size() != old_count) return false;

    auto& list = playlists_[playlist].items;
    uint32_t write = 0;
    uint32_t removed_before_playing = 0;
    bool playing_here = playlist == playing_playlist_ && playing_item_ != infinite32;
    bool playing_removed = false;
    // Compacts in one pass, moving each kept item down to write, so kept items keep their order.
    for (uint32_t i = 0; i < old_count; ++i) {
        if (removed.get(i)) {
            // e.g. removing items 1 and 3 while item 4 plays: two go before it, so it becomes 2.
            if (playing_here && i < playing_item_) ++removed_before_playing;
            if (playing_here && i == playing_item_) playing_removed = true;
            continue;
        }
        if (write != i) list[write] = std::move(list[i]);
        ++write;
    }
    list.resize(new_count);
    // If the playing item itself was removed, only the item is cleared; the playing playlist stays
    // set.
    if (playing_here) playing_item_ = playing_removed ? infinite32 : playing_item_ - removed_before_playing;

    notify(playlist_callback_static::flag_on_items_removed,
           [&](playlist_callback_static& c) { c.on_items_removed(playlist, removed, old_count, new_count); });
    return true;
}

uint32_t PlaylistManager::playback_order_get_count() { return playback_order_count; }

const char* PlaylistManager::playback_order_get_name(uint32_t index) { return playback_order_name(index); }

uint32_t PlaylistManager::playback_order_get_active() { return uint32_t(order_); }

void PlaylistManager::playback_order_set_active(uint32_t index) {
    // Out-of-range indexes and the order already in force are ignored, with no notification.
    if (index >= playback_order_count || PlaybackOrder(index) == order_) return;
    order_ = PlaybackOrder(index);
    notify(playlist_callback_static::flag_on_playback_order_changed,
           [&](playlist_callback_static& c) { c.on_playback_order_changed(index); });
}

void PlaylistManager::changed() {
    // revision_ grows by one with every notified change.
    ++revision_;
    if (on_change_) on_change_();
}

void PlaylistManager::playlist_get_all_items(uint32_t playlist, metadb_handle_list& out) {
    if (!valid(playlist)) return;
    const auto& list = playlists_[playlist].items;
    // Appends to out rather than replacing it; an invalid playlist leaves out as it was.
    out.reserve(out.get_count() + list.size());
    for (const auto& item : list) out.add_item(item.track.get_ptr());
}

bool PlaylistManager::playlist_get_item_handle(uint32_t playlist, uint32_t item, service_ptr_t<metadb_handle>& out) {
    // On false, out is left untouched.
    if (!valid(playlist) || item >= playlists_[playlist].items.size()) return false;
    out = playlists_[playlist].items[item].track;
    return true;
}

// Clearing goes through removal, so callbacks see the same removing and removed notifications.
void PlaylistManager::playlist_clear(uint32_t playlist) { playlist_remove_items(playlist, bit_array_true()); }

void PlaylistManager::set_playing(uint32_t playlist, uint32_t item) {
    // Stored as given, without checking the indexes and without notifying.
    playing_playlist_ = playlist;
    playing_item_ = item;
}

void PlaylistManager::clear_playing() {
    playing_playlist_ = infinite32;
    playing_item_ = infinite32;
}

bool PlaylistManager::is_item_selected(uint32_t playlist, uint32_t item) const {
    // Any invalid playlist or item reads as not selected.
    return valid(playlist) && item < playlists_[playlist].items.size() && playlists_[playlist].items[item].selected;
}

}  // namespace orvex::core
