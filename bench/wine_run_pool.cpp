// The pool benchmark as a Windows program, timed in-process (steady_clock, which is
// QueryPerformanceCounter here) for the run under Wine: the same workload as bench_kestrova,
// through the same engine and stand-in host compiled for Windows.
//   tools/wine-run build/win64/bench/bench_kestrova_wine.exe [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/bit_array.h"
#include "host/playlist.h"
#include "kestrova/engine/run_pool.h"
#include "kestrova/engine/track_sort.h"
#include "kestrova/model/settings.h"
#include "kestrova_workload.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playlist_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since `start` in seconds, as a double, so sub-millisecond runs keep their
// precision.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Takes the vector by value so sorting leaves the caller's timings in run order. For an even count
// it picks the upper middle: four values give index 2, the third smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvex;
    // A non-numeric argument makes atoi return 0, which is raised to 1, so at least one run always
    // happens; with no argument there are 7.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    orvex::core::Host host;
    host.set_report([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });

    auto start = Clock::now();
    // write_catalogue sets `owned`; the file is deleted after loading only when it is still true.
    bool owned = true;
    const std::string file = bench::write_catalogue(&owned);
    const double write_s = seconds_since(start);
    start = Clock::now();
    host.library().add_catalogue(file);
    const double load_s = seconds_since(start);
    if (owned) std::filesystem::remove(file);
    // Every later step assumes the full workload, so a short load stops the benchmark with status
    // 1.
    if (host.library().size() != bench::track_count) {
        std::fprintf(stderr, "library holds %zu tracks, not %zu\n", host.library().size(), bench::track_count);
        return 1;
    }
    // The pool list order fixes the indices given to run_pool: 0 is the rock pool, 1 the beets
    // pool, and 2 to 5 the rock albums pools for 1, 10, 100 and 1000 groups.
    constexpr uint32_t group_counts[] = {1, 10, 100, 1000};
    std::vector<kestrova::Pool> pools{bench::rock_pool(), bench::beets_pool()};
    for (uint32_t groups : group_counts) pools.push_back(bench::rock_albums(groups));
    kestrova::pools.set_items(pools);

    metadb_handle_list existing;
    const auto& items = host.library().items();
    // Takes every (size / target_size)-th track to seed the target: with 200 000 tracks and a
    // target of 1 000, the step is 200.
    for (size_t i = 0; i < items.size(); i += items.size() / bench::target_size) existing.add_item(items[i].get_ptr());
    const uint32_t target = host.playlists().create_playlist("Target", SIZE_MAX, infinite32);
    host.playlists().playlist_insert_items(target, infinite32, existing, bit_array_false());

    std::vector<double> run_times;
    size_t added = 0;
    for (int r = 0; r < runs; ++r) {
        start = Clock::now();
        // Pool 0 (the rock pool) fills the seeded target.
        if (!kestrova::run_pool(0, target)) {
            std::fprintf(stderr, "run_pool failed\n");
            return 1;
        }
        run_times.push_back(seconds_since(start));
        const uint32_t count = host.playlists().playlist_get_item_count(target);
        // Only tracks appended after the seed count as added; the value from the last run is the
        // one printed.
        added = count - existing.size();
        bit_array_bittable tail(count);
        // Marks only the appended tail, from index existing.size() up to count, so removing it
        // restores the seed and each run starts from the same playlist.
        for (uint32_t i = uint32_t(existing.size()); i < count; ++i) tail.set(i);
        host.playlists().playlist_remove_items(target, tail);
    }

    // The pool equivalent to beets' `random -a -n 10 genre:Rock`, into a playlist of its own.
    const uint32_t beets_target = host.playlists().create_playlist("Beets", SIZE_MAX, infinite32);
    std::vector<double> beets_times;
    for (int r = 0; r < runs; ++r) {
        start = Clock::now();
        if (!kestrova::run_pool(1, beets_target)) {
            std::fprintf(stderr, "run_pool failed\n");
            return 1;
        }
        beets_times.push_back(seconds_since(start));
        // Clearing after each run gives every beets run an empty playlist to fill.
        host.playlists().playlist_clear(beets_target);
    }

    // Pool time against group count: the rock pool drawing 1 to 1000 albums.
    std::vector<double> group_times[std::size(group_counts)];
    for (int r = 0; r < runs; ++r) {
        for (uint32_t i = 0; i < std::size(group_counts); ++i) {
            start = Clock::now();
            // Index 2 + i selects the pool built from group_counts[i].
            if (!kestrova::run_pool(2 + i, target)) {
                std::fprintf(stderr, "run_pool failed\n");
                return 1;
            }
            group_times[i].push_back(seconds_since(start));
            const uint32_t count = host.playlists().playlist_get_item_count(target);
            bit_array_bittable tail(count);
            for (uint32_t k = uint32_t(existing.size()); k < count; ++k) tail.set(k);
            host.playlists().playlist_remove_items(target, tail);
        }
    }

    metadb_handle_list sample;
    // Steps through the library 7919 items at a time, wrapping with modulo, so the sample is not
    // in library order.
    for (size_t i = 0; i < bench::sort_size; ++i) sample.add_item(items[(i * 7919) % items.size()].get_ptr());
    std::vector<double> sort_times[2];
    for (int r = 0; r < runs; ++r) {
        for (size_t workers : {1, 2}) {
            // A fresh copy each time, so every sort starts from the same unsorted order instead of
            // sorting already sorted data.
            metadb_handle_list copy(sample);
            start = Clock::now();
            kestrova::sort_tracks_with_workers(copy, "%album%|%tracknumber%", workers);
            // Worker count 1 or 2 maps to slot 0 or 1.
            sort_times[workers - 1].push_back(seconds_since(start));
        }
    }

    const double run_pool_ms = median(run_times) * 1e3;
    std::printf("Pool benchmark under Windows (%zu tracks, %u hardware threads, median of %d runs)\n",
                bench::track_count, std::thread::hardware_concurrency(), runs);
    std::printf("  catalogue written / loaded            %8.1f ms / %.1f ms\n", write_s * 1e3, load_s * 1e3);
    std::printf("  run_pool                              %8.1f ms   target <= 2000 ms under Wine (%zu tracks added)\n",
                run_pool_ms, added);
    std::printf("  run_pool, beets' random -a -n 10 genre:Rock  %8.1f ms\n", median(beets_times) * 1e3);
    std::printf("  pool time against group count (%s, each group an album):\n",
                bench::rock_pool().group_expression.c_str());
    for (uint32_t i = 0; i < std::size(group_counts); ++i)
        std::printf("    %4u groups                          %8.1f ms   %.2f ms per group\n", group_counts[i],
                    median(group_times[i]) * 1e3, median(group_times[i]) * 1e3 / group_counts[i]);
    // The ratio is the 2-worker median over the 1-worker median, so a value below 1 means two
    // workers sorted faster.
    std::printf("  sort 200 000, 2 workers / 1 worker    %8.2f      (%.1f ms / %.1f ms)\n",
                median(sort_times[1]) / median(sort_times[0]), median(sort_times[1]) * 1e3,
                median(sort_times[0]) * 1e3);
    return 0;
}
