#pragma once
// Spectrum of audio at a time: a window of N samples centred on that time (samples
// before the start or after the end count as silence), weighted with a Hann window, through
// a real FFT; N/2 magnitude bins per channel, bin k centred on k * rate / N Hz, interleaved
// by channel. Magnitudes are scaled by 2 / (sum of the window), so a full-scale sine whose
// frequency is a bin centre gives about 1.0 in that bin.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/visualisation.h"
#include "orvex/core/fft.h"
#include "orvex/core/pcm.h"
#include "orvex/core/wav_stream.h"

namespace orvex::core {

class SpectrumAnalyser {
public:
    static constexpr uint32_t max_fft_size = 1u << 20;

    // False (the chunk untouched) when N is not a power of two from 2 to max_fft_size or the
    // window holds no sample of the audio.
    // Audio in memory.
    bool analyse(const Pcm& pcm, double time, uint32_t fft_size, audio_chunk& chunk);
    // A playing track's audio: the window is read from the stream.
    bool analyse(WavStream& audio, double time, uint32_t fft_size, audio_chunk& chunk);

private:
    struct Audio {
        uint32_t sample_rate, channels, channel_config;
        uint64_t frames;
    };
    // The window's first frame, or false when the window holds no frame of the audio.
    static bool window_start(const Audio& audio, double time, uint32_t fft_size, int64_t& start);
    void prepare(uint32_t fft_size);
    // The spectrum of N whole interleaved frames.
    void transform(const Audio& audio, const float* frames, uint32_t fft_size, audio_chunk& chunk);

    // Weight of sample i of n.
    float window(uint32_t i) const { return window_[i <= fft_->size() / 2 ? i : fft_->size() - i]; }

    std::unique_ptr<RealFft> fft_;
    std::vector<float> window_;  // the first half and the middle, made once per size
    double window_sum_ = 0;
    std::vector<float> frames_;  // a window that is not in memory whole
};

}  // namespace orvex::core
