#pragma once
// The options dialog's rules that need no window: spinner ranges that follow their partner,
// spinner steps, the flag behind each check box, the channel button and menu, and the
// reordering of the colour list. The dialog applies them to its controls.
#include <cstdint>
#include <string>
#include <vector>

#include "quenby/settings/spectrum_settings.h"

namespace quenby {

struct SpinRange {
    int low;
    int high;
    bool operator==(const SpinRange&) const = default;
};

// The notes stay at least 12 apart, the amplitudes at least 10 dB.
SpinRange note_first_range(const SpectrumBlock& settings);
SpinRange note_last_range(const SpectrumBlock& settings);
SpinRange amplitude_min_range(const SpectrumBlock& settings);
SpinRange amplitude_max_range(const SpectrumBlock& settings);

// The dialog's ranges of the values that the loader keeps as stored.
inline constexpr SpinRange interval_range{10, 500};
inline constexpr SpinRange hold_time_range{0, 60000};
inline constexpr SpinRange gravity_range{0, 10000};
// Brings interval, hold time and gravity within those ranges, so that what the dialog shows
// is what is in force. Answers whether the interval changed.
bool keep_within_dialog_ranges(SpectrumBlock& settings);

// The step of a spinner click: tenfold for the amplitudes and the hold time.
int spin_delta(int spinner_id, int delta);

// The FFT spinner moves by powers of two: the size exponent changes by the step within 10 to
// 15, and the spinner's step is rewritten to land on the new size.
struct FftStep {
    int8_t fft_size_log2;
    int delta;
    bool changed;
};
FftStep fft_step(int8_t fft_size_log2, int position, int delta);

// The flag behind check box 21 to 33; 0 for any other control.
uint32_t check_box_flag(int id);

// "-" for no channel, "All Channels" for all, otherwise the short names.
std::string channel_button_text(uint32_t channel_mask);

// The channel menu: "&All Channels" (item 3) clears a full mask and fills any other; a
// channel item (2 to the channel's bit) toggles its bit.
inline constexpr unsigned all_channels_item = 3;
uint32_t choose_channel(uint32_t channel_mask, unsigned item);
// Where a chosen item stands among the menu's selectable items ("All Channels" first, then the
// channels by bit): how many steps down from the top reach it again.
int channel_menu_position(unsigned item);

// Moves entry `from` to position `to`, the entries between shifting by one. Answers the entry
// to select afterwards: `to`, or min(from, count - 1) when `to` lies past the list.
int move_entry(std::vector<uint32_t>& entries, int from, int to);

// The drag target under the cursor: the entry, or -1 for the dragged entry itself or none.
int drag_target(int item_under_cursor, int dragged);
// The entry the insertion mark is drawn before, -1 for no mark.
int insertion_mark(int target, int dragged, int count);

}  // namespace quenby
