#pragma once
// The workload of the spectrum benchmarks, shared by the one that times a tick in a tight loop
// and the one that paces it as a view's timer does: ten seconds of a chord with some noise
// (C4, E4, G4; the right channel at 0.8), stereo at 44.1 kHz, and the host's stream over it
// at a position that moves 25 ms each call.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "host/visualisation.h"
#include "orvex/core/pcm.h"
#include "orvex/core/spectrum.h"

namespace bench {

constexpr uint32_t rate = 44100;

inline const orvex::core::Pcm& stereo_pcm() {
    static const orvex::core::Pcm pcm = [] {
        orvex::core::Pcm p;
        p.sample_rate = rate;
        p.channels = 2;
        p.channel_config = orvex::channel_front_left | orvex::channel_front_right;
        const size_t frames = size_t(rate) * 10;
        p.samples.resize(frames * 2);
        uint32_t noise = 1;
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            double chord = 0;
            for (double f : {261.63, 329.63, 392.0}) chord += 0.25 * std::sin(2 * std::numbers::pi * f * t);
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (double(noise >> 8) / double(1 << 24) - 0.5) * 0.02;
            p.samples[2 * i] = float(chord + hiss);
            p.samples[2 * i + 1] = float(0.8 * chord - hiss);
        }
        return p;
    }();
    return pcm;
}

// The host's stream as the view sees it.
class HostStream final : public orvex::visualisation_stream {
public:
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    bool get_absolute_time(double& time) override {
        time_ += 0.025;
        if (time_ > 9.0) time_ = 1.0;
        time = time_;
        return true;
    }
    bool get_spectrum_absolute(orvex::audio_chunk& chunk, double time, uint32_t fft_size) override {
        return analyser_.analyse(stereo_pcm(), time, fft_size, chunk);
    }

private:
    double time_ = 1.0;
    orvex::core::SpectrumAnalyser analyser_;
};

}  // namespace bench
