// The host's spectrum (the visualisation service's window, FFT and magnitudes) for every FFT
// size, stereo at 44.1 kHz, and the whole tick without drawing (host spectrum plus quenby's
// level and peak phases, as the view's timer runs them), against a floor measured in the
// same run: one plain pass summing the N x 2 samples of the window.
// Figures are CPU time of this thread, the best of 9 trials of at least 10 ms each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>

#include "host/visualisation.h"
#include "orvex/core/pcm.h"
#include "orvex/core/spectrum.h"
#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"

namespace {

constexpr uint32_t rate = 44100;

double thread_ns() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

template <class F>
double best_ns_per_call(F&& call) {
    double best = 1e300;
    for (int trial = 0; trial < 9; ++trial) {
        int reps = 0;
        const double start = thread_ns();
        double now = start;
        do {
            call();
            ++reps;
            now = thread_ns();
        } while (now - start < 1e7);
        best = std::min(best, (now - start) / reps);
    }
    return best;
}

// Ten seconds of a chord with some noise, left and right a little apart.
const orvex::core::Pcm& stereo_pcm() {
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

// The host's stream as the view sees it, at a position that moves a little each call.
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

std::map<uint32_t, double> host_ns, tick_ns, floor_ns;

void host_spectrum(benchmark::State& state) {
    const uint32_t n = 1u << state.range(0);
    const auto& pcm = stereo_pcm();
    orvex::core::SpectrumAnalyser analyser;
    orvex::audio_chunk_impl chunk;
    double time = 1.0;
    const auto call = [&] {
        time = time > 9.0 ? 1.0 : time + 0.025;
        benchmark::DoNotOptimize(analyser.analyse(pcm, time, n, chunk));
    };
    for (auto _ : state) call();
    const double ns = best_ns_per_call(call);
    const float* first = pcm.samples.data() + size_t(rate) * 2;
    const double floor = best_ns_per_call([&] {
        float sum = 0;
        for (size_t i = 0; i < size_t(n) * 2; ++i) sum += first[i];
        benchmark::DoNotOptimize(sum);
    });
    host_ns[n] = ns;
    floor_ns[n] = floor;
    state.counters["host_us"] = ns / 1e3;
    state.counters["floor_us"] = floor / 1e3;
    state.counters["ratio"] = ns / floor;
}

void whole_tick(benchmark::State& state) {
    const uint32_t log2n = uint32_t(state.range(0));
    quenby::SpectrumSettings settings{};
    quenby::load_preset(settings, 1);
    settings.fft_size_log2 = int8_t(log2n);
    HostStream stream;
    quenby::SpectrumAnalyzer analyzer(settings);
    const auto call = [&] { benchmark::DoNotOptimize(analyzer.update(25, stream)); };
    for (auto _ : state) call();
    const double ns = best_ns_per_call(call);
    tick_ns[1u << log2n] = ns;
    state.counters["tick_us"] = ns / 1e3;
}

BENCHMARK(host_spectrum)->ArgName("log2N")->DenseRange(10, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_tick)->ArgName("log2N")->DenseRange(10, 15)->Unit(benchmark::kMicrosecond);

void print_summary() {
    std::printf("\nSummary (stereo, %u Hz; CPU time per call, best of 9 trials)\n", rate);
    std::printf("  %6s %12s %12s %12s %14s\n", "N", "floor us", "host us", "x floor", "tick us");
    for (const auto& [n, ns] : host_ns)
        std::printf("  %6u %12.2f %12.2f %12.1f %14.2f%s\n", n, floor_ns[n] / 1e3, ns / 1e3, ns / floor_ns[n],
                    tick_ns.count(n) ? tick_ns[n] / 1e3 : 0.0, n == 8192 ? "   (target: host <= 60 us)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
