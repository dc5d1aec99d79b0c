/*
 * Plays the current track's decoded audio through a WaveDevice as 16-bit PCM. A Listener
 * registered with Playback marks a restart on new tracks and seeks, halts on stop, and forwards
 * pauses. tick restarts the device when the track or the restart flag changes, follows the pause
 * state, and keeps the buffers filled. It also moves Playback's position up to what the device has
 * played. The device's buffer-done callback refills as well.
 */
#include "orvex/core/wave_output.h"

#include <algorithm>
#include <cmath>

#include "host/playback.h"
#include "orvex/core/playback.h"

namespace orvex::core {

// Final: the output deletes it through its own type, and play_callback's destructor is not virtual.
class WaveOutput::Listener final : public play_callback {
public:
    explicit Listener(WaveOutput& output) : output_(output) {}
    void on_playback_starting(int, bool) override {}
    void on_playback_new_track(metadb_handle*) override { output_.restart_ = true; }
    void on_playback_stop(int) override { output_.halt(); }
    void on_playback_seek(double) override { output_.restart_ = true; }
    void on_playback_pause(bool paused) override {
        // Ignored while closed or when the state is unchanged, so the device gets one pause call
        // per change.
        if (!output_.open_ || output_.paused_ == paused) return;
        output_.device_->pause(paused);
        output_.paused_ = paused;
    }
    void on_playback_edited(metadb_handle*) override {}
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    void on_playback_time(double) override {}
    void on_volume_change(float) override {}

    static constexpr uint32_t flags = play_flag_on_playback_new_track | play_flag_on_playback_stop |
                                      play_flag_on_playback_seek | play_flag_on_playback_pause;

private:
    WaveOutput& output_;
};

std::vector<uint8_t> pcm16_block(WavStream& audio, uint64_t first, uint64_t count) {
    // A block starting past the end yields no bytes, and one reaching past it is shortened.
    const uint64_t frames = first < audio.frames() ? std::min(count, audio.frames() - first) : 0;
    std::vector<float> samples(size_t(frames) * audio.channels());
    audio.read(int64_t(first), size_t(frames), samples.data());
    std::vector<uint8_t> out;
    out.reserve(2 * samples.size());
    for (const float s : samples) {
        // The WAV reader scales 16-bit samples by 1/32768: this scale gives them back exactly.
        const long v = std::isfinite(s) ? std::clamp(std::lround(double(s) * 32768.0), -32768L, 32767L) : 0L;
        const uint16_t u = uint16_t(int16_t(v));
        out.push_back(uint8_t(u & 0xFF));
        out.push_back(uint8_t(u >> 8));
    }
    return out;
}

WaveOutput::WaveOutput(Playback& playback, std::unique_ptr<WaveDevice> device)
    : playback_(playback), device_(std::move(device)), listener_(std::make_unique<Listener>(*this)) {
    // The callback captures this; the destructor clears it again after halting.
    device_->set_buffer_done([this] { refill(); });
    playback_.register_callback(listener_.get(), Listener::flags, false);
    // A track already playing when the output is made is started on the first tick.
    restart_ = playback_.is_playing();
}

WaveOutput::~WaveOutput() {
    // Unregistered first, so the listener takes no further events during the teardown.
    playback_.unregister_callback(listener_.get());
    halt();
    device_->set_buffer_done(nullptr);
}

void WaveOutput::halt() {
    if (open_) {
        device_->reset();
        device_->close();
    }
    open_ = false;
    paused_ = false;
    audio_.reset();
}

bool WaveOutput::start(const std::shared_ptr<WavStream>& audio, double at) {
    if (!audio || audio->sample_rate() == 0 || audio->channels() == 0 || audio->frames() == 0) {
        halt();
        return false;
    }
    const WaveFormat format{audio->sample_rate(), audio->channels()};
    // The device is reset to drop audio queued for the old position. It is reopened only when the
    // format differs.
    if (open_) device_->reset();
    if (!open_ || format != format_) {
        if (open_) device_->close();
        open_ = device_->open(format);
        format_ = format;
    }
    paused_ = false;
    audio_ = audio;  // kept even when the device refused it: no new attempt until the track or position changes
    if (!open_) return false;
    // Converts seconds to the nearest frame: 1.5 s at 44100 Hz gives frame 66150. Negative, NaN or
    // infinite positions start at 0, and positions past the end clamp to frames(), leaving nothing
    // to refill.
    const double frame = std::isfinite(at) && at > 0 ? std::floor(at * audio->sample_rate() + 0.5) : 0.0;
    first_frame_ = next_frame_ = uint64_t(std::min(frame, double(audio->frames())));
    refill();
    return true;
}

void WaveOutput::refill() {
    if (!open_ || !audio_) return;
    const uint64_t frames = audio_->frames();
    // Each device buffer takes buffer_seconds of frames, rounded, at least one.
    const uint64_t block = std::max<uint64_t>(1, uint64_t(std::lround(audio_->sample_rate() * buffer_seconds)));
    while (next_frame_ < frames && device_->free_buffers() > 0) {
        const uint64_t count = std::min(block, frames - next_frame_);
        // A refused write leaves next_frame_ as it is, so the same frames are offered again on the
        // next refill.
        if (!device_->write(pcm16_block(*audio_, next_frame_, count))) break;
        next_frame_ += count;
    }
}

bool WaveOutput::tick() {
    if (!playback_.is_playing()) {
        halt();
        return false;
    }
    const std::shared_ptr<WavStream> audio = playback_.audio();
    if (restart_ || audio != audio_) {
        restart_ = false;
        start(audio, playback_.position());
    }
    if (!open_ || !audio_) return false;
    const bool paused = playback_.is_paused();
    if (paused != paused_) {
        device_->pause(paused);
        paused_ = paused;
    }
    if (paused) return true;
    refill();
    // Capped at what was written, so a device reporting more cannot move time past the queued
    // audio.
    const uint64_t played = std::min(device_->position(), next_frame_ - first_frame_);
    const bool heard_all = next_frame_ >= audio_->frames() && played >= next_frame_ - first_frame_;
    const double at = double(first_frame_ + played) / audio_->sample_rate();
    const double now = playback_.position();
    // Time only moves forward here; Playback's clock is left alone when it is already ahead.
    if (at > now) playback_.advance(at - now);
    // Everything has been heard and the track goes on (its length is longer than its
    // sound): the rest passes in real time.
    return !heard_all || restart_ || !playback_.is_playing();
}

}  // namespace orvex::core
