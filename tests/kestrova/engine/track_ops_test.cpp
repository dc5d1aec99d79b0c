/*
 * Tests the steps a pool run is built from, each on its own: validating and running a query
 * filter, cutting a list by track count, seconds or bytes, sorting by a title-format script, and
 * the $rand function hook. Random draws are pinned with host.random().script, and
 * host.random().draws() is read before and after a call to count how many draws that step used.
 * Limits that run before a sort shuffle first, drawing one value per position, and then keep a
 * leading run of the shuffled list. Sorting is checked against the platform's logical comparison,
 * with several worker counts and with a worker that fails to start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "host/platform.h"
#include "host/utf8.h"
#include "kestrova/engine/rand_hook.h"
#include "kestrova/engine/track_filter.h"
#include "kestrova/engine/track_limit.h"
#include "kestrova/engine/track_sort.h"
#include "orvex/core/random_source.h"
#include "tests/kestrova/engine/engine_fixture.h"

namespace kestrova {
namespace {

using test::EngineTest;
using test::TrackSpec;
using Titles = std::vector<std::string>;

class TrackOps : public EngineTest {
protected:
    // Tracks t0..t(n-1) in library order (the order a run works in).
    orvex::metadb_handle_list numbered(int n, double length = 60, uint64_t size = 1000) {
        // Every track is in album "A" with the same length and size, so only the title tells them
        // apart.
        std::vector<TrackSpec> specs;
        for (int i = 0; i < n; ++i) specs.push_back({"t" + std::to_string(i), "A", length, size});
        load(specs);
        return library();
    }
    // Pins the shuffle of n positions to the identity (step i draws i).
    void pin_identity_shuffle(uint32_t n) {
        // Pinning each step to its own position keeps the list's order through the shuffle, so a
        // limit without limit_after_sort can be checked in a known order.
        std::vector<uint32_t> draws(n);
        for (uint32_t i = 0; i < n; ++i) draws[i] = i;
        host.random().script(draws);
    }
};

// Validation fails on an unbalanced parenthesis and on a field reference with no closing percent
// sign.
TEST_F(TrackOps, ValidateQuery) {
    EXPECT_TRUE(validate_query("genre IS rock"));
    EXPECT_TRUE(validate_query("ALL"));
    EXPECT_FALSE(validate_query("genre IS (rock"));
    EXPECT_FALSE(validate_query("\"%album\" IS x"));
}

// "Rock" matches "genre IS rock" as well, so the comparison ignores case. The expected list is
// built from the library's order so that it does not assume a load order.
TEST_F(TrackOps, FilterKeepsMatchesInOrder) {
    load({{"a", "X", 60, 1, "rock"}, {"b", "X", 60, 1, "jazz"}, {"c", "X", 60, 1, "Rock"}, {"d", "X", 60, 1, "pop"}});
    auto list = library();
    const auto before = titles(list);
    Titles expected;
    for (const auto& t : before)
        if (t == "a" || t == "c") expected.push_back(t);
    EXPECT_TRUE(filter_tracks(list, "genre IS rock"));
    EXPECT_EQ(titles(list), expected);
}

// A failed compile returns false before anything is removed, whether the query stops early or the
// parenthesis is left open.
TEST_F(TrackOps, InvalidFilterLeavesTheListUnchanged) {
    auto list = numbered(5);
    const auto before = titles(list);
    EXPECT_FALSE(filter_tracks(list, "genre IS"));
    EXPECT_FALSE(filter_tracks(list, "(genre IS rock"));
    EXPECT_EQ(titles(list), before);
}

// With limit_after_sort the list is already in its final order, so the limit keeps a prefix and
// the draw counter does not move.
TEST_F(TrackOps, TrackLimitAfterSortKeepsTheFirst) {
    auto list = numbered(25);
    auto expected = titles(list);
    expected.resize(10);
    Pool p;
    p.limit_after_sort = true;
    const auto draws = host.random().draws();
    apply_limit(p, list, 10, LimitKind::tracks);
    EXPECT_EQ(titles(list), expected);
    EXPECT_EQ(host.random().draws(), draws) << "no shuffle after sorting";
}

TEST_F(TrackOps, ShuffleDrawsFromTheWholeRangeAtEveryStep) {
    auto list = numbered(25);
    const auto all = titles(list);
    // All draws 0: step i swaps i with 0, so the visiting order becomes 24, 0, 1, 2, ...
    // (a shuffle drawing only from the unvisited positions could never draw 0 after step 0).
    host.random().script(std::vector<uint32_t>(25, 0));
    // A default Pool has limit_after_sort off, so the limit shuffles all 25 positions and then
    // keeps the first 10 of the visiting order: t24, then t0 to t8.
    Pool p;
    apply_limit(p, list, 10, LimitKind::tracks);
    Titles expected{all[24]};
    for (int i = 0; i < 9; ++i) expected.push_back(all[i]);
    EXPECT_EQ(titles(list), expected);
    EXPECT_EQ(host.random().scripted_left(), 0u);
}

// Unpinned draws: only the count and the distinctness of the kept tracks can be checked.
TEST_F(TrackOps, RandomSelectionWithoutLimitAfterSort) {
    auto list = numbered(25);
    Pool p;
    apply_limit(p, list, 10, LimitKind::tracks);
    ASSERT_EQ(list.get_count(), 10u);
    auto kept = titles(list);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(std::unique(kept.begin(), kept.end()), kept.end()) << "a selection, not draws with replacement";
}

// The 20/25/30-minute example, then a 10-minute track that would still fit.
TEST_F(TrackOps, MinuteLimitStopsAtTheFirstTrackOver) {
    // The limit is 3600 seconds. 1200 plus 1500 is 2700, and adding 1800 would reach 4500, so the
    // cut falls there. m10 would bring 2700 to 3300, but it is not taken because the limit stops
    // at the first track that does not fit.
    for (bool after_sort : {true, false}) {
        SCOPED_TRACE(after_sort);
        load({{"m20", "A", 1200}, {"m25", "A", 1500}, {"m30", "A", 1800}, {"m10", "A", 600}});
        // Library order is identity order; visit in the example's order explicitly.
        auto list = tracks_titled({"m20"});
        list.append(tracks_titled({"m25"}));
        list.append(tracks_titled({"m30"}));
        list.append(tracks_titled({"m10"}));
        Pool p;
        p.limit_after_sort = after_sort;
        if (!after_sort) pin_identity_shuffle(4);
        apply_limit(p, list, 60 * 60, LimitKind::seconds);
        EXPECT_EQ(titles(list), (Titles{"m20", "m25"}));
    }
}

// There is no rule that keeps at least one track: a lone track of 3601 seconds under 3600 leaves
// the list empty.
TEST_F(TrackOps, SingleTrackOverTheLimitLeavesNothing) {
    auto list = numbered(1, 3601);
    Pool p;
    apply_limit(p, list, 3600, LimitKind::seconds);
    EXPECT_TRUE(list.is_empty());
}

// A length that is not finite or negative counts 0 towards a minute limit: it neither lets
// the limit take everything (NaN, negative) nor cuts at once (infinity).
TEST_F(TrackOps, MinuteLimitCountsBrokenLengthsAsZero) {
    // The odd track first counts 0. Then a brings the total to 50, and b would bring it to 100,
    // past 60, so odd and a stay.
    load({{"a", "A", 50}, {"b", "A", 50}});
    for (double odd :
         {std::nan(""), -1000.0, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(odd);
        auto list = loose_track("odd", odd);
        list.append(tracks_titled({"a"}));
        list.append(tracks_titled({"b"}));
        Pool p;
        p.limit_after_sort = true;
        apply_limit(p, list, 60, LimitKind::seconds);
        EXPECT_EQ(titles(list), (Titles{"odd", "a"}));
    }
}

TEST_F(TrackOps, ByteLimitKeepsUpToExactlyTheLimit) {
    // Two tracks of 524288 bytes come to exactly 1048576, so a megabyte is 2^20 bytes here and
    // reaching the limit exactly still counts as fitting. The one-byte c goes over.
    load({{"a", "A", 1, 524288}, {"b", "A", 1, 524288}, {"c", "A", 1, 1}});
    auto list = tracks_titled({"a"});
    list.append(tracks_titled({"b"}));
    list.append(tracks_titled({"c"}));
    Pool p;
    p.limit_after_sort = true;
    p.megabyte_limit = 1;
    apply_pool_limits(p, list);
    EXPECT_EQ(titles(list), (Titles{"a", "b"}));
}

// A default Pool sets no limit, so the list is neither cut nor shuffled.
TEST_F(TrackOps, ZeroLimitNeitherCutsNorShuffles) {
    auto list = numbered(8);
    const auto before = titles(list);
    const auto draws = host.random().draws();
    Pool p;
    apply_pool_limits(p, list);
    EXPECT_EQ(titles(list), before);
    EXPECT_EQ(host.random().draws(), draws);
}

TEST_F(TrackOps, EachLimitShufflesTheOutputOfTheOneBefore) {
    // The track limit shuffles 6 positions and keeps 4. The minute limit of 120 seconds then
    // shuffles those 4 and keeps two tracks of 60 seconds, since a third would make 180. The draw
    // count of 10 fixes this order and the one draw per position.
    auto list = numbered(6, 60);
    Pool p;
    p.track_limit = 4;
    p.minute_limit = 2;
    const auto draws = host.random().draws();
    apply_pool_limits(p, list);
    EXPECT_EQ(list.get_count(), 2u);
    EXPECT_EQ(host.random().draws() - draws, 6u + 4u) << "one shuffle of 6, then one of the 4 kept";
}

TEST_F(TrackOps, MinuteLimitInSecondsWrapsAt32Bits) {
    // 71582789 minutes are 4294967340 seconds, formed as a 32-bit product: 44 seconds.
    load({{"a", "A", 40}, {"b", "A", 10}});
    auto list = tracks_titled({"a"});
    list.append(tracks_titled({"b"}));
    Pool p;
    p.limit_after_sort = true;
    // Track a at 40 seconds fits under the wrapped 44, and adding b's 10 would make 50, so only a
    // stays.
    p.minute_limit = 71582789;
    apply_pool_limits(p, list);
    EXPECT_EQ(titles(list), (Titles{"a"}));
}

TEST_F(TrackOps, SortIsLogicalCaseInsensitiveAndStable) {
    // Numbers compare by value (1, 2, 10) and come before the letters. The keys "b", "B" and "b"
    // compare equal, so b3, B2 and b1 keep the order they had in the input.
    load({{"k2", "A", 1, 1, "x", "2"},
          {"k10", "A", 1, 1, "x", "10"},
          {"k1", "A", 1, 1, "x", "1"},
          {"b1", "A", 1, 1, "x", "b"},
          {"B2", "A", 1, 1, "x", "B"},
          {"b3", "A", 1, 1, "x", "b"}});
    auto list = tracks_titled({"b3"});
    for (const char* t : {"k10", "B2", "k2", "b1", "k1"}) list.append(tracks_titled({t}));
    sort_tracks(list, "%key%");
    EXPECT_EQ(titles(list), (Titles{"k1", "k2", "k10", "b3", "B2", "b1"}));
}

// Punctuation, accents and case mixed with numbers: the order is the one of the logical
// comparison of the platform (the system's in the Windows builds), whatever the worker count.
TEST_F(TrackOps, SortFollowsTheLogicalComparison) {
    // The keys mix separators, brackets, digits, case and non-ASCII letters. Each of the 300
    // copies rotates them with (k * 7 + copy) % 18, so equal keys appear many times and stability
    // matters.
    const std::vector<std::string> keys = {"Blue|01", "Blues|01", "blue-2",   "Blue_1",  "BLUE 10", "blue 9",
                                           "Bl\xc3\xa9u",  "Bleu",     "blue|1",   "Blue[2]", "blue~3", "Blue.5",
                                           "b\xc3\xa9 2",  "B\xc3\x89 10", "\xc3\x84pfel", "apfel",  "Zebra",  "zebra|2"};
    std::vector<TrackSpec> specs;
    for (int copy = 0; copy < 300; ++copy)
        for (size_t k = 0; k < keys.size(); ++k)
            specs.push_back({"t" + std::to_string(copy) + "-" + std::to_string(k), "A", 1, 1, "x", keys[(k * 7 + copy) % keys.size()]});
    load(specs);
    auto expected = library();
    std::vector<orvex::metadb_handle*> order(expected.begin(), expected.end());
    // The reference order: std::stable_sort over library order using the platform's
    // compare_logical on UTF-16 text. Every worker count must give exactly this order.
    std::stable_sort(order.begin(), order.end(), [](orvex::metadb_handle* a, orvex::metadb_handle* b) {
        return orvex::compare_logical(orvex::utf8_to_utf16(a->get_meta("key")).c_str(),
                                      orvex::utf8_to_utf16(b->get_meta("key")).c_str()) < 0;
    });
    std::vector<std::string> expected_titles;
    for (auto* t : order) expected_titles.push_back(t->get_meta("title"));
    for (size_t workers : {1, 2, 3}) {
        auto list = library();
        sort_tracks_with_workers(list, "%key%", workers);
        EXPECT_EQ(titles(list), expected_titles) << workers << " workers";
    }
}

// The script has no closing parenthesis, so it does not compile and the sort returns with the list
// as it was.
TEST_F(TrackOps, UncompilableSortScriptLeavesTheList) {
    auto list = numbered(5);
    const auto before = titles(list);
    sort_tracks(list, "$left(%title%");
    EXPECT_EQ(titles(list), before);
}

TEST_F(TrackOps, WorkerCountDoesNotChangeTheOrder) {
    // 9000 tracks with keys (i * 7919) % 1000, so about nine share each key, and the album (97
    // values) serves as the second sort field.
    std::vector<TrackSpec> specs;
    for (int i = 0; i < 9000; ++i)
        specs.push_back({"t" + std::to_string(i), "A" + std::to_string(i % 97), 1, 1, "x", std::to_string((i * 7919) % 1000)});
    load(specs);
    auto one = library();
    sort_tracks_with_workers(one, "%key%|%album%", 1);
    // Slices are sorted apart and merged; odd and even numbers of runs merge differently.
    for (size_t workers : {2, 3, 4, 5}) {
        auto split = library();
        sort_tracks_with_workers(split, "%key%|%album%", workers);
        EXPECT_EQ(titles(one), titles(split)) << workers << " workers";
    }
    auto automatic = library();
    sort_tracks(automatic, "%key%|%album%");
    EXPECT_EQ(titles(one), titles(automatic));
}

// A worker thread that cannot start (the system is out of threads) must not end the host:
// its share of the keys is computed on the calling thread and the order stays the same.
TEST_F(TrackOps, SortFinishesWhenAWorkerCannotStart) {
    std::vector<TrackSpec> specs;
    for (int i = 0; i < 6000; ++i)
        specs.push_back({"t" + std::to_string(i), "A", 1, 1, "x", std::to_string((i * 7919) % 1000)});
    load(specs);
    auto one = library();
    sort_tracks_with_workers(one, "%key%", 1);
    for (int failing : {0, 1, 2}) {
        SCOPED_TRACE(failing);
        int started = 0;
        // Throws std::system_error, as a failed thread start does, on the call numbered failing.
        // The counter is not raised on a throw, so every later call throws as well.
        const StartWorker start = [&](std::function<void()> work) {
            if (started == failing)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(std::move(work));
        };
        auto split = library();
        sort_tracks_with_workers(split, "%key%", 3, start);
        EXPECT_EQ(titles(split), titles(one));
        EXPECT_EQ(started, failing);
    }
}

// Each track draws its key in list order: t0 gets 3, t1 gets 1, t2 gets 0 and t3 gets 2. Sorting
// by those keys gives t2, t1, t3, t0.
TEST_F(TrackOps, SortByRandGivesTheDrawnOrder) {
    auto list = numbered(4);
    const auto all = titles(list);
    host.random().script({3, 1, 0, 2});
    sort_tracks(list, "$rand(4)");
    EXPECT_EQ(titles(list), (Titles{all[2], all[1], all[3], all[0]}));
}

// Hands the hook its parameters as pointer and length pairs into strings it owns. The pointers
// stay valid as long as the object lives.
class FakeParams final : public orvex::titleformat_hook_function_params {
public:
    explicit FakeParams(std::vector<std::string> p) : params_(std::move(p)) {}
    size_t get_param_count() override { return params_.size(); }
    void get_param(size_t i, const char*& text, size_t& len) override {
        text = params_[i].data();
        len = params_[i].size();
    }

private:
    std::vector<std::string> params_;
};

// One $rand call: the function name as written, its parameter texts, the draws to pin, the text
// the hook must write, and how many draws it may use.
struct RandCase {
    const char* name;
    std::vector<std::string> params;
    std::vector<uint32_t> pinned;
    const char* expected;
    uint64_t draws;
};

TEST_F(TrackOps, RandHook) {
    // The name matches in any case, and only leading digits count. A pinned draw is reduced modulo
    // the range, so 12 gives 12 % 12 = 0. A range of 0, or no digits, writes 0 without drawing.
    // With no parameters, or with two, the raw draw is written. A range past 32 bits saturates at
    // 4294967295, so 4294967294 passes through.
    const RandCase cases[] = {
        {"rand", {"10"}, {7}, "7", 1},
        {"RaNd", {"10"}, {7}, "7", 1},
        {"rand", {"12abc"}, {11}, "11", 1},       // leading digits only
        {"rand", {"12abc"}, {12}, "0", 1},        // pinned 12 answers 12 % 12: the range is 12
        {"rand", {"0"}, {}, "0", 0},              // no draw at all
        {"rand", {"x5"}, {}, "0", 0},             // no digits: 0
        {"rand", {}, {4000000000u}, "4000000000", 1},
        {"rand", {"3", "4"}, {4294967294u}, "4294967294", 1},
        {"rand", {"99999999999"}, {4294967294u}, "4294967294", 1},  // saturates at 2^32-1
    };
    // The hook draws through a generator created by the host's random service, so the pinned
    // values and the draw counter apply to it.
    auto generator = host.random().create();
    RandHook hook(*generator);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "(" + (c.params.empty() ? "" : c.params[0]) + ")");
        host.random().script(c.pinned);
        const auto draws = host.random().draws();
        FakeParams params(c.params);
        orvex::string8 out;
        bool found = false;
        EXPECT_TRUE(hook.process_function(out, c.name, std::strlen(c.name), params, found));
        EXPECT_TRUE(found);
        EXPECT_EQ(out.str(), c.expected);
        EXPECT_EQ(host.random().draws() - draws, c.draws);
    }
    // Names other than rand, including the prefix "ran", and a field called rand are not handled:
    // the hook returns false and writes nothing.
    FakeParams none({});
    orvex::string8 out;
    bool found = false;
    EXPECT_FALSE(hook.process_function(out, "random", 6, none, found));
    EXPECT_FALSE(hook.process_function(out, "ran", 3, none, found));
    EXPECT_FALSE(hook.process_field(out, "rand", 4, found));
    EXPECT_TRUE(out.is_empty());
}

}  // namespace
}  // namespace kestrova
