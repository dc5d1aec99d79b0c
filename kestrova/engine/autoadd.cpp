/*
 * Decides when to top up a playlist from the pools, and matches playlist names against the user's
 * semicolon-separated wildcard patterns. check_end_rule looks at the playing item's position and
 * either adds from all pools directly or posts a task; that task's check_fill_rule then tests item
 * count and length. Matching folds letter case per decoded code point, so both rules compare names
 * without regard to case.
 */
#include "kestrova/engine/autoadd.h"

#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/platform.h"
#include "host/playlist.h"
#include "host/utf8.h"
#include "kestrova/engine/all_pools.h"
#include "kestrova/engine/track_length.h"
#include "kestrova/model/settings.h"

namespace kestrova {

namespace {

uint32_t setting(const orvex::cfg_int_t<int>& value) { return uint32_t(value.get()); }

std::string playlist_name(orvex::playlist_manager& manager, uint32_t playlist) {
    orvex::string8 name;
    manager.playlist_get_name(playlist, name);
    return name.str();
}

bool name_matches(orvex::playlist_manager& manager, uint32_t playlist) {
    if (playlist_patterns.is_empty()) return false;
    return match_playlist_patterns(playlist_name(manager, playlist), playlist_patterns.get());
}

// (s + 60) / 60 whole minutes, so anything under a minute counts as one. A playlist of
// 2^32 minutes or more saturates: wrapping would make it count as short and fill it forever.
uint32_t playlist_minutes(orvex::playlist_manager_v2& manager, uint32_t playlist) {
    orvex::metadb_handle_list items;
    manager.playlist_get_all_items(playlist, items);
    double seconds = 0.0;
    for (const orvex::metadb_handle* track : items) seconds += counted_length(track);
    // Adding a minute before dividing makes 0 seconds count as 1 minute and 90 seconds as 2, so
    // with autoadd_max_minutes at 0 no playlist passes the length test.
    const double minutes = (seconds + 60.0) / 60.0;
    constexpr double most = double(UINT32_MAX);
    return minutes >= most ? UINT32_MAX : uint32_t(minutes);
}

bool order_is_random(orvex::playlist_manager& manager) {
    const char* name = manager.playback_order_get_name(manager.playback_order_get_active());
    // A null order name counts as empty, which matches neither pattern.
    const std::string_view order = name ? name : "";
    return match_wildcard(order, "*random*") || match_wildcard(order, "*shuffle*");
}

uint32_t fold(uint32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    // ASCII is lowered here; other code points below 0x10000 go to char_lower, and higher ones
    // stay as they are.
    if (c < 0x10000) return orvex::char_lower(c);
    return c;
}

std::vector<uint32_t> folded_code_points(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) out.push_back(fold(orvex::utf8_decode(text, pos)));
    return out;
}

}  // namespace

void check_fill_rule(uint32_t playlist) {
    const uint32_t max_items = setting(autoadd_max_items);
    const uint32_t max_minutes = setting(autoadd_max_minutes);
    if (max_items == 0 && max_minutes == 0) return;
    if (playlist_patterns.is_empty()) return;

    auto manager = orvex::standard_api_create_t<orvex::playlist_manager_v2>();
    uint32_t target = manager->get_playing_playlist();
    if (target == orvex::infinite32) target = manager->get_active_playlist();
    // The task may run after playback has moved on, so it acts only if the playlist it was posted
    // for is still the target.
    if (target == orvex::infinite32 || target != playlist) return;
    if (!name_matches(*manager, target)) return;

    const uint32_t count = manager->playlist_get_item_count(target);
    // A zero item limit passes only an empty playlist, and since minutes are at least 1, a zero
    // minute limit never passes.
    if (count <= max_items || playlist_minutes(*manager, target) <= max_minutes) run_all_pools(target);
}

void check_end_rule() {
    auto manager = orvex::standard_api_create_t<orvex::playlist_manager_v2>();
    uint32_t playlist = 0;
    uint32_t item = 0;
    if (!manager->get_playing_item_location(playlist, item)) return;
    if (!name_matches(*manager, playlist)) return;

    uint32_t previous = 0;
    for (unsigned pass = 0; pass < end_rule_max_passes; ++pass) {
        const uint32_t max_remaining = setting(autoadd_max_remaining);
        if (max_remaining == 0) {
            post_autoadd_check(playlist);
            return;
        }
        const uint32_t count = manager->playlist_get_item_count(playlist);
        // The pass before added nothing.
        if (previous != 0 && count == previous) return;
        // count - item counts the playing item and those after it: 10 items with item 7 playing
        // leaves 3, and a limit of 3 lets this pass add.
        if (order_is_random(*manager) || count - item > max_remaining) {
            post_autoadd_check(playlist);
            return;
        }
        run_all_pools(playlist);
        previous = count;
    }
}

bool match_wildcard(std::string_view text, std::string_view pattern) {
    const auto t = folded_code_points(text);
    const auto p = folded_code_points(pattern);
    // The last "*" seen and the text position it currently stands for: on a mismatch the
    // star takes one more code point, so the shortest split is always tried first.
    size_t ti = 0, pi = 0;
    size_t star = SIZE_MAX, star_text = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            star_text = ti;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star != SIZE_MAX) {
            pi = star + 1;
            // Backtracking: for "a*c" against "abbc" the star takes one b, then two, before c
            // matches the last code point.
            ti = ++star_text;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool match_playlist_patterns(std::string_view name, std::string_view patterns) {
    size_t pos = 0;
    while (pos < patterns.size()) {
        size_t end = patterns.find(';', pos);
        if (end == std::string_view::npos) end = patterns.size();
        // "Mix*; Radio" is tried as "Mix*" and then "Radio". Runs of semicolons and the spaces
        // after them are skipped, but spaces before a semicolon stay part of the pattern.
        if (match_wildcard(name, patterns.substr(pos, end - pos))) return true;
        pos = end;
        while (pos < patterns.size() && patterns[pos] == ';') ++pos;
        while (pos < patterns.size() && patterns[pos] == ' ') ++pos;
    }
    return false;
}

}  // namespace kestrova
