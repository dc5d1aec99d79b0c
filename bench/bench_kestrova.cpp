// Running a pool over a generated library of 1 000 000 tracks in albums of about 10, and
// sorting 200 000 tracks with one and two key workers.
//
// Pool: filter "genre IS rock" (about a fifth), groups "%album artist% - %album%", 10 groups,
// exclude_target_tracks with a target playlist of 10 000 tracks, sort "%album%|%tracknumber%".
// The same pool is also timed drawing 1, 10, 100 and 1000 albums, and "All pools" draws from
// the pools a person keeps (bench::person_pools, each in turn). With every draw pinned, a hash
// of the tracks that those runs add, in order, tells whether a change to the engine or the
// host changed what a pool run picks.
// Host time is measured by timing every call into the host's library listing, search
// filters and track formatting through thin wrappers placed between the engine and the
// stand-in host; the rest of run_pool is the engine's own share. The floor is one plain pass
// over the library reading one field. Times are wall-clock (the sort uses threads).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/bit_array.h"
#include "host/core_api.h"
#include "host/library.h"
#include "host/playlist.h"
#include "host/search_filter.h"
#include "kestrova/engine/all_pools.h"
#include "kestrova/engine/run_pool.h"
#include "kestrova/engine/track_sort.h"
#include "kestrova/model/settings.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "kestrova_workload.h"

namespace {

using namespace orvex;
using Clock = std::chrono::steady_clock;

// Time spent inside the host's services, summed over every thread.
std::atomic<int64_t> host_ns{0};

class HostTimer {
public:
    HostTimer() : start_(Clock::now()) {}
    ~HostTimer() {
        host_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
    }

private:
    Clock::time_point start_;
};

// Stands for one host track; its formatting is timed as host time. Kept in one array in
// library order, so the listing of wrappers is in ascending identity order as well.
class TimedTrack final : public metadb_handle {
public:
    explicit TimedTrack(metadb_handle* real) : real_(real) {}
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    const char* get_path() const override { return real_->get_path(); }
    double get_length() const override { return real_->get_length(); }
    t_filestats get_filestats() const override { return real_->get_filestats(); }
    const char* get_meta(const char* name) const override { return real_->get_meta(name); }
    bool format_title(titleformat_hook* hook, string_out& out, const service_ptr_t<titleformat_object>& script,
                      void* filter) const override {
        HostTimer timer;
        return real_->format_title(hook, out, script, filter);
    }
    metadb_handle* real() const { return real_; }

private:
    metadb_handle* real_;
};

class TimedFilter : public search_filter {
public:
    explicit TimedFilter(service_ptr_t<search_filter> real) : real_(std::move(real)) {}
    bool test(const metadb_handle* track) override {
        HostTimer timer;
        return real_->test(static_cast<const TimedTrack*>(track)->real());
    }
    void test_multi(const metadb_handle_list& items, bool* out) override {
        HostTimer timer;
        metadb_handle_list real;
        real.reserve(items.get_count());
        for (auto* t : items) real.add_item(static_cast<TimedTrack*>(t)->real());
        real_->test_multi(real, out);
    }

private:
    service_ptr_t<search_filter> real_;
};

class TimedFilterManager final : public search_filter_manager_v2 {
public:
    explicit TimedFilterManager(service_ptr_t<search_filter_manager_v2> real) : real_(std::move(real)) {}
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    service_ptr_t<search_filter> create(const char* query) override {
        return create_ex(query, make_service<completion_notify_dummy>(), 0);
    }
    service_ptr_t<search_filter> create_ex(const char* query, service_ptr_t<completion_notify> notify,
                                           uint32_t flags) override {
        service_ptr_t<search_filter> real;
        {
            HostTimer timer;
            real = real_->create_ex(query, notify, flags);
        }
        return make_service<TimedFilter>(real);
    }

private:
    service_ptr_t<search_filter_manager_v2> real_;
};

class TimedLibrary final : public library_manager_v2 {
public:
    TimedLibrary(std::vector<TimedTrack>& tracks, service_ptr_t<library_manager_v2> real)
        : tracks_(tracks), real_(std::move(real)) {}
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    bool is_library_enabled() override { return true; }
    void get_all_items(metadb_handle_list& out) override {
        HostTimer timer;
        metadb_handle_list real;
        real_->get_all_items(real);
        out.reserve(out.get_count() + real.get_count());
        for (auto& t : tracks_) out.add_item(&t);
    }

private:
    std::vector<TimedTrack>& tracks_;
    service_ptr_t<library_manager_v2> real_;
};

// The core the engine sees while host time is measured: the library and the search filters
// come wrapped, everything else straight from the stand-in host.
class TimedCore final : public core_api {
public:
    // Made while `real` is the module's core, so the wrappers hold the host's own services.
    TimedCore(core_api& real, std::vector<TimedTrack>& tracks)
        : real_(real),
          library_(tracks, standard_api_create_t<library_manager_v2>()),
          filters_(standard_api_create_t<search_filter_manager_v2>()) {}
    service_class_ref find_service_class(const guid& cls) override {
        if (cls == library_manager::class_guid) return &library_;
        if (cls == search_filter_manager::class_guid) return &filters_;
        return real_.find_service_class(cls);
    }
    size_t get_service_count(service_class_ref cls) override {
        return is_wrapped(cls) ? 1 : real_.get_service_count(cls);
    }
    bool create_service(service_class_ref cls, size_t index, service_base*& out) override {
        if (cls == &library_) out = static_cast<library_manager*>(&library_);
        if (cls == &filters_) out = static_cast<search_filter_manager*>(&filters_);
        if (is_wrapped(cls)) return index == 0;
        return real_.create_service(cls, index, out);
    }
    HWND get_main_window() override { return nullptr; }
    bool is_main_thread() override { return true; }

private:
    bool is_wrapped(service_class_ref cls) const { return cls == &library_ || cls == &filters_; }
    core_api& real_;
    TimedLibrary library_;
    TimedFilterManager filters_;
};

constexpr uint32_t group_counts[] = {1, 10, 100, 1000};

// The benchmark's pools: the rock pool, the beets pool, then the rock pool drawing each of
// group_counts albums.
std::vector<kestrova::Pool> bench_pools() {
    std::vector<kestrova::Pool> pools{bench::rock_pool(), bench::beets_pool()};
    for (uint32_t groups : group_counts) pools.push_back(bench::rock_albums(groups));
    return pools;
}

uint32_t group_count_pool(uint32_t groups) {
    for (uint32_t i = 0; i < std::size(group_counts); ++i)
        if (group_counts[i] == groups) return 2 + i;
    return 0;
}

// Replaces the pool list while it lives.
class PoolList {
public:
    explicit PoolList(const std::vector<kestrova::Pool>& list) {
        for (size_t i = 0; i < kestrova::pools.get_count(); ++i) saved_.push_back(kestrova::pools[i]);
        kestrova::pools.set_items(list);
    }
    ~PoolList() { kestrova::pools.set_items(saved_); }

private:
    std::vector<kestrova::Pool> saved_;
};

struct Fixture {
    orvex::core::Host host;
    std::vector<TimedTrack> timed;
    uint32_t target = 0;
    uint32_t timed_target = 0;

