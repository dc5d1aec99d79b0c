// The tick without drawing (the host's spectrum for N = 8192 stereo plus quenby's level and
// peak phases) paced as a view's timer runs it: one tick, then sleep until the next 25 ms,
// for SECONDS of wall time from the start of the process. Measured from outside like any
// other process (bench/peers/cava_vs_quenby reads its CPU time beside cava's); it
// prints the ticks it ran and the time of the ticks' update() calls alone (wall time: the
// thread's CPU clock is a system call, which would add to what the process is charged).
// With "idle" it wakes and sleeps at the same pace without ticking: what waking 40 times a
// second costs any process on this machine, the floor under both peers' figures.
//   bench_spectrum_paced SECONDS [idle]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"
#include "spectrum_workload.h"

namespace {

constexpr long period_ns = 25'000'000;

double seconds_of(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void add_ns(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1'000'000'000) {
        t.tv_nsec -= 1'000'000'000;
        ++t.tv_sec;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool idle = argc == 3 && std::strcmp(argv[2], "idle") == 0;
    if ((argc != 2 && !idle) || std::atof(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: bench_spectrum_paced SECONDS [idle]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const double start = seconds_of(CLOCK_MONOTONIC);

    quenby::SpectrumSettings settings{};
    quenby::load_preset(settings, 1);
    settings.fft_size_log2 = 13;
    bench::HostStream stream;
    quenby::SpectrumAnalyzer analyzer(settings);
    bench::stereo_pcm();

    long ticks = 0;
    double update_time = 0;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (seconds_of(CLOCK_MONOTONIC) - start < seconds) {
        const double before = seconds_of(CLOCK_MONOTONIC);
        if (!idle && !analyzer.update(25, stream)) {
            std::fprintf(stderr, "bench_spectrum_paced: no spectrum\n");
            return 1;
        }
        update_time += seconds_of(CLOCK_MONOTONIC) - before;
        ++ticks;
        add_ns(next, period_ns);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    }
    std::printf("%ld ticks, update %.3f us per tick\n", ticks, ticks ? update_time / double(ticks) * 1e6 : 0.0);
    return 0;
}
