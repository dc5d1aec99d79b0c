#pragma once
// Playback in real time for GUI runs: each tick moves the player's clock by the time that
// really passed since the last tick (headless runs keep the virtual clock of `advance`).
#include <cstdint>

namespace orvex::core {
class Playback;
}

namespace orvex::app {

class RealClock {
public:
    static constexpr unsigned tick_ms = 10;

    explicit RealClock(core::Playback& playback);
    void tick();

private:
    double now() const;

    core::Playback& playback_;
    int64_t frequency_ = 1;
    double last_ = 0;
};

}  // namespace orvex::app
