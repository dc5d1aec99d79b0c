/*
 * Stands in for the host's visualisation stream, so analyzer tests control exactly what a tick
 * sees. get_absolute_time hands out now and has_time. get_spectrum_absolute copies values into the
 * caller's chunk unless has_spectrum is false. Tests fill values through set, run the analyzer,
 * then read the counters and the recorded time and FFT size to check what was asked.
 */
#pragma once
// A visualisation stream that answers from memory: a fixed time and a prepared spectrum.
#include <cstring>
#include <vector>

#include "host/visualisation.h"

namespace quenby::test {

class FakeStream final : public orvex::visualisation_stream {
public:
    // Reference counts are not tracked; whoever holds the object decides its lifetime.
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }

    bool get_absolute_time(double& time) override {
        ++time_calls;
        time = now;
        return has_time;
    }
    bool get_spectrum_absolute(orvex::audio_chunk& chunk, double time, uint32_t fft_size) override {
        ++spectrum_calls;
        // Recorded before has_spectrum is checked, so a refused request still counts and still
        // shows what was asked.
        asked_time = time;
        asked_fft_size = fft_size;
        if (!has_spectrum) return false;
        // The chunk gets exactly values.size() floats whatever fft_size was asked, which lets
        // tests hand over too few values while the format's last argument still says fft_size / 2.
        float* data = chunk.set_data_size(values.size());
        std::memcpy(data, values.data(), values.size() * sizeof(float));
        chunk.set_format(sample_rate, channels, channel_config, fft_size / 2);
        return true;
    }

    // A spectrum of `bins` bins per channel, each channel given by a function of the bin.
    template <class F>
    void set(uint32_t bins, uint32_t channel_count, uint32_t config, F value_of) {
        // Values are interleaved bin by bin: with 2 channels, bin 3 of channel 1 sits at index 3 ×
        // 2 + 1 = 7.
        channels = channel_count;
        channel_config = config;
        values.assign(size_t(bins) * channel_count, 0.0f);
        for (uint32_t i = 0; i < bins; ++i)
            for (uint32_t c = 0; c < channel_count; ++c) values[size_t(i) * channel_count + c] = value_of(i, c);
    }

    double now = 12.5;
    bool has_time = true;
    bool has_spectrum = true;
    uint32_t sample_rate = 44100;
    uint32_t channels = 1;
    uint32_t channel_config = orvex::channel_front_center;
    std::vector<float> values;

    int time_calls = 0;
    int spectrum_calls = 0;
    // Stays −1 until the first spectrum request.
    double asked_time = -1;
    uint32_t asked_fft_size = 0;
};

}  // namespace quenby::test
