#pragma once
// A stand-in host with a small catalogue library and one active playlist, for the engine
// tests. The settings are reset before and after every test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/metadb.h"
#include "host/playlist.h"
#include "kestrova/model/pool.h"
#include "orvex/core/host.h"

namespace kestrova::test {

struct TrackSpec {
    TrackSpec(std::string title_, std::string album_, double length_ = 180, uint64_t filesize_ = 4000000,
              std::string genre_ = "rock", std::string key_ = "")
        : title(std::move(title_)), album(std::move(album_)), length(length_), filesize(filesize_),
          genre(std::move(genre_)), key(std::move(key_)) {}

    std::string title;
    std::string album;
    double length = 180;
    uint64_t filesize = 4000000;
    std::string genre = "rock";
    std::string key;  // free field for sort and group tests; empty gives no field
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the tracks (replacing the library) through a temporary catalogue file.
    void load(const std::vector<TrackSpec>& tracks);
    // `count` tracks titled "<prefix><n>" in album `album`.
    static std::vector<TrackSpec> album(const std::string& album, int count, const std::string& prefix = "t");

    // The library listing (ascending identity order).
    orvex::metadb_handle_list library();
    // The library tracks with these titles, in library order.
    orvex::metadb_handle_list tracks_titled(const std::vector<std::string>& titles);
    // A track outside the library, of any length, even one the library readers refuse.
    static orvex::metadb_handle_list loose_track(const std::string& title, double length);

    uint32_t add_playlist(const std::string& name);
    void append(uint32_t playlist, const orvex::metadb_handle_list& tracks);
    std::vector<std::string> titles(uint32_t playlist);
    static std::vector<std::string> titles(const orvex::metadb_handle_list& tracks);
    static std::string title(const orvex::metadb_handle* track);

    // Replaces the pool list.
    static void set_pools(const std::vector<Pool>& list);
    static Pool pool(const std::string& name, const std::string& group = "%album%", uint32_t group_count = 1);

    orvex::core::Host host;
    uint32_t playlist = orvex::infinite32;  // "Main", active

private:
    static void reset_settings();
    std::string catalogue_;
};

}  // namespace kestrova::test
