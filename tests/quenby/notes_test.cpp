/*
 * Checks note frequencies, note labels and frequency text against hand-worked values. Index 57 is
 * A4 at the block's pitch, and each index step is one semitone. Transpose shifts which index gets
 * that pitch. The tooltip joins a label with the frequency text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quenby/analysis/constants.h"
#include "quenby/analysis/notes.h"

namespace quenby {
namespace {

// Zeroed block with only the two tuning fields set; the narrowing casts keep whatever the caller
// passes, so values must already be in range.
SpectrumBlock tuning(int pitch_a4, int transpose) {
    SpectrumBlock b{};
    b.pitch_a4 = uint16_t(pitch_a4);
    b.transpose = int8_t(transpose);
    return b;
}

TEST(NoteFrequency, Centres) {
    struct Case {
        int pitch, transpose, note;
        long double hz;
    };
    // Traced: note 9 lies 48 semitones below 57, so 440 / 2^4 = 27.5 Hz. Transpose -12 makes note
    // 57 sound at 880 Hz. Transpose 1 moves 440 Hz to note 58. With pitch 432, note 45 is an
    // octave down at 216 Hz.
    const Case cases[] = {
        {440, 0, 9, 27.5L},   {440, 0, 21, 55.0L},   {440, 0, 57, 440.0L}, {440, 0, 69, 880.0L},
        {440, 0, 117, 14080}, {440, -12, 57, 880.0L}, {440, 1, 58, 440.0L}, {432, 0, 45, 216.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Dividing by the expected value makes the tolerance relative, so the lowest and highest
        // notes meet the same precision.
        EXPECT_NEAR(double(note_frequency(tuning(c.pitch, c.transpose), c.note) / c.hz), 1.0, 1e-15);
    }
}

TEST(NoteFrequency, MatchesThePowerFormulaOverTheWholeRange) {
    for (int transpose : {-12, 0, 7}) {
        for (int n = 0; n < note_count; ++n) {
            const long double expected = 440.0L * std::pow(2.0L, (n - 57 - transpose) / 12.0L);
            EXPECT_NEAR(double(note_frequency(tuning(440, transpose), n) / expected), 1.0, 1e-14) << n;
        }
    }
}

TEST(NoteFrequency, ConstantsAreTheirPowers) {
    EXPECT_EQ(semitone_ratio, std::pow(2.0L, 1.0L / 12));
    // The band edges sit a quarter tone either side, 2^(1/24), so the lower factor must be the
    // reciprocal of the upper.
    EXPECT_NEAR(double(upper_edge_factor / std::pow(2.0L, 1.0L / 24)), 1.0, 1e-18);
    EXPECT_NEAR(double(lower_edge_factor * upper_edge_factor), 1.0, 1e-18);
}

TEST(NoteLabels, LongAndShortForms) {
    struct Case {
        int index;
        const char *long_form, *short_form;
    };
    // Index 12k is C of octave k: 57 = 4 x 12 + 9 is A4 and 142 = 11 x 12 + 10 is A#11. The short
    // form drops the octave.
    const Case cases[] = {{0, "C0", "C"},     {1, "C#0", "C#"},   {9, "A0", "A"},    {57, "A4", "A"},
                          {61, "C#5", "C#"},  {108, "C9", "C"},   {119, "B9", "B"},  {120, "C10", "C"},
                          {131, "B10", "B"},  {132, "C11", "C"},  {142, "A#11", "A#"}};
    for (const Case& c : cases) {
        const NoteLabel label = note_label(c.index);
        EXPECT_EQ(label_text(label), c.long_form);
        EXPECT_EQ(label_text(label, false), c.short_form);
        EXPECT_EQ(is_sharp(label), std::string(c.short_form).size() == 2) << c.index;
    }
}

TEST(NoteLabels, PackedBytes) {
    // Letter, sharp sign, then two octave digits; a one-digit octave sits in the last byte, and
    // unused bytes are zero.
    EXPECT_EQ(note_label(0), (NoteLabel{'C', '\0', '\0', '0'}));
    EXPECT_EQ(note_label(142), (NoteLabel{'A', '#', '1', '1'}));
    EXPECT_EQ(note_label(120), (NoteLabel{'C', '\0', '1', '0'}));
}

TEST(FrequencyText, FourSignificantDigits) {
    struct Case {
        long double hz;
        const char* text;
    };
    // 999.96 rounds to 1000 and 99.996 to 100.0, so the number of decimals follows the size after
    // rounding, not before it.
    const Case cases[] = {
        {440.0L, "440.0"},     {27.5L, "27.50"},   {1000.0L, "1000"},   {4186.009L, "4186"},
        {16.3516L, "16.35"},   {999.96L, "1000"},  {99.996L, "100.0"},  {9.99949L, "10.00"},
        {4.0879L, "4.088"},    {14080.0L, "14080"}, {123.449L, "123.4"},
    };
    for (const Case& c : cases) EXPECT_EQ(frequency_text(c.hz), c.text) << double(c.hz);
}

TEST(FrequencyText, TooltipOfANote) {
    // Label, CR LF, frequency text and " Hz"; transpose changes the frequency shown but not the
    // label of the index.
    EXPECT_EQ(note_tooltip_text(tuning(440, 0), 57), "A4\r\n440.0 Hz");
    EXPECT_EQ(note_tooltip_text(tuning(440, 0), 9), "A0\r\n27.50 Hz");
    EXPECT_EQ(note_tooltip_text(tuning(440, 0), 142), "A#11\r\n59669 Hz");
    EXPECT_EQ(note_tooltip_text(tuning(440, -12), 57), "A4\r\n880.0 Hz");
}

}  // namespace
}  // namespace quenby
