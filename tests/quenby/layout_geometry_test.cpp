// The renderer's geometry and colours against worked examples computed by hand.
#include <gtest/gtest.h>

#include <string>

#include "quenby/display/layout_geometry.h"
#include "quenby/settings/presets.h"

namespace quenby {
namespace {

// A monospaced stand-in for the label font: 6 pixels per character.
int mono(std::string_view text) { return int(text.size()) * 6; }

class LayoutGeometry : public ::testing::Test {
protected:
    // Preset 1 is the baseline every case edits; tests below show it sets bar_spacing and spans 60
    // dB.
    LayoutGeometry() { load_preset(s, 1); }
    // lw and th default to 30 and 13; widths of text come from mono, 6 pixels per character.
    Geometry at(int width, int height, int lw = 30, int th = 13) {
        return compute_geometry(s, width, height, lw, th, mono);
    }
    // Clears all four label flags before setting the chosen ones, so a case sees only the rows it
    // names.
    void only(uint32_t label_flags) {
        s.flags = (s.flags & ~uint32_t(left_labels | right_labels | top_labels | bottom_labels)) | label_flags;
    }
    SpectrumSettings s{};
};

TEST_F(LayoutGeometry, EightyEightNotesBesideRightLabels) {
    only(right_labels);
    // Right labels take side 32 (lw + 2), leaving 900 − 32 = 868; 88 bars of 9 pixels total 88 × 9
    // − 1 = 791, and (868 − 791) / 2 = 38.5 rounds down to left 38, so right is 38 + 791 = 829.
    const Geometry g = at(900, 300);
    EXPECT_EQ(g.side, 32);
    EXPECT_EQ(g.available, 868);
    EXPECT_EQ(g.notes, 88);
    EXPECT_EQ(g.bar_width, 9);
    EXPECT_EQ(g.total, 791);
    EXPECT_EQ(g.left, 38);
    EXPECT_EQ(g.right, 829);
    // Both sides: the bars start one side column in.
    only(left_labels | right_labels);
    const Geometry both = at(900, 300);
    EXPECT_EQ(both.available, 836);
    EXPECT_EQ(both.bar_width, 9);
    // Both sides leave 900 − 64 = 836, and the spare (836 − 791) / 2 = 22 goes after the left
    // column.
    EXPECT_EQ(both.left, 32 + (836 - 791) / 2);
}

TEST_F(LayoutGeometry, NarrowWindowsKeepTwoPixelBarsCentred) {
    only(0);
    struct Case {
        int width, left;
    } cases[] = {{100, -38}, {175, 0}, {20, -78}, {1, -87}};
    for (const Case& c : cases) {
        const Geometry g = at(c.width, 200);
        EXPECT_EQ(g.bar_width, 2) << c.width;
        EXPECT_EQ(g.total, 175);
        EXPECT_EQ(g.left, c.left) << c.width;
        // Centred: the overhang differs by at most one pixel between the sides.
        EXPECT_LE(std::abs((g.left) - (c.width - g.right - 1)), 1) << c.width;
    }
}

TEST_F(LayoutGeometry, LabelRowsAndScale) {
    struct Case {
        uint32_t labels;
        int height, lh, top, bottom;
    } cases[] = {
        {top_labels | bottom_labels, 300, 13, 13, 286},
        {bottom_labels, 300, 13, 0, 286},
        {top_labels, 300, 13, 13, 300},
        {0, 300, 13, 0, 300},
        {bottom_labels, 30, 2, 0, 27},  // (30 − 26) / 2 = 2 < th
        {bottom_labels, 27, 0, 0, 26},  // no room: lh 0, the bottom row still kept
        {top_labels | bottom_labels, 3, 0, 0, 2},
        {top_labels, 1, 0, -1, 1},  // top kept two rows above the bottom
    };
    for (const Case& c : cases) {
        only(c.labels);
        const Geometry g = at(500, c.height);
        EXPECT_EQ(g.label_height, c.lh) << c.labels << " " << c.height;
        EXPECT_EQ(g.top, c.top) << c.labels << " " << c.height;
        EXPECT_EQ(g.bottom, c.bottom) << c.labels << " " << c.height;
        EXPECT_EQ(g.height, c.bottom - c.top);
        // Pixels per dB divide (bottom − label_height) by preset 1's 60 dB span, e.g. (286 − 13) /
        // 60 with both rows.
        EXPECT_FLOAT_EQ(g.pixels_per_db, float(c.bottom - c.lh) / 60.0f);
    }
}

TEST_F(LayoutGeometry, DbLabelsAndGridLinesFollowTheRange) {
    only(right_labels);
    s.amplitude_min = -60;
    s.amplitude_max = 0;
    // Only right labels: no bottom row, so bottom is 313 and 313 − 13 = 300 pixels cover 60 dB.
    Geometry g = at(900, 313);  // bottom − lh = 300: 5 px/dB
    ASSERT_FLOAT_EQ(g.pixels_per_db, 5.0f);
    std::vector<DbLabel> labels = db_labels(s, g);
    ASSERT_EQ(labels.size(), 7u);
    // Labels start at amplitude_max and step 10 dB down to amplitude_min; a label without a minus
    // sign is padded with a space.
    EXPECT_EQ(labels.front().text, " 0dB");
    EXPECT_EQ(labels[1].text, "-10dB");
    EXPECT_EQ(labels.back().text, "-60dB");
    EXPECT_EQ(labels.front().y, 313 - 7 - 300);
    EXPECT_EQ(labels.back().y, 313 - 7);
    // Offsets are (dB − amplitude_min) × pixels per dB for every label but the floor: 0 dB gives
    // 60 × 5 = 300, −50 dB gives 50.
    EXPECT_EQ(grid_line_offsets(s, g), (std::vector<int>{300, 250, 200, 150, 100, 50}));

    s.amplitude_max = 5;
    g = at(900, 338);  // 325 / 65 = 5 px/dB
    labels = db_labels(s, g);
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels.front().text, " 5dB");
    EXPECT_EQ(labels[1].text, "-5dB");
    EXPECT_EQ(labels.back().text, "-55dB");
    // With the range −60 to 5 the lines sit at 5, −5, … −55 dB, seven of them, the last (−55 + 60)
    // × 5 = 25.
    EXPECT_EQ(grid_line_offsets(s, g).size(), 7u);
    EXPECT_EQ(grid_line_offsets(s, g).back(), 25);

