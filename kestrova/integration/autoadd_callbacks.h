#pragma once
// The notifications that drive autoadd. They never touch a playlist themselves: each posts
// a task that runs on the main thread after the notification has returned.
#include "host/main_thread.h"
#include "host/playback.h"
#include "host/playlist.h"

namespace kestrova {

// Runs the end rule once the new track's notification is over.
class NewTrackMainThreadCallback : public orvex::main_thread_callback {
public:
    void callback_run() override;
};

class PlayCallback : public orvex::play_callback_static {
public:
    uint32_t get_flags() override;
    void on_playback_starting(int command, bool paused) override;
    void on_playback_new_track(orvex::metadb_handle* track) override;
    void on_playback_stop(int reason) override;
    void on_playback_seek(double time) override;
    void on_playback_pause(bool paused) override;
    void on_playback_edited(orvex::metadb_handle* track) override;
    void on_playback_dynamic_info(const void* info) override;
    void on_playback_dynamic_info_track(const void* info) override;
    void on_playback_time(double time) override;
    void on_volume_change(float db) override;
};

class PlaylistCallback : public orvex::playlist_callback_static_base {
public:
    uint32_t get_flags() override;
    void on_items_added(uint32_t playlist, uint32_t start, const orvex::metadb_handle_list& items,
                        const orvex::bit_array& selection) override;
    void on_items_removed(uint32_t playlist, const orvex::bit_array& mask, uint32_t old_count,
                          uint32_t new_count) override;
};

}  // namespace kestrova
