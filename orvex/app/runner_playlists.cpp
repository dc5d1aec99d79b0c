// Library, playlist and title-format commands of the runner.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "host/search_filter.h"
#include "orvex/app/playlist_access.h"
#include "orvex/app/runner.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"

namespace orvex::app {

namespace {
constexpr const char* default_item_format = "%artist% - %album% - %tracknumber% - %title%";
}

// add_path answers the tracks read and refreshed() how many of them were already known, so 10 read
// with 3 refreshed prints "7 tracks added, 3 refreshed".
void Runner::library_command(CommandWords& words) {
    const std::string what = words.take("library command");
    if (what == "add") {
        const size_t read = host_.library().add_path(words.rest("path"));
        const size_t refreshed = host_.library().refreshed();
        std::string line = std::to_string(read - refreshed) + " tracks added";
        if (refreshed > 0) line += ", " + std::to_string(refreshed) + " refreshed";
        out_(line);
    } else if (what == "count") {
        words.finish();
        out_(std::to_string(host_.library().size()) + " tracks");
    } else {
        throw CommandError("unknown library command: " + what);
    }
}

void Runner::playlist_command(CommandWords& words) {
    const std::string what = words.take("playlist command");
    auto manager = playlists();
    // "list" is handled before a name is taken because it is the only playlist verb without one.
    if (what == "list") {
        words.finish();
        const uint32_t active = manager->get_active_playlist();
        const uint32_t playing = manager->get_playing_playlist();
        for (uint32_t i = 0, n = manager->get_playlist_count(); i < n; ++i) {
            std::string line = std::to_string(i) + ": " + playlist_name(i) + " (" +
                               std::to_string(manager->playlist_get_item_count(i)) + " items)";
            // The same playlist can be both active and playing, in which case it gets both tags.
            if (i == active) line += " [active]";
            if (i == playing) line += " [playing]";
            out_(line);
        }
        return;
    }
    const std::string name = words.take("playlist name");
    if (what == "new") {
        words.finish();
        // find_playlist answers infinite32 when no playlist has the name, so a second playlist
        // with the same name is refused.
        if (manager->find_playlist(name.data(), name.size()) != infinite32)
            throw CommandError("playlist exists: " + name);
        manager->create_playlist(name.data(), name.size(), infinite32);
    } else if (what == "activate") {
        words.finish();
        manager->set_active_playlist(playlist_by_name(name));
    } else if (what == "print") {
        const uint32_t playlist = playlist_by_name(name);
        // An empty rest of the line means no format was given, so the default script is used.
        std::string script = words.rest_or_empty();
        if (script.empty()) script = default_item_format;
        // Compiled before the items are read, so a bad script is an error even on an empty playlist.
        const service_ptr_t<titleformat_object> compiled = compile_format(script);
        metadb_handle_list items;
        manager->playlist_get_all_items(playlist, items);
        for (size_t i = 0; i < items.size(); ++i) out_(std::to_string(i) + ": " + format_track(*items[i], compiled));
    } else if (what == "add") {
        const uint32_t playlist = playlist_by_name(name);
        const std::string query = words.rest("query");
        // The query is compiled once by the search filter manager and then tested against every
        // library track.
        service_ptr_t<search_filter> filter = standard_api_create_t<search_filter_manager>()->create(query.c_str());
        metadb_handle_list all;
        for (const auto& track : host_.library().items()) all.add_item(track.get_ptr());
        std::unique_ptr<bool[]> keep(new bool[all.size() + 1]);
        // test_multi writes one flag per track into keep, in the same order as all.
        filter->test_multi(all, keep.get());
        // Library order follows object identity, which differs from run to run; paths give
        // scripts an order they can rely on.
        std::vector<metadb_handle*> found;
        for (size_t i = 0; i < all.size(); ++i)
            if (keep[i]) found.push_back(all[i]);
        // Paths compare bytewise with strcmp; stable_sort keeps library order among tracks that
        // share a path.
        std::stable_sort(found.begin(), found.end(), [](const metadb_handle* a, const metadb_handle* b) {
            return std::strcmp(a->get_path(), b->get_path()) < 0;
        });
        metadb_handle_list matching;
        for (metadb_handle* track : found) matching.add_item(track);
        manager->playlist_insert_items(playlist, infinite32, matching, bit_array_false());
        // The count is the number of matching tracks, so a query that matches nothing prints "0
        // items added" after an empty insert.
        out_(std::to_string(matching.size()) + " items added");
    } else if (what == "clear") {
        words.finish();
        manager->playlist_clear(playlist_by_name(name));
    } else {
        throw CommandError("unknown playlist command: " + what);
    }
}

void Runner::format_command(CommandWords& words) {
    const uint32_t playlist = playlist_by_name(words.take("playlist name"));
    const uint32_t item = parse_index(words.take("item index"), "item index");
    // The script is the rest of the line, so it may contain blanks; playlist_item fails for an
    // index past the playlist's end.
    const std::string script = words.rest("title format");
    out_(format_track(*playlist_item(playlist, item), script));
}

}  // namespace orvex::app
