#pragma once
// The platform's wave output (winmm) behind the player's wave-device interface: a few
// prepared buffers queued with waveOutWrite; each one played posts MM_WOM_DONE to a
// message-only window of the GUI thread, which asks the output to refill.
#include <memory>

#include "orvex/core/wave_output.h"

namespace orvex::core {
class Playback;
}

namespace orvex::app {

// Null when the system has no wave output device.
std::unique_ptr<core::WaveDevice> make_winmm_device();

// The player's sound when a device exists; null (the clock runs silently) otherwise.
std::unique_ptr<core::WaveOutput> make_wave_output(core::Playback& playback);

}  // namespace orvex::app
