// The stand-in host plays a generated WAV of a chord; the levels computed from its
// visualisation stream peak at exactly the chord's notes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "host/bit_array.h"
#include "host/core_api.h"
#include "host/playlist.h"
#include "host/visualisation.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/chord_wav.h"

namespace quenby {
namespace {

class EndToEnd : public ::testing::Test {
protected:
    // Runs after TearDown, so the WAV is removed even when a fatal assertion ends the test early.
    ~EndToEnd() override { std::filesystem::remove(wav_); }
    // The host is a local of the test body and is gone before TearDown, so every object it counted
    // must be released by now.
    void TearDown() override { EXPECT_EQ(orvex::core::Host::live_objects(), 0); }

    std::string wav_ = "quenby_chord.wav";
};

TEST_F(EndToEnd, LevelsPeakAtTheChordNotes) {
    const std::vector<int> chord = {48, 52, 55, 64};  // C4, E4, G4, E5
    constexpr double amplitude = 0.2;
    write_chord_wav(wav_, chord, 2.0, amplitude);

    orvex::core::Host host;
    host.set_report([](const std::string&) {});
    ASSERT_EQ(host.library().add_path(wav_), 1u);
    orvex::core::PlaylistManager& playlists = host.playlists();
    const uint32_t playlist = playlists.create_playlist("chord", 5, ~0u);
    orvex::metadb_handle_list items;
    items.add_item(host.library().items()[0].get_ptr());
    playlists.playlist_insert_items(playlist, 0, items, orvex::bit_array_false());
    ASSERT_TRUE(host.playback().play(playlist, 0));
    host.playback().advance(1.0);

    SpectrumSettings settings{};
    ASSERT_TRUE(load_preset(settings, 1));
    SpectrumAnalyzer analyzer(settings);
    {
        orvex::service_ptr_t<orvex::visualisation_stream> stream;
        orvex::standard_api_create_t<orvex::visualisation_manager>()->create_stream(stream, 1);
        ASSERT_TRUE(stream.is_valid());
        // A positive elapsed time moves levels and peaks alike, which is why each chord note's
        // peak below must equal its level.
        ASSERT_TRUE(analyzer.update(25, *stream));
    }
    analyzer.release_chunk();

    const auto& notes = analyzer.notes();
    auto level = [&](int n) { return notes[size_t(n)].level; };
    std::set<int> loud;
    // Starting one above note_first and stopping one below note_last keeps both neighbours in
    // range; a note counts as loud when it is above −40 dB and above both neighbours.
    for (int n = settings.note_first + 1; n < settings.note_last; ++n)
        if (level(n) > -40 && level(n) > level(n - 1) && level(n) > level(n + 1)) loud.insert(n);
    EXPECT_EQ(loud, std::set<int>(chord.begin(), chord.end()));

    // An amplitude of 0.2 is 20 · log10(0.2) ≈ −13.98 dB, the level each chord note must reach
    // within 2 dB.
    const float expected = float(20 * std::log10(amplitude));
    for (int n : chord) {
        EXPECT_NEAR(level(n), expected, 2.0f) << n;
        EXPECT_EQ(notes[size_t(n)].peak, level(n)) << n;
        EXPECT_LT(level(n - 1), level(n) - 6) << n;
        EXPECT_LT(level(n + 1), level(n) - 6) << n;
    }
    host.playback().stop();
}

}  // namespace
}  // namespace quenby