    s.amplitude_min = -20;
    s.amplitude_max = 10;
    EXPECT_EQ(db_labels(s, at(900, 313)).front().text, " 10dB");
}

TEST_F(LayoutGeometry, GridOffsetsRoundHalvesUp) {
    only(0);
    s.amplitude_min = -60;
    s.amplitude_max = 0;
    const Geometry g = at(900, 15);                                               // 15 / 60 = 0.25 px/dB
    // Steps of 10 dB are 2.5 pixels here, so every other offset lands on a half and must round up.
    EXPECT_EQ(grid_line_offsets(s, g), (std::vector<int>{15, 13, 10, 8, 5, 3}));  // 12.5 → 13, 7.5 → 8, 2.5 → 3
}

TEST_F(LayoutGeometry, BarSpacingOnlyAboveFivePixels) {
    only(0);
    s.note_first = 21;
    // With 13 bars, a width of 13 × w − 1 makes w the bar width exactly.
    s.note_last = 33;  // 13 notes
    struct Case {
        int width, w, u, bw;
    } cases[] = {{64, 5, 0, 4}, {77, 6, 1, 3}, {129, 10, 1, 7}};
    for (const Case& c : cases) {
        const Geometry g = at(c.width, 100);
        EXPECT_EQ(g.bar_width, c.w);
        EXPECT_EQ(g.spacing, c.u);
        EXPECT_EQ(g.bar_image_width, c.bw);
        EXPECT_EQ(bar_x(g, 2), g.left + 2 * c.w + c.u);
    }
    // Clearing the flag removes spacing even for bars wide enough to take it.
    s.flags &= ~uint32_t(bar_spacing);
    EXPECT_EQ(at(77, 100).spacing, 0);
}

TEST(ColourFunctions, BlendAndGradient) {
    EXPECT_EQ(blend(0x000000, 0xFFFFFF, 0), 0x000000u);
    EXPECT_EQ(blend(0x000000, 0xFFFFFF, 256), 0xFFFFFFu);
    EXPECT_EQ(blend(0x000000, 0xFFFFFF, 128), 0x7F7F7Fu);
    // Per channel, 255 × 64 / 256 = 63.75 truncates to 0x3F red, and 255 − 63.75 truncates to 0xBF
    // blue.
    EXPECT_EQ(blend(0x0000FF, 0xFF0000, 64), 0x3F00BFu);  // truncated per channel
    const std::vector<uint32_t> stops{0x0000FF, 0x00FF00, 0xFF0000};
    EXPECT_EQ(gradient_color(stops, 0, 10), 0x0000FFu);
    EXPECT_EQ(gradient_color(stops, 10, 10), 0xFF0000u);
    EXPECT_EQ(gradient_color(stops, 5, 10), 0x00FF00u);
    // p = 2 × 1 × 256 / 4 = 128: half-way between the first two stops.
    EXPECT_EQ(gradient_color(stops, 1, 4), blend(0x0000FF, 0x00FF00, 128));
    // A single stop is returned whatever the position.
    EXPECT_EQ(gradient_color(std::vector<uint32_t>{0x123456}, 3, 7), 0x123456u);
}

TEST(ColourFunctions, KeyColoursAndShades) {
    SpectrumSettings s{};
    load_preset(s, 1);  // only black-key colouring
    KeyColours k = key_colours(s);
    EXPECT_EQ(k.white, s.background_color);
    EXPECT_EQ(k.black, s.black_key_color);
    EXPECT_EQ(k.mix, blend(s.background_color, s.black_key_color, 128));
    // The five shades step by j × 256 / 6, truncated: 42.67 gives 42, 170.67 gives 170.
    const uint32_t t[] = {0, 42, 85, 128, 170};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(label_shade(s, j), blend(s.text_color, s.background_color, t[j])) << j;
}

TEST(LabelDensity, CategoriesFromMeasuredWidths) {
    // K = 2w − width("C4") − 1 with 6 px per character.
    struct Case {
        int w, category;
    } cases[] = {
        {20, 5},  // K 27: "C#4" (18) fits
        {15, 4},  // K 17: "C#4" does not, "C#" (12) does
        {12, 6},  // K 11: "C#" does not, "B" (6) does
        {9, 10},  // K 5: not even "B"
    };
    for (const Case& c : cases) EXPECT_EQ(label_category(c.w, 49, mono), c.category) << c.w;
    // The octave-ten group measures three-character names: "C10" and "C#10".
    EXPECT_EQ(label_category(20, 121, mono), 4);  // K 21: "C#10" (24) does not fit
}

TEST_F(LayoutGeometry, NoteLabelRulesByCategory) {
    only(bottom_labels);
    Geometry g = at(900, 300);
    struct Case {
        int category, n;
        bool drawn, long_form;
        int shade;
    } cases[] = {
        {5, 48, true, true, 0},   {5, 50, true, true, 2},  {5, 49, true, true, 4},    {4, 48, true, true, 0},
        {4, 50, true, false, 2},  {4, 49, true, false, 4}, {6, 48, true, true, 0},    {6, 50, true, false, 3},
        {6, 49, false, false, 0}, {10, 48, true, true, 0}, {10, 50, false, false, 0}, {10, 49, false, false, 0},
    };
    for (const Case& c : cases) {
        g.category_low = c.category;
        const NoteLabelPlacement p = note_label_placement(g, 3, c.n);
        EXPECT_EQ(p.drawn, c.drawn) << c.category << " " << c.n;
        if (!c.drawn) continue;
        EXPECT_EQ(p.long_form, c.long_form) << c.category << " " << c.n;
        EXPECT_EQ(p.shade, c.shade) << c.category << " " << c.n;
        // The label is centred on bar 3, whatever note it names.
        EXPECT_EQ(p.x, g.left + g.bar_width / 2 + 3 * g.bar_width);
    }
    // Notes from 119 up take the other group's category.
    g.category_low = 10;
    g.category_high = 5;
    // Category 5 from category_high draws note 119, while note 118 still falls under category 10,
    // which draws no D.
    EXPECT_TRUE(note_label_placement(g, 0, 119).drawn);
    EXPECT_FALSE(note_label_placement(g, 0, 118).drawn);
}

TEST_F(LayoutGeometry, FillStylesAndPeakRows) {
    only(0);
    s.bar_colors = std::vector<uint32_t>{0x0000FF, 0xFF0000};
    s.bar_style = 3;
    const Geometry g = at(900, 300);
    // Style 3 colours by note index: the first note takes the first stop, the last note the last
    // stop.
    EXPECT_EQ(fill_style_colour(s, g, 0, 10), 0x0000FFu);
    EXPECT_EQ(fill_style_colour(s, g, g.notes - 1, 10), 0xFF0000u);
    s.bar_style = 4;
    // Style 4 colours by bar height, running the other way: a full bar takes the first stop, a
    // one-pixel bar the last.
    EXPECT_EQ(fill_style_colour(s, g, 5, g.height), 0x0000FFu);  // a full bar takes the first stop
    EXPECT_EQ(fill_style_colour(s, g, 5, 1), 0xFF0000u);
    // Styles 0 and 4 give 100 − 10 − 1 = 89, styles 1, 2 and 5 give 10, and style 3 gives −1.
    EXPECT_EQ(peak_image_row(0, 100, 10), 89);
    EXPECT_EQ(peak_image_row(4, 100, 10), 89);
    EXPECT_EQ(peak_image_row(1, 100, 10), 10);
    EXPECT_EQ(peak_image_row(2, 100, 10), 10);
    EXPECT_EQ(peak_image_row(5, 100, 10), 10);
    EXPECT_EQ(peak_image_row(3, 100, 10), -1);
}

}  // namespace
}  // namespace quenby
