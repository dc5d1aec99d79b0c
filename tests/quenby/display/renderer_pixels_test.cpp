// The renderer by pixels read back from its back buffer. Expected positions are worked out
// here from the measured size of "-40dB" in the label font, and expected colours from the
// colour stops, independently of the code under test.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/display/gdi.h"
#include "quenby/display/renderer.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/display/pixels.h"

namespace quenby::test {
namespace {

// Floors towards minus infinity, unlike integer division, so a negative odd value rounds down: -75
// gives -38 where -75 / 2 would give -37. Narrow windows rely on this when the bars are wider than
// the space for them.
int floor_half(int v) { return int(std::floor(v / 2.0)); }

// The layout rules, restated from the numbers a person would compute by hand.
struct Expected {
    // lw and th are the measured width and height of "-40dB"; w is one note's slot with its gap
    // column, bw the bar inside it, and total the span of all slots less the last gap column.
    int lw, th, w, total, left, right, lh, top, bottom, height, spacing, bw;
    float ppd;
};

// Worked for 900 by 300 with right labels only and 88 notes: if "-40dB" measured 40 pixels wide,
// available is 858, w is 859 / 88 = 9, total is 791 and left is floor_half(67) = 33, so right is
// 824.
Expected expect(const SpectrumSettings& s, int cw, int ch) {
    const SIZE label = measure_text(s.font, L"-40dB");
    Expected e{};
    e.lw = label.cx;
    e.th = label.cy;
    const int sides = ((s.flags & left_labels) ? 1 : 0) + ((s.flags & right_labels) ? 1 : 0);
    // Each side with labels gives up the label width plus two pixels.
    const int available = cw - (e.lw + 2) * sides;
    const int n = s.note_last - s.note_first + 1;
    // Slots never shrink below two pixels, one for the bar and one for the gap; when they would,
    // the bars overflow the window and left goes negative.
    e.w = std::max((available + 1) / n, 2);
    e.total = e.w * n - 1;
    // Centres the bars in the space between the label columns, then shifts them past the left
    // labels if those are on.
    e.left = floor_half(available - e.total) + ((s.flags & left_labels) ? e.lw + 2 : 0);
    e.right = e.left + e.total;
    const int m = floor_half(ch - 2 * e.th);
    // lh is the text height, capped at half of what is left after two text rows, and zero when
    // that cap is below one pixel, as in a window only a little taller than two text rows.
    e.lh = std::min(e.th, m) < 1 ? 0 : std::min(e.th, m);
    e.bottom = ch - ((s.flags & bottom_labels) ? e.lh + 1 : 0);
    // Keeps at least two rows of bars even when the labels would take the whole height.
    e.top = std::min((s.flags & top_labels) ? e.lh : 0, e.bottom - 2);
    e.height = e.bottom - e.top;
    // Pixels per dB come from the height between lh and bottom, whether or not top labels are on;
    // for -60..0 dB and a bottom at 300 with lh 16, that is 284 / 60, about 4.73.
    e.ppd = float(e.bottom - e.lh) / float(s.amplitude_max - s.amplitude_min);
    // Spacing starts at six-pixel slots: a slot of 6 gives one blank column on each side of a
    // 3-pixel bar.
    e.spacing = ((s.flags & bar_spacing) && e.w > 5) ? 1 : 0;
    e.bw = e.w - 1 - 2 * e.spacing;
    return e;
}

class RendererPixels : public ::testing::Test {
protected:
    // Members are built in declaration order, so s exists before analyzer and renderer are built
    // from it. All levels start at -100 so that a first draw shows no bars.
    RendererPixels() {
        load_preset(s, 1);
        s.font = test_font();
        // Distinct colours everywhere, so that every region can be told apart.
        s.background_color = 0x101010;
        s.white_key_color = 0x202020;
        s.black_key_color = 0x303030;
        s.text_color = 0xF0F0F0;
        s.peak_color = 0x00C0C0;
        s.flags |= use_white_key_color | use_black_key_color;
        s.flags &= ~uint32_t(horizontal_gridlines | vertical_gridlines);
        all_levels(-100.0f);
    }

