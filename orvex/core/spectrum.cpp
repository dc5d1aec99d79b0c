#include "orvex/core/spectrum.h"

#include <cmath>
#include <numbers>

namespace orvex::core {

void SpectrumAnalyser::prepare(uint32_t n) {
    if (fft_ && fft_->size() == n) return;
    fft_ = std::make_unique<RealFft>(n);
    // Periodic Hann window: its sum is exactly n / 2. It is symmetric about n / 2 (in float,
    // bit for bit, in every build), so only that half is kept: less memory for a tick to touch.
    window_.resize(n / 2 + 1);
    for (uint32_t i = 0; i <= n / 2; ++i)
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n)));
    window_sum_ = 0;
    for (uint32_t i = 0; i < n; ++i) window_sum_ += window(i);
}

bool SpectrumAnalyser::analyse(const Pcm& pcm, double time, uint32_t n, audio_chunk& chunk) {
    if (n < 2 || n > max_fft_size || (n & (n - 1)) != 0) return false;
    if (pcm.channels == 0 || pcm.sample_rate == 0 || !std::isfinite(time)) return false;
    const int64_t frames = int64_t(pcm.frames());
    const int64_t centre = int64_t(std::floor(time * pcm.sample_rate + 0.5));
    const int64_t start = centre - int64_t(n / 2);
    if (start >= frames || start + int64_t(n) <= 0) return false;

    prepare(n);
    const uint32_t channels = pcm.channels;
    const uint32_t half = n / 2;
    float* out = chunk.set_data_size(size_t(half) * channels);
    const float scale = float(2.0 / window_sum_);
    const float* weights = window_.data();
    const bool inside = start >= 0 && start + int64_t(n) <= frames;
    // Sample pairs up to here take the window's first half, the rest its second half backwards.
    const uint32_t rising = (half + 1) / 2;
    for (uint32_t c = 0; c < channels; ++c) {
        // Windowed samples straight into the transform's packed input: even ones real, odd
        // ones imaginary.
        float* re = fft_->packed_real();
        float* im = fft_->packed_imag();
        if (inside) {
            const float* samples = pcm.samples.data() + size_t(start) * channels + c;
            for (uint32_t j = 0; j < rising; ++j) {
                re[j] = samples[size_t(2 * j) * channels] * weights[2 * j];
                im[j] = samples[size_t(2 * j + 1) * channels] * weights[2 * j + 1];
            }
            for (uint32_t j = rising; j < half; ++j) {
                re[j] = samples[size_t(2 * j) * channels] * weights[n - 2 * j];
                im[j] = samples[size_t(2 * j + 1) * channels] * weights[n - 2 * j - 1];
            }
        } else {
            const auto sample = [&](uint32_t i) {
                const int64_t at = start + i;
                return (at >= 0 && at < frames) ? pcm.samples[size_t(at) * channels + c] * window(i) : 0.0f;
            };
            for (uint32_t j = 0; j < half; ++j) {
                re[j] = sample(2 * j);
                im[j] = sample(2 * j + 1);
            }
        }
        fft_->magnitudes(out + c, channels, scale);
    }
    chunk.set_format(pcm.sample_rate, channels, pcm.channel_config, half);
    return true;
}

}  // namespace orvex::core
