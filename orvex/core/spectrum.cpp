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

bool SpectrumAnalyser::window_start(const Audio& audio, double time, uint32_t n, int64_t& start) {
    if (n < 2 || n > max_fft_size || (n & (n - 1)) != 0) return false;
    if (audio.channels == 0 || audio.sample_rate == 0 || !std::isfinite(time)) return false;
    const int64_t centre = int64_t(std::floor(time * audio.sample_rate + 0.5));
    start = centre - int64_t(n / 2);
    return start < int64_t(audio.frames) && start + int64_t(n) > 0;
}

bool SpectrumAnalyser::analyse(const Pcm& pcm, double time, uint32_t n, audio_chunk& chunk) {
    const Audio audio{pcm.sample_rate, pcm.channels, pcm.channel_config, pcm.frames()};
    int64_t start = 0;
    if (!window_start(audio, time, n, start)) return false;
    const size_t channels = pcm.channels;
    if (start >= 0 && start + int64_t(n) <= int64_t(audio.frames)) {
        transform(audio, pcm.samples.data() + size_t(start) * channels, n, chunk);
        return true;
    }
    // Part of the window is before the start or after the end: silence there.
    frames_.assign(size_t(n) * channels, 0.0f);
    const int64_t first = std::max<int64_t>(start, 0), last = std::min<int64_t>(start + n, int64_t(audio.frames));
    std::copy(pcm.samples.begin() + std::ptrdiff_t(size_t(first) * channels),
              pcm.samples.begin() + std::ptrdiff_t(size_t(last) * channels),
              frames_.begin() + std::ptrdiff_t(size_t(first - start) * channels));
    transform(audio, frames_.data(), n, chunk);
    return true;
}

bool SpectrumAnalyser::analyse(WavStream& stream, double time, uint32_t n, audio_chunk& chunk) {
    const Audio audio{stream.sample_rate(), stream.channels(), stream.channel_config(), stream.frames()};
    int64_t start = 0;
    if (!window_start(audio, time, n, start)) return false;
    frames_.resize(size_t(n) * audio.channels);
    stream.read(start, n, frames_.data());
    transform(audio, frames_.data(), n, chunk);
    return true;
}

void SpectrumAnalyser::transform(const Audio& audio, const float* frames, uint32_t n, audio_chunk& chunk) {
    prepare(n);
    const uint32_t channels = audio.channels;
    const uint32_t half = n / 2;
    float* out = chunk.set_data_size(size_t(half) * channels);
    const float scale = float(2.0 / window_sum_);
    const float* weights = window_.data();
    // Sample pairs up to here take the window's first half, the rest its second half backwards.
    const uint32_t rising = (half + 1) / 2;
    for (uint32_t c = 0; c < channels; ++c) {
        // Windowed samples straight into the transform's packed input: even ones real, odd
        // ones imaginary.
        float* re = fft_->packed_real();
        float* im = fft_->packed_imag();
        const float* samples = frames + c;
        const uint32_t done = channels == 2 ? window_stereo(frames, c, weights, n, half, rising, re, im) : 0;
        for (uint32_t j = done; j < rising; ++j) {
            re[j] = samples[size_t(2 * j) * channels] * weights[2 * j];
            im[j] = samples[size_t(2 * j + 1) * channels] * weights[2 * j + 1];
        }
        for (uint32_t j = std::max(done, rising); j < half; ++j) {
            re[j] = samples[size_t(2 * j) * channels] * weights[n - 2 * j];
            im[j] = samples[size_t(2 * j + 1) * channels] * weights[n - 2 * j - 1];
        }
        fft_->magnitudes(out + c, channels, scale);
    }
    chunk.set_format(audio.sample_rate, channels, audio.channel_config, half);
}

}  // namespace orvex::core
