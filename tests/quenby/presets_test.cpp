/*
 * Checks the two built-in presets: their stored blobs, the fields load_preset decodes from them,
 * and that other numbers load nothing. Both presets share the note range and differ mainly in
 * colours and in the count of bar colours.
 */
#include <gtest/gtest.h>

#include "quenby/settings/presets.h"

namespace quenby {
namespace {

TEST(SpectrumPresets, BlobSizes) {
    // Each blob is a 4-byte block size, a 44-byte fixed block and four bytes per bar colour: 48 +
    // 6 x 4 = 72, and 48 + 2 x 4 = 56.
    EXPECT_EQ(preset_blob(1).size(), 72u);
    EXPECT_EQ(preset_blob(2).size(), 56u);
    EXPECT_TRUE(preset_blob(0).empty());
    EXPECT_TRUE(preset_blob(3).empty());
}

TEST(SpectrumPresets, Preset1Fields) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 1));
    // The flag word is checked whole first, then one has() per name, so a failure names the bit at
    // fault.
    EXPECT_EQ(s.flags, 0x27E8u);
    EXPECT_EQ(s.edge_style(), 0u);
    EXPECT_TRUE(s.has(right_labels) && s.has(bottom_labels) && s.has(horizontal_gridlines) &&
                s.has(vertical_gridlines) && s.has(bar_spacing) && s.has(peaks) && s.has(tooltips) &&
                s.has(use_black_key_color));
    EXPECT_FALSE(s.has(left_labels) || s.has(top_labels) || s.has(custom_font) || s.has(use_white_key_color) ||
                 s.has(use_peak_color));
    EXPECT_EQ(s.note_first, 21);
    EXPECT_EQ(s.note_last, 108);
    EXPECT_EQ(s.bar_style, 0);
    EXPECT_EQ(s.amplitude_min, -60);
    EXPECT_EQ(s.amplitude_max, 0);
    EXPECT_EQ(s.fft_size_log2, 13);
    EXPECT_EQ(s.transpose, 0);
    EXPECT_EQ(s.peak_hold_time, 500);
    EXPECT_EQ(s.peak_gravity, 50);
    EXPECT_EQ(s.pitch_a4, 440);
    EXPECT_EQ(s.interval, 25);
    EXPECT_EQ(s.channel_mask, 0x3FFFFu);
    EXPECT_EQ(s.text_color, 0xFFFFFFu);
    EXPECT_EQ(s.background_color, 0x000000u);
    EXPECT_EQ(s.white_key_color, 0x282828u);
    EXPECT_EQ(s.black_key_color, 0x282828u);
    EXPECT_EQ(s.peak_color, 0xB0B0B0u);
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0x0000FF, 0x0080FF, 0x00FFFF, 0x78FF80, 0xA09400, 0x642000}));
}

TEST(SpectrumPresets, Preset2FieldsAndDefaults) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    EXPECT_EQ(s.flags, 0x67EAu);
    EXPECT_EQ(s.edge_style(), 2u);
    EXPECT_TRUE(s.has(use_peak_color));
    EXPECT_EQ(s.note_first, 21);
    EXPECT_EQ(s.note_last, 108);
    EXPECT_EQ(s.text_color, 0x000000u);
    EXPECT_EQ(s.background_color, 0xFFFFFFu);
    EXPECT_EQ(s.white_key_color, 0xE0E0E0u);
    EXPECT_EQ(s.black_key_color, 0xE0E0E0u);
    EXPECT_EQ(s.peak_color, 0x606060u);
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0xFF0000, 0xFFF0C0}));
    // Preset 2's fixed block, read after its 4-byte size, is byte for byte default_fixed_block.
    EXPECT_TRUE(std::equal(default_fixed_block().begin(), default_fixed_block().end(), preset_blob(2).begin() + 4));
}

TEST(SpectrumPresets, UnknownPresetLoadsNothing) {
    SpectrumSettings s{};
    // A refused preset number leaves the settings unloaded.
    EXPECT_FALSE(load_preset(s, 3));
    EXPECT_FALSE(s.loaded());
}

}  // namespace
}  // namespace quenby
