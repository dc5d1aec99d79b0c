/*
 * Checks how SpectrumAnalyzer::update turns a FakeStream spectrum into per-note levels, through
 * helpers of AnalyzerTest that fill the stream, give the bin count and note centres, and read each
 * note's level, peak and hold. Each note reads a band a quarter tone either side of its centre
 * bin, interpolated between bins, with magnitudes at or below 0.00001 clamped to −100 dB. Channels
 * picked by channel_mask are averaged. Missing or malformed spectra return false and leave every
 * note as it was. The elapsed argument decides how much moves: 0 nothing, −1 levels only, positive
 * levels and peaks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "tests/quenby/analyzer_fixture.h"

namespace quenby {
namespace {

using test::db;
using test::FakeStream;

class Levels : public test::AnalyzerTest {};

TEST_F(Levels, AsksForTheStreamTimeAndTheConfiguredSize) {
    flat(1);
    stream.now = 73.25;
    settings.fft_size_log2 = 11;
    flat(1);
    ASSERT_TRUE(analyzer.update(25, stream));
    // The spectrum is asked at the time the stream reported, and 2^11 = 2048 points.
    EXPECT_EQ(stream.asked_time, 73.25);
    EXPECT_EQ(stream.asked_fft_size, 2048u);
}

TEST_F(Levels, OneLitBinGivesA4ItsBandValue) {
    // 8192 points at 44.1 kHz: A4 sits at bin 81.73 and its band spans bins 79.4 to 84.1.
    const uint32_t lit = 82;
    stream.set(bins(), 1, orvex::channel_front_center, [&](uint32_t i, uint32_t) { return i == lit ? 1.0f : 0.0f; });
    ASSERT_TRUE(analyzer.update(25, stream));

    // 440 × 8192 / 44100 ≈ 81.73.
    const double x = centre_bin(57);
    ASSERT_NEAR(x, 81.73, 0.005);
    const double low = x * std::pow(2.0, -1.0 / 24), high = x * std::pow(2.0, 1.0 / 24);
    EXPECT_NEAR(low, 79.4, 0.01);
    EXPECT_NEAR(high, 84.1, 0.05);
    // Bin 81 holds 0 and bin 82 holds 1, so the interpolated centre is 1 − (82 − 81.73) ≈ 0.73.
    const double centre = 1.0 - (lit - x);   // interpolated between bins 81 (0) and 82 (1)
    // Over a band about 4.7 bins wide this gives about 1 − 0.27 / 4.7 ≈ 0.94.
    const double value = 1.0 + (centre - 1.0) / (high - low);
    EXPECT_NEAR(level(57), db(value), 1e-4);
    for (int n = settings.note_first; n <= settings.note_last; ++n)
        if (n != 57) {
            // The lit bin reaches no other note's band, so every other note sits on the −100 dB
            // floor.
            EXPECT_EQ(level(n), -100.0f) << n;
        }
}

// Where each note reads the spectrum is worked out once and kept; every input it depends on
// must make it be worked out again, so a view whose settings change matches a new view.
TEST_F(Levels, ChangedSettingsGiveWhatAFreshAnalyzerGives) {
    struct Change {
        const char* what;
        std::function<void(SpectrumSettings&, FakeStream&)> apply;
    } changes[] = {
        {"transpose", [](SpectrumSettings& s, FakeStream&) { s.transpose = 5; }},
        {"pitch", [](SpectrumSettings& s, FakeStream&) { s.pitch_a4 = 415; }},
        {"first note", [](SpectrumSettings& s, FakeStream&) { s.note_first = 40; }},
        {"last note", [](SpectrumSettings& s, FakeStream&) { s.note_last = 141; }},
        {"fft size", [](SpectrumSettings& s, FakeStream&) { s.fft_size_log2 = 11; }},
        {"sample rate", [](SpectrumSettings&, FakeStream& f) { f.sample_rate = 48000; }},
    };
    for (const Change& change : changes) {
        // Each round starts from the preset again, so only one input differs from the run before
        // it.
        load_preset(settings, 1);
        stream.sample_rate = 44100;
        auto fill = [&] {
            stream.set(bins(), 1, orvex::channel_front_center,
                       [](uint32_t i, uint32_t) { return float((i * 2654435761u) % 1000) / 1000.0f; });
        };
        fill();
        // The first update makes the analyzer work out where each note reads the spectrum before
        // the change.
        ASSERT_TRUE(analyzer.update(-1, stream));
        change.apply(settings, stream);
        fill();
        ASSERT_TRUE(analyzer.update(-1, stream)) << change.what;
        // A fresh analyzer with the changed settings gives the reference each level must match
        // exactly.
        SpectrumAnalyzer fresh(settings);
        ASSERT_TRUE(fresh.update(-1, stream)) << change.what;
        // Only the configured range is compared, since notes outside it keep their old values.
        for (int n = 0; n < note_count; ++n)
            if (n >= settings.note_first && n <= settings.note_last) {
                EXPECT_EQ(level(n), fresh.notes()[size_t(n)].level) << change.what << ", note " << n;
            }
    }
}

TEST_F(Levels, TransposeMovesTheCentres) {
    settings.transpose = -12;  // note 57 now shows 880 Hz
    // 880 × 8192 / 44100 ≈ 163.4, so bin 163 is lit.
    const uint32_t lit = uint32_t(std::lround(880.0 * 8192 / 44100));
    stream.set(bins(), 1, orvex::channel_front_center, [&](uint32_t i, uint32_t) { return i == lit ? 1.0f : 0.0f; });
    ASSERT_TRUE(analyzer.update(25, stream));
    EXPECT_GT(level(57), -3.0f);
    // Note 69 now reads the octave above, 1760 Hz, where nothing is lit.
    EXPECT_EQ(level(69), -100.0f);
}

// Magnitude of a Hann-windowed sine at `offset` bins from its frequency.
double hann_lobe(double offset) {
    const double d = std::abs(offset);
    // At d = 0 and d = 1 the formula below divides zero by zero, so those values are given
    // directly.
    if (d < 1e-9) return 1.0;
    if (std::abs(d - 1) < 1e-9) return 0.5;
    return std::abs(std::sin(std::numbers::pi * d) / (std::numbers::pi * d) / (1 - d * d));
}

TEST_F(Levels, SineAtANoteCentreStandsOut) {
    const double at = centre_bin(57);
    stream.set(bins(), 1, orvex::channel_front_center, [&](uint32_t i, uint32_t) { return float(hann_lobe(i - at)); });
    ASSERT_TRUE(analyzer.update(25, stream));
    // The main lobe gives A4 nearly 0 dB while every other note falls at least 20 dB lower.
    EXPECT_GT(level(57), -1.0f);
    for (int n = settings.note_first; n <= settings.note_last; ++n)
        if (n != 57) {
            EXPECT_LT(level(n), level(57) - 20) << n;
        }
}

TEST_F(Levels, SineBetweenNotesLightsBoth) {
    // A quarter tone above A4 is the edge A4's band shares with note 58.
    const double at = centre_bin(57) * std::pow(2.0, 1.0 / 24);  // a quarter tone above A4
    stream.set(bins(), 1, orvex::channel_front_center, [&](uint32_t i, uint32_t) { return float(hann_lobe(i - at)); });
    ASSERT_TRUE(analyzer.update(25, stream));
    EXPECT_LT(std::abs(level(57) - level(58)), 6.0f);
    for (int n = settings.note_first; n <= settings.note_last; ++n)
        if (n != 57 && n != 58) {
            EXPECT_LT(level(n), std::min(level(57), level(58)) - 15) << n;
        }
}

TEST_F(Levels, NarrowBandsFollowTheInterpolatedSpectrum) {
    // 1024 points: bins are 43 Hz wide, so the low notes' bands hold less than one bin. A
    // spectrum linear in the bin index is interpolated exactly at every note centre.
    settings.fft_size_log2 = 10;
    stream.set(bins(), 1, orvex::channel_front_center, [](uint32_t i, uint32_t) { return 0.001f * float(i + 1); });
    ASSERT_TRUE(analyzer.update(25, stream));
    int narrow = 0;
    for (int n = settings.note_first; n <= settings.note_last; ++n) {
        const double x = centre_bin(n);
        // Stops at the first note whose band is about a bin wide or more.
        if (x * (std::pow(2.0, 1.0 / 24) - std::pow(2.0, -1.0 / 24)) > 0.99) break;
        // The value at bin i is 0.001 × (i + 1), so exact interpolation at centre x gives 0.001 ×
        // (x + 1).
        EXPECT_NEAR(level(n), db(0.001 * (x + 1)), 2e-4) << n;
        if (n > settings.note_first) {
            EXPECT_GT(level(n), level(n - 1)) << n;
        }
        ++narrow;
    }
    EXPECT_GT(narrow, 30);
}

TEST_F(Levels, MagnitudesAndTheFloor) {
    struct Case {
        float magnitude;
        float expected;
    };
    // 0.5 gives 20 · log10(0.5) ≈ −6.02 dB; 0.00001 is exactly −100 dB and is clamped like 0;
    // 0.0000102 lies just above the floor and passes through.
    const Case cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.00001f, -100.0f}, {0.0f, -100.0f},
                          {0.0000102f, float(db(0.0000102))}};
    for (const Case& c : cases) {
        flat(c.magnitude);
        ASSERT_TRUE(analyzer.update(-1, stream));
        for (int n = settings.note_first; n <= settings.note_last; ++n) {
            if (c.expected == -100.0f) {
                EXPECT_EQ(level(n), -100.0f) << n;
            } else {
                EXPECT_NEAR(level(n), c.expected, 1e-3) << c.magnitude << " note " << n;
            }
        }
    }
}

TEST_F(Levels, NotANumberAndNegativeBinsNeverWin) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    stream.set(bins(), 1, orvex::channel_front_center, [&](uint32_t i, uint32_t) {
        return i == 80 ? nan : i == 84 ? -5.0f : i == 83 ? 0.25f : 0.0f;
    });
    ASSERT_TRUE(analyzer.update(25, stream));
    const double x = centre_bin(57);
    const double width = x * (std::pow(2.0, 1.0 / 24) - std::pow(2.0, -1.0 / 24));
    // Only the 0.25 in bin 83 shows in the result; the NaN in bin 80 and the −5 in bin 84 add
    // nothing.
    EXPECT_NEAR(level(57), db(0.25 * (1 - 1 / width)), 1e-3);
}

TEST_F(Levels, NotesAboveTheHighestBinAreSilent) {
    // At 8000 Hz the bins only reach 4 kHz.
    stream.sample_rate = 8000;  // bins reach 4 kHz; C8 (note 96) lies above
    flat(1);
    ASSERT_TRUE(analyzer.update(25, stream));
    for (int n = settings.note_first; n <= settings.note_last; ++n) {
        const double low_edge = centre_bin(n) * std::pow(2.0, -1.0 / 24);
        if (low_edge >= bins()) {
            EXPECT_EQ(level(n), -100.0f) << n;
        } else if (centre_bin(n) * std::pow(2.0, 1.0 / 24) < bins() - 1) {
            EXPECT_NEAR(level(n), 0.0f, 1e-4) << n;
        }
    }
    EXPECT_EQ(level(108), -100.0f);
}

struct ChannelCase {
    const char* name;
    uint32_t channels, config, mask;
    double expected;  // mixed value when channel c holds 0.1 * (c + 1)
};

class LevelChannels : public test::AnalyzerTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(LevelChannels, AverageOfTheSelectedChannels) {
    const ChannelCase& c = GetParam();
    settings.channel_mask = c.mask;
    // Channel c holds 0.1 × (c + 1), so the channel order follows the bits set in the config.
    stream.set(bins(), c.channels, c.config, [](uint32_t, uint32_t ch) { return 0.1f * float(ch + 1); });
    ASSERT_TRUE(analyzer.update(25, stream));
    for (int n = settings.note_first; n <= settings.note_last; ++n) {
        if (c.expected == 0) {
            EXPECT_EQ(level(n), -100.0f) << n;
        } else {
            EXPECT_NEAR(level(n), db(c.expected), 1e-4) << n;
        }
    }
}

constexpr uint32_t FL = 1, FR = 2, FC = 4, LFE = 8, BL = 16, BR = 32, SL = 1 << 9, SR = 1 << 10;
// The eight bits give channels 0 to 7 in order: FL, FR, FC, LFE, BL, BR, SL, SR.
constexpr uint32_t surround = FL | FR | FC | LFE | BL | BR | SL | SR;

INSTANTIATE_TEST_SUITE_P(
    Table, LevelChannels,
    ::testing::Values(ChannelCase{"StereoLeftOnly", 2, FL | FR, FL, 0.1},
                      ChannelCase{"StereoRightOnly", 2, FL | FR, FR, 0.2},
                      ChannelCase{"StereoBoth", 2, FL | FR, all_channels, 0.15},
                      ChannelCase{"StereoNone", 2, FL | FR, FC, 0.0},
                      ChannelCase{"MonoCenter", 1, FC, all_channels, 0.1},
                      ChannelCase{"MonoCenterDeselected", 1, FC, all_channels & ~FC, 0.0},
                      ChannelCase{"SurroundAll", 8, surround, all_channels, 0.45},
                      ChannelCase{"SurroundFrontRightAndSideRight", 8, surround, FR | SR, 0.5},
                      ChannelCase{"SurroundLfeOnly", 8, surround, LFE, 0.4}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

TEST_F(Levels, StereoFollowsTheSelectedChannelOnly) {
    // Left carries a tone, right is silent: with only Front Left the tone is not halved.
    const double at = centre_bin(57);
    stream.set(bins(), 2, FL | FR, [&](uint32_t i, uint32_t c) { return c == 0 ? float(hann_lobe(i - at)) : 0.0f; });
    settings.channel_mask = FL;
    ASSERT_TRUE(analyzer.update(25, stream));
    const float left_only = level(57);
    settings.channel_mask = FL | FR;
    ASSERT_TRUE(analyzer.update(25, stream));
    // Averaging a tone with a silent channel halves it, 20 · log10(2) ≈ 6.02 dB below the left
    // channel alone.
    EXPECT_NEAR(left_only - level(57), db(2), 1e-3);
}

TEST_F(Levels, NoSpectrumKeepsLevelsAndPeaks) {
    flat(0.5f);
    ASSERT_TRUE(analyzer.update(25, stream));
    const auto before = analyzer.notes();
    flat(1.0f);
    stream.has_spectrum = false;
    EXPECT_FALSE(analyzer.update(25, stream));
    stream.has_spectrum = true;
    stream.has_time = false;
    EXPECT_FALSE(analyzer.update(25, stream));
    // The first refused call counts; with no time the spectrum is never asked, so the count stays
    // at 2.
    EXPECT_EQ(stream.spectrum_calls, 2);
    for (int n = 0; n < note_count; ++n) {
        EXPECT_EQ(level(n), before[size_t(n)].level);
        EXPECT_EQ(peak(n), before[size_t(n)].peak);
        EXPECT_EQ(hold(n), before[size_t(n)].hold);
    }
}

TEST_F(Levels, MalformedChunksCountAsNoSpectrum) {
    struct Case {
        const char* name;
        uint32_t channels, config, values, rate;
    };
    const uint32_t b = bins();
    const Case cases[] = {
        {"no channels", 0, 0, b, 44100},
        {"too few values", 2, FL | FR, 2 * b - 1, 44100},
        {"more configured channels than stored", 2, FL | FR | FC, 2 * b, 44100},
        {"no sample rate", 1, FC, b, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream and a new analyzer per case, so no earlier spectrum or state can hide the
        // failure.
        test::FakeStream odd;
        odd.channels = c.channels;
        odd.channel_config = c.config;
        odd.sample_rate = c.rate;
        odd.values.assign(c.values, 1.0f);
        SpectrumAnalyzer fresh(settings);
        EXPECT_FALSE(fresh.update(25, odd));
        // Notes start at −100 dB and a refused chunk leaves them there.
        for (const NoteRecord& note : fresh.notes()) EXPECT_EQ(note.level, -100.0f);
    }
}

// The buffer keeps a full spectrum from the tick before; a later fill with fewer values than
// the FFT size needs must not be read as if those old values were its own.
TEST_F(Levels, ShortChunkAfterAFullOneIsNoSpectrum) {
    flat(0.5f);
    ASSERT_TRUE(analyzer.update(25, stream));
    const auto before = analyzer.notes();
    // Both a very short chunk and one value short of a full spectrum must be refused.
    for (uint32_t values : {100u, bins() - 1}) {
        SCOPED_TRACE(values);
        stream.values.assign(values, 1.0f);
        EXPECT_FALSE(analyzer.update(25, stream));
        for (int n = 0; n < note_count; ++n) {
            EXPECT_EQ(level(n), before[size_t(n)].level);
            EXPECT_EQ(peak(n), before[size_t(n)].peak);
            EXPECT_EQ(hold(n), before[size_t(n)].hold);
        }
    }
    flat(1.0f);
    // A full fill afterwards is read again as usual.
    EXPECT_TRUE(analyzer.update(25, stream));
    EXPECT_NEAR(level(60), 0.0f, 1e-4);
}

TEST_F(Levels, ElapsedMinusOneMovesLevelsButNeverPeaks) {
    flat(0.5f);
    ASSERT_TRUE(analyzer.update(25, stream));
    const float first_peak = peak(60);
    const int32_t first_hold = hold(60);
    flat(1.0f);
    // Levels move to the new 0 dB while peak and hold keep their first values.
    ASSERT_TRUE(analyzer.update(-1, stream));
    EXPECT_NEAR(level(60), 0.0f, 1e-4);
    EXPECT_EQ(peak(60), first_peak);
    EXPECT_EQ(hold(60), first_hold);
}

TEST_F(Levels, ElapsedZeroOnlyRedraws) {
    flat(1.0f);
    // Elapsed 0 returns false without touching the stream, so levels stay at their initial −100
    // dB.
    EXPECT_FALSE(analyzer.update(0, stream));
    EXPECT_EQ(stream.time_calls, 0);
    EXPECT_EQ(stream.spectrum_calls, 0);
    EXPECT_EQ(level(60), -100.0f);
}

TEST_F(Levels, NotesOutsideTheRangeKeepTheirValues) {
    settings.note_first = 40;
    settings.note_last = 60;
    flat(1.0f);
    ASSERT_TRUE(analyzer.update(25, stream));
    // Notes just outside 40 to 60 keep their initial −100 dB though the spectrum is flat at 0 dB.
    EXPECT_EQ(level(39), -100.0f);
    EXPECT_EQ(level(61), -100.0f);
    EXPECT_NEAR(level(40), 0.0f, 1e-4);
    EXPECT_NEAR(level(60), 0.0f, 1e-4);
}

TEST_F(Levels, ReleasingTheChunkFreesItsBuffer) {
    flat(1.0f);
    ASSERT_TRUE(analyzer.update(25, stream));
    // The buffer holds at least one value per bin after an update.
    EXPECT_GE(analyzer.chunk().allocated(), bins());
    analyzer.release_chunk();
    EXPECT_EQ(analyzer.chunk().data(), nullptr);
    EXPECT_EQ(analyzer.chunk().sample_rate(), 0u);
}

}  // namespace
}  // namespace quenby
