#pragma once
// Per-note records, note labels and note frequencies. Note index 0 is C0, 12n is Cn and 57 is
// A4; a view keeps 143 slots (0 to 142).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "quenby/settings/spectrum_settings.h"

namespace quenby {

inline constexpr int note_count = 143;
inline constexpr int a4_note = 57;
inline constexpr float floor_level = -100.0f;

// Bytes 0-1 the note name ("C" and a zero byte, or "C#"), byte 2 '1' for octaves 10 and 11,
// byte 3 the last digit of the octave. Reading skips zero bytes.
using NoteLabel = std::array<char, 4>;

struct NoteRecord {
    float level;   // dB
    float peak;    // dB
    int32_t hold;  // ms of hold left; negative while the peak falls
    NoteLabel label;
};

NoteLabel note_label(int index);
// "C0", "A4", "C10", "A#11"; the short form is the bare note name.
std::string label_text(const NoteLabel& label, bool long_form = true);
inline bool is_sharp(const NoteLabel& label) { return label[1] == '#'; }

// Centre frequency of note n in Hz: pitch_a4 times the semitone ratio raised to
// |n - 57 - transpose| (its reciprocal below A4), by repeated multiplication.
long double note_frequency(const SpectrumBlock& settings, int n);

// Four significant digits with the point placed for them: 440 -> "440.0", 27.5 -> "27.50",
// 1000 or more without a point.
std::string frequency_text(long double frequency);

// The tooltip of a note: its long label, a line break and its frequency ("A4\r\n440.0 Hz").
std::string note_tooltip_text(const SpectrumBlock& settings, int n);

}  // namespace quenby
