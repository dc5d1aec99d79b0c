/*
 * Checks run_pool on a six-track library: three tracks of album One, two of Two, and jazz0 of
 * genre jazz in album Cool. Each test sets a list of pools, sometimes pins the random draws
 * through host.random().script, runs one pool by index into a target playlist and compares the
 * target's titles. Failing runs must return false and leave the target as it was. The target
 * number orvex::infinite32 stands for whichever playlist is active when the run starts. Where the
 * group draw is not pinned, results are compared as sorted lists or built from library order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrova/engine/run_pool.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "tests/kestrova/engine/engine_fixture.h"

namespace kestrova {
namespace {

using test::EngineTest;
using test::TrackSpec;
using Titles = std::vector<std::string>;

class RunPool : public EngineTest {
protected:
    // Calls the base SetUp first so the host exists before load replaces its library. The jazz
    // track is 200 seconds and 1000 bytes, and it is the only track that "genre IS rock" leaves
    // out.
    void SetUp() override {
        EngineTest::SetUp();
        auto specs = album("One", 3, "one");
        for (auto& s : album("Two", 2, "two")) specs.push_back(s);
        specs.push_back({"jazz0", "Cool", 200, 1000, "jazz"});
        load(specs);
    }
    // A pool whose single group holds every candidate.
    static Pool everything(const std::string& filter = "") {
        // The group expression is the literal "x", so every candidate gets the same group value
        // and one group holds the whole filtered set.
        Pool p = pool("all", "x");
        p.filter_expression = filter;
        return p;
    }
    // Takes its argument by value and returns a sorted copy, for comparing results whose order
    // depends on unpinned draws.
    static Titles sorted(Titles t) {
        std::sort(t.begin(), t.end());
        return t;
    }
};

TEST_F(RunPool, EmptyFilterTakesTheWholeLibrary) {
    set_pools({everything()});
    ASSERT_TRUE(run_pool(0, playlist));
    EXPECT_EQ(titles(playlist), titles(library())) << "one group, in library order";
}

TEST_F(RunPool, FilterSelectsCandidates) {
    set_pools({everything("genre IS jazz")});
    ASSERT_TRUE(run_pool(0, playlist));
    EXPECT_EQ(titles(playlist), (Titles{"jazz0"}));
}

// Each run fails at a different point: a filter with no match, an unbalanced parenthesis, pool
// index 2 when only two pools exist, and a playlist number that does not exist. None of them may
// touch the one0 already in the playlist.
TEST_F(RunPool, FailuresLeaveThePlaylistAlone) {
    append(playlist, tracks_titled({"one0"}));
    set_pools({everything("genre IS metal"), everything("genre IS (jazz")});
    EXPECT_FALSE(run_pool(0, playlist)) << "no candidates";
    EXPECT_FALSE(run_pool(1, playlist)) << "invalid filter";
    EXPECT_FALSE(run_pool(2, playlist)) << "index beyond the list";
    EXPECT_FALSE(run_pool(0, 77)) << "no such playlist";
    EXPECT_EQ(titles(playlist), (Titles{"one0"}));
}

// With no active playlist, infinite32 has nothing to resolve to, so the run fails and inserts
// nothing anywhere.
TEST_F(RunPool, NoActivePlaylistFails) {
    set_pools({everything()});
    host.playlists().set_active_playlist(orvex::infinite32);
    EXPECT_FALSE(run_pool(0, orvex::infinite32));
    EXPECT_TRUE(titles(playlist).empty());
}

// The active playlist is read when the run starts. Both the exclusion and the insertion use
// "Other", so one0 and one1 are not added again and the fixture's own playlist stays empty.
TEST_F(RunPool, MinusOneMeansTheActivePlaylistAtRunTime) {
    const uint32_t other = add_playlist("Other");
    append(other, tracks_titled({"one0", "one1"}));
    Pool p = everything();
    p.exclude_target_tracks = true;
    set_pools({p});
    host.playlists().set_active_playlist(other);
    ASSERT_TRUE(run_pool(0, orvex::infinite32));
    EXPECT_TRUE(titles(playlist).empty());
    const auto got = titles(other);
    EXPECT_EQ(sorted(got), sorted({"one0", "one1", "one2", "two0", "two1", "jazz0"}));
    EXPECT_EQ(std::count(got.begin(), got.end(), "one0"), 1) << "the active playlist's tracks were excluded";
}

// Exclusion removes matching candidates and nothing else. Taking one0 out twice removes it only
// once from the candidates, and jazz0 was never a candidate, so only one0 and two1 drop out.
TEST_F(RunPool, ExclusionRemovesExactlyTheTargetsCandidates) {
    Pool p = everything("genre IS rock");
    p.exclude_target_tracks = true;
    set_pools({p});
    // one0 twice, and jazz0, which is not a candidate
    auto existing = tracks_titled({"one0"});
    existing.append(tracks_titled({"jazz0", "one0", "two1"}));
    append(playlist, existing);
    const size_t before = titles(playlist).size();
    ASSERT_TRUE(run_pool(0, playlist));
    auto added = titles(playlist);
    added.erase(added.begin(), added.begin() + long(before));
    Titles expected;
    for (const auto& t : titles(library()))
        if (t != "one0" && t != "two1" && t != "jazz0") expected.push_back(t);
    EXPECT_EQ(added, expected) << "the rest keeps library order";
}

// Once the playlist's own tracks are excluded, no candidate is left, and the run reports failure
// rather than succeeding with nothing added.
TEST_F(RunPool, ExclusionOfEveryCandidateFails) {
    Pool p = everything("genre IS jazz");
    p.exclude_target_tracks = true;
    set_pools({p});
    append(playlist, tracks_titled({"jazz0"}));
    EXPECT_FALSE(run_pool(0, playlist));
    EXPECT_EQ(titles(playlist), (Titles{"jazz0"}));
}

// Calls exclude_tracks directly. The targets name position 3 twice and position 0 once, yet each
// drops out of the candidates only once, and the tracks left keep their relative order.
TEST_F(RunPool, ExcludeTracksBySearch) {
    auto candidates = library();
    const auto all = titles(candidates);
    orvex::metadb_handle_list targets;
    targets.add_item(candidates[3]);
    targets.add_item(candidates[0]);
    targets.add_item(candidates[3]);
    exclude_tracks(candidates, targets);
    Titles expected;
    for (size_t i = 0; i < all.size(); ++i)
        if (i != 0 && i != 3) expected.push_back(all[i]);
    EXPECT_EQ(titles(candidates), expected);
}

// Unlike an empty candidate set, a group count of zero is a success that adds nothing.
TEST_F(RunPool, ZeroGroupsInsertNothingButSucceed) {
    Pool p = everything();
    p.group_count = 0;
    set_pools({p});
    EXPECT_TRUE(run_pool(0, playlist));
    EXPECT_TRUE(titles(playlist).empty());
}

// The five rock tracks go after the existing jazz0, and none of the six items ends up selected.
TEST_F(RunPool, AppendsUnselectedAfterTheLastItem) {
    append(playlist, tracks_titled({"jazz0"}));
    set_pools({everything("genre IS rock")});
    ASSERT_TRUE(run_pool(0, playlist));
    const auto got = titles(playlist);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "jazz0");
    for (uint32_t i = 0; i < got.size(); ++i) EXPECT_FALSE(host.playlists().is_item_selected(playlist, i));
}

// The result is sorted and cut as one joined list, so the order of the group draw does not matter.
// The five rock titles sorted are one0, one1, one2, two0, two1, and the cut to 4 drops two1.
TEST_F(RunPool, JoinedResultIsLimitedAndSorted) {
    Pool p = pool("p", "%album%", 2);
    p.filter_expression = "genre IS rock";
    p.sort_limit_each_group = false;
    p.limit_after_sort = true;
    p.sort_expression = "%title%";
    p.track_limit = 4;
    set_pools({p});
    ASSERT_TRUE(run_pool(0, playlist));
    EXPECT_EQ(titles(playlist), (Titles{"one0", "one1", "one2", "two0"}));
}

// Without limit_after_sort the limits pick at random from the list in group order, and only
// the tracks they keep are sorted: per group and for the joined result alike.
TEST_F(RunPool, LimitsBeforeTheSortThenTheKeptTracksSorted) {
    // Replaces the fixture's library with five tracks whose keys are 2, 5, 1, 4, 3 for p0 to p4.
    load({{"p0", "A", 1, 1, "x", "2"},
          {"p1", "A", 1, 1, "x", "5"},
          {"p2", "A", 1, 1, "x", "1"},
          {"p3", "A", 1, 1, "x", "4"},
          {"p4", "A", 1, 1, "x", "3"}});
    const auto in_library_order = titles(library());
    for (bool each_group : {true, false}) {
        SCOPED_TRACE(each_group);
        host.playlists().playlist_clear(playlist);
        Pool p = everything();
        p.sort_limit_each_group = each_group;
        p.sort_expression = "%key%";
        p.track_limit = 2;
        set_pools({p});
        // The group draw, then a shuffle of 5 positions that draws 0 at every step: the
        // visiting order is 4, 0, 1, 2, 3, so the limit keeps the last and the first track.
        host.random().script(std::vector<uint32_t>(6, 0));
        ASSERT_TRUE(run_pool(0, playlist));
        // Exactly the six pinned draws are used in both settings, so the limit shuffles the list
        // once, whether it runs per group or on the joined list.
        EXPECT_EQ(host.random().scripted_left(), 0u);
        Titles expected{in_library_order[4], in_library_order[0]};
        // Maps a title's digit to its key in the load above: p0 to 2, p1 to 5, p2 to 1, p3 to 4,
        // p4 to 3. If the library order were p0 to p4, the kept pair p4 and p0 would sort to p0
        // (key 2), p4 (key 3).
        const auto key = [](const std::string& title) { return std::string("25143").at(size_t(title[1] - '0')); };
        std::sort(expected.begin(), expected.end(),
                  [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
        EXPECT_EQ(titles(playlist), expected);
    }
}

// The sort key is 1 for album Two and 2 for album One. A joined sort would therefore put Two
// first, and a joined cut to 4 would drop a track. Getting all five tracks back in draw order
// shows that neither joined step ran.
TEST_F(RunPool, EachGroupSetSkipsTheJoinedStep) {
    Pool p = pool("p", "%album%", 2);
    p.filter_expression = "genre IS rock";
    p.limit_after_sort = true;
    p.sort_expression = "$if($strcmp(%album%,One),2,1)|%title%";
    p.track_limit = 4;
    set_pools({p});
    // Lists the distinct album values in library order, skipping Cool, which the filter removes.
    // With pinned draws of 0, the first group drawn is the first album in this list.
    const auto order = [&] {
        std::vector<std::string> albums;
        for (const auto* t : library()) {
            std::string a = t->get_meta("album");
            if (a != "Cool" && std::find(albums.begin(), albums.end(), a) == albums.end()) albums.push_back(a);
        }
        return albums;
    }();
    host.random().script({0, 0});  // first value in library order, then the other
    ASSERT_TRUE(run_pool(0, playlist));
    // Each group sorted and cut to 4 by itself, then joined in draw order: no joined sort, no joined cut.
    const Titles one{"one0", "one1", "one2"};
    const Titles two{"two0", "two1"};
    Titles expected = order[0] == "One" ? one : two;
    const Titles& second = order[0] == "One" ? two : one;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(titles(playlist), expected);
}

// With one group value available, the run takes that group and stops, instead of looping toward
// 2^32-1 groups.
TEST_F(RunPool, HugeGroupCountStopsWhenValuesRunOut) {
    Pool p = everything();
    p.group_count = 0xFFFFFFFFu;
    set_pools({p});
    ASSERT_TRUE(run_pool(0, playlist));
    EXPECT_EQ(titles(playlist).size(), 6u);
}

// Counts the host's live objects before the run and after the playlist is cleared. Equal counts
// show the run keeps no reference to tracks, filters or scripts.
TEST_F(RunPool, ReleasesEveryHostObject) {
    set_pools({everything("genre IS rock")});
    const long before = orvex::core::Host::live_objects();
    ASSERT_TRUE(run_pool(0, playlist));
    host.playlists().playlist_clear(playlist);
    EXPECT_EQ(orvex::core::Host::live_objects(), before);
}

}  // namespace
}  // namespace kestrova
