/*
 * Tests how pools are chosen and run against a library of album "AlbumA" (tracks a0, a1) and
 * "AlbumB" (b0 to b2). pick_pool_by_priority takes the first pool whose running total of
 * priorities exceeds the drawn value. run_all_pools tries again with a failed pool left out, stops
 * at the first success even if it added nothing, and does not fall back to zero-priority pools.
 * Posted autoadd checks only queue tasks, and the fill rule runs when the main-thread queue is
 * drained.
 */
#include <gtest/gtest.h>

#include "kestrova/engine/all_pools.h"
#include "kestrova/engine/run_pool.h"
#include "kestrova/model/settings.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "tests/kestrova/engine/engine_fixture.h"

namespace kestrova {
namespace {

using test::EngineTest;
using Titles = std::vector<std::string>;

class AllPools : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto specs = album("AlbumA", 2, "a");
        for (auto& s : album("AlbumB", 3, "b")) specs.push_back(s);
        load(specs);
    }
    // A pool adding album `album` (one group); an empty filter match when `album` is absent.
    static Pool adding(const std::string& name, const std::string& album, uint32_t priority) {
        Pool p = pool(name);
        p.filter_expression = "album IS " + album;
        p.priority = priority;
        return p;
    }
    void clear_playlist() { host.playlists().playlist_clear(playlist); }
};

TEST_F(AllPools, PickFollowsTheRunningTotal) {
    // Priorities 2, 0, 3 give running totals 2, 2, 5. A draw of 1 stays in pool 0, and a draw of 2
    // passes pool 1, whose total of 2 does not exceed 2, so it lands in pool 2.
    set_pools({adding("p0", "AlbumA", 2), adding("p1", "AlbumA", 0), adding("p2", "AlbumA", 3)});
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 2}, {4, 2}};
    for (auto [drawn, expected] : cases) {
        host.random().script({drawn});
        EXPECT_EQ(pick_pool_by_priority(), expected) << "v = " << drawn;
    }
}

TEST_F(AllPools, PrioritySumWrapsAround) {
    // 0xFFFFFFFF + 2 wraps to 1: the only draw is 0, and the first pool's total exceeds it.
    set_pools({adding("p0", "AlbumA", 0xFFFFFFFFu), adding("p1", "AlbumB", 2)});
    EXPECT_EQ(pick_pool_by_priority(), 0u);
}

TEST_F(AllPools, NothingToDrawWithZeroPriorities) {
    // Priorities summing to zero and an empty list both leave nothing to draw, shown by
    // infinite32.
    set_pools({adding("p0", "AlbumA", 0), adding("p1", "AlbumB", 0)});
    EXPECT_EQ(pick_pool_by_priority(), orvex::infinite32);
    set_pools({});
    EXPECT_EQ(pick_pool_by_priority(), orvex::infinite32);
}

TEST_F(AllPools, PrioritiesOneAndThree) {
    set_pools({adding("A", "AlbumA", 1), adding("B", "AlbumB", 3)});
    constexpr int trials = 2000;
    int b = 0;
    for (int i = 0; i < trials; ++i) {
        // The playlist is cleared each trial, so the count shows which pool ran: 2 tracks mean A
        // and 3 mean B.
        clear_playlist();
        run_all_pools(playlist);
        const size_t added = titles(playlist).size();
        ASSERT_TRUE(added == 2 || added == 3) << "exactly one pool adds";
        if (added == 3) ++b;
    }
    // 3/4 expected; the standard deviation over 2000 trials is about 0.0097.
    EXPECT_NEAR(double(b) / trials, 0.75, 0.05);
}

TEST_F(AllPools, FailedPoolIsExcludedAndTheNextTried) {
    // No album is called "Nothing", so pool B fails whenever it is drawn.
    set_pools({adding("A", "AlbumA", 1), adding("B", "Nothing", 3)});
    host.random().script({3});  // B first; it fails, then A is the only one left
    run_all_pools(playlist);
    EXPECT_EQ(titles(playlist).size(), 2u);
    EXPECT_EQ(titles(playlist)[0].substr(0, 1), "a");
}

TEST_F(AllPools, OnlyFailingPoolAddsNothing) {
    // Only B has a priority and it fails; A and C, at zero, are never tried as fallbacks.
    set_pools({adding("A", "AlbumA", 0), adding("B", "Nothing", 5), adding("C", "AlbumB", 0)});
    run_all_pools(playlist);
    EXPECT_TRUE(titles(playlist).empty());
}

TEST_F(AllPools, ZeroPriorityPoolRunsOnlyByItself) {
    set_pools({adding("A", "AlbumA", 0)});
    run_all_pools(playlist);
    EXPECT_TRUE(titles(playlist).empty());
    // run_pool takes the index directly, whatever the priority.
    EXPECT_TRUE(run_pool(0, playlist));
    EXPECT_EQ(titles(playlist).size(), 2u);
}

TEST_F(AllPools, SuccessWithAnEmptyResultEndsTheSearch) {
    Pool empty = adding("E", "AlbumA", 1);
    // Zero groups makes E succeed while inserting nothing. The draw of 0 picks E (totals 1 and 2),
    // and A is not tried afterwards.
    empty.group_count = 0;
    set_pools({empty, adding("A", "AlbumA", 1)});
    host.random().script({0});
    run_all_pools(playlist);
    EXPECT_TRUE(titles(playlist).empty());
}

TEST_F(AllPools, MinusOneTargetsTheActivePlaylist) {
    const uint32_t other = add_playlist("Other");
    host.playlists().set_active_playlist(other);
    set_pools({adding("A", "AlbumA", 1)});
    // A target of infinite32 means the active playlist, here "Other" rather than Main.
    run_all_pools(orvex::infinite32);
    EXPECT_EQ(titles(other).size(), 2u);
    EXPECT_TRUE(titles(playlist).empty());
}

TEST_F(AllPools, PostedChecksWaitForTheMainThread) {
    // Comparing the live object count before and after the drain shows each posted task is freed
    // once it has run.
    const long before = orvex::core::Host::live_objects();
    const size_t pending = host.main_thread().pending();
    post_autoadd_check(playlist);
    post_autoadd_check(playlist);
    EXPECT_EQ(host.main_thread().pending(), pending + 2);
    ASSERT_TRUE(host.main_thread().drain());
    EXPECT_EQ(orvex::core::Host::live_objects(), before) << "each task is freed after its run";
}

TEST_F(AllPools, PostedCheckRunsTheFillRuleForItsPlaylist) {
    set_pools({adding("A", "AlbumA", 1)});
    playlist_patterns = "Main";
    // With a threshold of one item, the empty playlist qualifies, so the first check runs a pool.
    autoadd_max_items = 1;
    post_autoadd_check(playlist);
    post_autoadd_check(playlist);
    EXPECT_TRUE(titles(playlist).empty()) << "nothing happens inside the call";
    ASSERT_TRUE(host.main_thread().drain());
    // The first task fills the playlist to 2 items; the second finds it above the threshold.
    EXPECT_EQ(titles(playlist).size(), 2u);
}

}  // namespace
}  // namespace kestrova
