// The pool "10 albums of genre Rock" as a user runs it from a shell, for the side-by-side
// with `beet random -a -n 10 genre:Rock` (bench/peers/beets_vs_kestrova): a fresh process
// opens the library from the catalogue's kept form in PROFILE (writing the form when there is
// none yet), runs the pool once into an empty playlist, prints one line per album added
// ("album artist - album", as beets prints them) and exits.
//
//   kestrova_command CATALOGUE.tsv PROFILE
//
// The last line, on the error output, times the two steps of this first run in a fresh process:
//   open <ms> ms, pool <ms> ms, <tracks> tracks
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/core_api.h"
#include "host/playlist.h"
#include "host/titleformat.h"
#include "kestrova/engine/run_pool.h"
#include "kestrova/model/settings.h"
#include "kestrova_workload.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playlist_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Prints the album line of each run of tracks with the same album line.
void print_albums(orvex::core::PlaylistManager& playlists, uint32_t playlist) {
    orvex::service_ptr_t<orvex::titleformat_object> script;
    orvex::standard_api_create_t<orvex::titleformat_compiler>()->compile(script, "%album artist% - %album%");
    orvex::metadb_handle_list tracks;
    playlists.playlist_get_all_items(playlist, tracks);
    std::string last;
    orvex::string8 line;
    for (orvex::metadb_handle* track : tracks) {
        line.reset();
        track->format_title(nullptr, line, script, nullptr);
        if (line.str() == last) continue;
        last = line.str();
        std::printf("%s\n", last.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova_command CATALOGUE.tsv PROFILE\n");
        return 2;
    }
    orvex::core::Host host;
    host.set_report([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    const auto opened = Clock::now();
    host.library().set_image_folder(argv[2]);
    if (host.library().add_catalogue(argv[1]) == 0) return 1;
    const double open_ms = ms_since(opened);

    kestrova::pools.set_items({bench::beets_pool()});
    const uint32_t playlist = host.playlists().create_playlist("Random", SIZE_MAX, orvex::infinite32);
    const auto ran = Clock::now();
    if (!kestrova::run_pool(0, playlist)) {
        std::fprintf(stderr, "run_pool failed\n");
        return 1;
    }
    const double pool_ms = ms_since(ran);
    print_albums(host.playlists(), playlist);
    std::fprintf(stderr, "open %.1f ms, pool %.1f ms, %u tracks\n", open_ms, pool_ms,
                 host.playlists().playlist_get_item_count(playlist));
    return 0;
}
