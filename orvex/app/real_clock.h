#pragma once
// Playback in real time for GUI runs: each tick moves the player's clock by the time that
// really passed since the last tick (headless runs keep the virtual clock of `advance`).
// With a wave output, the sound played moves the clock instead, whenever the output has
// sound for the track; otherwise the clock runs silently. A track's clock starts when the
// track has started (its audio is ready) or a seek has landed: time spent before that, in
// the same tick, is not counted as played.
#include <cstdint>
#include <memory>

namespace orvex::core {
class Playback;
class WaveOutput;
}  // namespace orvex::core

namespace orvex::app {

class RealClock {
public:
    static constexpr unsigned tick_ms = 10;

    RealClock(core::Playback& playback, std::unique_ptr<core::WaveOutput> output);
    ~RealClock();
    RealClock(const RealClock&) = delete;
    RealClock& operator=(const RealClock&) = delete;
    void tick();
    // The clock starts moving again (after a stop or a pause): time that passed without
    // ticks is not played.
    void restart() { last_ = now(); }
    bool has_output() const { return output_ != nullptr; }

private:
    class Listener;
    double now() const;
    void started();

    core::Playback& playback_;
    std::unique_ptr<core::WaveOutput> output_;
    int64_t frequency_ = 1;
    double last_ = 0;
    bool ticking_ = false;
    std::unique_ptr<Listener> listener_;
};

}  // namespace orvex::app
