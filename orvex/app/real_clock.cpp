/*
 * Drives the player's clock from the performance counter. tick() measures the seconds since the
 * previous tick and passes them to advance() while playing and not paused, unless the wave output
 * moved playback itself. A listener registered for new-track and seek events resets the start
 * point, so time before a track starts is not counted. During a tick it leaves the start point
 * alone, and the tick's own measurement counts that time.
 */
#include "orvex/app/real_clock.h"

#include <windows.h>

#include "host/playback.h"
#include "orvex/core/playback.h"
#include "orvex/core/wave_output.h"

namespace orvex::app {

// Final: the clock deletes it through its own type, and play_callback's destructor is not virtual.
class RealClock::Listener final : public play_callback {
public:
    explicit Listener(RealClock& clock) : clock_(clock) {}
    void on_playback_starting(int, bool) override {}
    void on_playback_new_track(metadb_handle*) override { clock_.started(); }
    void on_playback_stop(int) override {}
    void on_playback_seek(double) override { clock_.started(); }
    void on_playback_pause(bool) override {}
    void on_playback_edited(metadb_handle*) override {}
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    void on_playback_time(double) override {}
    void on_volume_change(float) override {}

    static constexpr uint32_t flags = play_flag_on_playback_new_track | play_flag_on_playback_seek;

private:
    RealClock& clock_;
};

RealClock::RealClock(core::Playback& playback, std::unique_ptr<core::WaveOutput> output)
    : playback_(playback), output_(std::move(output)), listener_(std::make_unique<Listener>(*this)) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // A zero frequency would divide by zero in now(), so it falls back to 1.
    frequency_ = f.QuadPart > 0 ? f.QuadPart : 1;
    last_ = now();
    playback_.register_callback(listener_.get(), Listener::flags, false);
}

RealClock::~RealClock() { playback_.unregister_callback(listener_.get()); }

double RealClock::now() const {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(frequency_);
}

void RealClock::started() {
    // A track that follows another within a tick starts on time: the tick counts it.
    if (!ticking_) last_ = now();
}

void RealClock::tick() {
    const double t = now();
    const double elapsed = t - last_;
    last_ = t;
    ticking_ = true;
    // When output_->tick() answers true, the output has moved the clock; only otherwise does
    // measured time count, and an interval that is not positive is dropped.
    if (!(output_ && output_->tick()) && playback_.is_playing() && !playback_.is_paused() && elapsed > 0)
        playback_.advance(elapsed);
    ticking_ = false;
}

}  // namespace orvex::app
