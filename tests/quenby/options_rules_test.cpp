// The options dialog's window-free rules.
#include "quenby/display/options_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "quenby/display/resource.h"

namespace quenby {
namespace {

// Zero-initialised block with only the note and amplitude bounds set, so a test sees exactly the
// fields it chose.
SpectrumBlock block(int note_first, int note_last, int amplitude_min, int amplitude_max) {
    SpectrumBlock b{};
    b.note_first = uint8_t(note_first);
    b.note_last = uint8_t(note_last);
    b.amplitude_min = int8_t(amplitude_min);
    b.amplitude_max = int8_t(amplitude_max);
    return b;
}

TEST(OptionsRules, PartnerRangesKeepTheMinimumDistance) {
    const SpectrumBlock presets = block(21, 108, -60, 0);
    // Each bound's range keeps a gap to its partner. With notes 21..108 the first note may rise to
    // 108 - 12 = 96 and the last may fall to 21 + 12 = 33. With -60..0 dB the minimum may rise to
    // 0 - 10 = -10 and the maximum may fall to -60 + 10 = -50. The outer ends are 0, 141, -80 and
    // 80.
    EXPECT_EQ(note_first_range(presets), (SpinRange{0, 96}));
    EXPECT_EQ(note_last_range(presets), (SpinRange{33, 141}));
    EXPECT_EQ(amplitude_min_range(presets), (SpinRange{-80, -10}));
    EXPECT_EQ(amplitude_max_range(presets), (SpinRange{-50, 80}));

    // At the loader's extremes the ranges still hold the current values.
    const SpectrumBlock narrow = block(129, 141, -80, -70);
    // Traced: the first note may reach 141 - 12 = 129, the last may not drop below 129 + 12 = 141,
    // and the minimum may not rise above -70 - 10 = -80. Two ranges therefore shrink to the single
    // current value, but none excludes it.
    EXPECT_EQ(note_first_range(narrow), (SpinRange{0, 129}));
    EXPECT_EQ(note_last_range(narrow), (SpinRange{141, 141}));
    EXPECT_EQ(amplitude_min_range(narrow), (SpinRange{-80, -80}));
    EXPECT_EQ(amplitude_max_range(narrow), (SpinRange{-70, 80}));
}

TEST(OptionsRules, StoredValuesComeWithinTheDialogsRanges) {
    const struct {
        uint16_t interval, hold, gravity;
        uint16_t kept_interval, kept_hold, kept_gravity;
        bool interval_changed;
    } cases[] = {
        {3, 65000, 20000, 10, 60000, 10000, true},
        {0, 65535, 65535, 10, 60000, 10000, true},
        {501, 60001, 10001, 500, 60000, 10000, true},
        {23901, 23901, 23901, 500, 23901, 10000, true},
        {10, 0, 0, 10, 0, 0, false},
        {500, 60000, 10000, 500, 60000, 10000, false},
        {25, 500, 50, 25, 500, 50, false},
    };
    // Each row gives the stored interval, hold and gravity, what keep_within_dialog_ranges leaves,
    // and its result. The interval is kept in 10..500, the hold is capped at 60000 and the gravity
    // at 10000, and 0 is accepted for hold and gravity. The result is true in each row where the
    // interval moved and false where nothing moved.
    for (const auto& c : cases) {
        SpectrumBlock b = block(21, 108, -60, 0);
        b.interval = c.interval;
        b.peak_hold_time = c.hold;
        b.peak_gravity = c.gravity;
        // The copy lets the test restore the three checked fields and then prove with a byte
        // compare that no other field was touched.
        const SpectrumBlock before = b;
        EXPECT_EQ(keep_within_dialog_ranges(b), c.interval_changed) << c.interval;
        EXPECT_EQ(b.interval, c.kept_interval) << c.interval;
        EXPECT_EQ(b.peak_hold_time, c.kept_hold) << c.hold;
        EXPECT_EQ(b.peak_gravity, c.kept_gravity) << c.gravity;
        // Nothing else moves.
        b.interval = before.interval;
        b.peak_hold_time = before.peak_hold_time;
        b.peak_gravity = before.peak_gravity;
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
}

TEST(OptionsRules, SpinnerSteps) {
    const struct {
        int id;
        int delta;
        int expected;
    } cases[] = {
        {IDC_AMPLITUDE_MIN_SPIN, 1, 10}, {IDC_AMPLITUDE_MAX_SPIN, -1, -10}, {IDC_HOLD_TIME_SPIN, 3, 30},
        {IDC_GRAVITY_SPIN, 1, 1},        {IDC_INTERVAL_SPIN, -1, -1},       {IDC_NOTE_FIRST_SPIN, 1, 1},
        {IDC_PITCH_SPIN, 1, 1},          {IDC_TRANSPOSE_SPIN, -1, -1},
    };
    // Each step of the amplitude and hold-time spinners moves the value by 10 (3 steps of hold
    // give 30). Every other spinner moves by 1 per step.
    for (const auto& c : cases) EXPECT_EQ(spin_delta(c.id, c.delta), c.expected) << "spinner " << c.id;
}

TEST(OptionsRules, FftSizeStepsThroughPowersOfTwoAndStopsAtBothEnds) {
    // The exponent and the spinner position travel together: each fft_step returns the new
    // exponent and a position delta, and the test applies the delta itself.
    int8_t log2 = 10;
    int position = 1024;
    std::vector<int> sizes{position};
    for (int i = 0; i < 7; ++i) {
        const FftStep step = fft_step(log2, position, 1);
        // From 1024 (2^10), five steps reach 32768 (2^15). The sixth and seventh steps report no
        // change and a zero delta, so the size stays at the top.
        EXPECT_EQ(step.changed, i < 5) << "step " << i;
        log2 = step.fft_size_log2;
        position += step.delta;
        sizes.push_back(position);
    }
    EXPECT_EQ(sizes, (std::vector<int>{1024, 2048, 4096, 8192, 16384, 32768, 32768, 32768}));
    // Stepping down halves the size each time and stops at 1024. Position and 1 << log2 agree
    // after every step, including the step refused at the floor.
    for (int expected : {16384, 8192, 4096, 2048, 1024, 1024}) {
        const FftStep step = fft_step(log2, position, -1);
        log2 = step.fft_size_log2;
        position += step.delta;
        EXPECT_EQ(position, expected);
        EXPECT_EQ(1 << log2, expected);
    }
    // An accelerated step of 3 from 8192 stops at the top.
    const FftStep fast = fft_step(13, 8192, 3);
    // Three steps from 2^13 would give 2^16. The step is cut to 2^15, and the delta is the whole
    // distance, 32768 - 8192 = 24576.
    EXPECT_EQ(fast.fft_size_log2, 15);
    EXPECT_EQ(8192 + fast.delta, 32768);
}

TEST(OptionsRules, CheckBoxesFollowTheFlagBits) {
    const struct {
        int id;
        uint32_t flag;
    } cases[] = {
        {IDC_LEFT_LABELS, left_labels},
        {IDC_RIGHT_LABELS, right_labels},
        {IDC_TOP_LABELS, top_labels},
        {IDC_BOTTOM_LABELS, bottom_labels},
        {IDC_HORIZONTAL_GRIDLINES, horizontal_gridlines},
        {IDC_VERTICAL_GRIDLINES, vertical_gridlines},
        {IDC_BAR_SPACING, bar_spacing},
        {IDC_PEAKS, peaks},
        {IDC_TOOLTIPS, tooltips},
        {IDC_CUSTOM_FONT, custom_font},
        {IDC_USE_WHITE_KEY_COLOR, use_white_key_color},
        {IDC_USE_BLACK_KEY_COLOR, use_black_key_color},
        {IDC_USE_PEAK_COLOR, use_peak_color},
        {IDC_SETTINGS, 0},
        {IDC_ADD_COLOR, 0},
    };
    // Each option check box maps to one flag bit, and IDs with no flag map to 0.
    for (const auto& c : cases) EXPECT_EQ(check_box_flag(c.id), c.flag) << "control " << c.id;
}

TEST(OptionsRules, ChannelButtonText) {
    // An empty mask shows "-", and a full mask shows its own wording. Any other mask shows
    // channel_caption's text, which puts a space before each short name: bits 3 and 17 give " LFE
    // TBR".
    EXPECT_EQ(channel_button_text(0), "-");
    EXPECT_EQ(channel_button_text(all_channels), "All Channels");
    EXPECT_EQ(channel_button_text(0x3), " FL FR");
    EXPECT_EQ(channel_button_text(0x8 | 0x20000), " LFE TBR");
    EXPECT_EQ(channel_button_text(all_channels & ~1u), channel_caption(all_channels & ~1u));
}

TEST(OptionsRules, ChannelMenuChoicesInARow) {
    // All on, "All Channels" clears, then front left and front right are toggled on.
    uint32_t mask = all_channels;
    // Choosing the all-channels item on a full mask clears every bit rather than keeping them.
    mask = choose_channel(mask, all_channels_item);
    EXPECT_EQ(mask, 0u);
    mask = choose_channel(mask, 1u << 0);
    mask = choose_channel(mask, 1u << 1);
    EXPECT_EQ(channel_button_text(mask), " FL FR");
    // A partial mask becomes all; toggling a set bit clears it.
    EXPECT_EQ(choose_channel(mask, all_channels_item), all_channels);
    EXPECT_EQ(choose_channel(mask, 1u << 1), 1u);
    EXPECT_EQ(choose_channel(all_channels, 1u << 17), all_channels & ~(1u << 17));
}

TEST(OptionsRules, ChannelMenuPositionCountsTheSelectableItemsAboveTheChoice) {
    // "All Channels" first, then one item per channel bit; the separator is not counted.
    const struct {
        unsigned item;
        int position;
    } cases[] = {{all_channels_item, 0}, {1u << 0, 1}, {1u << 1, 2}, {1u << 2, 3}, {1u << 17, 18},
                 {0, 0},                 {5, 0}};
    // The position is the set bit's index plus one, so bit 17 is at 18. Values 0 and 5 are not
    // single channel bits and fall back to 0, like the all-channels item.
    for (const auto& c : cases) EXPECT_EQ(channel_menu_position(c.item), c.position) << "item " << c.item;
}

TEST(OptionsRules, MoveEntry) {
    const std::vector<uint32_t> start{10, 11, 12, 13, 14};
    const struct {
        int from, to;
        std::vector<uint32_t> expected;
        int selection;
    } cases[] = {
        {0, 4, {11, 12, 13, 14, 10}, 4},  // the first onto the last goes to the end
        {4, 0, {14, 10, 11, 12, 13}, 0}, {1, 3, {10, 12, 13, 11, 14}, 3},
        {3, 1, {10, 13, 11, 12, 14}, 1}, {2, 2, {10, 11, 12, 13, 14}, 2},  // onto itself: nothing changes
        {1, 5, {10, 12, 13, 14, 11}, 1},  // past the list: the selection stays at the old place
        {4, 9, {10, 11, 12, 13, 14}, 4},
    };
    // move_entry takes the entry out at from, inserts it at to, and returns the new selection. A
    // target past the end appends the entry but returns from. A source out of range changes
    // nothing and returns -1.
    for (const auto& c : cases) {
        std::vector<uint32_t> entries = start;
        EXPECT_EQ(move_entry(entries, c.from, c.to), c.selection) << c.from << " -> " << c.to;
        EXPECT_EQ(entries, c.expected) << c.from << " -> " << c.to;
    }
    std::vector<uint32_t> one{7};
    EXPECT_EQ(move_entry(one, 0, 0), 0);
    EXPECT_EQ(move_entry(one, 3, 0), -1);
    EXPECT_EQ(one, std::vector<uint32_t>{7});
}

TEST(OptionsRules, DragTargetAndInsertionMark) {
    // Hovering over the dragged entry itself or over nothing gives no target; otherwise the target
    // is the hovered index.
    EXPECT_EQ(drag_target(2, 2), -1);
    EXPECT_EQ(drag_target(-1, 2), -1);
    EXPECT_EQ(drag_target(4, 2), 4);
    const struct {
        int target, dragged, count, mark;
    } cases[] = {
        {-1, 2, 6, -1},                 // no target, no mark
        {0, 2, 6, 0},                   // above the dragged entry: before the target
        {3, 2, 6, 4},                   // below it: after the target
        {4, 0, 6, 5},   {5, 0, 6, -1},  // after the last entry: no mark
    };
    // The mark goes before a target above the dragged entry and after a target below it, so target
    // 3 under dragged 2 marks 4. A mark that would equal count, as target 5 of 6 would, becomes
    // -1.
    for (const auto& c : cases)
        EXPECT_EQ(insertion_mark(c.target, c.dragged, c.count), c.mark) << c.target << " over " << c.dragged;
}

}  // namespace
}  // namespace quenby
