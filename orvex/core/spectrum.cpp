#include "orvex/core/spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex::core {

namespace {

// The windowed samples of channel c of interleaved stereo into the transform's packed input
// (even samples real, odd ones imaginary) for pairs j from 0 while four pairs fit below
// `half` (pairs below `rising` take the window's first half); answers the first pair left. Each value is the same product as in the plain loop:
// four pairs take four loads of frames and one shuffle each per channel.
uint32_t window_stereo(const float* frames, uint32_t c, const float* weights, uint32_t n, uint32_t half,
                       uint32_t rising, float* re, float* im) {
    uint32_t j = 0;
#if defined(__SSE2__)
    // Channel c's samples 2j .. 2j + 7: even ones at floats 4j + c + {0, 4, 8, 12}, odd ones
    // two floats further.
    auto load = [&](uint32_t at, __m128& even, __m128& odd) {
        const float* f = frames + size_t(4) * at;
        const __m128 v0 = _mm_loadu_ps(f), v1 = _mm_loadu_ps(f + 4), v2 = _mm_loadu_ps(f + 8), v3 = _mm_loadu_ps(f + 12);
        const __m128 lo01 = _mm_unpacklo_ps(v0, v1), lo23 = _mm_unpacklo_ps(v2, v3);
        const __m128 hi01 = _mm_unpackhi_ps(v0, v1), hi23 = _mm_unpackhi_ps(v2, v3);
        even = c == 0 ? _mm_movelh_ps(lo01, lo23) : _mm_movehl_ps(lo23, lo01);
        odd = c == 0 ? _mm_movelh_ps(hi01, hi23) : _mm_movehl_ps(hi23, hi01);
    };
    __m128 even, odd;
    // Rising half: weights 2j .. 2j + 7 in order.
    for (; j + 4 <= rising; j += 4) {
        load(j, even, odd);
        const __m128 w0 = _mm_loadu_ps(weights + 2 * j), w1 = _mm_loadu_ps(weights + 2 * j + 4);
        _mm_storeu_ps(re + j, _mm_mul_ps(even, _mm_shuffle_ps(w0, w1, _MM_SHUFFLE(2, 0, 2, 0))));
        _mm_storeu_ps(im + j, _mm_mul_ps(odd, _mm_shuffle_ps(w0, w1, _MM_SHUFFLE(3, 1, 3, 1))));
    }
    if (j != rising) return j;
    // Falling half: weights n - 2j down to n - 2j - 7.
    for (; j + 4 <= half; j += 4) {
        load(j, even, odd);
        const __m128 a = _mm_loadu_ps(weights + n - 2 * j - 7), b = _mm_loadu_ps(weights + n - 2 * j - 3);
        _mm_storeu_ps(re + j, _mm_mul_ps(even, _mm_shuffle_ps(b, a, _MM_SHUFFLE(1, 3, 1, 3))));
        _mm_storeu_ps(im + j, _mm_mul_ps(odd, _mm_shuffle_ps(b, a, _MM_SHUFFLE(0, 2, 0, 2))));
    }
#else
    (void)frames, (void)c, (void)weights, (void)n, (void)half, (void)rising, (void)re, (void)im;
#endif
    return j;
}

}  // namespace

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
            const uint32_t done =
                channels == 2
                    ? window_stereo(pcm.samples.data() + size_t(start) * 2, c, weights, n, half, rising, re, im)
                    : 0;
            for (uint32_t j = done; j < rising; ++j) {
                re[j] = samples[size_t(2 * j) * channels] * weights[2 * j];
                im[j] = samples[size_t(2 * j + 1) * channels] * weights[2 * j + 1];
            }
            for (uint32_t j = std::max(done, rising); j < half; ++j) {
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
