#pragma once
// Decoded audio of one track: interleaved float samples in -1 .. 1.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvex::core {

struct Pcm {
    uint32_t sample_rate = 0;
    uint32_t channels = 0;
    uint32_t channel_config = 0;  // speaker bits, one per channel, in channel order
    std::vector<float> samples;   // frame after frame, channels interleaved

    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

}  // namespace orvex::core
