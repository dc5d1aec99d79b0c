// Title formatting and search filters over a generated library of 1 000 000 tracks.
// Each figure is compared with a floor measured in the same run: one plain pass over the
// same tracks reading one field. Times are the thread's CPU time, which the other work on a
// shared machine disturbs less than the wall clock. Also reports what the tracks cost in memory against the
// catalogue text they would be loaded from.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <time.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orvex/core/search_filter_manager.h"
#include "orvex/core/titleformat_compiler.h"
#include "orvex/core/track.h"

namespace {

using namespace orvex;
using namespace orvex::core;

// Sets the library size; filter_pass sizes its flag array by this same count, so the two must stay
// equal.
constexpr size_t track_count = 1000000;

// A small deterministic generator, so every run measures the same library.
struct Lcg {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    // Advances the state by a fixed multiply-add (wrapping modulo 2^64) and returns the top 31
    // bits reduced modulo n, so n must be nonzero and the result lies in [0, n).
    uint32_t next(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((state >> 33) % n);
    }
};

const char* const genres[] = {"Rock",   "Jazz",    "Pop",     "Blues",      "Classical", "Folk", "Metal",   "Soul",
                              "Reggae", "Hip Hop", "Country", "Electronic", "Punk",      "Funk", "Ambient", "Latin"};

// Built once by library() and shared by every benchmark below.
struct Library {
    metadb_handle_list tracks;
    // Growth of glibc's allocated-bytes count across the build loop, so it includes the reserved
    // handle list as well as the tracks.
    size_t heap_bytes = 0;       // heap taken by the tracks
    size_t catalogue_bytes = 0;  // the same rows as tab-separated text
};

// glibc's count of bytes in allocated blocks; only differences between two readings are used.
size_t heap_in_use() { return mallinfo2().uordblks; }

// Thread CPU time, so time spent blocked or descheduled is left out of every figure.
double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

Library& library() {
    // Allocated on the first call and never freed, so the million tracks stay for every later
    // benchmark without a teardown cost.
    static Library* lib = [] {
        auto* l = new Library;
        Lcg rng;
        std::vector<std::pair<std::string, std::string>> meta(7);
        const char* names[] = {"artist", "album", "album artist", "title", "tracknumber", "genre", "date"};
        for (size_t i = 0; i < meta.size(); ++i) meta[i].first = names[i];
        // The catalogue size starts with the header row; each generated row is added below.
        l->catalogue_bytes = std::strlen("artist\talbum\talbum artist\ttitle\ttracknumber\tgenre\tdate\n");
        size_t before = heap_in_use();
        l->tracks.reserve(track_count);
        for (size_t i = 0; i < track_count; ++i) {
            // Most fields derive from the album number, so tracks of one album share artist, genre
            // and date; e.g. album 4711 gives artist 4711, genre index 7 ("Soul") and date 1975.
            uint32_t album = rng.next(80000);
            // Rows of about 100 bytes, like a real catalogue.
            meta[0].second = "The Artist Called " + std::to_string(album % 9000);
            meta[1].second = "An Album With The Title " + std::to_string(album);
            // One album in ten gets "Various Artists"; the rest get an empty cell, which is
            // dropped below.
            meta[2].second = album % 10 == 0 ? "Various Artists" : "";
            meta[3].second = "A Track With The Name " + std::to_string(rng.next(1000000));
            // Track numbers run from 1 to 14.
            meta[4].second = std::to_string(1 + rng.next(14));
            meta[5].second = genres[album % 16];
            meta[6].second = std::to_string(1950 + album % 71);
            size_t row = 0;
            // Each cell counts one extra byte for its tab or the closing newline, matching the
            // header's count.
            for (auto& m : meta) row += m.second.size() + 1;
            l->catalogue_bytes += row;
            // An empty cell means no such field, as in a catalogue.
            std::vector<std::pair<std::string, std::string>> present;
            // Empty cells are left out, so those tracks have no album artist field at all.
            for (auto& m : meta)
                if (!m.second.empty()) present.push_back(m);
            auto track = Track::make("", 0.0, 0, present);
            l->tracks.add_item(track.get_ptr());
        }
        l->heap_bytes = heap_in_use() - before;
        return l;
    }();
    return *lib;
}

// One plain pass reading one field of every track: the floor of the other figures.
double floor_ns_per_track() {
    const auto& tracks = library().tracks;
    field_id album = FieldNames::intern("album");
    double start = cpu_ns();
    size_t sum = 0;
    for (size_t i = 0; i < tracks.get_count(); ++i) {
        const char* v = static_cast<const Track*>(tracks[i])->meta_value(album);
        // A missing field counts as zero; summing the first byte keeps the reads from being
        // optimised away.
        sum += v ? static_cast<unsigned char>(v[0]) : 0;
    }
    benchmark::DoNotOptimize(sum);
    return (cpu_ns() - start) / static_cast<double>(tracks.get_count());
}

void report(benchmark::State& state, double ns_per_track) {
    // The floor is measured again after each benchmark's timed loop, outside the state's own
    // timing, so both come from the same run.
    double floor = floor_ns_per_track();
    state.counters["ns_per_track"] = ns_per_track;
    state.counters["floor_ns"] = floor;
    // Above 1 means slower per track than the plain field read.
    state.counters["x_floor"] = ns_per_track / floor;
}

template <class Pass>
void run(benchmark::State& state, Pass pass) {
    const auto& tracks = library().tracks;
    double total_ns = 0;
    size_t passes = 0;
    for (auto _ : state) {
        double start = cpu_ns();
        pass(tracks);
        total_ns += cpu_ns() - start;
        ++passes;
    }
    // Nanoseconds per track, averaged over every pass of the loop.
    report(state, total_ns / static_cast<double>(passes * tracks.get_count()));
}

void BM_Floor(benchmark::State& state) {
    run(state, [](const metadb_handle_list& tracks) {
        field_id album = FieldNames::intern("album");
        size_t sum = 0;
        for (size_t i = 0; i < tracks.get_count(); ++i) {
            const char* v = static_cast<const Track*>(tracks[i])->meta_value(album);
            sum += v ? static_cast<unsigned char>(v[0]) : 0;
        }
        benchmark::DoNotOptimize(sum);
    });
}

void BM_FormatAlbumArtistAlbum(benchmark::State& state) {
    service_impl_single_t<TitleformatCompiler> compiler;
    service_ptr_t<titleformat_object> script;
    compiler.compile(script, "%album artist% - %album%");
    run(state, [&](const metadb_handle_list& tracks) {
        string8 out;
        size_t bytes = 0;
        for (size_t i = 0; i < tracks.get_count(); ++i) {
            tracks[i]->format_title(nullptr, out, script, nullptr);
            bytes += out.length();
        }
        benchmark::DoNotOptimize(bytes);
    });
}

void filter_pass(benchmark::State& state, const char* query) {
    service_impl_single_t<SearchFilterManager> manager;
    auto filter = manager.create(query);
    // Holds one flag per track; test_multi writes one entry per listed track.
    std::unique_ptr<bool[]> flags(new bool[track_count]);
    size_t matched = 0;
    run(state, [&](const metadb_handle_list& tracks) {
        filter->test_multi(tracks, flags.get());
        // Reset on each pass so the counter reports one pass's matches, not a running total.
        matched = 0;
        for (size_t i = 0; i < tracks.get_count(); ++i) matched += flags[i];
        benchmark::DoNotOptimize(matched);
    });
    state.counters["matched"] = static_cast<double>(matched);
}

void BM_FilterScriptIs(benchmark::State& state) {
    // Compares the whole formatted album against one of the 80 000 album numbers.
    filter_pass(state, "\"%album%\" IS \"an album with the title 4711\"");
}

// Genre follows album % 16 and date 1950 + album % 71, so both tests touch fields shared per
// album.
void BM_FilterGenreAndDate(benchmark::State& state) { filter_pass(state, "genre IS rock AND date GREATER 1990"); }

void BM_TrackMemory(benchmark::State& state) {
    const Library& l = library();
    // The loop only keeps the benchmark valid; the counters come from figures taken while the
    // library was built.
    for (auto _ : state) benchmark::DoNotOptimize(l.tracks.get_count());
    state.counters["heap_bytes_per_track"] = static_cast<double>(l.heap_bytes) / track_count;
    state.counters["tsv_bytes_per_row"] = static_cast<double>(l.catalogue_bytes) / track_count;
    state.counters["heap_x_tsv"] = static_cast<double>(l.heap_bytes) / static_cast<double>(l.catalogue_bytes);
}

// One iteration is enough, as nothing in the loop is measured.
BENCHMARK(BM_TrackMemory)->Iterations(1);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatAlbumArtistAlbum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterScriptIs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterGenreAndDate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
