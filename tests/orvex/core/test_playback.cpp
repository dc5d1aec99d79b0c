/*
 * Tests the Playback engine on the rig's simulated clock. advance moves time forward, and each
 * track end picks the next item according to the active playback order. Notifications go to
 * registered play_callback objects, filtered by flags, and to play_callback_static services in the
 * registry. fill inserts made-up tracks into playlist p, each with a length in seconds and
 * optional metadata. random.script supplies fixed values so the shuffle and random outcomes are
 * predictable. PlayRecorder turns each notification into a line of text, so event order can be
 * compared as a vector of strings.
 */
#include <gtest/gtest.h>

#include <map>

#include "core_fixture.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"

namespace orvex::core {
namespace {

using test::make_track;

// Records play notifications as text, with the player's state at that moment.
class PlayRecorder : public play_callback {
public:
    // With a Playback pointer, each line gets " [playing]" or " [stopped]" from is_playing() at
    // the moment of the call. This shows whether the state changed before or after the
    // notification was sent.
    explicit PlayRecorder(const Playback* playback = nullptr) : playback_(playback) {}
    void on_playback_starting(int command, bool paused) override {
        log("starting " + std::to_string(command) + (paused ? " paused" : ""));
    }
    void on_playback_new_track(metadb_handle* track) override { log(std::string("new ") + track->get_path()); }
    void on_playback_stop(int reason) override { log("stop " + std::to_string(reason)); }
    // Seek times are logged in tenths, truncated to int, so a seek to 2.5 s shows as "seek 25".
    void on_playback_seek(double time) override { log("seek " + std::to_string(int(time * 10))); }
    void on_playback_pause(bool paused) override { log(paused ? "pause" : "resume"); }
    void on_playback_edited(metadb_handle* track) override { log(std::string("edited ") + track->get_path()); }
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    // Time is truncated to whole seconds.
    void on_playback_time(double time) override { log("time " + std::to_string(int(time))); }
    void on_volume_change(float) override {}

    std::vector<std::string> events;

private:
    void log(const std::string& s) {
        events.push_back(playback_ ? s + (playback_->is_playing() ? " [playing]" : " [stopped]") : s);
    }
    const Playback* playback_;
};

// Forwards the notifications it records to inner. get_flags decides which notifications this
// static service receives.
class StaticRecorder : public play_callback_static {
public:
    explicit StaticRecorder(uint32_t flags) : flags_(flags) {}
    uint32_t get_flags() override { return flags_; }
    void on_playback_starting(int c, bool p) override { inner.on_playback_starting(c, p); }
    void on_playback_new_track(metadb_handle* t) override { inner.on_playback_new_track(t); }
    void on_playback_stop(int r) override { inner.on_playback_stop(r); }
    void on_playback_seek(double t) override { inner.on_playback_seek(t); }
    void on_playback_pause(bool p) override { inner.on_playback_pause(p); }
    void on_playback_edited(metadb_handle* t) override { inner.on_playback_edited(t); }
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    void on_playback_time(double t) override { inner.on_playback_time(t); }
    void on_volume_change(float) override {}
    PlayRecorder inner;

private:
    uint32_t flags_;
};

class PlaybackTest : public ::testing::Test, protected test::PlayerRig {
protected:

    // Track i gets meta[i] as its only key/value pair when that entry exists. Tracks beyond
    // meta.size() get no metadata.
    void fill(std::vector<std::pair<std::string, double>> tracks,
              std::vector<std::pair<std::string, std::string>> meta = {}) {
        std::vector<service_ptr_t<metadb_handle>> list;
        for (size_t i = 0; i < tracks.size(); ++i) {
            std::vector<std::pair<std::string, std::string>> m;
            if (i < meta.size()) m.push_back(meta[i]);
            list.push_back(make_track(tracks[i].first, tracks[i].second, m));
        }
        playlists->playlist_insert_items(p, infinite32, test::list_of(list), bit_array_false());
    }
    // "-" stands for nothing playing.
    std::string now() {
        auto t = playback.now_playing();
        return t ? t->get_path() : "-";
    }
    uint32_t item() {
        uint32_t pl = 0, i = 0;
        // Yields infinite32 when the playlist manager reports no playing item.
        return playlists->get_playing_item_location(pl, i) ? i : infinite32;
    }
    void order(PlaybackOrder o) { playlists->playback_order_set_active(uint32_t(o)); }
};

TEST_F(PlaybackTest, DefaultOrderPlaysThroughAndStopsAfterTheLast) {
    fill({{"a", 10}, {"b", 5}, {"c", 2}});
    PlayRecorder rec(&playback);
    playback.register_callback(&rec, play_flag_on_playback_new_track | play_flag_on_playback_stop |
                                         play_flag_on_playback_starting, false);
    ASSERT_TRUE(playback.play(p, 0));
    // Track a lasts 10 s, so 9.5 s stays inside it.
    playback.advance(9.5);
    EXPECT_EQ(now(), "a");
    EXPECT_DOUBLE_EQ(playback.position(), 9.5);
    // 9.5 + 1.0 = 10.5 overshoots a's 10 s by 0.5. The remainder carries into b, which is why the
    // position is 0.5.
    playback.advance(1.0);  // crosses into b
    EXPECT_EQ(now(), "b");
    EXPECT_EQ(item(), 1u);
    EXPECT_DOUBLE_EQ(playback.position(), 0.5);
    // 100 s covers the 4.5 s left of b and all 2 s of c. Default order then stops after the last
    // item instead of wrapping.
    playback.advance(100);
    EXPECT_FALSE(playback.is_playing());
    EXPECT_EQ(now(), "-");
    EXPECT_EQ(item(), infinite32);
    EXPECT_EQ(playlists->get_playing_playlist(), infinite32);
    // "starting" is logged once, for the first play only. "stop 1" is already tagged [stopped], so
    // the state changes before listeners hear of the stop.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"starting 0 [playing]", "new a [playing]", "new b [playing]",
                                                    "new c [playing]", "stop 1 [stopped]"}));
}