    // Builds a fresh section back buffer each call, lays out and draws once, and only then fills
    // e, so level_for is valid only after render; tests therefore set levels after it and call
    // redraw.
    void render(int width, int height) {
        HDC screen = GetDC(nullptr);
        ASSERT_TRUE(SpectrumRenderer::make_back_buffer(back, screen, width, height));
        ReleaseDC(nullptr, screen);
        renderer.layout(back, width, height);
        renderer.draw(back);
        e = expect(s, width, height);
    }
    void redraw() { renderer.draw(back); }
    void all_levels(float level) {
        for (NoteRecord& note : analyzer.notes()) note.level = level;
    }
    // A level whose bar is exactly h pixels high.
    float level_for(int h) const { return float(s.amplitude_min) + (float(h) + 0.25f) / e.ppd; }
    // GetPixel returns a COLORREF, the same form as the colours held in the settings, so the two
    // compare directly.
    uint32_t px(int x, int y) const { return uint32_t(GetPixel(back.dc(), x, y)); }
    // Pitch classes 1, 3, 6, 8 and 10 are the sharps: note 21 (pitch 9) is white, note 22 (pitch
    // 10) black.
    uint32_t key_colour(int note) const {
        const int pitch = note % 12;
        const bool sharp = pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
        return sharp ? s.black_key_color : s.white_key_color;
    }
    void only_labels(uint32_t flags) {
        s.flags = (s.flags & ~uint32_t(left_labels | right_labels | top_labels | bottom_labels)) | flags;
    }
    // Rows of [y0, y1) in which some pixel of columns [x0, x1) has `colour`, as runs.
    int text_runs(int x0, int x1, int y0, int y1, uint32_t colour) const {
        // A label's glyph rows form one run, so labels with at least one empty row between them
        // each count once.
        int runs = 0;
        bool in = false;
        for (int y = y0; y < y1; ++y) {
            bool hit = false;
            for (int x = x0; x < x1 && !hit; ++x) hit = px(x, y) == colour;
            if (hit && !in) ++runs;
            in = hit;
        }
        return runs;
    }

