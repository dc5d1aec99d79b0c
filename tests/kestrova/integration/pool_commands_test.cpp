/*
 * Checks the Kestrova popup in the library menu through the mainmenu_commands_v2 service the host
 * enumerates. The commands follow one layout, computed from the pool setting at each call: index 0
 * runs all pools and index 1 is a separator. Indexes 2 through n+1 are the n pools in list order,
 * followed by a second separator and then "More ...". Pool commands carry GUIDs bound to their
 * index, separators are dynamic and instantiate as fresh separator nodes, and running a pool
 * inserts its tracks into the active playlist. Each test starts from the fixture's twelve-track
 * library, and the pool setting is emptied after each test.
 */
#include "kestrova/integration/pool_commands.h"

#include "host/core_api.h"
#include "kestrova_host_fixture.h"
#include "orvex/core/ui_control.h"

namespace kestrova {
namespace {

using testing_support::make_pool;

class PoolCommands : public testing_support::KestrovaHost {
protected:
    // The pool commands as the host finds them: the mainmenu_commands that answer v2.
    orvex::service_ptr_t<orvex::mainmenu_commands_v2> commands() {
        orvex::service_enum_t<orvex::mainmenu_commands_v2> e;
        orvex::service_ptr_t<orvex::mainmenu_commands_v2> out, found;
        // If several services have the popup group as parent, the last one enumerated is returned;
        // if none does, the pointer stays empty.
        while (e.next(out))
            if (out->get_parent() == popup_group_guid) found = out;
        return found;
    }

    // Writes the shared pools setting, which every command call below reads afresh.
    void set_pools(const std::vector<Pool>& list) { pools.set_items(list); }

