#pragma once
// The player: plays playlist items on a virtual clock. advance(seconds) moves the clock;
// at the end of a track the next one is chosen by the active playback order:
//   Default            the next item; stops after the last
//   Repeat (playlist)  the next item; after the last, the first
//   Repeat (track)     the same track again
//   Random             any item of the playlist, drawn from the random-number service
//   Shuffle (tracks / albums / folders)
//                      the items, or groups of items with the same album or folder, in a
//                      shuffled order (items of a group in playlist order); a new shuffle
//                      follows when all have played
// When the playing item was removed from its playlist, playback stops at the end of the
// track (Repeat (track) goes on repeating it).
//
// Play callbacks: objects registered with flags (play_callback_manager) and the static
// play_callback_static services, found through the registry at each notification. Track
// arguments are borrowed: a callee that keeps one adds its own reference.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core_api.h"
#include "host/playback.h"
#include "orvex/core/wav_stream.h"

namespace orvex::core {

class Library;
class PlaylistManager;
class RandomSource;

class Playback {
public:
    // A runaway clock (zero-length tracks repeating, or a huge step over short tracks) is
    // cut after this many track changes within one advance.
    static constexpr uint32_t max_track_changes_per_advance = 100000;

    Playback(PlaylistManager& playlists, const Library& library, RandomSource& random, core_api& core);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // False (nothing changes) when the playlist or item does not exist.
    bool play(uint32_t playlist, uint32_t item);
    void stop();
    void pause(bool paused);
    // Clamped to the track; a seek to its end ends the track.
    void seek(double time);
    void advance(double seconds);
    // Tells the callbacks that the playing track's information changed.
    void track_edited(metadb_handle* track);

    bool is_playing() const { return playing_; }
    bool is_paused() const { return playing_ && paused_; }
    double position() const { return position_; }
    service_ptr_t<metadb_handle> now_playing() const { return track_; }
    // The audio of the playing track, read by position; null when nothing plays or it has none.
    std::shared_ptr<WavStream> audio() const { return audio_; }

    void register_callback(play_callback* callback, uint32_t flags, bool forward_status);
    void unregister_callback(play_callback* callback);

    service_ptr_t<playback_control> control_service();
    service_ptr_t<play_callback_manager> callback_service();

private:
    struct Registered {
        play_callback* callback;
        uint32_t flags;
    };
    struct Shuffle {
        uint32_t playlist = ~0u;
        uint32_t count = 0;
        uint32_t order = ~0u;
        std::vector<uint32_t> sequence;
        size_t pos = 0;
    };

    template <class F>
    void notify(uint32_t flag, F&& call);
    void start_track(uint32_t playlist, uint32_t item, service_ptr_t<metadb_handle> track);
    void end_of_track();
    void stop_with(playback_stop_reason reason);
    void move_to(double time);
    uint32_t shuffle_next(uint32_t playlist, uint32_t item, uint32_t count);
    void build_shuffle(uint32_t playlist, uint32_t count, uint32_t first);

    PlaylistManager& playlists_;
    const Library& library_;
    RandomSource& random_;
    core_api& core_;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;
    service_ptr_t<metadb_handle> track_;
    std::shared_ptr<WavStream> audio_;
    std::vector<Registered> callbacks_;
    Shuffle shuffle_;
    service_ptr_t<playback_control> control_;
    service_ptr_t<play_callback_manager> callback_manager_;
};

}  // namespace orvex::core
