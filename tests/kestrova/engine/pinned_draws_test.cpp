// Pool runs with every random draw pinned through the host's test seam, compared against
// fixed lists: whatever changes inside the engine or the host's services, the same draws
// must give the same tracks in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/engine/run_pool.h"
#include "orvex/core/random_source.h"
#include "tests/kestrova/engine/engine_fixture.h"

namespace kestrova {
namespace {

using test::EngineTest;
using test::TrackSpec;
using Titles = std::vector<std::string>;

// 24 albums of 3 to 9 tracks by 8 artists (the key field), three genres, varied lengths and sizes.
// Four tracks of genre "spare" come first; no pool takes them. They only absorb how a host
// happens to order the first tracks it reads: an older host ordered tracks by their place in
// memory, where the first few could land out of order.
std::vector<TrackSpec> library_specs() {
    static const char* const genres[] = {"rock", "jazz", "pop"};
    std::vector<TrackSpec> specs;
    for (int i = 0; i < 4; ++i) specs.push_back({"spare" + std::to_string(i), "Spare", 60, 1000, "spare"});
    unsigned i = 0;
    for (unsigned album = 0; album < 24; ++album) {
        const unsigned size = 3 + (album * 5) % 7;
        for (unsigned t = 0; t < size; ++t, ++i) {
            const std::string a = std::to_string(album / 10) + std::to_string(album % 10);
            specs.push_back({"a" + a + "t" + std::to_string(t), "Album " + a, double(100 + (i * 37) % 300) + 0.25,
                             1000000 + uint64_t(i) * 7919 % 9000000, genres[(album * 7 + album / 5) % 3],
                             "Artist " + std::to_string(album % 8)});
        }
    }
    return specs;
}

// A fixed stream of draws, long enough that no run reaches real ones.
std::vector<uint32_t> draws() {
    std::vector<uint32_t> out;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int n = 0; n < 4000; ++n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        out.push_back(uint32_t(state >> 33));
    }
    return out;
}

struct Case {
    const char* name;
    Pool pool;
    Titles expected;
};

Pool make(const char* filter, const char* group, uint32_t groups) {
    Pool p;
    p.name = "pinned";
    p.filter_expression = filter;
    p.group_expression = group;
    p.group_count = groups;
    p.priority = 1;
    return p;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        Pool p = make("genre IS rock", "%key% - %album%", 4);
        p.exclude_target_tracks = true;
        p.sort_limit_each_group = false;
        p.sort_expression = "%album%|%title%";
        out.push_back({"rock albums by artist, target excluded, joined sort",
                       p,
                       {"a00t0", "a00t2", "a13t0", "a13t1", "a13t3", "a13t4", "a18t0", "a18t2", "a18t3", "a18t4",
                        "a18t5", "a18t7", "a18t8", "a20t1", "a20t2", "a20t3", "a20t4"}});
    }
    {
        Pool p = make("NOT genre IS spare", "%album%", 3);
        p.weight_by_group_size = true;
        p.sort_limit_each_group = false;
        p.track_limit = 12;
        out.push_back({"weighted albums, shuffled track limit",
                       p,
                       {"a22t4", "a15t3", "a22t1", "a17t0", "a15t7", "a15t2", "a22t0", "a22t5", "a22t7", "a17t2",
                        "a15t6", "a22t3"}});
    }
    {
        Pool p = make("genre IS jazz OR genre IS pop", "%key%", 3);
        p.sort_limit_each_group = true;
        p.minute_limit = 10;
        p.sort_expression = "%length_seconds%";
        out.push_back({"artists limited and sorted one by one",
                       p,
                       {"a11t3", "a19t1", "a19t4", "a09t4", "a01t2", "a02t1", "a02t3"}});
    }
    {
        Pool p = make("NOT genre IS jazz AND NOT genre IS spare", "%genre%", 2);
        p.limit_after_sort = true;
        p.megabyte_limit = 20;
        p.sort_expression = "%filesize%";
        out.push_back(
            {"genres, sorted then cut by size",
             p,
             {"a02t0", "a02t1", "a02t2", "a02t3", "a02t4", "a02t5", "a07t0", "a07t1", "a07t2", "a12t0", "a12t1",
              "a12t2", "a12t3", "a12t4", "a12t5", "a00t0", "a00t1", "a00t2", "a03t0", "a03t1", "a03t2", "a03t3",
              "a05t0", "a05t1", "a05t2", "a05t3", "a05t4", "a05t5", "a05t6", "a08t0", "a08t1", "a08t2"}});
    }
    {
        Pool p = make("genre HAS o", "%album", 2);
        p.sort_limit_each_group = false;
        p.track_limit = 7;
        out.push_back({"an expression that does not compile: its query selects nothing", p, {}});
    }
    {
        Pool p = make("NOT genre IS spare", "$upper($left(%key%,8))[ %genre%]", 2);
        p.sort_limit_each_group = false;
        p.track_limit = 9;
        out.push_back({"groups by a script with functions and a section",
                       p,
                       {"a04t8", "a04t3", "a04t4", "a04t0", "a03t2", "a03t1", "a04t6", "a04t2", "a04t5"}});
    }
    return out;
}

class PinnedDraws : public EngineTest {};

TEST_F(PinnedDraws, RunsGiveTheRecordedTracks) {
    const auto specs = library_specs();
    load(specs);
    Titles in_file_order, listed;
    for (const auto& s : specs)
        if (s.genre != "spare") in_file_order.push_back(s.title);
    for (const auto& t : titles(library()))
        if (t.rfind("spare", 0) != 0) listed.push_back(t);
    ASSERT_EQ(listed, in_file_order) << "the library lists a catalogue in its own order";
    // The target of the first case already holds every fifth track.
    orvex::metadb_handle_list existing;
    const auto all = library();
    for (size_t i = 0; i < all.get_count(); i += 5) existing.add_item(all[i]);

    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const uint32_t target = add_playlist(c.name);
        if (c.pool.exclude_target_tracks) append(target, existing);
        const size_t before = titles(target).size();
        set_pools({c.pool});
        host.random().script(draws());
        ASSERT_TRUE(run_pool(0, target));
        ASSERT_GT(host.random().scripted_left(), 0u) << "every draw of the run was pinned";
        Titles added = titles(target);
        added.erase(added.begin(), added.begin() + long(before));
        std::string listing;
        for (const auto& t : added) listing += "\"" + t + "\", ";
        EXPECT_EQ(added, c.expected) << listing;
    }
}

}  // namespace
}  // namespace kestrova
