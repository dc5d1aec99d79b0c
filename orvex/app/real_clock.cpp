#include "orvex/app/real_clock.h"

#include <windows.h>

#include "orvex/core/playback.h"
#include "orvex/core/wave_output.h"

namespace orvex::app {

RealClock::RealClock(core::Playback& playback, std::unique_ptr<core::WaveOutput> output)
    : playback_(playback), output_(std::move(output)) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency_ = f.QuadPart > 0 ? f.QuadPart : 1;
    last_ = now();
}

RealClock::~RealClock() = default;

double RealClock::now() const {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(frequency_);
}

void RealClock::tick() {
    const double t = now();
    const double elapsed = t - last_;
    last_ = t;
    if (output_ && output_->tick()) return;
    if (playback_.is_playing() && !playback_.is_paused() && elapsed > 0) playback_.advance(elapsed);
}

}  // namespace orvex::app