    std::string name_of(uint32_t index) {
        // The preset text shows which indexes get_name leaves alone; in these tests those are the
        // separators.
        orvex::string8 out("untouched");
        commands()->get_name(index, out);
        return out.str();
    }
};

// With no pools the list is only the four fixed entries: 0 All pools, 1 and 2 separators, 3 More.
TEST_F(PoolCommands, WithoutPoolsAllPoolsIsGreyedAndTheFirstSeparatorHidden) {
    auto c = commands();
    ASSERT_TRUE(c.is_valid());
    ASSERT_EQ(c->get_command_count(), 4u);
    EXPECT_EQ(c->get_command(0), all_pools_command_guid);
    EXPECT_EQ(c->get_command(1), orvex::null_guid);
    EXPECT_EQ(c->get_command(2), orvex::null_guid);
    EXPECT_EQ(c->get_command(3), more_command_guid);
    EXPECT_EQ(name_of(0), "All pools");
    EXPECT_EQ(name_of(1), "untouched");
    EXPECT_EQ(name_of(2), "untouched");
    EXPECT_EQ(name_of(3), "More ...");

    orvex::string8 text;
    uint32_t flags = 99;
    EXPECT_TRUE(c->get_display(0, text, flags));
    EXPECT_EQ(flags, orvex::mainmenu_commands::flag_disabled);
    EXPECT_EQ(text.str(), "All pools");
    // The first separator is hidden while no pools follow it, while the second stays shown with no
    // flags.
    EXPECT_FALSE(c->get_display(1, text, flags));
    EXPECT_TRUE(c->get_display(2, text, flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(c->get_display(3, text, flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(text.str(), "More ...");

    EXPECT_FALSE(c->is_command_dynamic(0));
    EXPECT_TRUE(c->is_command_dynamic(1));
    EXPECT_TRUE(c->is_command_dynamic(2));
    EXPECT_FALSE(c->is_command_dynamic(3));
}

TEST_F(PoolCommands, PoolsAppearInListOrderWithPositionalGuids) {
    // Three pools make 3 + 4 = 7 commands, and a pool with an empty name is shown as an empty
    // entry rather than skipped.
    set_pools({make_pool("", "", 0), make_pool("alpha", "", 1), make_pool("Beta", "", 2)});
    auto c = commands();
    ASSERT_EQ(c->get_command_count(), 7u);
    const char* names[] = {"All pools", "untouched", "", "alpha", "Beta", "untouched", "More ..."};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(name_of(i), names[i]) << "index " << i;

    // A pool's GUID is the base GUID with its last byte set to the command index, not the pool
    // index. The first pool sits at index 2, so its GUID ends in 02.
    for (uint32_t i = 2; i <= 4; ++i) {
        orvex::guid expected = pool_command_guid_base;
        expected.data4[7] = uint8_t(i);
        EXPECT_EQ(c->get_command(i), expected) << "index " << i;
    }
    EXPECT_EQ(orvex::guid_to_string(c->get_command(2)), "{3D1FE459-25C7-44E1-8409-77132C934002}");
    EXPECT_EQ(orvex::guid_to_string(c->get_command(3)), "{3D1FE459-25C7-44E1-8409-77132C934003}");
    EXPECT_EQ(c->get_command(5), orvex::null_guid);
    EXPECT_EQ(c->get_command(6), more_command_guid);

    for (uint32_t i = 0; i < 7; ++i) {
        orvex::string8 text, description("untouched");
        uint32_t flags = 99;
        EXPECT_TRUE(c->get_display(i, text, flags)) << "index " << i;
        EXPECT_EQ(flags, 0u) << "index " << i;
        // Every index reports a description equal to its name, including the separators, which
        // leave both texts untouched.
        EXPECT_TRUE(c->get_description(i, description));
        EXPECT_EQ(description.str(), name_of(i)) << "index " << i;
    }
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(c->is_command_dynamic(i), i == 1 || i == 5) << "index " << i;
}

TEST_F(PoolCommands, GuidOfThe257thPoolWrapsToTheFirsts) {
    std::vector<Pool> list;
    for (int i = 0; i < 257; ++i) list.push_back(make_pool("pool " + std::to_string(1000 + i), "", 1));
    set_pools(list);
    auto c = commands();
    // 257 pools give 261 commands. The last byte is uint8_t(index), so index 258 wraps to 0x02 and
    // matches index 2.
    ASSERT_EQ(c->get_command_count(), 261u);
    EXPECT_EQ(c->get_command(2 + 256), c->get_command(2));
    EXPECT_EQ(c->get_command(255).data4[7], 0xFF);
    EXPECT_EQ(c->get_command(256).data4[7], 0x00);
    EXPECT_EQ(c->get_command(257).data4[7], 0x01);
    // Only the last byte moves.
    orvex::guid g = c->get_command(200);
    g.data4[7] = 0;
    EXPECT_EQ(g, pool_command_guid_base);
    EXPECT_EQ(c->get_command(260), more_command_guid);
}

TEST_F(PoolCommands, ServiceReadsThePoolListAtEveryCall) {
    // The service is fetched before the pools change and still sees the change: 4 commands become
    // 5, and All pools becomes enabled.
    auto c = commands();
    EXPECT_EQ(c->get_command_count(), 4u);
    set_pools({make_pool("one", "", 1)});
    EXPECT_EQ(c->get_command_count(), 5u);
    orvex::string8 text;
    uint32_t flags = 99;
    EXPECT_TRUE(c->get_display(0, text, flags));
    EXPECT_EQ(flags, 0u);
    // With a pool present, the first separator is shown again.
    EXPECT_TRUE(c->get_display(1, text, flags));
}

TEST_F(PoolCommands, PopupSitsInTheLibraryMenuUnderItsOwnGroup) {
    auto c = commands();
    EXPECT_EQ(c->get_parent(), popup_group_guid);
    EXPECT_EQ(c->get_sort_priority(), 0x80000000u);

    orvex::service_enum_t<orvex::mainmenu_group> e;
    orvex::service_ptr_t<orvex::mainmenu_group> group, ours;
    while (e.next(group))
        if (group->get_guid() == popup_group_guid) ours = group;
    ASSERT_TRUE(ours.is_valid());
    EXPECT_EQ(ours->get_parent(), orvex::mainmenu_groups::library);
    EXPECT_EQ(ours->get_sort_priority(), 0x80000000u);
    // The popup interface is queried from the group found by GUID, and its display string is the
    // menu caption.
    auto popup = ours.query<orvex::mainmenu_group_popup>();
    ASSERT_TRUE(popup.is_valid());
    orvex::string8 name;
    popup->get_display_string(name);
    EXPECT_EQ(name.str(), "Kestrova");
}

TEST_F(PoolCommands, SeparatorNodesAreNewObjectsHandedOverWithOneReference) {
    set_pools({make_pool("one", "", 1)});
    auto c = commands();
    for (uint32_t index : {1u, 3u}) {
        // With one pool the indexes are 0 All pools, 1 separator, 2 pool, 3 separator and 4 More,
        // so 1 and 3 are the separators.
        auto node = c->dynamic_instantiate(index);
        ASSERT_TRUE(node.is_valid()) << "index " << index;
        EXPECT_EQ(node->get_type(), orvex::mainmenu_node::type_separator);
        // The pointer holds the only reference: add_ref brings the count to 2 and release brings
        // it back to 1.
        EXPECT_EQ(node->add_ref(), 2);
        EXPECT_EQ(node->release(), 1);
        // Each call builds a new node while the earlier one is still alive, rather than returning
        // a shared one.
        EXPECT_NE(c->dynamic_instantiate(index).get_ptr(), node.get_ptr());
    }
    for (uint32_t index : {0u, 2u, 4u}) EXPECT_FALSE(c->dynamic_instantiate(index).is_valid()) << "index " << index;
    // A separator holds no command, so running it by any sub-item changes nothing.
    uint32_t pl = new_playlist("list");
    c->dynamic_execute(1, orvex::null_guid, nullptr);
    // Index 3 stays a separator even when it is given a pool's sub-item GUID.
    c->dynamic_execute(3, pool_command_guid(2), nullptr);
    EXPECT_EQ(playlists().playlist_get_item_count(pl), 0u);
}

TEST_F(PoolCommands, MoreAsksForKestrovasPreferencesPage) {
    set_pools({make_pool("one", "", 1)});
    // With one pool, index 4 is "More ...", which asks the UI for the preferences page instead of
    // running a pool.
    commands()->execute(4, nullptr);
    ASSERT_EQ(host().ui_control().preferences_requests().size(), 1u);
    EXPECT_EQ(host().ui_control().preferences_requests()[0], preferences_page_guid);
    EXPECT_EQ(orvex::guid_to_string(preferences_page_guid), "{54B6686C-86BF-4224-8148-18B7C8D5C719}");
}

TEST_F(PoolCommands, PoolCommandRunsThePoolAtItsPositionIntoTheActivePlaylist) {
    set_pools({make_pool("Alpha", "album IS A", 0), make_pool("Beta", "album IS B", 0)});
    uint32_t other = new_playlist("other");
    uint32_t target = new_playlist("target");
    // Index 3 is the second pool, Beta. Its four tracks go to target, which is the active playlist
    // because new_playlist activates the newest playlist.
    commands()->execute(3, nullptr);
    EXPECT_EQ(albums_of(target), "BBBB");
    // A second run appends after the existing items instead of replacing them.
    commands()->execute(2, nullptr);
    EXPECT_EQ(albums_of(target), "BBBBAAAA");
    EXPECT_EQ(playlists().playlist_get_item_count(other), 0u);
}

TEST_F(PoolCommands, AllPoolsRunsAPoolWithPriorityIntoTheActivePlaylist) {
    // Only Beta has a non-zero priority, and only its tracks reach the playlist.
    set_pools({make_pool("Alpha", "album IS A", 0), make_pool("Beta", "album IS B", 5)});
    uint32_t target = new_playlist("target");
    commands()->execute(0, nullptr);
    EXPECT_EQ(albums_of(target), "BBBB");
}

TEST_F(PoolCommands, AllPoolsWithoutPoolsAndSeparatorsDoNothing) {
    uint32_t target = new_playlist("target");
    auto c = commands();
    // With no pools, indexes 0 to 2 are All pools and the two separators. None of them inserts
    // tracks or opens the preferences page that index 3 would.
    c->execute(0, nullptr);
    c->execute(1, nullptr);
    c->execute(2, nullptr);
    EXPECT_EQ(playlists().playlist_get_item_count(target), 0u);
    EXPECT_TRUE(host().ui_control().preferences_requests().empty());
}

// The identifier follows the position: once a pool sorting before it is added, the GUID
// that ran "Beta" runs the newcomer.
TEST_F(PoolCommands, CommandGuidBelongsToThePositionNotThePool) {
    set_pools({make_pool("Beta", "album IS B", 0)});
    auto c = commands();
    orvex::guid bound = c->get_command(2);
    std::vector<Pool> list{make_pool("Alpha", "album IS A", 0), make_pool("Beta", "album IS B", 0)};
    set_pools(list);
    uint32_t target = new_playlist("target");
    // The command is found by GUID in the changed list, as a menu would find it. Index 2 now
    // belongs to Alpha.
    for (uint32_t i = 0; i < c->get_command_count(); ++i)
        if (c->get_command(i) == bound) c->execute(i, nullptr);
    EXPECT_EQ(albums_of(target), "AAAA");
}

}  // namespace
}  // namespace kestrova