struct OrderCase {
    PlaybackOrder order;
    std::vector<uint32_t> script;
    std::vector<std::string> expected;  // tracks after each end of track, from "b"
};

class PlaybackOrders : public PlaybackTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PlaybackOrders, NextTrackAtTheEndOfEachTrack) {
    const OrderCase& c = GetParam();
    fill({{"a", 1}, {"b", 1}, {"c", 1}});
    order(c.order);
    random.script(c.script);
    // Play starts at item 1 ("b"), so each expected entry is the track reached after one more
    // track end.
    playback.play(p, 1);
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.expected.size(); ++i) {
        playback.advance(1.0);
        seen.push_back(now());
    }
    EXPECT_EQ(seen, c.expected);
}

// Default order ends after c, so later advances show "-", and repeat_track stays on b. In the
// random case, scripted 2 picks c and 0 picks a, so an item may repeat.
INSTANTIATE_TEST_SUITE_P(
    All, PlaybackOrders,
    ::testing::Values(OrderCase{PlaybackOrder::default_order, {}, {"c", "-", "-"}},
                      OrderCase{PlaybackOrder::repeat_playlist, {}, {"c", "a", "b", "c", "a"}},
                      OrderCase{PlaybackOrder::repeat_track, {}, {"b", "b", "b"}},
                      OrderCase{PlaybackOrder::random, {2, 0, 0, 7}, {"c", "a", "a", "b"}}));

TEST_F(PlaybackTest, ShuffleTracksPlaysEveryItemOnceBeforeRepeating) {
    fill({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}});
    order(PlaybackOrder::shuffle_tracks);
    playback.play(p, 2);
    // Play started at item 2 ("c"), so c is already counted, and four advances must reach the
    // other four once each.
    std::map<std::string, int> seen{{"c", 1}};
    for (int i = 0; i < 4; ++i) {
        playback.advance(1.0);
        ++seen[now()];
    }
    EXPECT_EQ(seen.size(), 5u);
    for (auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
    playback.advance(1.0);
    // The sixth track end starts a new round rather than stopping.
    EXPECT_TRUE(playback.is_playing());  // a new round
}

TEST_F(PlaybackTest, ShuffleAlbumsKeepsAlbumsTogetherInPlaylistOrder) {
    fill({{"x1", 1}, {"y1", 1}, {"x2", 1}, {"z1", 1}, {"y2", 1}, {"x3", 1}},
         {{"album", "X"}, {"album", "Y"}, {"album", "X"}, {"album", "Z"}, {"album", "Y"}, {"album", "X"}});
    order(PlaybackOrder::shuffle_albums);
    // Fisher-Yates over groups X, Y, Z: swap(2, 0) gives Z Y X; swap(1, 1) keeps it.
    random.script({0, 1});
    playback.play(p, 1);  // y1: its album plays first, from y1 on
    std::vector<std::string> seen{now()};
    for (int i = 0; i < 5; ++i) {
        playback.advance(1.0);
        seen.push_back(now());
    }
    // The group of the starting item plays first, from y1 on. The rest follow in the shuffled
    // group order Z then X, each album in playlist order.
    EXPECT_EQ(seen, (std::vector<std::string>{"y1", "y2", "z1", "x1", "x2", "x3"}));
}

TEST_F(PlaybackTest, ShuffleFoldersGroupsByFolder) {
    fill({{"/m/one/a", 1}, {"/m/two/a", 1}, {"/m/one/b", 1}, {"/m/two/b", 1}});
    order(PlaybackOrder::shuffle_folders);
    random.script({0});  // swap(1, 0): two, one
    playback.play(p, 0);
    std::vector<std::string> seen{now()};
    for (int i = 0; i < 3; ++i) {
        playback.advance(1.0);
        seen.push_back(now());
    }
    // Although the shuffle puts "two" first, the group of the starting item ("one") still plays
    // first.
    EXPECT_EQ(seen, (std::vector<std::string>{"/m/one/a", "/m/one/b", "/m/two/a", "/m/two/b"}));
}

