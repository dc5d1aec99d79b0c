// What one save of the profile costs when the host holds a library of a million tracks: the
// playlists made into their stored form (capture and encode), and read back at start (decode
// and restore), for a playlist of a pool run's size and for one that holds the whole library.
// The components' streams and the layout are a few kilobytes and cost next to nothing beside
// this; an unchanged playlist entry is not made at all.
//
//   bench_profile [--benchmark_...]
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "orvex/core/playlist_file.h"
#include "orvex/core/playlist_keeper.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/service_registry.h"
#include "orvex/core/track.h"

namespace {

using namespace orvex;
using namespace orvex::core;

constexpr size_t library_size = 1000000;

// A million tracks with tags shaped like a real library's, in one store.
class Library {
public:
    Library() : store_(new TrackStore()) {
        std::mt19937 rng(1);
        static const char* const words[] = {"Blue", "Night", "River", "Stone", "Light", "Echo", "Summer", "Glass"};
        auto word = [&] { return std::string(words[rng() % 8]); };
        store_->reserve(library_size);
        for (size_t i = 0; i < library_size; ++i) {
            const std::string artist = word() + " " + word() + " " + std::to_string(i / 300);
            const std::string album = word() + " " + std::to_string(i / 12);
            const std::string title = word() + " " + word();
            store_->add("/music/" + artist + "/" + album + "/" + std::to_string(i % 12) + " " + title + ".flac",
                        180.5, 20000000, {{"artist", artist}, {"album", album}, {"title", title}, {"genre", "rock"}});
        }
        store_->finish();
    }
    ~Library() { store_->give_up(); }
    Track* track(size_t i) const { return store_->track(i); }

private:
    TrackStore* store_;
};

const Library& library() {
    static const Library shared;
    return shared;
}

// A playlist of `items` tracks of the library, taken at random.
struct Fixture {
    explicit Fixture(size_t items) {
        manager->create_playlist("Auto radio", SIZE_MAX, infinite32);
        std::mt19937 rng(2);
        metadb_handle_list list;
        list.reserve(items);
        for (size_t i = 0; i < items; ++i) list.add_item(library().track(rng() % library_size));
        manager->playlist_insert_items(0, 0, list, bit_array_false());
    }
    ServiceRegistry registry;
    service_ptr_t<PlaylistManager> manager = make_service<PlaylistManager>(registry);
};

void BM_SavePlaylists(benchmark::State& state) {
    Fixture fixture(size_t(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> out = PlaylistFile::encode(capture_playlists(*fixture.manager));
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SavePlaylists)->Arg(1000)->Arg(library_size)->Unit(benchmark::kMillisecond);

void BM_RestorePlaylists(benchmark::State& state) {
    Fixture fixture(size_t(state.range(0)));
    const std::vector<uint8_t> bytes = PlaylistFile::encode(capture_playlists(*fixture.manager));
    for (auto _ : state) {
        StoredPlaylists stored;
        std::string problem;
        PlaylistFile::decode({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, stored, problem);
        ServiceRegistry registry;
        auto manager = make_service<PlaylistManager>(registry);
        restore_playlists(*manager, stored);
        benchmark::DoNotOptimize(manager->playlist_get_item_count(0));
    }
}
BENCHMARK(BM_RestorePlaylists)->Arg(1000)->Arg(library_size)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
