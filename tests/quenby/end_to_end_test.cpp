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

namespace quenby {
namespace {

void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

// 16-bit stereo PCM at 44.1 kHz: the same chord of equal-tempered notes in both channels.
void write_chord_wav(const std::string& path, const std::vector<int>& notes, double seconds, double amplitude) {
    constexpr uint32_t rate = 44100, channels = 2;
    const uint32_t frames = uint32_t(seconds * rate);
    const uint32_t data_size = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + data_size);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, data_size);
    for (uint32_t i = 0; i < frames; ++i) {
        double sample = 0;
        for (int n : notes) {
            const double hz = 440.0 * std::pow(2.0, (n - 57) / 12.0);
            sample += amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
        }
        const auto value = int16_t(std::lround(sample * 32767));
        put16(out, uint16_t(value));
        put16(out, uint16_t(value));
    }
}

class EndToEnd : public ::testing::Test {
protected:
    ~EndToEnd() override { std::filesystem::remove(wav_); }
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
        ASSERT_TRUE(analyzer.update(25, *stream));
    }
    analyzer.release_chunk();

    const auto& notes = analyzer.notes();
    auto level = [&](int n) { return notes[size_t(n)].level; };
    std::set<int> loud;
    for (int n = settings.note_first + 1; n < settings.note_last; ++n)
        if (level(n) > -40 && level(n) > level(n - 1) && level(n) > level(n + 1)) loud.insert(n);
    EXPECT_EQ(loud, std::set<int>(chord.begin(), chord.end()));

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
