// The host's spectrum (the visualisation service's window, FFT and magnitudes) for every FFT
// size, stereo at 44.1 kHz, and the whole tick without drawing (host spectrum plus quenby's
// level and peak phases, as the view's timer runs them), against a floor measured in the
// same run: one plain pass summing the N x 2 samples of the window.
// Figures are CPU time of this thread, the best of 9 trials of at least 10 ms each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "orvex/core/spectrum.h"
#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"
#include "spectrum_workload.h"

namespace {

using bench::HostStream;
using bench::rate;
using bench::stereo_pcm;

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
