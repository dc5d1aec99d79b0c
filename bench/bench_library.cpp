// Loading a catalogue of a million tracks into the stand-in host's library, against the
// floor of one plain pass over the same bytes (read in the same blocks, lines counted).
// Memory: the peak resident size while loading, above the size before it, per byte of the
// file (Linux, glibc: freed heap is trimmed and the peak reset through /proc/self/clear_refs
// before each load).
//
//   bench_library [--benchmark_...]     ORVEX_BENCH_CATALOGUE=file.tsv uses that file instead
//                                       of the generated one (1 000 000 tracks).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "orvex/core/library.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t track_count = 1000000;

// A catalogue shaped like the sample-library tool's: albums of 8 to 14 tracks, ten columns.
std::string make_catalogue() {
    if (const char* given = std::getenv("ORVEX_BENCH_CATALOGUE")) return given;
    fs::path path = fs::temp_directory_path() / "orvex-bench-library-1m.tsv";
    if (fs::exists(path)) return path.string();
    static const char* const words[] = {"Blue", "Night", "River", "Stone", "Light", "Echo", "Summer", "Glass",
                                        "Iron", "Golden", "Silent", "Wild", "Electric", "Paper", "Velvet", "Ocean"};
    static const char* const genres[] = {"rock", "jazz", "pop", "classical", "electronic", "folk", "blues", "soul"};
    std::mt19937 rng(1);
    auto word = [&] { return std::string(words[rng() % 16]); };
    std::ofstream out(path.string() + ".part", std::ios::binary);
    out << "path\tlength\tfilesize\tartist\talbum\talbum artist\ttitle\ttracknumber\tgenre\tdate\n";
    size_t written = 0;
    for (size_t album = 1; written < track_count; ++album) {
        std::string artist = word() + " " + word() + " " + std::to_string(album / 3);
        std::string name = word() + " " + word() + " " + std::to_string(album);
        const char* genre = rng() % 5 == 0 ? "rock" : genres[1 + rng() % 7];
        unsigned date = 1960 + rng() % 66;
        unsigned tracks = 8 + rng() % 7;
        for (unsigned n = 1; n <= tracks && written < track_count; ++n, ++written) {
            std::string title = word() + " " + word();
            double length = 90 + double(rng() % 390000) / 1000.0;
            char line[512];
            std::snprintf(line, sizeof line, "/music/%s/%s/%02u %s.flac\t%.3f\t%llu\t%s\t%s\t%s\t%s\t%u\t%s\t%u\n",
                          artist.c_str(), name.c_str(), n, title.c_str(), length,
                          static_cast<unsigned long long>(length * 115000), artist.c_str(), name.c_str(),
                          artist.c_str(), title.c_str(), n, genre, date);
            out << line;
        }
    }
    out.close();
    fs::rename(path.string() + ".part", path);
    return path.string();
}

const std::string& catalogue() {
    static const std::string path = make_catalogue();
    return path;
}

// Resident and peak resident size in bytes, from /proc/self/status (0 where there is none).
size_t status_bytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t len = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, len, key) == 0) return size_t(std::strtoull(line.c_str() + len + 1, nullptr, 10)) * 1024;
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_CatalogueFloor(benchmark::State& state) {
    const std::string& path = catalogue();
    constexpr size_t block = 8 << 20;
    std::unique_ptr<char[]> buffer(new char[block]);
    size_t bytes = 0, lines = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        bytes = lines = 0;
        while (in) {
            in.read(buffer.get(), block);
            size_t got = size_t(in.gcount());
            bytes += got;
            for (const char* p = buffer.get(); (p = static_cast<const char*>(std::memchr(p, '\n', buffer.get() + got - p)));
                 ++p)
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_CatalogueFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadCatalogue(benchmark::State& state) {
    const std::string& path = catalogue();
    double file_size = double(fs::file_size(path));
    size_t tracks = 0;
    double peak_ratio = 0, kept_ratio = 0;
    for (auto _ : state) {
        // Hand the heap that an earlier iteration freed back to the system, so that each
        // iteration measures its own growth.
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        size_t before = status_bytes("VmRSS:");
        reset_peak();
        {
            orvex::core::Library library([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
            tracks = library.add_path(path);
            kept_ratio = double(status_bytes("VmRSS:") - before) / file_size;
            state.PauseTiming();
        }
        peak_ratio = double(status_bytes("VmHWM:") - before) / file_size;
        state.ResumeTiming();
    }
    state.counters["tracks"] = double(tracks);
    state.counters["file_MB"] = file_size / 1e6;
    state.counters["peak_mem_per_file_byte"] = peak_ratio;
    state.counters["kept_mem_per_file_byte"] = kept_ratio;
    state.counters["kept_MiB"] = kept_ratio * file_size / double(1 << 20);
    state.SetBytesProcessed(int64_t(double(state.iterations()) * file_size));
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same catalogue from its binary form in a profile, as a later start reads it: the form
// is written by a first load (not timed), then each iteration is a fresh library reading it.
void BM_LoadKeptForm(benchmark::State& state) {
    const std::string& path = catalogue();
    const fs::path images = fs::temp_directory_path() / "orvex-bench-library-images";
    fs::remove_all(images);
    {
        orvex::core::Library first([](const std::string&) {});
        first.set_image_folder(images.string());
        first.add_path(path);
    }
    size_t tracks = 0;
    double kept_mib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const size_t before = status_bytes("VmRSS:");
        state.ResumeTiming();
        orvex::core::Library library([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        library.set_image_folder(images.string());
        tracks = library.add_path(path);
        state.PauseTiming();
        kept_mib = double(status_bytes("VmRSS:") - before) / double(1 << 20);
        state.ResumeTiming();
    }
    fs::remove_all(images);
    state.counters["tracks"] = double(tracks);
    state.counters["kept_MiB"] = kept_mib;
}
BENCHMARK(BM_LoadKeptForm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