    SpectrumSettings s{};
    SpectrumAnalyzer analyzer{s};
    SpectrumRenderer renderer{s, analyzer};
    Surface back;
    Expected e{};
};

TEST_F(RendererPixels, EightyEightNotesBesideRightLabels) {
    only_labels(right_labels);
    render(900, 300);
    const Geometry& g = renderer.geometry();
    EXPECT_EQ(g.bar_width, e.w);
    EXPECT_EQ(g.left, e.left);
    EXPECT_EQ(g.right, e.right);
    // Restates the slot width from the window size: with only right labels, available is the width
    // less one label column.
    EXPECT_EQ(e.w, (900 - (e.lw + 2) + 1) / 88);
    // Left of the bars and in every gap: the background; in every slot: the key colour.
    EXPECT_EQ(px(e.left - 1, 100), s.background_color);
    for (int k = 0; k < 88; ++k) {
        EXPECT_EQ(px(e.left + k * e.w, 100), key_colour(21 + k)) << k;
        EXPECT_EQ(px(e.left + k * e.w + e.w - 2, e.top), key_colour(21 + k)) << k;
        EXPECT_EQ(px(e.left + k * e.w + e.w - 1, 100), s.background_color) << k;
    }
    // right is the first column past the last bar, the last slot's gap column.
    EXPECT_EQ(px(e.right, 100), s.background_color);
    // The labels live right of the bars: text there, none left of them.
    EXPECT_EQ(text_runs(e.right + 1, 900, 0, 300, s.text_color), 7);
    EXPECT_EQ(text_runs(0, e.left, 0, 300, s.text_color), 0);

    // Without bottom labels the baseline lies below the window; with them it shows, half-way
    // between the key mix and the text colour, across the bars only.
    only_labels(right_labels | bottom_labels);
    render(900, 300);
    // Bottom labels raise the bottom by the label height plus one row for the baseline.
    ASSERT_EQ(e.bottom, 300 - e.lh - 1);
    const uint32_t baseline = mix(mix(s.white_key_color, s.black_key_color, 128), s.text_color, 128);
    EXPECT_EQ(px(e.left, e.bottom), baseline);
    EXPECT_EQ(px(e.right - 1, e.bottom), baseline);
    EXPECT_EQ(px(e.right, e.bottom), s.background_color);
    EXPECT_EQ(px(e.left - 1, e.bottom), s.background_color);
}

TEST_F(RendererPixels, NarrowWindowsCentreTwoPixelBarsAndClipThem) {
    only_labels(0);
    // At 100 pixels, 101 / 88 is 1, so w clamps to 2, total is 175 and left is floor_half(-75) =
    // -38; at 37, left is -69.
    for (int width : {100, 37}) {
        render(width, 120);
        ASSERT_EQ(e.w, 2);
        ASSERT_LT(e.left, 0);
        for (int x = 0; x < width; ++x) {
            const int slot = (x - e.left) / 2;
            // Even columns from left hold a one-pixel key slot, odd ones the gap.
            const uint32_t want = (x - e.left) % 2 == 0 ? key_colour(21 + slot) : s.background_color;
            ASSERT_EQ(px(x, 50), want) << width << " x " << x;
        }
        // The same number of columns are cut on both sides.
        EXPECT_LE(std::abs(-e.left - (e.right - width)), 1);
    }
}

TEST_F(RendererPixels, DbLabelsAndGridLinesFollowTheAmplitudeRange) {
    only_labels(left_labels);
    s.flags |= horizontal_gridlines;
    struct Case {
        int min, max, labels, lines;
    } cases[] = {{-60, 0, 7, 6}, {-60, 5, 7, 7}, {-80, 80, 17, 16}};
    for (const Case& c : cases) {
        s.amplitude_min = int8_t(c.min);
        s.amplitude_max = int8_t(c.max);
        render(700, 600);
        EXPECT_EQ(text_runs(0, e.left, 0, 600, s.text_color), c.labels) << c.min << ".." << c.max;
        // Count the lines down a gap column, where nothing else is drawn.
        const uint32_t line = mix(mix(s.white_key_color, s.black_key_color, 128), s.text_color, 64);
        int lines = 0;
        // The first slot's gap column holds no bar and, with both key colours on, only the
        // background, so any line colour there belongs to a grid line.
        for (int y = e.top; y < e.bottom; ++y) lines += px(e.left + e.w - 1, y) == line;
        EXPECT_EQ(lines, c.lines) << c.min << ".." << c.max;
        // The top line sits at amplitude_max, halves rounded up.
        const int top_line = e.bottom - int(std::floor(float(c.max - c.min) * e.ppd + 0.5f));
        EXPECT_EQ(px(e.left + e.w - 1, top_line), line);
    }
}

TEST_F(RendererPixels, OneColourDrawsEveryStyleAndPeakInThatColour) {
    only_labels(0);
    s.bar_colors = std::vector<uint32_t>{0x3050F0};
    s.flags |= peaks;
    s.flags &= ~uint32_t(use_peak_color);
    for (uint8_t style = 0; style < 6; ++style) {
        s.bar_style = style;
        // The draw inside render still shows the previous style's levels; the checks use the
        // redraw below with levels for this layout.
        render(400, 200);
        all_levels(level_for(40));
        for (NoteRecord& n : analyzer.notes()) n.peak = level_for(60);
        redraw();
        const int x = e.left + e.spacing;
        for (int y = e.bottom - 40; y < e.bottom; ++y) ASSERT_EQ(px(x, y), 0x3050F0u) << int(style) << " y " << y;
        // The row just above a 40-pixel bar is note 21's white key colour, so the bar is exactly
        // 40 high; the peak at 60 sits one row above its height.
        EXPECT_EQ(px(x, e.bottom - 41), key_colour(21)) << int(style);
        EXPECT_EQ(px(x + e.bw - 1, e.bottom - 61), 0x3050F0u) << int(style);
    }
}

TEST_F(RendererPixels, BarSpacingStartsAtSixPixels) {
    only_labels(0);
    s.note_first = 48;
    s.note_last = 60;  // 13 notes
    s.bar_colors = std::vector<uint32_t>{0x0000F0};
    struct Case {
        int width, w, first_bar, bar_width;
    } cases[] = {{64, 5, 0, 4}, {77, 6, 1, 3}};
    for (const Case& c : cases) {
        render(c.width, 100);
        ASSERT_EQ(e.w, c.w);
        all_levels(level_for(30));
        redraw();
        const int slot = e.left + 2 * e.w;  // note 50, a white key
        for (int i = 0; i < c.w; ++i) {
            uint32_t want = s.background_color;
            if (i < c.w - 1) want = (i >= c.first_bar && i < c.first_bar + c.bar_width) ? 0x0000F0u : key_colour(50);
            EXPECT_EQ(px(slot + i, e.bottom - 5), want) << c.w << " column " << i;
        }
    }
}

TEST_F(RendererPixels, KeySeparatorsOnlyWithOneKeyColour) {
    only_labels(0);
    s.note_first = 24;  // C1: gap 4 lies between E1 and F1, gap 0 beside C#1
    s.note_last = 40;
    struct Case {
        uint32_t flags;
        uint32_t white_gap, black_gap;
    } cases[] = {
        {use_black_key_color, 0x303030, mix(0x101010, 0x303030, 128)},
        {use_white_key_color, 0x101010, mix(0x202020, 0x101010, 128)},
        {use_white_key_color | use_black_key_color, 0x101010, 0x101010},
        {0, 0x101010, 0x101010},
    };
    for (const Case& c : cases) {
        s.flags = (s.flags & ~uint32_t(use_white_key_color | use_black_key_color)) | c.flags;
        render(400, 100);
        EXPECT_EQ(px(e.left + 4 * e.w + e.w - 1, 50), c.white_gap) << c.flags;
        EXPECT_EQ(px(e.left + e.w - 1, 50), c.black_gap) << c.flags;
    }
}

TEST_F(RendererPixels, EachStyleColoursItsBarsFromTheStops) {
    only_labels(0);
    const std::vector<uint32_t> stops{0x0000FF, 0x00FF00, 0xFF0000};
    s.bar_colors = stops;
    s.note_first = 48;
    s.note_last = 60;
    s.flags &= ~uint32_t(peaks);
    for (uint8_t style = 0; style < 6; ++style) {
        s.bar_style = style;
        render(300, 261);
        // With no labels the bars run from row 0 to 261, so H is 261.
        const int H = e.height;
        const int h = 100;
        all_levels(level_for(h));
        analyzer.notes()[size_t(48 + 12)].level = level_for(H);  // the last note: a full bar
        redraw();
        const int k = 2, x = e.left + e.spacing + k * e.w;
        const int last_x = e.left + e.spacing + 12 * e.w;
        // Every seventh row of the 100-pixel bar is sampled.
        for (int y = e.bottom - h; y < e.bottom; y += 7) {
            const int row_in_bar = y - (e.bottom - h);
            uint32_t want = 0;
            switch (style) {
                // Style 0 shows the lower part of the full-height gradient, so a row's colour
                // depends on its distance from the top.
                case 0: want = ramp(stops, uint32_t(y - e.top), uint32_t(H - 1)); break;
                // Style 1 starts the gradient at each bar's own top.
                case 1: want = ramp(stops, uint32_t(row_in_bar), uint32_t(H - 1)); break;
                case 2: continue;  // stretched: checked below
                // Style 3 colours a whole bar by its note's index among the 13, here 2 of 12.
                case 3: want = ramp(stops, uint32_t(k), 12); break;
                // Style 4 gives a whole bar one colour chosen by its height: 100 rows take index H
                // - 100.
                case 4: want = ramp(stops, uint32_t(H - h), uint32_t(H - 1)); break;
                // Style 5 runs the gradient across the bar's columns, so column 0 takes the first
                // stop.
                case 5: want = ramp(stops, 0, uint32_t(e.bw - 1)); break;
            }
            ASSERT_EQ(px(x, y), want) << "style " << int(style) << " y " << y;
        }
        // A full bar of every row-gradient style shows the first stop on top, the last at the bottom.
        if (style != 3 && style != 5) {
            EXPECT_EQ(px(last_x, e.top), stops.front()) << int(style);
            // A full bar has H - h equal to 0, so style 4 gives it the first stop throughout.
            EXPECT_EQ(px(last_x, e.bottom - 1), style == 4 ? stops.front() : stops.back()) << int(style);
        }
        if (style == 2) {
            EXPECT_EQ(px(x, e.bottom - h), stops.front());  // every bar shows the whole gradient
        }
        if (style == 5) {
            EXPECT_EQ(px(x + e.bw - 1, e.bottom - 1), stops.back());
        }
    }
}

TEST_F(RendererPixels, PeaksByStyleOrInThePeakColour) {
    only_labels(0);
    const std::vector<uint32_t> stops{0x0000FF, 0xFF0000};
    s.bar_colors = stops;
    s.note_first = 48;
    s.note_last = 60;
    s.flags |= peaks;
    for (bool own_colour : {false, true}) {
        s.flags = own_colour ? (s.flags | use_peak_color) : (s.flags & ~uint32_t(use_peak_color));
        for (uint8_t style = 0; style < 6; ++style) {
            s.bar_style = style;
            render(300, 261);
            const int H = e.height, p = 150, k = 4;
            // No bars are drawn, so the peak row is bordered only by the key colour.
            all_levels(-100.0f);
            for (NoteRecord& n : analyzer.notes()) n.peak = level_for(p);
            analyzer.notes()[size_t(48 + 5)].peak = level_for(H);  // at the top: not drawn
            redraw();
            const int x = e.left + e.spacing + k * e.w, y = e.bottom - p - 1;
            uint32_t want = s.peak_color;
            if (!own_colour) {
                // Styles 0 and 4 take the peak's colour counted from the image's top row, H - 1 -
                // p; styles 1 and 2 take row p, without stretching.
                if (style == 0 || style == 4) want = ramp(stops, uint32_t(H - 1 - p), uint32_t(H - 1));
                if (style == 1 || style == 2) want = ramp(stops, uint32_t(p), uint32_t(H - 1));
                if (style == 3) want = ramp(stops, uint32_t(k), 12);
                if (style == 5) want = ramp(stops, 0, uint32_t(e.bw - 1));
            }
            EXPECT_EQ(px(x, y), want) << own_colour << " style " << int(style);
            EXPECT_EQ(px(x, y - 1), key_colour(48 + k)) << own_colour << " style " << int(style);
            EXPECT_EQ(px(x, y + 1), key_colour(48 + k)) << own_colour << " style " << int(style);
            const int top_x = e.left + e.spacing + 5 * e.w;
            // A peak at full height is skipped, so note 53's column keeps its key colour from top
            // to bottom.
            for (int yy = e.top; yy < e.bottom; ++yy) ASSERT_EQ(px(top_x, yy), key_colour(53)) << yy;
        }
    }
}

TEST_F(RendererPixels, NoteLabelsByDensity) {
    only_labels(bottom_labels);
    // Wide bars: every note long; narrow bars: only the Cs.
    s.note_first = 48;
    s.note_last = 60;
    // 1301 / 13 gives slots of 100 pixels.
    render(1300, 200);
    // Labels other than the Cs are expected in this mix of the text and background colours.
    const uint32_t shade4 = mix(s.text_color, s.background_color, 170);
    int sharps_labelled = 0;
    for (int k = 0; k < 13; ++k) {
        const int pitch = (48 + k) % 12;
        if (pitch != 1) continue;
        const int cx = e.left + e.w / 2 + k * e.w;
        // Looks for the shaded label in the columns of the slot, below the baseline row.
        sharps_labelled += text_runs(cx - e.w / 2, cx + e.w / 2, e.bottom + 1, 200, shade4) > 0;
    }
    EXPECT_EQ(sharps_labelled, 1);

    s.note_first = 21;
    s.note_last = 108;
    render(300, 200);  // w = 3: only Cs, in the text colour
    int labelled_columns = 0;
    for (int x = 0; x < 300; ++x) {
        bool text = false;
        for (int y = e.bottom + 1; y < 200 && !text; ++y) {
            const uint32_t c = px(x, y);
            // Any colour other than the background marks a column that holds label text.
            text = c != s.background_color;
        }
        labelled_columns += text;
    }
    EXPECT_GT(labelled_columns, 0);
    // Nothing but the text colour's antialiasing-free shade 0 is used below the bars.
    std::set<uint32_t> colours;
    for (int x = 0; x < 300; ++x)
        for (int y = e.bottom + 1; y < 200; ++y) colours.insert(px(x, y));
    // Rows start below the baseline, so the only colour besides the background must come from the
    // labels.
    colours.erase(s.background_color);
    EXPECT_EQ(colours, std::set<uint32_t>{s.text_color});
}

TEST_F(RendererPixels, LayoutAndDrawLeaveNoObjectsBehind) {
    only_labels(right_labels | bottom_labels);
    // Rendering first creates the back buffer and the bar image, so the count taken next already
    // includes them.
    render(900, 300);
    const DWORD before = gdi_objects();
    for (int i = 0; i < 200; ++i) {
        renderer.layout(back, 900, 300);
        for (int t = 0; t < 10; ++t) renderer.draw(back);
    }
    EXPECT_EQ(gdi_objects(), before);
}

}  // namespace
}  // namespace quenby::test
