// One load of a catalogue into the stand-in host's library, timed in-process, for the shipped
// build under Wine: the time of add_path, the tracks, and the process's peak private memory
// and working set. With a profile folder the catalogue's kept form is written there the first
// time and read from there the next (run it twice); each load is one process, so each peak is
// its own.
//
//   bench_library_wine CATALOGUE [PROFILE]
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "orvex/core/library.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_library_wine CATALOGUE [PROFILE]\n");
        return 2;
    }
    orvex::core::Library library([](const std::string& line) { std::printf("report: %s\n", line.c_str()); });
    if (argc == 3) library.set_image_folder(std::string(argv[2]) + "/library");
    const auto start = std::chrono::steady_clock::now();
    const size_t tracks = library.add_path(argv[1]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("tracks %zu  load %.2f s  peak private %.0f MB  peak working set %.0f MB\n", tracks, seconds,
                double(memory.PeakPagefileUsage) / 1e6, double(memory.PeakWorkingSetSize) / 1e6);
    return tracks > 0 ? 0 : 1;
}
