/*
 * Checks the callbacks that keep playlists topped up: a playlist callback on items added or
 * removed and a play callback on a new track. Neither callback changes a playlist inside the
 * notification. Each posts a task to the host's main-thread queue, and drain runs those tasks. The
 * fill check runs pool Alpha (album A) until the count passes autoadd_max_items. The end rule adds
 * a run when the playing item is close enough to the end, by autoadd_max_remaining. Both act only
 * on playlists whose names match the "Auto*" patterns.
 */
#include "kestrova/integration/autoadd_callbacks.h"

#include "kestrova_host_fixture.h"

namespace kestrova {
namespace {

using testing_support::make_pool;

class AutoaddCallbacks : public testing_support::KestrovaHost {
protected:
    // Pool Alpha selects album A. Going by the results below, add_album and each run of Alpha both
    // add four tracks.
    void SetUp() override {
        KestrovaHost::SetUp();
        pools.set_items({make_pool("Alpha", "album IS A", 1)});
        playlist_patterns = std::string("Auto*");
    }

    // Gets the registered callback service, the same one the host notifies.
    orvex::service_ptr_t<orvex::play_callback_static> play_callback() {
        return orvex::standard_api_create_t<orvex::play_callback_static>();
    }
    orvex::service_ptr_t<orvex::playlist_callback_static> playlist_callback() {
        return orvex::standard_api_create_t<orvex::playlist_callback_static>();
    }
    size_t pending() { return host().main_thread().pending(); }
    // A failed drain stops the test and prints the queue's error text.
    void drain() { ASSERT_TRUE(host().main_thread().drain()) << host().main_thread().error(); }

