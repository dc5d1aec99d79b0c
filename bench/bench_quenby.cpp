// The level phase of the spectrum on a chunk already filled, for every FFT size, against a
// floor measured in the same run: one plain pass summing the same C x N/2 floats.
// Counters: ns per call of the phase, ns of the floor, their ratio (the target is 1.5 or less
// for N >= 8192) and the heap allocations per call (must be 0).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "host/visualisation.h"
#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is the matching release here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Answers from memory: the spectrum is stored once; later calls find the chunk filled, as
// the host leaves it between ticks of the same size.
class MemoryStream final : public orvex::visualisation_stream {
public:
    MemoryStream(uint32_t channels, uint32_t config, std::vector<float> values)
        : channels_(channels), config_(config), values_(std::move(values)) {}
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    bool get_absolute_time(double& time) override {
        time = 1.0;
        return true;
    }
    bool get_spectrum_absolute(orvex::audio_chunk& chunk, double, uint32_t fft_size) override {
        float* data = chunk.set_data_size(values_.size());
        if (!filled_) std::copy(values_.begin(), values_.end(), data);
        filled_ = true;
        chunk.set_format(44100, channels_, config_, fft_size / 2);
        return true;
    }

private:
    uint32_t channels_, config_;
    std::vector<float> values_;
    bool filled_ = false;
};

std::vector<float> noise(size_t count) {
    std::vector<float> v(count);
    uint32_t state = 12345;
    for (float& x : v) {
        state = state * 1664525u + 1013904223u;
        x = float(state >> 8) / float(1 << 24);
    }
    return v;
}

// CPU time of this thread, so that time spent descheduled on a busy machine does not count.
double thread_ns() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The best of several trials of at least 10 ms each.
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

void level_phase(benchmark::State& state) {
    const uint32_t fft_log2 = uint32_t(state.range(0));
    const uint32_t channels = uint32_t(state.range(1));
    const bool all_notes = state.range(2) != 0;
    const uint32_t bins = (1u << fft_log2) / 2;

    quenby::SpectrumSettings settings{};
    quenby::load_preset(settings, 1);
    settings.fft_size_log2 = int8_t(fft_log2);
    if (all_notes) {
        settings.note_first = 0;
        settings.note_last = 141;
    }
    const uint32_t config = channels == 2 ? 0x3u : 0x63Fu;
    const std::vector<float> values = noise(size_t(bins) * channels);
    MemoryStream stream(channels, config, values);
    quenby::SpectrumAnalyzer analyzer(settings);
    analyzer.update(25, stream);  // fills the chunk

    const long allocations_before = allocations.load();
    const size_t heap_before = mallinfo2().uordblks;
    for (auto _ : state) benchmark::DoNotOptimize(analyzer.update(25, stream));
    const double calls = double(state.iterations());
    state.counters["allocs_per_call"] = double(allocations.load() - allocations_before) / calls;
    state.counters["heap_growth_bytes"] = double(mallinfo2().uordblks) - double(heap_before);

    const double phase_ns = best_ns_per_call([&] { benchmark::DoNotOptimize(analyzer.update(25, stream)); });
    const double floor_ns = best_ns_per_call([&] {
        float sum = 0;
        for (float v : values) sum += v;
        benchmark::DoNotOptimize(sum);
    });
    state.counters["phase_ns"] = phase_ns;
    state.counters["floor_ns"] = floor_ns;
    state.counters["ratio"] = phase_ns / floor_ns;
}

BENCHMARK(level_phase)
    ->ArgNames({"log2N", "C", "all_notes"})
    ->ArgsProduct({{10, 11, 12, 13, 14, 15}, {2, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