    Fixture() {
        host.set_report([](const std::string&) {});
        bool owned = true;
        const std::string file = bench::write_catalogue(&owned);
        host.library().add_catalogue(file);
        if (owned) std::filesystem::remove(file);
        timed.reserve(host.library().size());
        for (const auto& t : host.library().items()) timed.emplace_back(t.get_ptr());

        kestrova::pools.set_items(bench_pools());

        // The target holds every 100th track, real and wrapped alike.
        metadb_handle_list existing, existing_timed;
        for (size_t i = 0; i < timed.size(); i += timed.size() / bench::target_size) {
            existing.add_item(timed[i].real());
            existing_timed.add_item(&timed[i]);
        }
        target = host.playlists().create_playlist("Target", SIZE_MAX, infinite32);
        timed_target = host.playlists().create_playlist("Timed target", SIZE_MAX, infinite32);
        host.playlists().playlist_insert_items(target, infinite32, existing, bit_array_false());
        host.playlists().playlist_insert_items(timed_target, infinite32, existing_timed, bit_array_false());
    }

    // Drops what a run appended, so every run starts from the same target.
    void trim(uint32_t playlist) {
        const uint32_t count = host.playlists().playlist_get_item_count(playlist);
        bit_array_bittable tail(count);
        for (uint32_t i = uint32_t(bench::target_size); i < count; ++i) tail.set(i);
        host.playlists().playlist_remove_items(playlist, tail);
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

std::map<std::string, double> figures;  // seconds per iteration, for the summary

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Floor(benchmark::State& state) {
    auto& f = fixture();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        size_t rock = 0;
        for (const auto& t : f.host.library().items()) rock += t->get_meta("genre")[0] == 'r';
        benchmark::DoNotOptimize(rock);
        total += seconds_since(start);
    }
    figures["floor"] = total / double(state.iterations());
}

void BM_RunPool(benchmark::State& state) {
    auto& f = fixture();
    double total = 0;
    size_t added = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!kestrova::run_pool(0, f.target)) state.SkipWithError("run_pool failed");
        total += seconds_since(start);
        state.PauseTiming();
        added = f.host.playlists().playlist_get_item_count(f.target) - bench::target_size;
        f.trim(f.target);
        state.ResumeTiming();
    }
    figures["run_pool"] = total / double(state.iterations());
    state.counters["tracks_added"] = double(added);
}

