/*
 * Tests how add_group draws one group of tracks from a candidate list. The group expression gives
 * each track a value, and a value is drawn: uniformly over byte-distinct values, or through a
 * random track when weighted by group size. The query built by make_group_query then selects every
 * candidate with that value, ignoring case. Group index 0 starts a fresh run in which drawn values
 * are not drawn again, and groups_left reports whether any remain. Further tests cover per-group
 * sort and limit, and show that broken expressions or no candidates add nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "kestrova/engine/group.h"
#include "kestrova/engine/track_filter.h"
#include "orvex/core/random_source.h"
#include "tests/kestrova/engine/engine_fixture.h"

namespace kestrova {
namespace {

using test::EngineTest;
using test::TrackSpec;
using Titles = std::vector<std::string>;

class Groups : public EngineTest {
protected:
    // The albums of the library in order of their first track (the order of group values).
    std::vector<std::string> albums_in_library_order() {
        std::vector<std::string> out;
        for (const auto* t : library()) {
            const char* a = t->get_meta("album");
            // A missing album counts as the empty string.
            std::string album = a ? a : "";
            if (std::find(out.begin(), out.end(), album) == out.end()) out.push_back(album);
        }
        return out;
    }
    // A set, so only which albums appear is checked, not how often or in what order.
    std::set<std::string> albums_of(const orvex::metadb_handle_list& tracks) {
        std::set<std::string> out;
        for (const auto* t : tracks) {
            const char* a = t->get_meta("album");
            out.insert(a ? a : "");
        }
        return out;
    }
    // Albums "Blue" (tracks lower0 ...), "BLUE" (upper0) and "Red" (red0).
    void load_case_variants(int blue_tracks) {
        auto specs = album("Blue", blue_tracks, "lower");
        specs.push_back({"upper0", "BLUE"});
        specs.push_back({"red0", "Red"});
        load(specs);
    }
    static size_t count_album(const orvex::metadb_handle_list& tracks, const std::string& album) {
        // Compares bytes exactly, so "Blue" and "BLUE" are counted apart.
        return size_t(std::count_if(tracks.begin(), tracks.end(), [&](const orvex::metadb_handle* t) {
            const char* a = t->get_meta("album");
            return album == (a ? a : "");
        }));
    }
};

TEST_F(Groups, QueryQuotesTheValue) {
    EXPECT_EQ(make_group_query("%album%", "Blue"), "\"%album%\" IS \"Blue\"");
    // Both sides are wrapped in double quotes, and each quote or backslash inside is escaped with
    // a backslash: a"b\c becomes "a\"b\\c".
    EXPECT_EQ(make_group_query("%album%", "a\"b\\c"), "\"%album%\" IS \"a\\\"b\\\\c\"");
    EXPECT_EQ(make_group_query("%artist% - %album%", ""), "\"%artist% - %album%\" IS \"\"");
}

// Each value must select exactly the tracks that have it, whatever syntax it holds.
TEST_F(Groups, HostileValuesSelectExactlyTheirTracks) {
    // The values hold quotes, backslashes, query words and parentheses, plus an empty value and
    // one ending in a backslash.
    const std::vector<std::string> values = {"Say \"Hi\"", "back\\slash", "\\", "\"", "AND", "x OR y",
                                             "(live)",     "a) OR (b",    "NOT", "",   "trailing\\", "Rock"};
    std::vector<TrackSpec> specs;
    for (size_t i = 0; i < values.size(); ++i) {
        // Two tracks per value, so a query that drops or leaks tracks changes the result.
        specs.push_back({"v" + std::to_string(i) + "a", values[i]});
        specs.push_back({"v" + std::to_string(i) + "b", values[i]});
    }
    specs.push_back({"rock-lower", "rock"});  // the query language compares without case
    load(specs);
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE("value [" + values[i] + "]");
        // filter_tracks narrows the list in place, so a fresh copy of the library is taken for
        // each value.
        auto list = library();
        // [...] makes a missing album (an empty cell) the empty value rather than "?"
        ASSERT_TRUE(filter_tracks(list, make_group_query("[%album%]", values[i]).c_str()));
        auto got = titles(list);
        std::sort(got.begin(), got.end());
        Titles expected{"v" + std::to_string(i) + "a", "v" + std::to_string(i) + "b"};
        // The query ignores case, so "Rock" also selects the lower-case "rock" album.
        if (values[i] == "Rock") expected.push_back("rock-lower");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Groups, UniformDrawsEachValueOnceThenNothing) {
    auto specs = album("One", 3, "one");
    for (auto& s : album("Two", 2, "two")) specs.push_back(s);
    load(specs);
    const auto candidates = library();
    const Pool p = pool("p", "%album%", 3);
    orvex::metadb_handle_list result;
    // Three groups are asked of two values. The third call finds none left and adds nothing, so
    // the 5 tracks are 3 from One plus 2 from Two.
    for (uint32_t g = 0; g < 3; ++g) add_group(p, g, candidates, result);
    EXPECT_EQ(result.get_count(), 5u);
    EXPECT_EQ(albums_of(result), (std::set<std::string>{"One", "Two"}));
    EXPECT_FALSE(groups_left(p));
}

// "Blue" and "BLUE" are two values, but the query of either selects both albums: whichever
// is drawn first takes both, and neither comes back later in the run.
TEST_F(Groups, CaseVariantsAreAddedOnce) {
    load_case_variants(2);
    const auto candidates = library();
    const Pool p = pool("p", "%album%", 3);
    // Every order of draws over the three byte-distinct values (index into what is left).
    for (const std::vector<uint32_t>& draws :
         std::vector<std::vector<uint32_t>>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(draws));
        host.random().script(draws);
        orvex::metadb_handle_list result;
        for (uint32_t g = 0; g < 3; ++g) add_group(p, g, candidates, result);
        auto got = titles(result);
        std::sort(got.begin(), got.end());
        // Every order of draws ends with the same four tracks, each present once, even though two
        // values both select the Blue tracks.
        EXPECT_EQ(got, (Titles{"lower0", "lower1", "red0", "upper0"}));
        EXPECT_FALSE(groups_left(p));
    }
}

TEST_F(Groups, FirstDrawIsOverByteDistinctValues) {
    load_case_variants(1);
    const auto candidates = library();
    constexpr int trials = 3000;
    int red = 0;
    for (int i = 0; i < trials; ++i) {
        orvex::metadb_handle_list result;
        add_group(pool("p"), 0, candidates, result);
        // One track means Red was drawn. Drawing Blue or BLUE brings both case variants, giving
        // two tracks.
        if (result.get_count() == 1) ++red;
    }
    // One value of three: 1/3, standard deviation about 0.0086 over 3000 trials.
    EXPECT_NEAR(double(red) / trials, 1.0 / 3.0, 0.045);
}

TEST_F(Groups, PinnedDrawPicksByFirstAppearance) {
    auto specs = album("One", 2, "one");
    for (auto& s : album("Two", 2, "two")) specs.push_back(s);
    for (auto& s : album("Three", 2, "three")) specs.push_back(s);
    load(specs);
    // Value order is computed from the library, because it need not follow the load order.
    const auto order = albums_in_library_order();
    const auto candidates = library();
    const Pool p = pool("p", "%album%", 2);
    orvex::metadb_handle_list result;
    host.random().script({1, 1});  // entry 1, then entry 1 of what is left
    add_group(p, 0, candidates, result);
    add_group(p, 1, candidates, result);
    ASSERT_EQ(result.get_count(), 4u);
    // Drawing 1 takes order[1]. What is left is order[0] and order[2], so the second draw of 1
    // takes order[2].
    EXPECT_EQ(count_album(result, order[1]), 2u);
    EXPECT_EQ(count_album(result, order[2]), 2u);
    // the group's tracks come in candidate order, first drawn group first
    const auto got = titles(result);
    Titles expected;
    for (const auto* t : candidates)
        if (t->get_meta("album") == order[1]) expected.push_back(title(t));
    for (const auto* t : candidates)
        if (t->get_meta("album") == order[2]) expected.push_back(title(t));
    EXPECT_EQ(got, expected);
}

TEST_F(Groups, GroupIndexZeroStartsAFreshRun) {
    load(album("Solo", 2));
    const auto candidates = library();
    const Pool p = pool("p");
    orvex::metadb_handle_list first, second;
    add_group(p, 0, candidates, first);
    add_group(p, 1, candidates, first);  // used up
    // Index 0 resets the run, so the value used up in `first` can be drawn again.
    add_group(p, 0, candidates, second);
    EXPECT_EQ(first.get_count(), 2u);
    EXPECT_EQ(second.get_count(), 2u);
}

TEST_F(Groups, EmptyValueIsAGroup) {
    auto specs = album("", 2, "blank");
    for (auto& s : album("Named", 1, "named")) specs.push_back(s);
    load(specs);
    const auto candidates = library();
    const auto order = albums_in_library_order();
    // The position of the empty album among the values, so a scripted draw lands on it.
    const size_t blank = size_t(std::find(order.begin(), order.end(), "") - order.begin());
    host.random().script({uint32_t(blank)});
    orvex::metadb_handle_list result;
    add_group(pool("p", "[%album%]"), 0, candidates, result);
    auto got = titles(result);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Titles{"blank0", "blank1"}));
}

TEST_F(Groups, WeightedDrawTakesTheGroupOfARandomTrack) {
    auto specs = album("Big", 10, "big");
    for (auto& s : album("Small", 1, "small")) specs.push_back(s);
    load(specs);
    const auto candidates = library();
    size_t small_at = 0;
    for (size_t i = 0; i < candidates.get_count(); ++i)
        if (title(candidates[i]) == "small0") small_at = i;
    Pool p = pool("p", "%album%", 2);
    p.weight_by_group_size = true;
    // When weighted, the scripted number indexes a candidate track and that track's group is
    // added. Scripting small0's index twice draws Small twice.
    host.random().script({uint32_t(small_at), uint32_t(small_at)});
    orvex::metadb_handle_list result;
    add_group(p, 0, candidates, result);
    add_group(p, 1, candidates, result);
    EXPECT_EQ(titles(result), (Titles{"small0", "small0"})) << "drawn with replacement";
}

TEST_F(Groups, WeightedDrawFollowsGroupSize) {
    auto specs = album("Big", 10, "big");
    for (auto& s : album("Small", 1, "small")) specs.push_back(s);
    load(specs);
    const auto candidates = library();
    Pool p = pool("p");
    p.weight_by_group_size = true;
    constexpr int trials = 2000;
    int big = 0;
    for (int i = 0; i < trials; ++i) {
        orvex::metadb_handle_list result;
        add_group(p, 0, candidates, result);
        // Each call adds one whole album: all 10 of Big or the single Small track.
        ASSERT_TRUE(result.get_count() == 10 || result.get_count() == 1);
        if (result.get_count() == 10) ++big;
    }
    // 10/11 = 0.909; the standard deviation over 2000 trials is about 0.0064.
    EXPECT_NEAR(double(big) / trials, 10.0 / 11.0, 0.04);
}

TEST_F(Groups, UniformDrawIgnoresGroupSize) {
    auto specs = album("Big", 10, "big");
    for (auto& s : album("Small", 1, "small")) specs.push_back(s);
    load(specs);
    const auto candidates = library();
    constexpr int trials = 2000;
    int big = 0;
    for (int i = 0; i < trials; ++i) {
        orvex::metadb_handle_list result;
        add_group(pool("p"), 0, candidates, result);
        if (result.get_count() == 10) ++big;
    }
    // The two values are equally likely, so Big comes half the time; the standard deviation over
    // 2000 trials is about 0.011.
    EXPECT_NEAR(double(big) / trials, 0.5, 0.06);
}

TEST_F(Groups, EachGroupLimitedByItself) {
    auto specs = album("One", 8, "one");
    for (auto& s : album("Two", 7, "two")) specs.push_back(s);
    load(specs);
    const auto candidates = library();
    Pool p = pool("p", "%album%", 2);
    // With a limit of 5 per group, One (8 tracks) and Two (7) each give 5, 10 in all.
    p.track_limit = 5;
    orvex::metadb_handle_list result;
    add_group(p, 0, candidates, result);
    add_group(p, 1, candidates, result);
    EXPECT_EQ(result.get_count(), 10u);
    EXPECT_EQ(albums_of(result).size(), 2u);
    Pool joined = p;
    // With sort_limit_each_group off, the drawn album comes whole: 8 or 7 tracks.
    joined.sort_limit_each_group = false;
    orvex::metadb_handle_list unlimited;
    add_group(joined, 0, candidates, unlimited);
    EXPECT_GT(unlimited.get_count(), 5u) << "without sort_limit_each_group the group is not limited here";
}

TEST_F(Groups, GroupSortedByItself) {
    // Loaded as c, a, b with keys 3, 1, 2, so only sorting by %key% yields a, b, c.
    load({{"c", "A", 1, 1, "x", "3"}, {"a", "A", 1, 1, "x", "1"}, {"b", "A", 1, 1, "x", "2"}});
    Pool p = pool("p");
    p.sort_expression = "%key%";
    orvex::metadb_handle_list result;
    add_group(p, 0, library(), result);
    EXPECT_EQ(titles(result), (Titles{"a", "b", "c"}));
}

TEST_F(Groups, UncompilableExpressionAddsNothing) {
    load(album("A", 3));
    // Every track falls into "<ERROR>", and the query built from the broken expression
    // cannot become a filter: the call adds nothing and does not fail.
    orvex::metadb_handle_list result;
    add_group(pool("p", "%album"), 0, library(), result);
    EXPECT_TRUE(result.is_empty());
}

TEST_F(Groups, ExpressionTheQueryRefusesAddsNothing) {
    load(album("A", 3));
    orvex::metadb_handle_list result;
    add_group(pool("p", "%album%\""), 0, library(), result);
    EXPECT_TRUE(result.is_empty());
}

// Without an expression every track has the empty value: one group of them all.
TEST_F(Groups, EmptyExpressionIsOneGroupOfEveryTrack) {
    load(album("A", 2));
    orvex::metadb_handle_list result;
    add_group(pool("p", ""), 0, library(), result);
    EXPECT_EQ(result.get_count(), 2u);
}

// The help file's advice for literal text and separators in a "Group by" script: the written
// alternatives work, the forms they replace select nothing.
TEST_F(Groups, GroupExpressionsTheHelpRecommends) {
    load({{"b1", "Blue", 1, 1, "x", "Miles"}, {"b2", "Blue", 1, 1, "x", "Miles"}});
    struct Case {
        const char* expression;
        size_t added;
    };
    // Single quotes and a plain "/" work as literal text. Double quotes, doubled backslashes and a
    // trailing backslash each make the call add nothing.
    const Case cases[] = {{"%album% 'live'", 2},
                          {"%key% / %album%", 2},
                          {"%album% \"live\"", 0},
                          {"%key%\\\\%album%", 0},
                          {"%album%\\", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        orvex::metadb_handle_list result;
        add_group(pool("p", c.expression), 0, library(), result);
        EXPECT_EQ(result.get_count(), c.added);
    }
}

TEST_F(Groups, NoCandidatesAddNothing) {
    load(album("A", 3));
    orvex::metadb_handle_list none, result;
    // Both the uniform and the weighted draw are given an empty candidate list.
    add_group(pool("p"), 0, none, result);
    Pool weighted = pool("p");
    weighted.weight_by_group_size = true;
    add_group(weighted, 0, none, result);
    EXPECT_TRUE(result.is_empty());
}

}  // namespace
}  // namespace kestrova
