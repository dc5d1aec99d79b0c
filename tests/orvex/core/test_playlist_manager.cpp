/*
 * Drives PlaylistManager through its public calls and checks both its answers and the
 * notifications it sends. A RecordingPlaylistCallback, registered in the fixture's registry by
 * listen(), turns every notification it subscribes to into a line of text, so a test compares one
 * list of strings. Most tests build playlists before calling listen(), because the manager looks
 * callbacks up when it notifies, which keeps setup out of the record. infinite32 stands for "none"
 * or "at the end", and a name length of SIZE_MAX means the whole string.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "orvex/core/playlist_manager.h"

namespace orvex::core {
namespace {

using test::make_track;
using test::RecordingPlaylistCallback;

// The default subscription mask for listen(); tests that check only some notifications pass their
// own flags instead.
constexpr uint32_t all_flags = 0x1FF;

class PlaylistManagerTest : public ::testing::Test {
protected:
    ServiceRegistry registry;
    service_ptr_t<PlaylistManager> manager = make_service<PlaylistManager>(registry);
    service_ptr_t<RecordingPlaylistCallback> recorder;

    // Replaces any earlier recorder; only notifications sent after this registration are recorded.
    void listen(uint32_t flags = all_flags) {
        recorder = make_service<RecordingPlaylistCallback>(flags, *manager);
        registry.add_instance(service_ptr_t<playlist_callback_static>(recorder.get_ptr()));
    }
    uint32_t create(const char* name) { return manager->create_playlist(name, SIZE_MAX, infinite32); }
    std::vector<std::string> paths(uint32_t p) {
        metadb_handle_list items;
        manager->playlist_get_all_items(p, items);
        std::vector<std::string> out;
        for (auto* t : items) out.push_back(t->get_path());
        return out;
    }
    // Appends by default, and every inserted item starts unselected.
    void add(uint32_t p, std::initializer_list<const char*> names, uint32_t base = infinite32) {
        std::vector<service_ptr_t<metadb_handle>> tracks;
        for (const char* n : names) tracks.push_back(make_track(n));
        manager->playlist_insert_items(p, base, test::list_of(tracks), bit_array_false());
    }
};

TEST_F(PlaylistManagerTest, CreateRenameFindAndRemove) {
    listen();
    EXPECT_EQ(create("Rock"), 0u);
    EXPECT_EQ(create("Jazz"), 1u);
    // Blues inserted at index 0 pushes Rock to 1 and Jazz to 2, so ROCK is found at 1; with a
    // length of 4 only "jazz" of the query is compared, giving 2.
    EXPECT_EQ(manager->create_playlist("Blues", 5, 0), 0u);
    EXPECT_EQ(manager->find_playlist("ROCK", SIZE_MAX), 1u);
    EXPECT_EQ(manager->find_playlist("jazz and more", 4), 2u);
    EXPECT_EQ(manager->find_playlist("Pop", SIZE_MAX), infinite32);
    EXPECT_TRUE(manager->playlist_rename(2, "Cool Jazz", SIZE_MAX));
    // Index 7 is past the end: the rename fails and nothing is recorded.
    EXPECT_FALSE(manager->playlist_rename(7, "x", SIZE_MAX));
    string8 name;
    EXPECT_TRUE(manager->playlist_get_name(2, name));
    EXPECT_EQ(name.str(), "Cool Jazz");
    EXPECT_FALSE(manager->playlist_get_name(3, name));
    EXPECT_TRUE(manager->remove_playlist(0));
    // After index 0 is removed only two playlists remain, so index 2 is past the end.
    EXPECT_FALSE(manager->remove_playlist(2));
    EXPECT_EQ(manager->get_playlist_count(), 2u);
    // A removal mask has one digit per playlist before the removal, index 0 first: 100 is the
    // first of three.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "created 0 Rock count=1",
                                    "created 1 Jazz count=2",
                                    "created 0 Blues count=3",
                                    "renamed 2 Cool Jazz now=Cool Jazz",
                                    "playlists removed 100 3->2 count=2",
                                }));
}

TEST_F(PlaylistManagerTest, FindIgnoresCaseBeyondAscii) {
    create("\xC3\x89t\xC3\xA9");  // Été
    // The query flips the case of every letter, the two accented ones included, and must still
    // match.
    EXPECT_EQ(manager->find_playlist("\xC3\xA9T\xC3\x89", SIZE_MAX), 0u);
}

TEST_F(PlaylistManagerTest, ActivePlaylistFollowsCreationAndRemoval) {
    create("A");
    create("B");
    create("C");
    listen();
    // Creating playlists does not make any of them active.
    EXPECT_EQ(manager->get_active_playlist(), infinite32);
    manager->set_active_playlist(1);
    manager->set_active_playlist(1);  // no change, no notification
    manager->set_active_playlist(9);  // invalid, ignored
    EXPECT_EQ(manager->get_active_playlist(), 1u);
    // Inserting before the active playlist moves its index from 1 to 2 without an activation
    // notice; only the creation is recorded.
    manager->create_playlist("Z", SIZE_MAX, 0);
    EXPECT_EQ(manager->get_active_playlist(), 2u);  // still B
    manager->remove_playlist(0);
    EXPECT_EQ(manager->get_active_playlist(), 1u);
    manager->remove_playlist(1);  // the active one: its neighbour becomes active
    EXPECT_EQ(manager->get_active_playlist(), 1u);
    string8 name;
    manager->playlist_get_name(1, name);
    EXPECT_EQ(name.str(), "C");
    // When the active playlist itself is removed, the new activation is reported as coming from
    // none, because the old one no longer exists.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "activate none->1 active=1",
                                    "created 0 Z count=4",
                                    "playlists removed 1000 4->3 count=3",
                                    "playlists removed 010 3->2 count=2",
                                    "activate none->1 active=1",
                                }));
    manager->remove_playlist(1);
    manager->remove_playlist(0);
    EXPECT_EQ(manager->get_active_playlist(), infinite32);
}

TEST_F(PlaylistManagerTest, InsertAnswersFirstIndexAndNotifiesAfterTheChange) {
    uint32_t p = create("P");
    listen();
    auto a = make_track("a"), b = make_track("b"), c = make_track("c");
    bit_array_bittable sel(2);
    sel.set(1);
    // Selection bits belong to the inserted items: bit 1 selects b, not a. Inserting c at 1 pushes
    // b to 2, and base 99 is clamped to the count 3, so the last a lands at 3 and 3 is the answer.
    EXPECT_EQ(manager->playlist_insert_items(p, infinite32, test::list_of({a, b}), sel), 0u);
    EXPECT_EQ(manager->playlist_insert_items(p, 1, test::list_of({c}), bit_array_true()), 1u);
    EXPECT_EQ(manager->playlist_insert_items(p, 99, test::list_of({a}), bit_array_false()), 3u);
    EXPECT_EQ(paths(p), (std::vector<std::string>{"a", "c", "b", "a"}));
    EXPECT_FALSE(manager->is_item_selected(p, 0));
    EXPECT_TRUE(manager->is_item_selected(p, 1));
    EXPECT_TRUE(manager->is_item_selected(p, 2));
    // "sel" has one digit per inserted item, and "items" is the count after the insertion.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "added 0 0 n=2 sel=01 items=2",
                                    "added 0 1 n=1 sel=1 items=3",
                                    "added 0 3 n=1 sel=0 items=4",
                                }));
}

TEST_F(PlaylistManagerTest, EmptyInsertionNotifiesNobodyAndInvalidPlaylistAnswersNone) {
    uint32_t p = create("P");
    listen();
    // An empty list answers 0 and sends nothing; a playlist index past the end, infinite32
    // included, answers infinite32.
    EXPECT_EQ(manager->playlist_insert_items(p, infinite32, metadb_handle_list(), bit_array_false()), 0u);
    EXPECT_EQ(manager->playlist_insert_items(5, infinite32, test::list_of({make_track("x")}), bit_array_false()), infinite32);
    EXPECT_EQ(manager->playlist_insert_items(infinite32, 0, test::list_of({make_track("x")}), bit_array_false()), infinite32);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(manager->playlist_get_item_count(p), 0u);
}

TEST_F(PlaylistManagerTest, RemoveItemsTellsBeforeAndAfterWithTheMask) {
    uint32_t p = create("P");
    add(p, {"a", "b", "c", "d"});
    listen();
    bit_array_bittable mask(4);
    mask.set(1);
    mask.set(3);
    // Removing b and d from a,b,c,d: "removing" is sent first with 4 items, "removed" after with
    // 2, both with the same mask.
    EXPECT_TRUE(manager->playlist_remove_items(p, mask));
    EXPECT_EQ(paths(p), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(manager->playlist_remove_items(p, bit_array_false()));  // nothing: nobody told
    EXPECT_FALSE(manager->playlist_remove_items(4, bit_array_true()));
    // Clearing is reported as the removal of every item, mask 11.
    manager->playlist_clear(p);
    EXPECT_EQ(manager->playlist_get_item_count(p), 0u);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "removing 0 0101 4->2 items=4",
                                    "removed 0 0101 4->2 items=2",
                                    "removing 0 11 2->0 items=2",
                                    "removed 0 11 2->0 items=0",
                                }));
}

TEST_F(PlaylistManagerTest, CallbacksGetOnlyWhatTheirFlagsSubscribe) {
    uint32_t p = create("P");
    // Only added and removed are subscribed, so the "removing" notice, renaming, activation,
    // creation, playlist removal and order changes are all filtered out.
    listen(playlist_callback_static::flag_on_items_added | playlist_callback_static::flag_on_items_removed);
    add(p, {"a", "b"});
    manager->playlist_remove_items(p, bit_array_true());
    manager->playlist_rename(p, "Q", SIZE_MAX);
    manager->set_active_playlist(p);
    create("R");
    manager->remove_playlist(1);
    manager->playback_order_set_active(3);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"added 0 0 n=2 sel=00 items=2", "removed 0 11 2->0 items=0"}));
}

TEST_F(PlaylistManagerTest, CallbacksRegisteredLaterAreFoundAtNotificationTime) {
    uint32_t p = create("P");
    add(p, {"a"});
    listen();
    // The recorder was registered after the first add, yet this add reaches it.
    add(p, {"b"});
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(PlaylistManagerTest, EnumItemsFollowsTheMaskAndStopsOnRequest) {
    uint32_t p = create("P");
    add(p, {"a", "b", "c", "d", "e"});
    struct Collect : playlist_item_callback {
        std::vector<size_t> seen;
        size_t stop_after = 99;
        // Returning false stops the walk: with stop_after 2, mask 1,3,4 yields only 1 and 3.
        bool on_item(size_t index, metadb_handle* track, bool) override {
            EXPECT_NE(track, nullptr);
            seen.push_back(index);
            return seen.size() < stop_after;
        }
    };
    Collect all;
    manager->playlist_enum_items(p, all, bit_array_true());
    EXPECT_EQ(all.seen, (std::vector<size_t>{0, 1, 2, 3, 4}));
    bit_array_bittable mask(5);
    mask.set(1);
    mask.set(3);
    mask.set(4);
    Collect some;
    some.stop_after = 2;
    manager->playlist_enum_items(p, some, mask);
    EXPECT_EQ(some.seen, (std::vector<size_t>{1, 3}));
    Collect none;
    // An invalid playlist index calls the callback zero times.
    manager->playlist_enum_items(7, none, bit_array_true());
    EXPECT_TRUE(none.seen.empty());
}

TEST_F(PlaylistManagerTest, PlayingItemFollowsInsertionsAndRemovals) {
    uint32_t p = create("P");
    uint32_t q = create("Q");
    add(p, {"a", "b", "c", "d"});
    // The playing item is c, at index 2 of playlist 0.
    manager->set_playing(p, 2);
    uint32_t pl = 0, item = 0;
    // x and y go in before c, moving it from 2 to 4.
    add(p, {"x", "y"}, 1);
    ASSERT_TRUE(manager->get_playing_item_location(pl, item));
    EXPECT_EQ(item, 4u);
    add(p, {"z"});  // after: no shift
    // From a,x,y,b,c,d,z, removing a and d leaves x,y,b,c,z; only a was before c, so c goes from 4
    // to 3.
    bit_array_bittable mask(7);
    mask.set(0);
    mask.set(5);
    manager->playlist_remove_items(p, mask);
    ASSERT_TRUE(manager->get_playing_item_location(pl, item));
    EXPECT_EQ(item, 3u);
    // A playlist created at index 0 moves the playing playlist from 0 to 1.
    manager->create_playlist("first", SIZE_MAX, 0);
    ASSERT_TRUE(manager->get_playing_item_location(pl, item));
    EXPECT_EQ(pl, 1u);
    // Removing the playing item clears the item location but keeps the playing playlist; removing
    // that playlist then clears it too.
    bit_array_bittable playing(5);
    playing.set(3);
    manager->playlist_remove_items(1, playing);
    EXPECT_FALSE(manager->get_playing_item_location(pl, item));
    EXPECT_EQ(manager->get_playing_playlist(), 1u);
    manager->remove_playlist(1);
    EXPECT_EQ(manager->get_playing_playlist(), infinite32);
    (void)q;
}

TEST_F(PlaylistManagerTest, PlaybackOrders) {
    const char* names[] = {"Default", "Repeat (playlist)", "Repeat (track)", "Random",
                           "Shuffle (tracks)", "Shuffle (albums)", "Shuffle (folders)"};
    ASSERT_EQ(manager->playback_order_get_count(), 7u);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_STREQ(manager->playback_order_get_name(i), names[i]);
    // Index 7 is one past the last order and answers null.
    EXPECT_EQ(manager->playback_order_get_name(7), nullptr);
    EXPECT_EQ(manager->playback_order_get_active(), 0u);
    // Whoever shows the order is told of each change, once it is in force; an order that does
    // not exist or is already active changes nothing and tells nobody.
    listen(playlist_callback_static::flag_on_playback_order_changed);
    manager->playback_order_set_active(4);
    manager->playback_order_set_active(7);
    manager->playback_order_set_active(4);
    manager->playback_order_set_active(0);
    EXPECT_EQ(manager->playback_order_get_active(), 0u);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"order 4 Shuffle (tracks) active=4", "order 0 Default active=0"}));
}

TEST_F(PlaylistManagerTest, ItemHandlesHoldTheirOwnReference) {
    uint32_t p = create("P");
    add(p, {"a"});
    service_ptr_t<metadb_handle> h;
    // The handle taken before the clear still reads its path afterwards, so it holds its own
    // reference to the track.
    ASSERT_TRUE(manager->playlist_get_item_handle(p, 0, h));
    EXPECT_FALSE(manager->playlist_get_item_handle(p, 1, h));
    manager->playlist_clear(p);
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->get_path(), "a");
}

}  // namespace
}  // namespace orvex::core
