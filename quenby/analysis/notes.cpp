/*
 * Turns note indices into labels, frequencies and the tooltip text that joins them. note_label
 * splits an index into a name from the twelve-entry table and an octave. label_text reads the
 * label back, skipping zero bytes. note_frequency and frequency_text give the pitch and its
 * four-digit text. note_tooltip_text runs that work under ExtendedPrecision, so the long double
 * steps keep 64 mantissa bits.
 */
#include "quenby/analysis/notes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "quenby/analysis/constants.h"
#include "quenby/analysis/extended_precision.h"

namespace quenby {

namespace {
constexpr const char* note_names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}

NoteLabel note_label(int index) {
    const char* name = note_names[index % 12];
    const int octave = index / 12;
    // Index 129 gives name "A" and octave 10, so {'A', '\0', '1', '0'}, read back as "A10".
    return NoteLabel{name[0], name[1], octave >= 10 ? '1' : '\0', char('0' + octave % 10)};
}

std::string label_text(const NoteLabel& label, bool long_form) {
    std::string out;
    // The short form reads only the two name bytes.
    for (size_t i = 0; i < (long_form ? label.size() : 2); ++i)
        if (label[i]) out += label[i];
    return out;
}

long double note_frequency(const SpectrumBlock& settings, int n) {
    const int steps = n - a4_note - settings.transpose;
    long double power = 1.0L;
    for (int i = std::abs(steps); i > 0; --i) power *= semitone_ratio;
    return steps >= 0 ? settings.pitch_a4 * power : settings.pitch_a4 / power;
}

std::string frequency_text(long double frequency) {
    auto round_half_up = [](long double f) { return std::floor(f + 0.5L); };
    long double v = round_half_up(frequency);
    int decimals = 0;
    // 440 rounds to 440, below 1000, so one pass gives 4400 and "440.0". At most three passes: 0.5
    // goes 1, 5, 50, 500, padded to "0500" and pointed as "0.500".
    while (v < 1000 && decimals < 3) {
        frequency *= 10;
        ++decimals;
        v = round_half_up(frequency);
    }
    char digits[64];
    // The zero padding keeps at least one digit in front of the inserted point.
    std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(v));
    std::string out = digits;
    if (decimals > 0) out.insert(out.size() - size_t(decimals), 1, '.');
    return out;
}

std::string note_tooltip_text(const SpectrumBlock& settings, int n) {
    const ExtendedPrecision precision;
    return label_text(note_label(n)) + "\r\n" + frequency_text(note_frequency(settings, n)) + " Hz";
}

}  // namespace quenby
