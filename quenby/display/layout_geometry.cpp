/*
 * Plain arithmetic behind the renderer: colour blending and gradient lookup, the geometry of bars
 * and label bands, and per-note decisions for labels, grid lines and peak rows. compute_geometry
 * runs first, and the other helpers read its Geometry together with the settings.
 */
#include "quenby/display/layout_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quenby/analysis/notes.h"

namespace quenby {

namespace {

uint32_t channel(Colour c, int shift) { return (c >> shift) & 0xFF; }

// Floor division by 2, so -3 gives -2 where plain division gives -1; centring stays consistent
// when the bars are wider than the space.
int floor_div2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

constexpr int high_group_first = 119;

}  // namespace

// Only the three low bytes are blended, so the top byte of the result is always 0; blending 0xFF
// with 0 at t 128 gives 127.
Colour blend(Colour a, Colour b, uint32_t t) {
    Colour out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((channel(a, shift) * (256 - t) + channel(b, shift) * t) / 256) << shift;
    return out;
}

Colour gradient_color(const std::vector<uint32_t>& stops, uint32_t i, uint32_t m) {
    if (stops.empty()) return 0;
    if (m == 0) return stops[0];
    const uint32_t c = uint32_t(stops.size());
    // p is the position in 256ths of a stop interval. With 3 stops, i 1 and m 4, p is 128,
    // half-way from stop 0 to stop 1; i equal to m lands exactly on the last stop.
    const uint32_t p = ((c - 1) * i * 256) / m;
    const uint32_t at = std::min(p / 256, c - 1);
    if (p % 256 == 0 || at + 1 >= c) return stops[at];
    return blend(stops[at], stops[at + 1], p % 256);
}

KeyColours key_colours(const SpectrumBlock& s) {
    KeyColours k;
    k.white = (s.flags & use_white_key_color) ? s.white_key_color : s.background_color;
    k.black = (s.flags & use_black_key_color) ? s.black_key_color : s.background_color;
    k.mix = blend(k.white, k.black, 128);
    return k;
}

Colour label_shade(const SpectrumBlock& s, int j) {
    // j from 0 to 4 gives t values of 0, 42, 85, 128 and 170.
    return blend(s.text_color, s.background_color, uint32_t(256 * j / 6));
}

int round_half_up(float value) { return int(std::floor(double(value) + 0.5)); }

int label_category(int w, int r, const TextWidth& width) {
    // k is the room for a label: two bar widths, minus the neighbouring note's long label, minus
    // one pixel.
    const int k = 2 * w - width(label_text(note_label(r - 1))) - 1;
    if (width(label_text(note_label(r))) < k) return 5;
    if (width(label_text(note_label(r), false)) < k) return 4;
    return width(label_text(note_label(r - 2), false)) >= k ? 10 : 6;
}

Geometry compute_geometry(const SpectrumSettings& s, int cw, int ch, int lw, int th, const TextWidth& width) {
    Geometry g;
    g.client_width = cw;
    g.client_height = ch;
    g.label_width = lw;
    g.text_height = th;
    g.side = lw + 2;
    const int sides = ((s.flags & left_labels) ? 1 : 0) + ((s.flags & right_labels) ? 1 : 0);
    g.available = cw - g.side * sides;
    g.notes = s.note_last - s.note_first + 1;
    // The n bars take w × n − 1 pixels, so w divides available + 1. For example, 600 pixels and 88
    // notes give w 6, T 527 and a centring offset of 36.
    g.bar_width = std::max((g.available + 1) / g.notes, 2);
    g.total = g.bar_width * g.notes - 1;
    g.left = floor_div2(g.available - g.total) + ((s.flags & left_labels) ? g.side : 0);
    g.right = g.left + g.total;
    const int m = floor_div2(ch - 2 * th);
    // The label band is capped by the text height and by half of what two text rows leave; below
    // one pixel there are no labels.
    const int lh = std::min(th, m);
    g.label_height = lh < 1 ? 0 : lh;
    g.bottom = ch - ((s.flags & bottom_labels) ? g.label_height + 1 : 0);
    g.top = std::min((s.flags & top_labels) ? g.label_height : 0, g.bottom - 2);
    g.height = g.bottom - g.top;
    g.pixels_per_db = float(g.bottom - g.label_height) / float(s.amplitude_max - s.amplitude_min);
    g.spacing = ((s.flags & bar_spacing) && g.bar_width > 5) ? 1 : 0;
    g.bar_image_width = g.bar_width - 1 - 2 * g.spacing;
    if (s.flags & (top_labels | bottom_labels)) {
        g.category_low = label_category(g.bar_width, 49, width);
        g.category_high = label_category(g.bar_width, 121, width);
    }
    return g;
}

std::vector<DbLabel> db_labels(const SpectrumBlock& s, const Geometry& g) {
    std::vector<DbLabel> out;
    for (int v = s.amplitude_max; v >= s.amplitude_min; v -= 10) {
        const int offset = round_half_up(float(v - s.amplitude_min) * g.pixels_per_db);
        char text[16];
        std::snprintf(text, sizeof text, v >= 0 ? " %ddB" : "%ddB", v);
        out.push_back(DbLabel{v, g.bottom - (g.text_height + 1) / 2 - offset, text});
    }
    return out;
}

NoteLabelPlacement note_label_placement(const Geometry& g, int k, int n) {
    NoteLabelPlacement p;
    const NoteLabel label = note_label(n);
    int m = 1;
    // Indices divisible by 12 always get m 1 (long form, shade 0). Otherwise sharps add 4, so
    // category 6 gives the other notes m 6 (short form, shade 3) and hides sharps at 10.
    if (n % 12 != 0) m = (n < high_group_first ? g.category_low : g.category_high) + (is_sharp(label) ? 4 : 0);
    if (m >= 10) return p;
    p.drawn = true;
    p.long_form = (m % 2) == 1;
    p.shade = m / 2;
    p.x = g.left + g.bar_width / 2 + k * g.bar_width;
    return p;
}

std::vector<int> grid_line_offsets(const SpectrumBlock& s, const Geometry& g) {
    std::vector<int> out;
    const int range = s.amplitude_max - s.amplitude_min;
    // Lines fall every 10 dB from the full range downward, excluding 0; a range of 60 gives
    // offsets for 60, 50, and so on down to 10.
    const int count = (range - 1) / 10 + 1;
    for (int i = 0, d = range; i < count; ++i, d -= 10) out.push_back(round_half_up(float(d) * g.pixels_per_db));
    return out;
}

Colour fill_style_colour(const SpectrumSettings& s, const Geometry& g, int k, int h) {
    const std::vector<uint32_t>& stops = *s.bar_colors;
    // Style 3 picks its colour by the note's position across the bars; other styles use g.height −
    // h, so an h equal to the height takes the first stop.
    if (s.bar_style == 3) return gradient_color(stops, uint32_t(k), uint32_t(g.notes - 1));
    return gradient_color(stops, uint32_t(g.height - h), uint32_t(g.height - 1));
}

int peak_image_row(int bar_style, int height, int p) {
    switch (bar_style) {
        case 0:
        case 4: return height - 1 - p;
        case 3: return -1;
        default: return p;
    }
}

}  // namespace quenby
