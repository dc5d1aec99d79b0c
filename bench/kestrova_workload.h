#pragma once
// The workload of the pool benchmarks, shared by the native benchmark and the in-process
// timer under Wine: a generated catalogue of 1 000 000 tracks in albums of 8 to 12, a fifth
// of them rock, and the pool run over it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kestrova/model/pool.h"

namespace bench {

constexpr size_t track_count = 1000000;
constexpr size_t target_size = 10000;
constexpr size_t sort_size = 200000;

struct Lcg {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t next(uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t((state >> 33) % n);
    }
};

// Writes the catalogue as the host loads it into the temporary folder; answers its path.
// With ORVEX_BENCH_CATALOGUE set, that catalogue is used instead (bench/peers/ gives the one
// it also turns into a beets database); then `owned` is false and the file stays.
inline std::string write_catalogue(bool* owned = nullptr) {
    if (owned) *owned = true;
    if (const char* given = std::getenv("ORVEX_BENCH_CATALOGUE")) {
        if (owned) *owned = false;
        return given;
    }
    const auto path = std::filesystem::temp_directory_path() / "bench_kestrova_library.tsv";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "path\tlength\tfilesize\tartist\talbum\talbum artist\ttitle\ttracknumber\tgenre\n";
    const char* const genres[] = {"rock", "jazz", "pop", "blues", "folk"};
    Lcg rng;
    size_t written = 0;
    for (size_t album = 0; written < track_count; ++album) {
        const size_t size = 8 + rng.next(5);
        const std::string artist = "Artist " + std::to_string(album / 3);
        const std::string name = "Album " + std::to_string(album);
        const char* genre = genres[rng.next(5)];
        for (size_t t = 1; t <= size && written < track_count; ++t, ++written) {
            out << "D:\\music\\" << album << '\\' << t << ".flac\t" << 120 + rng.next(300) << '\t'
                << 2000000 + rng.next(8000000) << '\t' << artist << '\t' << name << '\t' << artist << "\tSong " << t
                << " of " << album << '\t' << t << '\t' << genre << '\n';
        }
    }
    return path.string();
}

// The pool equivalent to beets' `random -a -n 10 genre:Rock`: ten rock albums.
inline kestrova::Pool beets_pool() {
    kestrova::Pool pool;
    pool.name = "10 albums of genre Rock";
    pool.filter_expression = "genre IS rock";
    pool.group_expression = "%album artist% - %album%";
    pool.group_count = 10;
    pool.priority = 1;
    return pool;
}

// Ten rock albums, the target's own tracks left out, sorted by album and track number.
inline kestrova::Pool rock_pool() {
    kestrova::Pool pool;
    pool.name = "Rock albums";
    pool.filter_expression = "genre IS rock";
    pool.group_expression = "%album artist% - %album%";
    pool.group_count = 10;
    pool.exclude_target_tracks = true;
    pool.sort_expression = "%album%|%tracknumber%";
    pool.priority = 1;
    return pool;
}

// The rock pool drawing `groups` albums: pool time against group count.
inline kestrova::Pool rock_albums(uint32_t groups) {
    kestrova::Pool pool = rock_pool();
    pool.name = std::to_string(groups) + " rock albums";
    pool.group_count = groups;
    return pool;
}

// What "All pools" draws from: pools a person keeps, one per genre, grouped by albums, by
// artists and by songs, with equal priorities.
inline std::vector<kestrova::Pool> person_pools() {
    const auto make = [](const char* name, const char* filter, const char* group, uint32_t groups) {
        kestrova::Pool pool;
        pool.name = name;
        pool.filter_expression = filter;
        pool.group_expression = group;
        pool.group_count = groups;
        pool.sort_expression = "%album%|%tracknumber%";
        pool.priority = 1;
        return pool;
    };
    std::vector<kestrova::Pool> pools{rock_pool()};
    pools.push_back(make("Jazz evening", "genre IS jazz", "%album%", 3));
    pools.push_back(make("A hundred pop albums", "genre IS pop", "%album%", 100));
    kestrova::Pool folk = make("Folk artists", "genre IS folk", "%artist%", 50);
    folk.track_limit = 200;
    folk.limit_after_sort = true;
    pools.push_back(folk);
    pools.push_back(make("Blues songs", "genre IS blues", "%title%", 100));
    return pools;
}

}  // namespace bench
