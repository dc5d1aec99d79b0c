/*
 * Window-free rules behind the options dialog: spinner ranges derived from the partner value in a
 * SpectrumBlock, clamping of stored values into the dialog's ranges, spinner step scaling, the FFT
 * size stepping by powers of two, the check-box-to-flag mapping, the channel button and menu
 * logic, and reordering of the colour list with its drag mark. Each function answers from its
 * arguments alone, except keep_within_dialog_ranges, which writes the block it is given.
 */
#include "quenby/display/options_rules.h"

#include <algorithm>

#include "quenby/display/resource.h"

namespace quenby {

namespace {
constexpr int highest_note = 141;
constexpr int lowest_amplitude = -80, highest_amplitude = 80;
constexpr int8_t smallest_fft_log2 = 10, largest_fft_log2 = 15;
}  // namespace

// Each range leaves room for its partner: with note_last 60, note_first may go from 0 to 48, and
// with amplitude_max 0, amplitude_min may go from -80 to -10.
SpinRange note_first_range(const SpectrumBlock& s) { return {0, s.note_last - 12}; }
SpinRange note_last_range(const SpectrumBlock& s) { return {s.note_first + 12, highest_note}; }
SpinRange amplitude_min_range(const SpectrumBlock& s) { return {lowest_amplitude, s.amplitude_max - 10}; }
SpinRange amplitude_max_range(const SpectrumBlock& s) { return {s.amplitude_min + 10, highest_amplitude}; }

namespace {
// Compares in int because the ranges are int; every range used here fits uint16_t, so the cast
// back keeps the clamped value.
uint16_t within(uint16_t value, SpinRange range) { return uint16_t(std::clamp(int(value), range.low, range.high)); }
}  // namespace

bool keep_within_dialog_ranges(SpectrumBlock& s) {
    // Only a change of the interval is reported; hold time and gravity are clamped without a
    // report.
    const uint16_t interval = s.interval;
    s.interval = within(s.interval, interval_range);
    s.peak_hold_time = within(s.peak_hold_time, hold_time_range);
    s.peak_gravity = within(s.peak_gravity, gravity_range);
    return s.interval != interval;
}

int spin_delta(int spinner_id, int delta) {
    switch (spinner_id) {
        case IDC_AMPLITUDE_MIN_SPIN:
        case IDC_AMPLITUDE_MAX_SPIN:
        // A click of +1 on these spinners becomes +10, on any other spinner it stays +1.
        case IDC_HOLD_TIME_SPIN: return delta * 10;
        default: return delta;
    }
}

FftStep fft_step(int8_t fft_size_log2, int position, int delta) {
    // Example: at exponent 12 with a click of +1 the exponent becomes 13 and delta is 8192 -
    // position, so the spinner lands on 8192; at 15 another +1 stays at 15 and changed is false.
    const int log2 = std::clamp(fft_size_log2 + delta, int(smallest_fft_log2), int(largest_fft_log2));
    return {int8_t(log2), (1 << log2) - position, log2 != fft_size_log2};
}

uint32_t check_box_flag(int id) {
    // The boxes follow the flag bits from left_labels (bit 2) to use_peak_color (bit 14).
    if (id < IDC_LEFT_LABELS || id > IDC_USE_PEAK_COLOR) return 0;
    // Each id after IDC_LEFT_LABELS takes the next higher bit, so IDC_LEFT_LABELS + 3 gives
    // left_labels << 3.
    return uint32_t(left_labels) << (id - IDC_LEFT_LABELS);
}

std::string channel_button_text(uint32_t mask) {
    if (mask == 0) return "-";
    if (mask == all_channels) return "All Channels";
    return channel_caption(mask);
}

uint32_t choose_channel(uint32_t mask, unsigned item) {
    // A full mask becomes 0 and any partial mask, including 0, becomes full.
    if (item == all_channels_item) return mask == all_channels ? 0 : all_channels;
    // The XOR flips the item's bit, and the mask drops any bit outside all_channels.
    return (mask ^ item) & all_channels;
}

int channel_menu_position(unsigned item) {
    // Only a single-bit item is a channel; 0, All Channels and any multi-bit value answer 0.
    // Example: item 8 is bit 3, so its position is 4.
    if (item == all_channels_item || item == 0 || (item & (item - 1)) != 0) return 0;
    int bit = 0;
    while ((item >> bit) != 1u) ++bit;
    return 1 + bit;
}

int move_entry(std::vector<uint32_t>& entries, int from, int to) {
    const int count = int(entries.size());
    if (from < 0 || from >= count) return -1;
    // A target past the end moves the entry to the last place. With 4 entries, from 1 to 3 rotates
    // 1..3 left and the entry lands at 3; from 3 to 0 rotates 0..3 right and it lands at 0.
    const int place = std::min(to, count - 1);
    if (place > from)
        std::rotate(entries.begin() + from, entries.begin() + from + 1, entries.begin() + place + 1);
    else if (place < from)
        std::rotate(entries.begin() + place, entries.begin() + from, entries.begin() + from + 1);
    return to < count ? to : std::min(from, count - 1);
}

int drag_target(int item, int dragged) { return item == dragged ? -1 : item; }

int insertion_mark(int target, int dragged, int count) {
    if (target < 0) return -1;
    // A target after the dragged entry puts the mark after it. With 5 entries, dragging 1 over 4
    // gives mark 5, which lies past the list and so answers -1.
    const int mark = target > dragged ? target + 1 : target;
    return mark < count ? mark : -1;
}

}  // namespace quenby
