#pragma once
// The autoadd rules, run from tasks the host's notifications post, and the playlist-name
// patterns they test.
#include <cstdint>
#include <string_view>

namespace kestrova {

// Fill rule: tops up `playlist` once from all pools when it is the playing playlist (the
// active one when nothing plays), its name matches the patterns, and it has at most
// autoadd_max_items items or lasts at most autoadd_max_minutes minutes.
void check_fill_rule(uint32_t playlist);

// End rule: while the playing item is at most autoadd_max_remaining items from the end of
// its playlist, adds from all pools; otherwise (or when the setting is off, or a random or
// shuffle order plays) it posts a fill check for that playlist.
void check_end_rule();

// The most passes one end-rule task makes. Each pass adds a whole pool run; the notification
// of the next track starts the rule again, so stopping only defers the rest, while an
// unbounded loop with a setting near 2^32 and pools that keep adding would hold the main
// thread (and grow the playlist) without end.
constexpr unsigned end_rule_max_passes = 64;

// True when `name` matches one of the ";"-separated patterns of `patterns`.
bool match_playlist_patterns(std::string_view name, std::string_view patterns);

// Whole-text wildcard match, code point by code point: "*" any run, "?" one code point,
// anything else itself with letter case ignored.
bool match_wildcard(std::string_view text, std::string_view pattern);

}  // namespace kestrova