TEST_F(PlaybackTest, PauseSeekAndStopNotifyRegisteredAndStaticCallbacks) {
    fill({{"a", 10}, {"b", 10}});
    // These flags limit the static recorder to seek and pause, so it misses the starting,
    // new-track, edit and stop notifications.
    auto stat = make_service<StaticRecorder>(play_flag_on_playback_seek | play_flag_on_playback_pause);
    registry.add_instance(service_ptr_t<play_callback_static>(stat.get_ptr()));
    PlayRecorder rec;
    playback.register_callback(&rec, 0x3FF, false);
    playback.play(p, 0);
    playback.pause(true);
    playback.pause(true);  // no change
    playback.advance(5);   // the clock does not move while paused
    EXPECT_DOUBLE_EQ(playback.position(), 0.0);
    EXPECT_TRUE(playback.is_paused());
    playback.pause(false);
    playback.seek(2.5);
    // A negative seek is logged as 0.
    playback.seek(-3);
    // Advancing 1.5 s from 0 logs one whole-second "time 1" notification.
    playback.advance(1.5);
    playback.seek(50);  // past the end: the next track
    EXPECT_EQ(now(), "b");
    playback.track_edited(playback.now_playing().get_ptr());
    playback.stop();
    // A second stop while already stopped adds no event, so only one "stop 0" appears.
    playback.stop();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"starting 0", "new a", "pause", "resume", "seek 25", "seek 0",
                                                    "time 1", "seek 100", "new b", "edited b", "stop 0"}));
    EXPECT_EQ(stat->inner.events, (std::vector<std::string>{"pause", "resume", "seek 25", "seek 0", "seek 100"}));
}

TEST_F(PlaybackTest, PlayingAnotherTrackStopsTheFirstWithItsReason) {
    fill({{"a", 10}, {"b", 10}});
    PlayRecorder rec;
    playback.register_callback(&rec, 0x3FF, false);
    playback.play(p, 0);
    // Index 5 is past the two items, and playlist 3 does not exist. Both plays are refused without
    // stopping a.
    EXPECT_FALSE(playback.play(p, 5));
    EXPECT_FALSE(playback.play(3, 0));
    playback.play(p, 1);
    // Switching to another item first stops a with reason 2. Compare 0 from stop() and 1 at the
    // end of the list in the tests above.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"starting 0", "new a", "stop 2", "starting 0", "new b"}));
}

TEST_F(PlaybackTest, ForwardStatusAndUnregister) {
    fill({{"a", 10}});
    playback.play(p, 0);
    playback.pause(true);
    PlayRecorder rec;
    // Passing true replays the current state on registration, including the paused flag and the
    // current track.
    playback.register_callback(&rec, play_flag_on_playback_starting | play_flag_on_playback_new_track, true);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"starting 0 paused", "new a"}));
    playback.unregister_callback(&rec);
    playback.stop();
    // After unregistering, the stop is no longer delivered.
    EXPECT_EQ(rec.events.size(), 2u);
}

TEST_F(PlaybackTest, CallbackMayUnregisterAnotherDuringANotification) {
    fill({{"a", 10}});
    PlayRecorder second;
    struct Remover : PlayRecorder {
        Playback* playback;
        PlayRecorder* other;
        // Removes another listener while the stop notification is still being delivered.
        void on_playback_stop(int r) override {
            PlayRecorder::on_playback_stop(r);
            playback->unregister_callback(other);
        }
    } first;
    first.playback = &playback;
    first.other = &second;
    playback.register_callback(&first, play_flag_on_playback_stop, false);
    playback.register_callback(&second, play_flag_on_playback_stop, false);
    playback.play(p, 0);
    playback.stop();
    EXPECT_EQ(first.events.size(), 1u);
    // second was registered after first and is removed before its turn, so it never hears the
    // stop.
    EXPECT_TRUE(second.events.empty());
}

TEST_F(PlaybackTest, ZeroLengthTracksOnRepeatDoNotHangTheClock) {
    fill({{"a", 0}, {"b", 0}});
    order(PlaybackOrder::repeat_playlist);
    playback.play(p, 0);
    // Tracks of zero length under repeat would loop forever within one advance. The test expects
    // playback to end instead.
    playback.advance(1.0);
    EXPECT_FALSE(playback.is_playing());
}

TEST_F(PlaybackTest, RemovedPlayingItemEndsPlaybackAtTrackEnd) {
    fill({{"a", 2}, {"b", 2}});
    playback.play(p, 0);
    bit_array_bittable first(2);
    first.set(0);
    // Removing the playing item leaves its track playing.
    playlists->playlist_remove_items(p, first);
    EXPECT_EQ(now(), "a");
    // 2.5 s passes the 2 s end of a. Playback then stops rather than moving on to b, whose
    // position in the playlist has changed.
    playback.advance(2.5);
    EXPECT_FALSE(playback.is_playing());
}

}  // namespace
}  // namespace orvex::core
