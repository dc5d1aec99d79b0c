// Playback commands of the runner.
#include <cstdio>

#include "orvex/app/playlist_access.h"
#include "orvex/app/runner.h"
#include "orvex/core/host.h"
#include "orvex/core/playback.h"

namespace orvex::app {

namespace {

// Three decimals, so 12.3456 seconds prints as "12.346"; status uses this form for both the
// position and the length.
std::string seconds_text(double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    return buffer;
}

}  // namespace

void Runner::playback_command(const std::string& verb, CommandWords& words) {
    core::Playback& playback = host_.playback();
    if (verb == "play") {
        const uint32_t playlist = playlist_by_name(words.take("playlist name"));
        const uint32_t item = parse_index(words.take("item index"), "item index");
        words.finish();
        playlist_item(playlist, item);  // names a missing item before anything changes
        // The index was checked just above, so a false answer here comes from playback itself.
        if (!playback.play(playlist, item)) throw CommandError("cannot play item " + std::to_string(item));
    } else if (verb == "pause" || verb == "resume") {
        words.finish();
        // Pause and resume share one call; the flag is true only for "pause".
        playback.pause(verb == "pause");
    } else if (verb == "stop") {
        words.finish();
        playback.stop();
    } else if (verb == "seek") {
        const double time = parse_seconds(words.take("seconds"), "time in seconds");
        words.finish();
        // Seeking is refused while stopped, before playback is touched at all.
        if (!playback.is_playing()) throw CommandError("nothing is playing");
        playback.seek(time);
    } else if (verb == "advance") {
        const double seconds = parse_seconds(words.take("seconds"), "number of seconds");
        words.finish();
        playback.advance(seconds);
    } else {  // order
        // The order name is the rest of the line, so names with blanks need no quotes; it must
        // equal a playback order's name exactly, and the first one that matches becomes active.
        const std::string name = words.rest("playback order");
        auto manager = playlists();
        for (uint32_t i = 0, n = manager->playback_order_get_count(); i < n; ++i) {
            if (name == manager->playback_order_get_name(i)) {
                manager->playback_order_set_active(i);
                return;
            }
        }
        throw CommandError("no playback order: " + name);
    }
}

void Runner::status_command(CommandWords& words) {
    words.finish();
    core::Playback& playback = host_.playback();
    service_ptr_t<metadb_handle> track = playback.now_playing();
    // Stopped playback and a missing now-playing track both print "stopped".
    if (!playback.is_playing() || !track.is_valid()) return out_("stopped");
    // Stays "-" when the playlist manager reports no location for the playing item, so the status
    // line keeps the same number of fields.
    std::string where = "-";
    uint32_t playlist = 0, item = 0;
    if (playlists()->get_playing_item_location(playlist, item))
        where = playlist_name(playlist) + ":" + std::to_string(item);
    out_(std::string(playback.is_paused() ? "paused " : "playing ") + where + " " +
         format_track(*track, "%artist% - %title%") + " at " + seconds_text(playback.position()) + " of " +
         seconds_text(track->get_length()));
}

}  // namespace orvex::app