// The pool equivalent to beets' `random -a -n 10 genre:Rock` (bench/peers/ times beets).
void BM_RunPoolBeets(benchmark::State& state) {
    auto& f = fixture();
    const uint32_t playlist = f.host.playlists().create_playlist("Beets", SIZE_MAX, infinite32);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!kestrova::run_pool(1, playlist)) state.SkipWithError("run_pool failed");
        total += seconds_since(start);
        state.PauseTiming();
        f.host.playlists().playlist_clear(playlist);
        state.ResumeTiming();
    }
    f.host.playlists().remove_playlist(playlist);
    figures["run_pool_beets"] = total / double(state.iterations());
}

void BM_RunPoolHostShare(benchmark::State& state) {
    auto& f = fixture();
    TimedCore timed(f.host.registry(), f.timed);
    double total = 0;
    int64_t host_total = 0;
    for (auto _ : state) {
        host_ns = 0;
        set_core(&timed);
        const auto start = Clock::now();
        const bool ok = kestrova::run_pool(0, f.timed_target);
        total += seconds_since(start);
        set_core(&f.host.registry());
        host_total += host_ns;
        if (!ok) state.SkipWithError("run_pool failed");
        state.PauseTiming();
        f.trim(f.timed_target);
        state.ResumeTiming();
    }
    const double run = total / double(state.iterations());
    const double host = double(host_total) * 1e-9 / double(state.iterations());
    figures["timed_run_pool"] = run;
    figures["host"] = host;
    state.counters["host_ms"] = host * 1e3;
    state.counters["engine_ms"] = (run - host) * 1e3;
    state.counters["engine_share"] = (run - host) / run;
}

void BM_PoolGroups(benchmark::State& state) {
    auto& f = fixture();
    const uint32_t groups = uint32_t(state.range(0));
    double total = 0;
    size_t added = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!kestrova::run_pool(group_count_pool(groups), f.target)) state.SkipWithError("run_pool failed");
        total += seconds_since(start);
        state.PauseTiming();
        added = f.host.playlists().playlist_get_item_count(f.target) - bench::target_size;
        f.trim(f.target);
        state.ResumeTiming();
    }
    figures["groups_" + std::to_string(groups)] = total / double(state.iterations());
    state.counters["tracks_added"] = double(added);
}

// "All pools" over the pools a person keeps; the draw of the pool is pinned so that the
// pools take turns, the draws of their groups are not.
void BM_AllPools(benchmark::State& state) {
    auto& f = fixture();
    const PoolList list(bench::person_pools());
    double total = 0;
    uint32_t turn = 0;
    for (auto _ : state) {
        f.host.random().script({turn++});
        const auto start = Clock::now();
        kestrova::run_all_pools(f.target);
        total += seconds_since(start);
        state.PauseTiming();
        f.trim(f.target);
        state.ResumeTiming();
    }
    figures["all_pools"] = total / double(state.iterations());
}

std::string order_line;  // for the summary

