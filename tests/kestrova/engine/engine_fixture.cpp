/*
 * Implements the engine test fixture. Each test starts with cleared pools and autoadd settings and
 * a fresh "Main" playlist made active. The library is loaded by writing track specs to a temporary
 * tab-separated catalogue file and handing that file to the host. Helpers build track lists and
 * read playlist titles back. TearDown clears the settings again and deletes the catalogue file.
 */
#include "tests/kestrova/engine/engine_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/bit_array.h"
#include "host/core_api.h"
#include "kestrova/model/settings.h"
#include "orvex/core/library.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/track.h"

namespace kestrova::test {

void EngineTest::SetUp() {
    reset_settings();
    // Report messages are dropped so the tests stay quiet.
    host.set_report([](const std::string&) {});
    playlist = add_playlist("Main");
    host.playlists().set_active_playlist(playlist);
}

void EngineTest::TearDown() {
    reset_settings();
    if (!catalogue_.empty()) std::filesystem::remove(catalogue_);
}

void EngineTest::reset_settings() {
    // The pools and autoadd values are not fixture members. They are cleared here before and after
    // each test so one test's values cannot leak into the next.
    pools.remove_all();
    autoadd_max_items = 0;
    autoadd_max_minutes = 0;
    autoadd_max_remaining = 0;
    playlist_patterns = "";
}

void EngineTest::load(const std::vector<TrackSpec>& tracks) {
    // The file name is picked once per test from a random number, and each later load rewrites the
    // same file.
    if (catalogue_.empty()) {
        std::random_device rd;
        catalogue_ = (std::filesystem::temp_directory_path() / ("kestrova-engine-" + std::to_string(rd()) + ".tsv")).string();
    }
    {
        // The file is truncated on each call, so a second load replaces the catalogue. The inner
        // block closes the stream before the host reads the file.
        std::ofstream out(catalogue_, std::ios::binary | std::ios::trunc);
        out << "path\tlength\tfilesize\ttitle\talbum\tgenre\tkey\n";
        for (size_t i = 0; i < tracks.size(); ++i) {
            const auto& t = tracks[i];
            std::ostringstream length;
            // Seventeen significant digits let any double length, even 1e300, survive the trip
            // through text.
            length.precision(17);
            length << t.length;
            // Each row gets a distinct path from its index.
            out << "C:\\music\\" << i << ".wav\t" << length.str() << '\t' << t.filesize << '\t' << t.title << '\t'
                << t.album << '\t' << t.genre << '\t' << t.key << '\n';
        }
    }
    host.library().clear();
    // A count that differs from the number of specs means a row was refused, and the test stops.
    ASSERT_EQ(host.library().add_catalogue(catalogue_), tracks.size());
}

std::vector<TrackSpec> EngineTest::album(const std::string& album, int count, const std::string& prefix) {
    std::vector<TrackSpec> out;
    for (int i = 0; i < count; ++i) out.push_back({prefix + std::to_string(i), album});
    return out;
}

orvex::metadb_handle_list EngineTest::library() {
    orvex::metadb_handle_list out;
    for (const auto& t : host.library().items()) out.add_item(t.get_ptr());
    return out;
}

orvex::metadb_handle_list EngineTest::tracks_titled(const std::vector<std::string>& wanted) {
    orvex::metadb_handle_list out;
    // The outer loop over the library keeps library order whatever the order of `wanted`. A track
    // is added once for each wanted entry equal to its title.
    for (const auto& t : host.library().items())
        for (const auto& w : wanted)
            if (title(t.get_ptr()) == w) out.add_item(t.get_ptr());
    return out;
}

orvex::metadb_handle_list EngineTest::loose_track(const std::string& title, double length) {
    const std::vector<std::pair<std::string, std::string>> meta{{"title", title}};
    orvex::metadb_handle_list out;
    out.add_item(orvex::core::Track::make("C:\\loose\\" + title + ".wav", length, 1000, meta).get_ptr());
    return out;
}

uint32_t EngineTest::add_playlist(const std::string& name) {
    return host.playlists().create_playlist(name.data(), name.size(), orvex::infinite32);
}

void EngineTest::append(uint32_t target, const orvex::metadb_handle_list& tracks) {
    host.playlists().playlist_insert_items(target, orvex::infinite32, tracks, orvex::bit_array_false());
}

std::vector<std::string> EngineTest::titles(uint32_t target) {
    orvex::metadb_handle_list items;
    host.playlists().playlist_get_all_items(target, items);
    return titles(items);
}

std::vector<std::string> EngineTest::titles(const orvex::metadb_handle_list& tracks) {
    std::vector<std::string> out;
    for (const auto* t : tracks) out.push_back(title(t));
    return out;
}

std::string EngineTest::title(const orvex::metadb_handle* track) {
    const char* t = track->get_meta("title");
    // A track without a title reads as the empty string.
    return t ? t : "";
}

void EngineTest::set_pools(const std::vector<Pool>& list) { pools.set_items(list); }

Pool EngineTest::pool(const std::string& name, const std::string& group, uint32_t group_count) {
    Pool p;
    p.name = name;
    p.group_expression = group;
    p.group_count = group_count;
    // The default priority is 1, so a pool made here can be drawn.
    p.priority = 1;
    return p;
}

}  // namespace kestrova::test
