#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrova/engine/autoadd.h"
#include "kestrova/model/settings.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/playback_order.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "tests/kestrova/engine/engine_fixture.h"

namespace kestrova {
namespace {

using test::EngineTest;
using test::TrackSpec;

struct MatchCase {
    const char* text;
    const char* pattern;
    bool expected;
};

TEST(Wildcard, Matches) {
    const MatchCase cases[] = {
        {"auto mix", "Auto*", true},
        {"Mix 1", "Mix ?", true},
        {"Mix é", "Mix ?", true},  // one code point, two bytes
        {"Mix 10", "Mix ?", false},
        {"Mix ", "Mix ?", false},
        {"", "", true},
        {"", "*", true},
        {"a", "", false},
        {"abc", "a*c", true},
        {"abc", "a*b", false},
        {"aXbYc", "*b*c", true},
        {"aaab", "*ab", true},
        {"abab", "*ab*ab", true},
        {"ab", "*ab*ab", false},
        {"a*b", "a*b", true},
        {"Shuffle (tracks)", "*shuffle*", true},
        {"RANDOM", "*random*", true},
        {"Repeat (playlist)", "*random*", false},
        {"ÉCOLE", "école", true},   // below 0x10000: the platform's lower case
        {"ΑΒΓ", "αβγ", true},
        {"x\xF0\x9F\x98\x80", "X?", true},             // an astral code point is one "?"
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},  // U+10400 and U+10428: no folding above 0xFFFF
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80", true},
        {"a;b", "a;b", true},  // ";" is ordinary here
    };
    for (const auto& c : cases) EXPECT_EQ(match_wildcard(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(Wildcard, LongTextsStayFast) {
    // A pattern of many stars over a text that never matches must not try every split.
    const std::string text(4000, 'a');
    const std::string pattern = std::string(40, '*') + "b";
    EXPECT_FALSE(match_wildcard(text, pattern));
    EXPECT_TRUE(match_wildcard(text + "b", pattern));
}

TEST(PlaylistPatterns, Matches) {
    const MatchCase cases[] = {
        {"auto mix", "Auto*; Party", true},
        {"PARTY", "Auto*; Party", true},
        {"Party mix", "Auto*; Party", false},
        {" Party", "Auto*; Party", false},
        {"", ";", true},
        {"x", ";", false},
        {"anything", "", false},
        {"", "", false},
        {"Party", "Auto*;;;   Party", true},
        {"Rock ", "Rock ;Jazz", true},  // spaces before ";" belong to the pattern
        {"Rock", "Rock ;Jazz", false},
        {" lead", " lead;x", true},     // and so do spaces at the start of the first one
        {"b", "a*;b", true},            // ";" ends a pattern after "*" too
        {"c", "a*;b", false},
        {"x", "a;", false},
        {"Mix 1", "Rock;Mix ?", true},
        {"Mix 10", "Rock;Mix ?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_playlist_patterns(c.text, c.pattern), c.expected) << "[" << c.text << "] / [" << c.pattern << "]";
}

class Autoadd : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto specs = album("Songs", 3, "s");
        specs.push_back({"short", "Short", 59});
        specs.push_back({"minute", "Minute", 60});
        load(specs);
        Pool p = pool("songs");
        p.filter_expression = "album IS Songs";
        set_pools({p});
        playlist_patterns = "Main";
    }
    size_t count() { return titles(playlist).size(); }
    size_t pending() { return host.main_thread().pending(); }
};

TEST_F(Autoadd, FillRuleByItems) {
    autoadd_max_items = 2;
    append(playlist, tracks_titled({"s0", "s1"}));
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 5u) << "2 items: at the threshold, one pool run";
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 5u);
}

TEST_F(Autoadd, FillRuleByMinutes) {
    struct Case {
        const char* track;
        int max_minutes;
        bool adds;
    };
    // (s + 60) / 60: 59 s count as 1 minute, 60 s as 2.
    const Case cases[] = {{"short", 1, true}, {"minute", 1, false}, {"minute", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " " + std::to_string(c.max_minutes));
        host.playlists().playlist_clear(playlist);
        append(playlist, tracks_titled({c.track}));
        autoadd_max_minutes = c.max_minutes;
        check_fill_rule(playlist);
        EXPECT_EQ(count(), c.adds ? 4u : 1u);
    }
}

// Tracks of any length the host may report: a sum of 2^32 minutes or more must count as
// long (saturated), not wrap to short, or every top-up would post the next one for ever;
// lengths that are not finite or negative count 0.
TEST_F(Autoadd, FillRuleMinutesSaturateAndSkipBrokenLengths) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> lengths;
        int max_minutes;
        bool adds;
    };
    const Case cases[] = {
        {{1e300}, 1000, false},
        {{1e300}, -1, true},  // 2^32 - 1 minutes: at the largest threshold
        {{4294967296.0 * 60}, 1000, false},
        {{1e308, 1e308}, 1000, false},  // the sum itself overflows to infinity
        {{inf, 120}, 2, false},         // 0 + 120 s: 3 minutes
        {{inf, 120}, 3, true},
        {{std::nan(""), 120}, 2, false},
        {{-1e9, 120}, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lengths[0]) + " max " + std::to_string(c.max_minutes));
        host.playlists().playlist_clear(playlist);
        for (double length : c.lengths) append(playlist, loose_track("odd", length));
        autoadd_max_minutes = c.max_minutes;
        check_fill_rule(playlist);
        EXPECT_EQ(count(), c.lengths.size() + (c.adds ? 3u : 0u));
    }
}

