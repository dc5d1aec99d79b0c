/*
 * Drives the analyser fixture with flat spectra and checks each note's peak. A level at or above
 * the peak takes over and restarts the hold. Once the hold has run down by each tick's elapsed
 * milliseconds, the peak falls faster the longer the hold has been past zero. Every tick sets one
 * level on all shown notes and runs a single update; the tests then read the level, peak and hold
 * of note 60. The last tests turn dB levels into pixel heights.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "tests/quenby/analyzer_fixture.h"

namespace quenby {
namespace {

constexpr int note = 60;

class Peaks : public test::AnalyzerTest {
protected:
    // One tick at `level_db` (or silence) on every shown note.
    void tick(int32_t elapsed, double level_db) {
        // Levels at or below -100 dB feed an amplitude of exactly zero. Any other dB value becomes
        // 10^(dB/20), so -10 dB is about 0.316.
        flat(level_db <= -100 ? 0.0f : float(std::pow(10.0, level_db / 20)));
        // An ASSERT in a helper only leaves the helper, so the calling test goes on after a failed
        // update.
        ASSERT_TRUE(analyzer.update(elapsed, stream));
    }
};

TEST_F(Peaks, HoldThenFallUnderGravity) {
    tick(25, -10);
    const float top = peak(note);
    EXPECT_NEAR(top, -10.0f, 1e-4);
    // A new peak starts its hold at 500. Twenty silent 25 ms ticks bring the hold to exactly 0
    // without moving the peak.
    EXPECT_EQ(hold(note), 500);
    for (int i = 1; i <= 20; ++i) {
        tick(25, -100);
        EXPECT_EQ(peak(note), top) << "tick " << i;
    }
    EXPECT_EQ(hold(note), 0);
    tick(25, -100);
    // The hold keeps counting below zero. Each tick falls by its elapsed time times the hold's
    // distance below zero at the tick's end, scaled so 25 x 25 gives 0.03125 dB; the next tick, 25
    // x 50, gives 0.0625 dB.
    EXPECT_EQ(hold(note), -25);
    EXPECT_NEAR(top - peak(note), 0.03125f, 1e-6);
    const float after_first = peak(note);
    tick(25, -100);
    EXPECT_NEAR(after_first - peak(note), 0.0625f, 1e-6);
    for (int i = 3; i <= 40; ++i) tick(25, -100);
    // After 40 falling ticks the total is (1 + 2 + ... + 40) x 0.03125 = 820 x 0.03125 = 25.625
    // dB, and the hold is -40 x 25 = -1000.
    EXPECT_NEAR(top - peak(note), 820 * 0.03125f, 1e-3);
    EXPECT_EQ(hold(note), -1000);
}

TEST_F(Peaks, IrregularTickFallsByItsOwnLength) {
    tick(25, -10);
    const float top = peak(note);
    for (int i = 0; i < 20; ++i) tick(25, -100);
    ASSERT_EQ(hold(note), 0);
    // By the same rule, one 100 ms tick from hold 0 falls 100 x 100 times the scale, 16 x 0.03125
    // = 0.5 dB. Four 25 ms ticks would fall only 10 x 0.03125, so the fall depends on time, not on
    // the number of ticks.
    tick(100, -100);
    EXPECT_NEAR(top - peak(note), 0.5f, 1e-5);
}

TEST_F(Peaks, FallingPeakIsCaughtAndRestsInSilence) {
    settings.peak_gravity = 10000;
    tick(25, -10);
    for (int i = 0; i < 400; ++i) tick(25, -100);
    // The peak falls until it meets the silent -100 dB level. From then on each tick's level
    // equals the peak, which renews the hold to 500.
    EXPECT_EQ(peak(note), -100.0f);
    EXPECT_EQ(hold(note), 500);
}

TEST_F(Peaks, LevelEqualToThePeakRenewsTheHold) {
    tick(25, -20);
    tick(25, -20);
    tick(25, -20);
    EXPECT_EQ(hold(note), 500);
    EXPECT_EQ(peak(note), level(note));
}

TEST_F(Peaks, HigherLevelTakesOverAtOnce) {
    tick(25, -20);
    tick(25, -100);
    tick(25, -5);
    EXPECT_NEAR(peak(note), -5.0f, 1e-4);
    EXPECT_EQ(hold(note), 500);
}

TEST_F(Peaks, NoGravityKeepsAFallingPeakInPlace) {
    settings.peak_gravity = 0;
    tick(25, -10);
    const float top = peak(note);
    for (int i = 0; i < 100; ++i) tick(25, -100);
    EXPECT_EQ(peak(note), top);
    EXPECT_LT(hold(note), 0);
}

TEST_F(Peaks, NoHoldFallsOnTheFirstTick) {
    settings.peak_hold_time = 0;
    tick(25, -10);
    const float top = peak(note);
    tick(25, -100);
    EXPECT_NEAR(top - peak(note), 0.03125f, 1e-6);
}

TEST_F(Peaks, PeakWithoutGravityNeverWrapsItsHold) {
    // Without gravity a peak above the level is never caught, so its hold keeps counting down;
    // after about 25 days of ticks it would pass the 32-bit limit.
    settings.peak_gravity = 0;
    tick(25, -10);
    // From 500, four 1e9 ms ticks would reach 500 - 4e9, below the int32_t minimum; the hold stops
    // at that minimum instead.
    for (int i = 0; i < 4; ++i) tick(1'000'000'000, -100);
    EXPECT_EQ(hold(note), std::numeric_limits<int32_t>::min());
    EXPECT_NEAR(peak(note), -10.0f, 1e-4);
}

TEST_F(Peaks, ResetAndHiddenRange) {
    tick(25, -10);
    analyzer.reset_levels();
    for (const NoteRecord& n : analyzer.notes()) {
        EXPECT_EQ(n.level, -100.0f);
        EXPECT_EQ(n.peak, -100.0f);
        EXPECT_EQ(n.hold, 0);
    }
    tick(25, -10);
    settings.note_first = 50;
    settings.note_last = 70;
    // clear_hidden_peaks follows the settings as they are now. Peaks outside 50..70 drop to -100
    // dB, while both inclusive ends keep theirs.
    analyzer.clear_hidden_peaks();
    EXPECT_EQ(peak(49), -100.0f);
    EXPECT_EQ(peak(71), -100.0f);
    EXPECT_NEAR(peak(50), -10.0f, 1e-4);
    EXPECT_NEAR(peak(70), -10.0f, 1e-4);
}

TEST(LevelToHeight, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float level;
        int expected;
    };
    // -60..0 dB over 300 pixels: 5 pixels per dB.
    const Case cases[] = {{-30.5f, 148}, {-29.5f, 152}, {-59.95f, 0}, {-60.0f, 0},  {0.0f, 300},
                          {-100.0f, -200}, {10.0f, 350}, {-30.2f, 149}};
    // The height is (level - amplitude_min) x 5, rounded half to even: -30.5 dB gives 147.5,
    // rounded to 148, and -29.5 dB gives 152.5, rounded to 152. Nothing is clamped, so -100 dB
    // gives -200 and +10 dB gives 350.
    for (const Case& c : cases) EXPECT_EQ(level_to_height(c.level, -60, 5.0f), c.expected) << c.level;
}

// The height rounds the exact (L - amplitude_min) x pixels per dB: here 271.49999..., which a
// product rounded to float first would make 271.5 and then 272.
TEST(LevelToHeight, RoundsTheExactProduct) {
    const float level = std::bit_cast<float>(0xc2220eb3u);  // -40.5143547...
    const float pixels_per_db = std::bit_cast<float>(0x415eeeefu);
    EXPECT_EQ(level_to_height(level, -60, pixels_per_db), 271);
}

TEST(LevelToHeight, ExtremesSaturate) {
    // NaN lands far below the range, as -infinity does. The test only requires each extreme to lie
    // beyond ±1,000,000.
    EXPECT_LT(level_to_height(std::numeric_limits<float>::quiet_NaN(), -60, 5.0f), -1000000);
    EXPECT_LT(level_to_height(-std::numeric_limits<float>::infinity(), -60, 5.0f), -1000000);
    EXPECT_GT(level_to_height(std::numeric_limits<float>::infinity(), -60, 5.0f), 1000000);
}

}  // namespace
}  // namespace quenby
