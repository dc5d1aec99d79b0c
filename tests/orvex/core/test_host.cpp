/*
 * Checks the Host that stands up the core for components. While one lives, get_core answers its
 * registry and each standard API asked for here resolves, several of them to the host's own
 * objects. When it is destroyed the core is cleared and Host::live_objects falls back to its
 * earlier count, apart from objects a caller still holds. Its report callback receives preference
 * requests and skipped files.
 */
#include <gtest/gtest.h>

#include "host/filesystem.h"
#include "host/library.h"
#include "host/main_thread.h"
#include "host/playback.h"
#include "host/playlist.h"
#include "host/random.h"
#include "host/search_filter.h"
#include "host/titleformat.h"
#include "host/ui_control.h"
#include "host/visualisation.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "orvex/core/ui_control.h"
#include "wav_fixture.h"

namespace orvex::core {
namespace {

TEST(Host, EveryServiceIsFoundThroughTheCore) {
    Host host;
    EXPECT_EQ(get_core(), &host.registry());
    EXPECT_TRUE(standard_api_create_t<library_manager_v2>());
    // The playlist manager handed out is the host's own object, not another instance.
    EXPECT_EQ(standard_api_create_t<playlist_manager_v2>().get_ptr(), &host.playlists());
    EXPECT_TRUE(standard_api_create_t<playback_control>());
    EXPECT_TRUE(standard_api_create_t<play_callback_manager>());
    EXPECT_EQ(static_cast<main_thread_callback_manager*>(standard_api_create_t<main_thread_callback_manager>().get_ptr()),
              &host.main_thread());
    EXPECT_TRUE(standard_api_create_t<::orvex::ui_control>());
    EXPECT_TRUE(standard_api_create_t<visualisation_manager>());
    EXPECT_TRUE(standard_api_create_t<titleformat_compiler>());
    EXPECT_TRUE(standard_api_create_t<search_filter_manager_v2>());
    service_enum_t<filesystem> files;
    service_ptr_t<filesystem> fs;
    EXPECT_TRUE(files.next(fs));
    EXPECT_TRUE(fs->is_our_path("a.cfg"));
    auto a = standard_api_create_t<random_number_generator>();
    auto b = standard_api_create_t<random_number_generator>();
    EXPECT_NE(a.get_ptr(), b.get_ptr());
    // b answers from the host's random source, scripted here after b was made.
    host.random().script({4});
    EXPECT_EQ(b->random(10), 4u);
}

TEST(Host, CoreIsClearedAndEveryObjectFreedWithTheHost) {
    // Counted before the host exists, so objects left alive by other tests do not affect the
    // comparison.
    long before = Host::live_objects();
    {
        Host host;
        test::TempFolder dir("host");
        test::write_text(dir.path() / "c.tsv", "path\tlength\n/a\t1\n/b\t2\n");
        host.library().add_path(dir.str("c.tsv"));
        auto pm = standard_api_create_t<playlist_manager>();
        uint32_t p = pm->create_playlist("P", SIZE_MAX, infinite32);
        metadb_handle_list all;
        standard_api_create_t<library_manager_v2>()->get_all_items(all);
        pm->playlist_insert_items(p, infinite32, all, bit_array_false());
        // Playing, with a library, playlist and visualisation stream made, leaves objects of
        // several kinds that must all be freed with the host.
        host.playback().play(p, 0);
        service_ptr_t<visualisation_stream> stream;
        standard_api_create_t<visualisation_manager>()->create_stream(stream, 1);
        EXPECT_GT(Host::live_objects(), before);
    }
    EXPECT_EQ(get_core(), nullptr);
    EXPECT_EQ(Host::live_objects(), before);
}

TEST(Host, ObjectsKeptByAComponentStayCounted) {
    long before = Host::live_objects();
    service_ptr_t<random_number_generator> kept;
    {
        Host host;
        kept = standard_api_create_t<random_number_generator>();
    }
    // The generator outlives the host as the one extra live object until kept releases it.
    EXPECT_EQ(Host::live_objects(), before + 1);
    kept.release();
    EXPECT_EQ(Host::live_objects(), before);
}

TEST(Host, PreferencesRequestsAndSkippedFilesAreReported) {
    Host host;
    std::vector<std::string> lines;
    host.set_report([&](const std::string& line) { lines.push_back(line); });
    constexpr guid page = make_guid("{54B6686C-86BF-4224-8148-18B7C8D5C719}");
    standard_api_create_t<::orvex::ui_control>()->show_preferences(page);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "preferences requested: {54B6686C-86BF-4224-8148-18B7C8D5C719}");
    ASSERT_EQ(host.ui_control().preferences_requests().size(), 1u);
    EXPECT_EQ(host.ui_control().preferences_requests()[0], page);

    test::TempFolder dir("hostreport");
    // A file holding only "RIFF" cannot be read, so the scan skips it with one report line naming
    // it.
    test::write_text(dir.path() / "broken.wav", "RIFF");
    host.library().add_path(dir.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("broken.wav"), std::string::npos);
}

}  // namespace
}  // namespace orvex::core
