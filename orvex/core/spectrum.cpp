#include "orvex/core/spectrum.h"

#include <cmath>
#include <numbers>

namespace orvex::core {

void SpectrumAnalyser::prepare(uint32_t n) {
    if (fft_ && fft_->size() == n) return;
    fft_ = std::make_unique<RealFft>(n);
    window_.resize(n);
    window_sum_ = 0;
    // Periodic Hann window: its sum is exactly n / 2.
    for (uint32_t i = 0; i < n; ++i) {
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n)));
        window_sum_ += window_[i];
    }
    frame_.resize(n);
    bins_.resize(n / 2);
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
    const double scale = 2.0 / window_sum_;
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t i = 0; i < n; ++i) {
            int64_t at = start + i;
            float sample = (at >= 0 && at < frames) ? pcm.samples[size_t(at) * channels + c] : 0.0f;
            frame_[i] = sample * window_[i];
        }
        fft_->transform(frame_.data(), bins_.data());
        for (uint32_t k = 0; k < half; ++k) out[size_t(k) * channels + c] = float(std::abs(bins_[k]) * scale);
    }
    chunk.set_format(pcm.sample_rate, channels, pcm.channel_config, half);
    return true;
}

}  // namespace orvex::core
