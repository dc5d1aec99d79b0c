#pragma once
// A stand-in host with kestrova's services registered and a small library: albums A, B and
// C of four one-minute tracks each. Settings are reset after every test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/service_factory.h"
#include "kestrova/model/settings.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/playlist_manager.h"

namespace kestrova::testing_support {

inline Pool make_pool(const std::string& name, const std::string& filter, uint32_t priority) {
    Pool p;
    p.name = name;
    p.group_expression = "%album%";
    p.filter_expression = filter;
    p.priority = priority;
    return p;
}

class KestrovaHost : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<orvex::core::Host>();
        host().set_report([this](const std::string& line) { reports_.push_back(line); });
        host().registry().add_factories(orvex::service_factory_base::list_head());
        // One file per test: ctest may run the tests of this program side by side.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        catalogue_ = std::filesystem::temp_directory_path() /
                     (std::string("kestrova_integration_") + test->test_suite_name() + "_" + test->name() + ".tsv");
        {
            std::ofstream out(catalogue_, std::ios::binary);
            out << "path\tlength\tfilesize\talbum\ttracknumber\ttitle\n";
            for (char album : std::string("ABC"))
                for (int t = 1; t <= 4; ++t)
                    out << "C:\\music\\" << album << t << ".wav\t60\t1000\t" << album << '\t' << t << '\t' << album << t
                        << '\n';
        }
        ASSERT_EQ(host().library().add_path(catalogue_.string()), 12u);
    }

    void TearDown() override {
        if (host_) host().main_thread().drain();
        host_.reset();
        pools.remove_all();
        autoadd_max_items = 0;
        autoadd_max_minutes = 0;
        autoadd_max_remaining = 0;
        playlist_patterns = std::string();
        std::filesystem::remove(catalogue_);
    }

    orvex::core::PlaylistManager& playlists() { return host().playlists(); }

    uint32_t new_playlist(const std::string& name) {
        uint32_t index = playlists().create_playlist(name.data(), name.size(), orvex::infinite32);
        playlists().set_active_playlist(index);
        return index;
    }

    // The albums of a playlist's items, in order ("AAAAB...").
    std::string albums_of(uint32_t playlist) {
        orvex::metadb_handle_list items;
        playlists().playlist_get_all_items(playlist, items);
        std::string out;
        for (orvex::metadb_handle* track : items) out += track->get_meta("album");
        return out;
    }

    // Appends the library tracks of `album`, as a user would.
    void add_album(uint32_t playlist, char album) {
        orvex::metadb_handle_list items;
        for (const auto& track : host().library().items())
            if (track->get_meta("album")[0] == album) items.add_item(track.get_ptr());
        playlists().playlist_insert_items(playlist, orvex::infinite32, items, orvex::bit_array_false());
    }

    orvex::core::Host& host() { return *host_; }

    // Ends the host as the application does at exit; every object it handed out must be
    // gone by then, the component holding on to none.
    long live_objects_after_host_ends() {
        host().main_thread().drain();
        host_.reset();
        return orvex::core::Host::live_objects();
    }

    std::unique_ptr<orvex::core::Host> host_;
    std::vector<std::string> reports_;
    std::filesystem::path catalogue_;
};

}  // namespace kestrova::testing_support
