// Track start against file length as a Windows program under Wine, timed in-process
// (steady_clock, which is QueryPerformanceCounter here): for CD-quality WAV files of 1 minute
// to 3 hours, the time from play until the first spectrum of the track is answered, the same
// again after a seek to 5/6 of the track, the process's private memory while the track plays
// and its peak so far. The files are written at run time into the temporary folder as sparse
// files (a header and a hole of silence: reading a hole costs what reading data costs) and
// removed after each length.
//   tools/wine-run build/win32/bench/bench_track_start_wine.exe [MINUTES ...]
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/bit_array.h"
#include "host/playlist.h"
#include "host/visualisation.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t rate = 44100;
constexpr uint32_t channels = 2;
constexpr uint32_t fft_size = 8192;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void put(std::ofstream& out, const char* id, uint32_t value) {
    out.write(id, 4);
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.write(bytes, 4);
}

void put16(std::ofstream& out, uint32_t value) {
    const char bytes[2] = {char(value), char(value >> 8)};
    out.write(bytes, 2);
}

// A 16-bit stereo WAV of `minutes` of silence; false when the disk cannot hold it.
bool write_silence(const std::filesystem::path& path, uint32_t minutes) {
    const uint64_t data = uint64_t(minutes) * 60 * rate * channels * 2;
    {
        std::ofstream out(path, std::ios::binary);
        put(out, "RIFF", uint32_t(36 + data));
        out.write("WAVE", 4);
        put(out, "fmt ", 16);
        put16(out, 1);
        put16(out, channels);
        const char rate_bytes[4] = {char(rate), char(rate >> 8), char(rate >> 16), char(rate >> 24)};
        out.write(rate_bytes, 4);
        const uint32_t bytes_per_second = rate * channels * 2;
        const char bps[4] = {char(bytes_per_second), char(bytes_per_second >> 8), char(bytes_per_second >> 16),
                             char(bytes_per_second >> 24)};
        out.write(bps, 4);
        put16(out, channels * 2);
        put16(out, 16);
        put(out, "data", uint32_t(data));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::resize_file(path, 44 + data, ec);
    return !ec;
}

struct Memory {
    double now_mib = 0, peak_mib = 0;
};

Memory memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    Memory m;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        m.now_mib = double(counters.PagefileUsage) / (1 << 20);
        m.peak_mib = double(counters.PeakPagefileUsage) / (1 << 20);
    }
    return m;
}

bool spectrum_at(orvex::visualisation_stream& stream, double time) {
    orvex::audio_chunk_impl chunk;
    return stream.get_spectrum_absolute(chunk, time, fft_size);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvex;
    std::vector<uint32_t> lengths = {1, 10, 20, 30, 60, 120, 180};
    if (argc > 1) {
        lengths.clear();
        for (int i = 1; i < argc; ++i) lengths.push_back(uint32_t(std::atoi(argv[i])));
    }
    std::vector<std::string> reports;
    core::Host host;
    host.set_report([&](const std::string& text) { reports.push_back(text); });
    const uint32_t playlist = host.playlists().create_playlist("Bench", SIZE_MAX, infinite32);
    service_ptr_t<visualisation_stream> stream;
    standard_api_create_t<visualisation_manager>()->create_stream(stream, 0);
    const Memory base = memory();
    std::printf("CD-quality WAV (44.1 kHz, 16-bit stereo); start = play until the first spectrum (N = %u) is "
                "answered; private memory %.1f MiB before the first track\n",
                fft_size, base.now_mib);
    std::printf("%8s %10s %12s %12s %14s %14s  %s\n", "minutes", "file MiB", "start ms", "seek ms", "playing MiB",
                "peak MiB", "spectrum");
    int status = 0;
    for (uint32_t minutes : lengths) {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("orvex-bench-" + std::to_string(minutes) + "min.wav");
        if (!write_silence(file, minutes)) {
            std::printf("%8u  no room for the file\n", minutes);
            status = 1;
            continue;
        }
        reports.clear();
        host.library().clear();
        host.playlists().playlist_clear(playlist);
        host.library().add_path(file.string());
        metadb_handle_list items;
        items.add_item(host.library().items()[0].get_ptr());
        host.playlists().playlist_insert_items(playlist, 0, items, bit_array_false());

        auto start = Clock::now();
        host.playback().play(playlist, 0);
        const bool first = spectrum_at(*stream, 0.0);
        const double start_ms = ms_since(start);
        const Memory playing = memory();
        const double seek_to = minutes * 60.0 * 5 / 6;
        start = Clock::now();
        host.playback().seek(seek_to);
        const bool later = spectrum_at(*stream, seek_to);
        const double seek_ms = ms_since(start);
        host.playback().stop();
        std::printf("%8u %10.0f %12.2f %12.2f %14.1f %14.1f  %s\n", minutes,
                    double(std::filesystem::file_size(file)) / (1 << 20), start_ms, seek_ms, playing.now_mib,
                    playing.peak_mib, first && later ? "answered" : "none");
        for (const auto& line : reports) std::printf("    %s\n", line.c_str());
        std::fflush(stdout);
        host.playlists().playlist_clear(playlist);
        host.library().clear();
        std::filesystem::remove(file);
    }
    return status;
}