TEST_F(Autoadd, EmptyPlaylistCountsOneMinuteSoZeroNeverFires) {
    autoadd_max_minutes = 0;
    autoadd_max_items = 0;
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 0u);
    autoadd_max_minutes = 1;
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 3u);
}

TEST_F(Autoadd, FillRuleNeedsPatternsAndTheRightPlaylist) {
    autoadd_max_items = 10;
    playlist_patterns = "";
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 0u) << "no patterns: autoadd is off";

    playlist_patterns = "Other";
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 0u) << "name does not match";

    playlist_patterns = "Main;Side";
    const uint32_t side = add_playlist("Side");
    check_fill_rule(side);
    EXPECT_TRUE(titles(side).empty()) << "neither playing nor active";

    append(side, tracks_titled({"s0"}));
    host.playlists().set_playing(side, 0);
    check_fill_rule(playlist);
    EXPECT_EQ(count(), 0u) << "the playing playlist comes before the active one";
    check_fill_rule(side);
    EXPECT_EQ(titles(side).size(), 4u);
}

TEST_F(Autoadd, EndRuleOffPostsAFillCheck) {
    append(playlist, tracks_titled({"s0", "s1"}));
    host.playlists().set_playing(playlist, 1);
    check_end_rule();
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(pending(), 1u);
}

TEST_F(Autoadd, EndRuleAddsNearTheEndThenHandsOver) {
    autoadd_max_remaining = 2;
    append(playlist, tracks_titled({"s0", "s1", "s2"}));
    host.playlists().set_playing(playlist, 1);  // second to last: c - i = 2
    check_end_rule();
    EXPECT_EQ(count(), 6u) << "one pass, then c - i = 5 exceeds 2";
    EXPECT_EQ(pending(), 1u);
}

TEST_F(Autoadd, EndRuleFarFromTheEndOnlyPosts) {
    autoadd_max_remaining = 1;
    append(playlist, tracks_titled({"s0", "s1", "s2"}));
    host.playlists().set_playing(playlist, 1);
    check_end_rule();
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(pending(), 1u);
}

TEST_F(Autoadd, EndRuleNeverAddsInRandomOrders) {
    autoadd_max_remaining = 5;
    append(playlist, tracks_titled({"s0"}));
    host.playlists().set_playing(playlist, 0);
    for (auto order : {orvex::core::PlaybackOrder::random, orvex::core::PlaybackOrder::shuffle_tracks,
                       orvex::core::PlaybackOrder::shuffle_albums, orvex::core::PlaybackOrder::shuffle_folders}) {
        host.playlists().playback_order_set_active(uint32_t(order));
        const size_t before = pending();
        check_end_rule();
        EXPECT_EQ(count(), 1u);
        EXPECT_EQ(pending(), before + 1) << "the fill check is still posted";
    }
}

TEST_F(Autoadd, EndRuleStopsWhenAPassAddsNothing) {
    autoadd_max_remaining = 5;
    Pool none = pool("none");
    none.filter_expression = "album IS Missing";
    set_pools({none});
    append(playlist, tracks_titled({"s0"}));
    host.playlists().set_playing(playlist, 0);
    check_end_rule();
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(pending(), 0u);
}

// A pass can succeed and still add nothing (a pool of 0 groups inserts an empty list). The
// rule must stop there rather than draw again, though a later draw would add.
TEST_F(Autoadd, EndRuleStopsAfterASuccessfulPassThatAddedNothing) {
    autoadd_max_remaining = 5;
    Pool empty = pool("empty");
    empty.group_count = 0;
    Pool songs = pool("songs");
    songs.filter_expression = "album IS Songs";
    set_pools({empty, songs});
    append(playlist, tracks_titled({"s0"}));
    host.playlists().set_playing(playlist, 0);
    host.random().script({0, 1});  // the empty pool first; a second pass would draw "songs"
    check_end_rule();
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(host.random().scripted_left(), 1u);
}

TEST_F(Autoadd, EndRuleNeedsAPlayingItemAndAMatchingName) {
    autoadd_max_remaining = 5;
    append(playlist, tracks_titled({"s0"}));
    check_end_rule();
    EXPECT_EQ(pending(), 0u);
    host.playlists().set_playing(playlist, 0);
    playlist_patterns = "Other";
    check_end_rule();
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(count(), 1u);
}

TEST_F(Autoadd, EndRulePassesAreBounded) {
    autoadd_max_remaining = -1;  // 2^32 - 1 as unsigned: never far enough from the end
    append(playlist, tracks_titled({"s0"}));
    host.playlists().set_playing(playlist, 0);
    check_end_rule();
    EXPECT_EQ(count(), 1u + 3u * end_rule_max_passes);
}

}  // namespace
}  // namespace kestrova
