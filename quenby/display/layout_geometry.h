#pragma once
// What the renderer works out from numbers alone: the bars rectangle, bar width, label rows,
// pixels per dB, label densities, colours of the gradient and keys, and which label or line
// goes where. The Win32 half measures text and does the fills and copies these describe.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quenby/settings/spectrum_settings.h"

namespace quenby {

using Colour = uint32_t;  // 0x00BBGGRR

// Each channel (a × (256 − t) + b × t) / 256, truncated; t from 0 to 256.
Colour blend(Colour a, Colour b, uint32_t t);
// Position i of m along the stops (m 0 gives the first stop).
Colour gradient_color(const std::vector<uint32_t>& stops, uint32_t i, uint32_t m);

struct KeyColours {
    Colour white;  // E
    Colour black;  // F
    Colour mix;    // G, half-way between them
};
KeyColours key_colours(const SpectrumBlock& settings);
// Label shade j (0 to 4): the text colour blended towards the background by j sixths.
Colour label_shade(const SpectrumBlock& settings, int j);

// Nearest integer, exact halves upward (grid lines and dB labels).
int round_half_up(float value);

// Measures the width of a text in the label font.
using TextWidth = std::function<int(std::string_view)>;

// Label density of a group of notes: 5 every label long, 4 Cs long and the rest short,
// 6 Cs long and the other white keys short, 10 only the Cs.
int label_category(int bar_width, int representative_sharp, const TextWidth& width);

struct Geometry {
    int client_width = 0, client_height = 0;
    int label_width = 0, text_height = 0;  // of "-40dB"
    int side = 0;                          // column beside the bars for each enabled side
    int available = 0;                     // client width minus the side columns
    int notes = 0;                         // n
    int bar_width = 0;                     // w, at least 2
    int total = 0;                         // T = w × n − 1
    int left = 0, top = 0, right = 0, bottom = 0;
    int height = 0;        // H = bottom − top
    int label_height = 0;  // lh
    float pixels_per_db = 0;
    int spacing = 0;          // u
    int bar_image_width = 0;  // bw = w − 1 − 2u
    int category_low = 0;     // label density below note 119
    int category_high = 0;    // from note 119 up
};

// Layout steps of the renderer from the client size and the measured "-40dB".
Geometry compute_geometry(const SpectrumSettings& settings, int client_width, int client_height, int label_width,
                          int text_height, const TextWidth& width);

struct DbLabel {
    int value;         // dB
    int y;             // top of the text
    std::string text;  // "-10dB", " 0dB"
};
// One entry per dB label from amplitude_max down in steps of 10 while at or above
// amplitude_min. Drawn right-aligned at left − 1 and left-aligned at right + 1.
std::vector<DbLabel> db_labels(const SpectrumBlock& settings, const Geometry& g);

struct NoteLabelPlacement {
    bool drawn = false;
    bool long_form = false;
    int shade = 0;
    int x = 0;  // horizontal centre
};
// The label of the k-th shown note (note index n).
NoteLabelPlacement note_label_placement(const Geometry& g, int k, int n);

// Offsets above the bottom of the horizontal grid lines (a zero offset draws nothing).
std::vector<int> grid_line_offsets(const SpectrumBlock& settings, const Geometry& g);

// Left edge of the bar of the k-th shown note (after spacing) and of its slot.
inline int bar_x(const Geometry& g, int k) { return g.left + g.spacing + k * g.bar_width; }
inline int slot_x(const Geometry& g, int k) { return g.left + k * g.bar_width; }
// Gap column after the k-th shown note.
inline int gap_x(const Geometry& g, int k) { return g.left + (g.bar_width - 1) + k * g.bar_width; }

// Colour of one bar of the fill styles (3 and 4); other styles copy from the bar image.
Colour fill_style_colour(const SpectrumSettings& settings, const Geometry& g, int k, int h);

// Bar image row a peak of offset p copies, by style; −1 for the fill style 3.
int peak_image_row(int bar_style, int height, int p);

}  // namespace quenby