    // Starts item `item` of `playlist` as the playing one and tells the play callback, as
    // the player does when a new track starts.
    void start_track(uint32_t playlist, uint32_t item) {
        // The playing position is set before the notification, since the end rule measures c - i
        // from the playing item, as the notes on start_track calls show.
        playlists().set_playing(playlist, item);
        orvex::service_ptr_t<orvex::metadb_handle> track;
        ASSERT_TRUE(playlists().playlist_get_item_handle(playlist, item, track));
        play_callback()->on_playback_new_track(track.get_ptr());
    }
};

TEST_F(AutoaddCallbacks, SubscribeToNewTrackAndToItemsAddedAndRemoved) {
    EXPECT_EQ(play_callback()->get_flags(), 2u);
    EXPECT_EQ(playlist_callback()->get_flags(), 9u);
}

// The host tells the callback from inside the insertion; the top-up may only follow once
// the insertion and its notification are over.
TEST_F(AutoaddCallbacks, ItemsAddedPostsAFillCheckAndLeavesThePlaylistAlone) {
    autoadd_max_items = 10;
    uint32_t pl = new_playlist("Auto mix");
    add_album(pl, 'B');
    EXPECT_EQ(albums_of(pl), "BBBB");
    // The playlist is still BBBB with one task queued: the top-up waits until the insertion's own
    // notification is over.
    EXPECT_EQ(pending(), 1u);
    drain();
    // 4 -> 8 -> 12: each pass adds one run of Alpha and posts the next check.
    EXPECT_EQ(albums_of(pl), "BBBBAAAAAAAA");
    EXPECT_EQ(pending(), 0u);
}

TEST_F(AutoaddCallbacks, ItemsRemovedPostsAFillCheck) {
    uint32_t pl = new_playlist("Auto mix");
    add_album(pl, 'B');
    add_album(pl, 'C');
    drain();
    // The maximum is set after the drain, so only the check posted by the removal uses it.
    autoadd_max_items = 4;
    playlists().playlist_remove_items(pl, orvex::bit_array_true());
    EXPECT_EQ(playlists().playlist_get_item_count(pl), 0u);
    EXPECT_EQ(pending(), 1u);
    drain();
    // With the maximum at 4, the empty playlist gets two runs, 0 to 4 to 8. So the fill check adds
    // while the count is not above the maximum, just as 4 to 8 to 12 with a maximum of 10.
    EXPECT_EQ(albums_of(pl), "AAAAAAAA");
}

TEST_F(AutoaddCallbacks, OtherPlaylistNotificationsPostNothing) {
    uint32_t pl = new_playlist("Auto mix");
    auto callback = playlist_callback();
    uint32_t order[] = {0};
    // Reorders, pending removals, activation, creation, removal of playlists and renames must not
    // post a fill check.
    callback->on_items_reordered(pl, order, 0);
    callback->on_items_removing(pl, orvex::bit_array_true(), 0, 0);
    callback->on_playlist_activate(pl, pl);
    callback->on_playlist_created(pl, "Auto mix", 8);
    callback->on_playlists_removed(orvex::bit_array_false(), 1, 1);
    callback->on_playlist_renamed(pl, "Auto mix", 8);
    EXPECT_EQ(pending(), 0u);
}

TEST_F(AutoaddCallbacks, NewTrackPostsTheEndRuleWhichRunsAfterTheNotification) {
    autoadd_max_remaining = 2;
    uint32_t pl = new_playlist("Auto radio");
    add_album(pl, 'B');
    drain();
    start_track(pl, 2);  // c - i = 2
    // The end rule, like the fill check, does nothing inside the notification. It posts one task,
    // and the run happens at drain.
    EXPECT_EQ(albums_of(pl), "BBBB");
    EXPECT_EQ(pending(), 1u);
    drain();
    EXPECT_EQ(albums_of(pl), "BBBBAAAA");
}

TEST_F(AutoaddCallbacks, NewTrackFarFromTheEndAddsNothing) {
    autoadd_max_remaining = 2;
    uint32_t pl = new_playlist("Auto radio");
    add_album(pl, 'B');
    drain();
    start_track(pl, 1);  // c - i = 3
    drain();
    EXPECT_EQ(albums_of(pl), "BBBB");
}

TEST_F(AutoaddCallbacks, EndRuleNeverAddsUnderRandomOrShuffleOrders) {
    autoadd_max_remaining = 4;
    uint32_t pl = new_playlist("Auto radio");
    add_album(pl, 'B');
    drain();
    // Only orders named Random or Shuffle are tried. In those, the start at the last item, with 1
    // remaining against a limit of 4, would otherwise add a run.
    for (uint32_t order = 0; order < playlists().playback_order_get_count(); ++order) {
        std::string name = playlists().playback_order_get_name(order);
        bool unordered = name.find("Random") != std::string::npos || name.find("Shuffle") != std::string::npos;
        if (!unordered) continue;
        playlists().playback_order_set_active(order);
        start_track(pl, 3);
        drain();
        EXPECT_EQ(albums_of(pl), "BBBB") << name;
    }
}

// Both limits are generous, so only the name, which does not match "Auto*", keeps the playlist
// from growing.
TEST_F(AutoaddCallbacks, NothingIsAddedToAPlaylistThePatternsDoNotName) {
    autoadd_max_items = 100;
    autoadd_max_remaining = 100;
    uint32_t pl = new_playlist("Party mix");
    add_album(pl, 'B');
    drain();
    start_track(pl, 3);
    drain();
    EXPECT_EQ(albums_of(pl), "BBBB");
}

TEST_F(AutoaddCallbacks, OtherPlayNotificationsPostNothing) {
    autoadd_max_remaining = 100;
    uint32_t pl = new_playlist("Auto radio");
    add_album(pl, 'B');
    drain();
    orvex::service_ptr_t<orvex::metadb_handle> track;
    ASSERT_TRUE(playlists().playlist_get_item_handle(pl, 3, track));
    // Reads the reference count by an add_ref and release pair, so the count can be compared after
    // the notifications.
    int refs_before = track->add_ref();
    track->release();
    auto callback = play_callback();
    callback->on_playback_starting(0, false);
    callback->on_playback_edited(track.get_ptr());
    callback->on_playback_stop(0);
    callback->on_playback_seek(1.0);
    callback->on_playback_pause(true);
    callback->on_playback_dynamic_info(nullptr);
    callback->on_playback_dynamic_info_track(nullptr);
    callback->on_playback_time(2.0);
    callback->on_volume_change(-3.0f);
    EXPECT_EQ(pending(), 0u);
    // The track handed over is only borrowed: nothing kept, nothing released.
    EXPECT_EQ(track->add_ref(), refs_before);
    track->release();
}

// Menu runs, notifications and posted tasks together leave nothing behind: no track, filter,
// script or generator of the host stays referenced once the host ends.
TEST_F(AutoaddCallbacks, NothingStaysReferencedAfterRunsAndTopUps) {
    // Drives both rules: the fill check grows the playlist past 10, then starting the last item
    // triggers the end rule. The count must end above 12 before the leak count is read.
    autoadd_max_items = 10;
    autoadd_max_remaining = 3;
    uint32_t pl = new_playlist("Auto mix");
    add_album(pl, 'B');
    drain();
    start_track(pl, playlists().playlist_get_item_count(pl) - 1);
    drain();
    ASSERT_GT(playlists().playlist_get_item_count(pl), 12u);
    EXPECT_EQ(live_objects_after_host_ends(), 0);
}

}  // namespace
}  // namespace kestrova