// Runs every pool timed here once with the same pinned draws and hashes the paths of the
// tracks each run adds, in order (FNV-1a).
void BM_PinnedOrder(benchmark::State& state) {
    auto& f = fixture();
    std::vector<uint32_t> draws;
    bench::Lcg rng;
    for (int i = 0; i < 20000; ++i) draws.push_back(rng.next(UINT32_MAX));
    uint64_t hash = 0xcbf29ce484222325ull;
    size_t tracks = 0, runs = 0;
    const auto run = [&](uint32_t pool) {
        f.host.random().script(draws);
        if (!kestrova::run_pool(pool, f.target)) state.SkipWithError("run_pool failed");
        if (f.host.random().scripted_left() == 0) state.SkipWithError("the pinned draws ran out");
        const uint32_t count = f.host.playlists().playlist_get_item_count(f.target);
        for (uint32_t i = uint32_t(bench::target_size); i < count; ++i) {
            service_ptr_t<metadb_handle> track;
            f.host.playlists().playlist_get_item_handle(f.target, i, track);
            for (const char* c = track->get_path(); *c; ++c) hash = (hash ^ uint8_t(*c)) * 0x100000001b3ull;
            hash = (hash ^ '\n') * 0x100000001b3ull;
            ++tracks;
        }
        ++runs;
        f.trim(f.target);
    };
    for (auto _ : state) {
        for (uint32_t pool = 0; pool < kestrova::pools.get_count(); ++pool) run(pool);
        const PoolList list(bench::person_pools());
        for (uint32_t pool = 0; pool < kestrova::pools.get_count(); ++pool) run(pool);
    }
    f.host.random().script({});
    char line[160];
    std::snprintf(line, sizeof line, "%016llx (%zu tracks added by %zu runs)", (unsigned long long)hash, tracks, runs);
    order_line = line;
}

void BM_Sort(benchmark::State& state) {
    auto& f = fixture();
    metadb_handle_list tracks;
    const auto& items = f.host.library().items();
    for (size_t i = 0; i < bench::sort_size; ++i) tracks.add_item(items[(i * 7919) % items.size()].get_ptr());
    const size_t workers = size_t(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        metadb_handle_list copy(tracks);
        state.ResumeTiming();
        const auto start = Clock::now();
        kestrova::sort_tracks_with_workers(copy, "%album%|%tracknumber%", workers);
        total += seconds_since(start);
    }
    figures["sort_" + std::to_string(workers)] = total / double(state.iterations());
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunPool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RunPoolBeets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RunPoolHostShare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PoolGroups)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_AllPools)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_PinnedOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Sort)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void print_summary() {
    const auto get = [](const char* k) { return figures.count(k) ? figures[k] : 0.0; };
    std::printf("\nSummary (%zu tracks, %u hardware threads)\n", bench::track_count, std::thread::hardware_concurrency());
    std::printf("  floor (one pass reading genre)     %8.1f ms\n", get("floor") * 1e3);
    std::printf("  run_pool                           %8.1f ms   target <= 1000 ms, %.1f x floor\n",
                get("run_pool") * 1e3, get("floor") > 0 ? get("run_pool") / get("floor") : 0.0);
    if (get("run_pool_beets") > 0)
        std::printf("  run_pool, beets' random -a -n 10 genre:Rock  %8.1f ms\n", get("run_pool_beets") * 1e3);
    if (get("timed_run_pool") > 0)
        std::printf("  run_pool outside the host          %8.1f %%    target <= 20 %% (host %.1f ms of %.1f ms)\n",
                    100.0 * (get("timed_run_pool") - get("host")) / get("timed_run_pool"), get("host") * 1e3,
                    get("timed_run_pool") * 1e3);
    if (get("groups_1") > 0) {
        std::printf("  pool time against group count (%s, each group an album):\n",
                    bench::rock_pool().group_expression.c_str());
        for (uint32_t groups : group_counts) {
            const double s = get(("groups_" + std::to_string(groups)).c_str());
            std::printf("    %4u groups                       %8.1f ms   %.2f ms per group", groups, s * 1e3,
                        s * 1e3 / groups);
            if (groups == 100) std::printf(", target <= 200 ms");
            if (groups == 1000) std::printf(", target <= 1000 ms");
            std::printf("\n");
        }
    }
    if (get("all_pools") > 0)
        std::printf("  All pools (%zu pools in turn)           %8.1f ms   target <= 500 ms\n",
                    bench::person_pools().size(), get("all_pools") * 1e3);
    if (!order_line.empty()) std::printf("  tracks added with pinned draws     %s\n", order_line.c_str());
    if (get("sort_1") > 0)
        std::printf("  sort 200 000, 2 workers / 1 worker  %8.2f      target <= 0.6 (%.1f ms / %.1f ms)\n",
                    get("sort_2") / get("sort_1"), get("sort_2") * 1e3, get("sort_1") * 1e3);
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
