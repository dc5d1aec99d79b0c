/*
 * Runs playback over the playlists: play starts an item, advance moves the clock, and end_of_track
 * picks the next item by the active order or stops. Playback holds the state: playing, paused,
 * position, track and audio. Each change is told through notify, first to the play_callback_static
 * services, then to the registered callbacks whose flags ask for it. Shuffle orders keep a
 * sequence of item indices in shuffle_, rebuilt when the playlist, count, order or current item no
 * longer match. The two service wrappers forward to Playback by reference and are made once, on
 * first request.
 */
#include "orvex/core/playback.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "orvex/core/library.h"
#include "orvex/core/live_object.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "orvex/core/service_list.h"

namespace orvex::core {

namespace {

// Holds Playback by reference, so the Playback must outlive every holder of this service.
class PlaybackControlService : public playback_control {
public:
    explicit PlaybackControlService(Playback& playback) : playback_(playback) {}
    bool is_playing() override { return playback_.is_playing(); }
    bool is_paused() override { return playback_.is_paused(); }
    double playback_get_position() override { return playback_.position(); }
    bool get_now_playing(service_ptr_t<metadb_handle>& out) override {
        out = playback_.now_playing();
        return out.is_valid();
    }
    void stop() override { playback_.stop(); }
    void pause(bool paused) override { playback_.pause(paused); }
    void playback_seek(double time) override { playback_.seek(time); }

private:
    Playback& playback_;
    LiveObject live_;
};

class PlayCallbackManagerService : public play_callback_manager {
public:
    explicit PlayCallbackManagerService(Playback& playback) : playback_(playback) {}
    void register_callback(play_callback* callback, uint32_t flags, bool forward) override {
        playback_.register_callback(callback, flags, forward);
    }
    void unregister_callback(play_callback* callback) override { playback_.unregister_callback(callback); }

private:
    Playback& playback_;
    LiveObject live_;
};

// Answers the text before the last "/" or "\": "C:\a\b.wav" gives "C:\a". A bare name gives "", so
// all such tracks share one folder group.
std::string folder_of(const char* path) {
    std::string p = path ? path : "";
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

}  // namespace

Playback::Playback(PlaylistManager& playlists, const Library& library, RandomSource& random, core_api& core)
    : playlists_(playlists), library_(library), random_(random), core_(core) {}

Playback::~Playback() = default;

service_ptr_t<playback_control> Playback::control_service() {
    // Made once and kept, so every call answers the same service object.
    if (!control_) control_ = make_service<PlaybackControlService>(*this);
    return control_;
}

service_ptr_t<play_callback_manager> Playback::callback_service() {
    if (!callback_manager_) callback_manager_ = make_service<PlayCallbackManagerService>(*this);
    return callback_manager_;
}

template <class F>
void Playback::notify(uint32_t flag, F&& call) {
    for (auto& service : services_of<play_callback_static>(core_))
        if (service->get_flags() & flag) call(static_cast<play_callback&>(*service));
    // A callback may unregister itself or others while being told.
    std::vector<Registered> snapshot = callbacks_;
    for (const auto& entry : snapshot) {
        if (!(entry.flags & flag)) continue;
        // Skips callbacks removed by an earlier call in this round. Callbacks added during the
        // round are not told until the next event.
        bool still = std::any_of(callbacks_.begin(), callbacks_.end(),
                                 [&](const Registered& r) { return r.callback == entry.callback; });
        if (still) call(*entry.callback);
    }
}

void Playback::register_callback(play_callback* callback, uint32_t flags, bool forward_status) {
    if (!callback) return;
    // Registering again replaces the earlier entry, so a callback is told once per event, with its
    // newest flags.
    unregister_callback(callback);
    callbacks_.push_back({callback, flags});
    // A newcomer that asks for status learns of the current play: the start (with the pause state)
    // and the current track.
    if (!forward_status || !playing_) return;
    if (flags & play_flag_on_playback_starting)
        callback->on_playback_starting(int(playback_start_command::play), paused_);
    if (flags & play_flag_on_playback_new_track) callback->on_playback_new_track(track_.get_ptr());
}

void Playback::unregister_callback(play_callback* callback) {
    callbacks_.erase(std::remove_if(callbacks_.begin(), callbacks_.end(),
                                    [&](const Registered& r) { return r.callback == callback; }),
                     callbacks_.end());
}

bool Playback::play(uint32_t playlist, uint32_t item) {
    service_ptr_t<metadb_handle> track;
    // An unknown item returns false and leaves any current playback as it was.
    if (!playlists_.playlist_get_item_handle(playlist, item, track)) return false;
    if (playing_) {
        // The old play is told it stopped but is not cleared; start_track below replaces the
        // track, the audio and the playing item.
        playing_ = false;
        notify(play_flag_on_playback_stop,
               [](play_callback& c) { c.on_playback_stop(int(playback_stop_reason::starting_another)); });
    }
    // Resetting the shuffle makes the next shuffle step rebuild its sequence with this item first.
    shuffle_ = Shuffle{};
    paused_ = false;
    playing_ = true;
    notify(play_flag_on_playback_starting,
           [](play_callback& c) { c.on_playback_starting(int(playback_start_command::play), false); });
    start_track(playlist, item, std::move(track));
    return true;
}

void Playback::start_track(uint32_t playlist, uint32_t item, service_ptr_t<metadb_handle> track) {
    // The track is set before notifying, so the new track is already current while callbacks are
    // told.
    track_ = std::move(track);
    position_ = 0;
    audio_ = library_.open_audio(track_.get_ptr());
    playlists_.set_playing(playlist, item);
    metadb_handle* now = track_.get_ptr();
    notify(play_flag_on_playback_new_track, [now](play_callback& c) { c.on_playback_new_track(now); });
}

void Playback::stop_with(playback_stop_reason reason) {
    // Stopping twice tells callbacks only once. The state is cleared before they are told, so they
    // see playback stopped.
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    position_ = 0;
    track_.release();
    audio_.reset();
    shuffle_ = Shuffle{};
    playlists_.clear_playing();
    notify(play_flag_on_playback_stop, [reason](play_callback& c) { c.on_playback_stop(int(reason)); });
}

void Playback::stop() { stop_with(playback_stop_reason::user); }

void Playback::pause(bool paused) {
    // Only real changes made while playing are told.
    if (!playing_ || paused_ == paused) return;
    paused_ = paused;
    notify(play_flag_on_playback_pause, [paused](play_callback& c) { c.on_playback_pause(paused); });
}

void Playback::seek(double time) {
    if (!playing_ || std::isnan(time)) return;
    // A negative length counts as zero. Seeking to 500 on a 180-second track lands at 180, tells
    // seek 180, then ends the track.
    double length = std::max(0.0, track_->get_length());
    double target = std::clamp(time, 0.0, length);
    position_ = target;
    notify(play_flag_on_playback_seek, [target](play_callback& c) { c.on_playback_seek(target); });
    if (target >= length) end_of_track();
}

void Playback::move_to(double time) {
    double from = position_;
    position_ = time;
    // One time call per move, for the latest whole second crossed: moving from 0.9 to 3.2 tells 3
    // only.
    if (std::floor(time) > std::floor(from)) {
        double second = std::floor(time);
        notify(play_flag_on_playback_time, [second](play_callback& c) { c.on_playback_time(second); });
    }
}

void Playback::advance(double seconds) {
    // Steps taken while stopped or paused do nothing, as do steps that are non-positive, NaN or
    // infinite.
    if (!playing_ || paused_ || !(seconds > 0) || !std::isfinite(seconds)) return;
    double left = seconds;
    // The loop also ends when a callback pauses or stops playback. Example: a 10-second track at
    // 8, advancing 5, moves to 10, ends the track, then moves 3 into the next one.
    for (uint32_t changes = 0; playing_ && !paused_; ++changes) {
        double length = std::max(0.0, track_->get_length());
        double remaining = length - position_;
        // The test is strictly less, so landing exactly on the length ends the track.
        if (left < remaining) {
            move_to(position_ + left);
            return;
        }
        if (changes == max_track_changes_per_advance) {
            // Tracks of no length that repeat forever would otherwise hold the clock here.
            if (remaining <= 0) stop_with(playback_stop_reason::eof);
            return;
        }
        if (remaining > 0) move_to(length);
        left -= std::max(0.0, remaining);
        end_of_track();
    }
}

void Playback::end_of_track() {
    auto order = playlists_.active_order();
    uint32_t playlist = 0, item = 0;
    // Repeat-track starts the same track again at its playing location, told as a new track.
    if (order == PlaybackOrder::repeat_track) {
        uint32_t p = playlists_.get_playing_playlist(), i = ~0u;
        playlists_.get_playing_item_location(p, i);
        start_track(p, i, track_);
        return;
    }
    // Without a playing item location there is nothing to follow, so playback stops.
    if (!playlists_.get_playing_item_location(playlist, item)) {
        stop_with(playback_stop_reason::eof);
        return;
    }
    uint32_t count = playlists_.playlist_get_item_count(playlist);
    uint32_t next = ~0u;
    switch (order) {
        case PlaybackOrder::default_order:
            // The default order stops after the last item; repeat-playlist wraps, so item 4 of 5
            // goes to 0.
            if (item + 1 < count) next = item + 1;
            break;
        case PlaybackOrder::repeat_playlist:
            next = (item + 1) % count;
            break;
        case PlaybackOrder::random:
            // Random may choose the current item again.
            next = random_.create()->random(count);
            break;
        default:
            next = shuffle_next(playlist, item, count);
            break;
    }
    service_ptr_t<metadb_handle> track;
    // ~0u marks that there is no next item; both that and an item that cannot be fetched stop
    // playback.
    if (next == ~0u || !playlists_.playlist_get_item_handle(playlist, next, track)) {
        stop_with(playback_stop_reason::eof);
        return;
    }
    start_track(playlist, next, std::move(track));
}

uint32_t Playback::shuffle_next(uint32_t playlist, uint32_t item, uint32_t count) {
    uint32_t order = uint32_t(playlists_.active_order());
    // The sequence is reused only when it was built for this playlist, count and order and its
    // current position holds this item. Otherwise it is rebuilt starting from this item.
    bool current = shuffle_.playlist == playlist && shuffle_.count == count && shuffle_.order == order &&
                   shuffle_.pos < shuffle_.sequence.size() && shuffle_.sequence[shuffle_.pos] == item;
    if (!current) build_shuffle(playlist, count, item);
    if (shuffle_.pos + 1 < shuffle_.sequence.size()) return shuffle_.sequence[++shuffle_.pos];
    // Past the end, a new round is built with no fixed first item, and playback starts from its
    // first entry.
    build_shuffle(playlist, count, ~0u);
    return shuffle_.sequence.empty() ? ~0u : shuffle_.sequence[0];
}

void Playback::build_shuffle(uint32_t playlist, uint32_t count, uint32_t first) {
    auto order = playlists_.active_order();
    // Group the items: each its own group, or by album, or by folder; groups in order of
    // their first item.
    std::vector<std::vector<uint32_t>> groups;
    std::unordered_map<std::string, size_t> group_of;
    for (uint32_t i = 0; i < count; ++i) {
        if (order == PlaybackOrder::shuffle_tracks) {
            groups.push_back({i});
            continue;
        }
        service_ptr_t<metadb_handle> track;
        playlists_.playlist_get_item_handle(playlist, i, track);
        std::string key;
        if (order == PlaybackOrder::shuffle_albums) {
            const char* album = track->get_meta("album");
            // Tracks without an album share the empty-key group.
            key = album ? album : "";
        } else {
            key = folder_of(track->get_path());
        }
        auto [it, fresh] = group_of.emplace(std::move(key), groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    auto generator = random_.create();
    // Fisher–Yates over whole groups; the items within a group keep their playlist order.
    for (size_t i = groups.size(); i > 1; --i) std::swap(groups[i - 1], groups[generator->random(uint32_t(i))]);

    size_t lead = groups.size();
    for (size_t g = 0; g < groups.size() && first != ~0u; ++g)
        if (std::find(groups[g].begin(), groups[g].end(), first) != groups[g].end()) lead = g;
    // Moves the group holding first to the front while the others keep their shuffled order: [A,
    // B, C] with first in C becomes [C, A, B].
    if (lead < groups.size()) std::rotate(groups.begin(), groups.begin() + std::ptrdiff_t(lead), groups.begin() + std::ptrdiff_t(lead) + 1);

    shuffle_ = Shuffle{playlist, count, uint32_t(order), {}, 0};
    for (const auto& group : groups) shuffle_.sequence.insert(shuffle_.sequence.end(), group.begin(), group.end());
    auto at = std::find(shuffle_.sequence.begin(), shuffle_.sequence.end(), first);
    // pos is first's place in the flat sequence, so the next step continues after it. When first
    // is absent, pos stays 0.
    if (at != shuffle_.sequence.end()) shuffle_.pos = size_t(at - shuffle_.sequence.begin());
}

void Playback::track_edited(metadb_handle* track) {
    // Only edits to the playing track are told.
    if (!playing_ || track != track_.get_ptr()) return;
    notify(play_flag_on_playback_edited, [track](play_callback& c) { c.on_playback_edited(track); });
}

}  // namespace orvex::core
