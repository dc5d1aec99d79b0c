/*
 * Implements the settings blob and its clamps. load_settings starts from preset 2's fixed block
 * and overlays as many block bytes as the blob declares. It then clamps them and reads the bar
 * colours and, with custom_font, a font prefix. save_settings writes the same layout with a
 * declared block size of 44 and exactly bar_color_count colours.
 */
#include "quenby/settings/spectrum_settings.h"

#include <algorithm>
#include <cstring>

#include "quenby/settings/presets.h"

namespace quenby {

namespace {

// Compares against int bounds, e.g. an int8_t of 9 clamped to 10..15 becomes 10.
template <class T>
T clamp_to(T value, int low, int high) {
    if (value < low) return T(low);
    if (value > high) return T(high);
    return value;
}

}  // namespace

std::string channel_caption(uint32_t mask) {
    std::string out;
    // Bits above the 18 named channels are ignored; mask 0x5 gives " FL FC".
    for (size_t bit = 0; bit < channel_names.size(); ++bit) {
        if (mask & (1u << bit)) {
            out += ' ';
            out += channel_names[bit].short_name;
        }
    }
    return out;
}

void clamp_block(SpectrumBlock& b) {
    // Capping note_first at 129 keeps note_first + 12 within the 141 ceiling, e.g. a first of 135
    // becomes 129 and a last of 130 is then raised to 141.
    b.note_first = std::min<uint8_t>(b.note_first, 129);
    if (b.note_last < b.note_first + 12)
        b.note_last = uint8_t(b.note_first + 12);
    else if (b.note_last > 141)
        b.note_last = 141;
    // bar_color_count sizes the colour vector that load_settings reads, so at least one entry is
    // kept.
    if (b.bar_color_count == 0) b.bar_color_count = 1;
    if (b.bar_style >= 6) b.bar_style = 0;
    // The top first: the bottom's bound depends on the clamped top.
    b.amplitude_max = clamp_to(b.amplitude_max, -70, 80);
    // E.g. a max of 100 becomes 80, and then a min of 75 is lowered to 70.
    if (b.amplitude_min < -80)
        b.amplitude_min = -80;
    else if (b.amplitude_min > b.amplitude_max - 10)
        b.amplitude_min = int8_t(b.amplitude_max - 10);
    b.fft_size_log2 = clamp_to(b.fft_size_log2, 10, 15);
    b.transpose = clamp_to(b.transpose, -12, 12);
    b.pitch_a4 = clamp_to(b.pitch_a4, 220, 880);
    b.channel_mask &= all_channels;
}

size_t font_face_length(const FontBlock& font) {
    // Scans at most 65 bytes after the 10-byte header, and answers 65 when no zero lies within
    // them.
    const uint8_t* face = font.data() + font_face_offset;
    const size_t room = font_length_limit - font_face_offset;
    return size_t(std::find(face, face + room, uint8_t(0)) - face);
}

bool load_settings(SpectrumSettings& settings, orvex::stream_reader& reader, SettingsOwner* owner) {
    orvex::abort_callback& abort = orvex::abort_never();
    uint8_t size_bytes[4] = {};
    // A stream that yields nothing counts as no data, and settings and owner stay untouched.
    if (reader.read(size_bytes, sizeof size_bytes, abort) == 0) return false;
    // Only the low 16 bits count; missing high bytes stay zero.
    const size_t block_size = size_t(size_bytes[0]) | size_t(size_bytes[1]) << 8;

    uint8_t block[fixed_block_size];
    std::memcpy(block, default_fixed_block().data(), fixed_block_size);
    // A shorter block, e.g. block_size 20, overwrites only the first 20 bytes, and a short stream
    // does the same; the remaining bytes keep preset 2's values.
    reader.read(block, std::min(block_size, fixed_block_size), abort);
    if (block_size > fixed_block_size) reader.skip(block_size - fixed_block_size, abort);
    SpectrumBlock fixed;
    std::memcpy(&fixed, block, fixed_block_size);
    clamp_block(fixed);
    // Assigns only the SpectrumBlock base, leaving bar_colors and font to the steps below.
    static_cast<SpectrumBlock&>(settings) = fixed;

    // From here loaded() is true; colours a short read misses stay 0.
    std::vector<uint32_t>& colors = settings.bar_colors.emplace();
    colors.assign(settings.bar_color_count, 0);
    reader.read(colors.data(), colors.size() * sizeof(uint32_t), abort);

    if (settings.has(custom_font)) {
        // Zeroing first keeps the face name terminated when fewer bytes arrive, and the cap of 75
        // leaves the last of the 76 bytes zero.
        settings.font.fill(0);
        uint8_t length = 0;
        reader.read(&length, 1, abort);
        reader.read(settings.font.data(), std::min<size_t>(length, font_length_limit), abort);
    }

    // The owner is told only after every part has been read.
    if (owner) owner->reapply_settings();
    return true;
}

void save_settings(const SpectrumSettings& settings, orvex::stream_writer& writer) {
    // A never-loaded record writes nothing, so settings_blob then answers an empty vector.
    if (!settings.bar_colors) return;
    orvex::abort_callback& abort = orvex::abort_never();
    writer.write_lendian<uint32_t>(uint32_t(fixed_block_size), abort);
    const SpectrumBlock& fixed = settings;
    writer.write(&fixed, fixed_block_size, abort);
    // Exactly bar_color_count entries, so the blob always reads back as written.
    const std::vector<uint32_t>& colors = *settings.bar_colors;
    const size_t stored = std::min<size_t>(colors.size(), settings.bar_color_count);
    writer.write(colors.data(), stored * sizeof(uint32_t), abort);
    for (size_t i = stored; i < settings.bar_color_count; ++i) writer.write_lendian<uint32_t>(0, abort);
    if (settings.has(custom_font)) {
        // Only the 10-byte header and the face name are written, without its terminator, e.g. a
        // 5-character face gives a length of 15. Loading zero-fills the font first, which restores
        // the terminator.
        const uint8_t length = uint8_t(font_face_offset + font_face_length(settings.font));
        writer.write(&length, 1, abort);
        writer.write(settings.font.data(), length, abort);
    }
}

std::vector<uint8_t> settings_blob(const SpectrumSettings& settings) {
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer writer(out);
    save_settings(settings, writer);
    return out;
}

}  // namespace quenby
