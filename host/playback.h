#pragma once
// Playback control, state and notifications.
#include <cstdint>

#include "host/metadb.h"
#include "host/service.h"

namespace orvex {

// Notification flags (one bit per notification, in the order of the notifications).
enum : uint32_t {
    play_flag_on_playback_starting = 1 << 0,
    play_flag_on_playback_new_track = 1 << 1,
    play_flag_on_playback_stop = 1 << 2,
    play_flag_on_playback_seek = 1 << 3,
    play_flag_on_playback_pause = 1 << 4,
    play_flag_on_playback_edited = 1 << 5,
    play_flag_on_playback_dynamic_info = 1 << 6,
    play_flag_on_playback_dynamic_info_track = 1 << 7,
    play_flag_on_playback_time = 1 << 8,
    play_flag_on_volume_change = 1 << 9,
};

enum class playback_start_command : int { play = 0, next, prev, settrack, rand, resume };
enum class playback_stop_reason : int { user = 0, eof, starting_another, shutting_down };

// The ten notifications, in this order. Track arguments are borrowed for the call: a callee
// that keeps one takes its own reference (service_ptr_t), and one that does not does nothing.
class play_callback {
public:
    virtual void on_playback_starting(int command, bool paused) = 0;
    virtual void on_playback_new_track(metadb_handle* track) = 0;
    virtual void on_playback_stop(int reason) = 0;
    virtual void on_playback_seek(double time) = 0;
    virtual void on_playback_pause(bool paused) = 0;
    virtual void on_playback_edited(metadb_handle* track) = 0;
    virtual void on_playback_dynamic_info(const void* info) = 0;
    virtual void on_playback_dynamic_info_track(const void* info) = 0;
    virtual void on_playback_time(double time) = 0;
    virtual void on_volume_change(float db) = 0;

protected:
    ~play_callback() = default;
};

// A static service that receives the notifications selected by get_flags.
class play_callback_static : public service_base, public play_callback {
    ORVEX_SERVICE_CLASS(play_callback_static, "{8E4EED7A-C6B8-49C7-99FE-97E04AAA63A8}")
public:
    virtual uint32_t get_flags() = 0;
};

class play_callback_manager : public service_base {
    ORVEX_SERVICE_CLASS(play_callback_manager, "{78BCBFA1-DFB9-487F-AB16-CD82BF90CCF7}")
public:
    virtual void register_callback(play_callback* callback, uint32_t flags, bool forward_status_on_register) = 0;
    virtual void unregister_callback(play_callback* callback) = 0;
};

class playback_control : public service_base {
    ORVEX_SERVICE_CLASS(playback_control, "{BF803668-2977-4C71-B9AB-5C77C338C970}")
public:
    virtual bool is_playing() = 0;
    virtual bool is_paused() = 0;
    virtual double playback_get_position() = 0;
    virtual bool get_now_playing(service_ptr_t<metadb_handle>& out) = 0;
    virtual void stop() = 0;
    virtual void pause(bool paused) = 0;
    virtual void playback_seek(double time) = 0;
};

}  // namespace orvex
