/*
 * Registers the playback and playlist notifications that trigger autoadd. A newly playing track
 * posts a NewTrackMainThreadCallback, which checks the end rule later on the main thread. Items
 * added to or removed from a playlist post an autoadd check for that playlist, and every other
 * playback notification does nothing.
 */
#include "kestrova/integration/autoadd_callbacks.h"

#include "host/core_api.h"
#include "host/service_factory.h"
#include "kestrova/engine/all_pools.h"
#include "kestrova/engine/autoadd.h"

namespace kestrova {

void NewTrackMainThreadCallback::callback_run() { check_end_rule(); }

// Only the new-track notification is requested from the host.
uint32_t PlayCallback::get_flags() { return orvex::play_flag_on_playback_new_track; }

// The track stays the host's: it is only borrowed for the call, so nothing is kept of it.
void PlayCallback::on_playback_new_track(orvex::metadb_handle*) {
    orvex::standard_api_create_t<orvex::main_thread_callback_manager>()->add_callback(
        orvex::make_service<NewTrackMainThreadCallback>());
}

void PlayCallback::on_playback_starting(int, bool) {}
void PlayCallback::on_playback_stop(int) {}
void PlayCallback::on_playback_seek(double) {}
void PlayCallback::on_playback_pause(bool) {}
void PlayCallback::on_playback_edited(orvex::metadb_handle*) {}
void PlayCallback::on_playback_dynamic_info(const void*) {}
void PlayCallback::on_playback_dynamic_info_track(const void*) {}
void PlayCallback::on_playback_time(double) {}
void PlayCallback::on_volume_change(float) {}

// Playlist changes other than additions and removals are not subscribed to.
uint32_t PlaylistCallback::get_flags() { return flag_on_items_added | flag_on_items_removed; }

void PlaylistCallback::on_items_added(uint32_t playlist, uint32_t, const orvex::metadb_handle_list&,
                                      const orvex::bit_array&) {
    post_autoadd_check(playlist);
}

void PlaylistCallback::on_items_removed(uint32_t playlist, const orvex::bit_array&, uint32_t, uint32_t) {
    post_autoadd_check(playlist);
}

namespace {
// Static factories register one instance of each callback with the host when the module loads.
orvex::service_factory_single_t<PlayCallback> g_play_callback;
orvex::service_factory_single_t<PlaylistCallback> g_playlist_callback;
}  // namespace

}  // namespace kestrova
