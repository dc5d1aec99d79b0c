#pragma once
// The settings of one spectrum view and their serialized form, the settings blob.
//
// Blob: u32 block_size (44 when written), the 44-byte fixed block, block_size - 44 bytes
// skipped, 4 bytes per bar colour, then only with custom_font a length byte and that many
// bytes of the font description. All values little-endian.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/streams.h"

namespace quenby {

// Bits of SpectrumBlock::flags. Bits 15-31 have no meaning but are kept.
enum SpectrumFlag : uint32_t {
    edge = 0x3,  // a 2-bit value: 0 none, 1 sunken, 2 gray, 3 acts as sunken
    left_labels = 0x4,
    right_labels = 0x8,
    top_labels = 0x10,
    bottom_labels = 0x20,
    horizontal_gridlines = 0x40,
    vertical_gridlines = 0x80,
    bar_spacing = 0x100,
    peaks = 0x200,
    tooltips = 0x400,
    custom_font = 0x800,
    use_white_key_color = 0x1000,
    use_black_key_color = 0x2000,
    use_peak_color = 0x4000,
};

struct SpectrumFlagName {
    SpectrumFlag flag;
    const char* name;
};
inline constexpr std::array<SpectrumFlagName, 14> spectrum_flag_names{{
    {edge, "edge"},
    {left_labels, "left_labels"},
    {right_labels, "right_labels"},
    {top_labels, "top_labels"},
    {bottom_labels, "bottom_labels"},
    {horizontal_gridlines, "horizontal_gridlines"},
    {vertical_gridlines, "vertical_gridlines"},
    {bar_spacing, "bar_spacing"},
    {peaks, "peaks"},
    {tooltips, "tooltips"},
    {custom_font, "custom_font"},
    {use_white_key_color, "use_white_key_color"},
    {use_black_key_color, "use_black_key_color"},
    {use_peak_color, "use_peak_color"},
}};

inline constexpr std::array<const char*, 3> edge_names{"None", "Sunken", "Gray"};
inline constexpr std::array<const char*, 6> bar_style_names{"Vertical A",   "Vertical B",   "Vertical C",
                                                            "Horizontal A", "Horizontal B", "Horizontal C"};

// Speaker bits of channel_mask, in the order of the Windows speaker mask.
struct ChannelName {
    const char* name;
    const char* short_name;
};
inline constexpr std::array<ChannelName, 18> channel_names{{
    {"Front Left", "FL"},
    {"Front Right", "FR"},
    {"Front Center", "FC"},
    {"Low Frequency", "LFE"},
    {"Back Left", "BL"},
    {"Back Right", "BR"},
    {"Front Left of Center", "FLC"},
    {"Front Right of Center", "FRC"},
    {"Back Center", "BC"},
    {"Side Left", "SL"},
    {"Side Right", "SR"},
    {"Top Center", "TC"},
    {"Top Front Left", "TFL"},
    {"Top Front Center", "TFC"},
    {"Top Front Right", "TFR"},
    {"Top Back Left", "TBL"},
    {"Top Back Center", "TBC"},
    {"Top Back Right", "TBR"},
}};
inline constexpr uint32_t all_channels = 0x3FFFF;

// The short names of the channels in `mask`, each preceded by one blank (" FL FR").
std::string channel_caption(uint32_t mask);

// The fixed block, laid out exactly as stored (little-endian hosts copy it as is).
struct SpectrumBlock {
    uint32_t flags;
    uint8_t note_first;
    uint8_t note_last;
    uint8_t bar_color_count;
    uint8_t bar_style;
    int8_t amplitude_min;
    int8_t amplitude_max;
    int8_t fft_size_log2;
    int8_t transpose;
    uint16_t peak_hold_time;
    uint16_t peak_gravity;
    uint16_t pitch_a4;
    uint16_t interval;
    uint32_t channel_mask;
    uint32_t text_color;
    uint32_t background_color;
    uint32_t white_key_color;
    uint32_t black_key_color;
    uint32_t peak_color;
};
static_assert(std::endian::native == std::endian::little, "the fixed block is copied byte for byte");
static_assert(sizeof(SpectrumBlock) == 44);
static_assert(offsetof(SpectrumBlock, note_first) == 4 && offsetof(SpectrumBlock, amplitude_min) == 8 &&
              offsetof(SpectrumBlock, peak_hold_time) == 12 && offsetof(SpectrumBlock, channel_mask) == 20 &&
              offsetof(SpectrumBlock, peak_color) == 40);

inline constexpr size_t fixed_block_size = sizeof(SpectrumBlock);
inline constexpr size_t font_size = 76;
inline constexpr size_t font_face_offset = 10;
// The longest font prefix a blob carries: the face name plus its terminator always fit.
inline constexpr size_t font_length_limit = 75;

// The host's font description (t_font_description), kept opaque so settings stay portable.
using FontBlock = std::array<uint8_t, font_size>;

struct SpectrumSettings : SpectrumBlock {
    // Absent until the first load that delivers data: such a record has never been loaded.
    std::optional<std::vector<uint32_t>> bar_colors;
    FontBlock font{};

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    uint32_t edge_style() const { return flags & edge; }
    bool loaded() const { return bar_colors.has_value(); }
};

// Told after every load that delivered data, so the view re-applies its settings.
class SettingsOwner {
public:
    virtual void reapply_settings() = 0;

protected:
    ~SettingsOwner() = default;
};

// Reads a blob over `settings` with the defaults of preset 2 and the clamps. Never fails on
// short or odd data; errors raised by the stream itself pass to the caller. Answers whether
// any data arrived (an empty blob changes nothing and tells nobody).
bool load_settings(SpectrumSettings& settings, orvex::stream_reader& reader, SettingsOwner* owner = nullptr);

// Writes the blob; a record that was never loaded writes nothing.
void save_settings(const SpectrumSettings& settings, orvex::stream_writer& writer);

// The blob as bytes (empty for a record never loaded).
std::vector<uint8_t> settings_blob(const SpectrumSettings& settings);

// Applies the load clamps to the fixed block, in their fixed order.
void clamp_block(SpectrumBlock& block);

// Length of the zero-terminated face name inside the font block, never past the limit.
size_t font_face_length(const FontBlock& font);

}  // namespace quenby
