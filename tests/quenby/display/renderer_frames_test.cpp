// Whole frames of the renderer against a straightforward drawing of the same frame: every
// column filled on its own each tick, grid lines over them, then one copy or fill per bar and
// per peak (the system's stretch for "Vertical C"). Both start from the same layout; every
// pixel of the back buffer must agree, for every bar style, both peak modes, the key-colour
// choices, grid lines, spacing and labels, over several ticks so that what one tick drew has
// to be gone in the next, or stay where it is still right; and for both kinds of back
// buffer: the 32-bit section a view makes, whose pixels a tick writes itself, and a
// compatible bitmap, which a tick draws into with GDI.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/display/gdi.h"
#include "quenby/display/renderer.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/display/pixels.h"

namespace quenby::test {
namespace {

// The drawing phase step by step, with one GDI call per column, line, bar and peak.
void draw_plainly(HDC dc, const SpectrumSettings& s, const SpectrumAnalyzer& analyzer, const Geometry& g, HDC image) {
    const uint32_t white = (s.flags & use_white_key_color) ? s.white_key_color : s.background_color;
    const uint32_t black = (s.flags & use_black_key_color) ? s.black_key_color : s.background_color;
    const uint32_t key_mix = mix(white, black, 128);
    const auto& notes = analyzer.notes();
    auto sharp = [](int n) {
        const int pitch = n % 12;
        return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
    };
    auto solid = [dc](int x, int y, int w, int h, uint32_t colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT r{x, y, x + w, y + h};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    const int w = g.bar_width, H = g.height, bw = g.bar_image_width;
    for (int k = 0; k < g.notes; ++k) solid(g.left + k * w, g.top, w - 1, H, sharp(s.note_first + k) ? black : white);
    if (s.flags & horizontal_gridlines) {
        const int range = s.amplitude_max - s.amplitude_min;
        for (int d = range, i = 0; i < (range - 1) / 10 + 1; ++i, d -= 10) {
            const int offset = int(std::floor(double(float(d) * g.pixels_per_db) + 0.5));
            if (offset != 0) solid(g.left, g.bottom - offset, g.total, 1, mix(key_mix, s.text_color, 64));
        }
    }
    if (s.flags & vertical_gridlines)
        for (int k = 0; k + 1 < g.notes; ++k)
            if ((s.note_first + k) % 12 == 11)
                solid(g.left + (w - 1) + k * w, g.top, 1, H, mix(key_mix, s.text_color, 128));
    const std::vector<uint32_t>& stops = *s.bar_colors;
    for (int k = 0; k < g.notes; ++k) {
        const int x = g.left + g.spacing + k * w;
        int h = analyzer.level_to_height(notes[size_t(s.note_first + k)].level, g.pixels_per_db);
        if (h <= 0) continue;
        h = std::min(h, H);
        const int y = g.bottom - h;
        switch (s.bar_style) {
            case 0: BitBlt(dc, x, y, bw, h, image, 0, H - h, SRCCOPY); break;
            case 1:
            case 5: BitBlt(dc, x, y, bw, h, image, 0, 0, SRCCOPY); break;
            case 2: StretchBlt(dc, x, y, bw, h, image, 0, 0, bw, H, SRCCOPY); break;
            case 3: solid(x, y, bw, h, ramp(stops, uint32_t(k), uint32_t(g.notes - 1))); break;
            case 4: solid(x, y, bw, h, ramp(stops, uint32_t(H - h), uint32_t(H - 1))); break;
        }
    }
    if (!(s.flags & peaks)) return;
    for (int k = 0; k < g.notes; ++k) {
        const int x = g.left + g.spacing + k * w;
        const int p = analyzer.level_to_height(notes[size_t(s.note_first + k)].peak, g.pixels_per_db);
        if (p < 0 || p >= H) continue;
        const int y = g.bottom - p - 1;
        if (s.flags & use_peak_color)
            solid(x, y, bw, 1, s.peak_color);
        else if (s.bar_style == 3)
            solid(x, y, bw, 1, ramp(stops, uint32_t(k), uint32_t(g.notes - 1)));
        else
            BitBlt(dc, x, y, bw, 1, image, 0, (s.bar_style == 0 || s.bar_style == 4) ? H - 1 - p : p, SRCCOPY);
    }
}

// Every pixel of a surface, top row first, as 0x00RRGGBB.
std::vector<uint32_t> pixels_of(const Surface& surface) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = surface.width();
    info.bmiHeader.biHeight = -surface.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> out(size_t(surface.width()) * size_t(surface.height()));
    HBITMAP bitmap = HBITMAP(GetCurrentObject(surface.dc(), OBJ_BITMAP));
    GetDIBits(surface.dc(), bitmap, 0, UINT(surface.height()), out.data(), &info, DIB_RGB_COLORS);
    return out;
}

// The first pixel where two frames differ, as text; empty when they agree.
std::string first_difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "x " + std::to_string(int(i) % width) + " y " + std::to_string(int(i) / width) + ": " +
                   std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    return {};
}

struct FrameCase {
    const char* name;
    int width, height;
    uint32_t flags_on, flags_off;
    int colours;  // stops kept from preset 1 (one stop: a single colour)
};

// Levels and peaks that reach every kind of height on some note: nothing, a pixel, the
// middle, the top and beyond it; each tick shifts them so that bars shrink and grow. Tick 3
// keeps tick 2's levels with the peaks moved, tick 4 puts some peaks below the top of their
// bars (as when levels are worked out again without moving the peaks), tick 5 lets those
// bars grow a little over them, and tick 6 goes back to tick 1's levels.
void set_levels(SpectrumAnalyzer& analyzer, const SpectrumSettings& s, int tick) {
    const float range = float(s.amplitude_max - s.amplitude_min);
    const int level_tick = tick >= 3 && tick <= 5 ? 2 : tick == 6 ? 1 : tick;
    for (int n = 0; n < int(analyzer.notes().size()); ++n) {
        NoteRecord& note = analyzer.notes()[size_t(n)];
        int step = (n * 7 + level_tick * 5) % 23;
        if (tick == 5 && step != 0) step = std::min(step + 3, 22);
        note.level = step == 0 ? -100.0f : float(s.amplitude_min) + range * float(step - 2) / 18.0f;
        note.peak = std::max(note.level, float(s.amplitude_min) + range * float((n * 5 + tick * 3) % 21 - 1) / 18.0f);
        if (tick == 4 && n % 3 == 0) note.peak = note.level - range * float(n % 4 + 1) / 18.0f;
    }
}

TEST(RendererFrames, EveryStyleAndPeakModeMatchesThePlainDrawingPixelForPixel) {
    const uint32_t grid = horizontal_gridlines | vertical_gridlines;
    const uint32_t labels = left_labels | right_labels | top_labels | bottom_labels;
    const uint32_t keys = use_white_key_color | use_black_key_color;
    const FrameCase cases[] = {
        {"preset", 900, 300, 0, 0, 6},
        {"all labels, both key colours", 900, 300, labels | keys, 0, 6},
        {"white key colour only, no grid", 900, 300, use_white_key_color, use_black_key_color | grid, 6},
        {"no key colours, no spacing", 640, 200, grid, keys | bar_spacing, 6},
        {"one colour", 900, 300, labels, 0, 1},
        {"narrow and clipped", 120, 90, labels | keys, 0, 6},
        {"short", 500, 24, labels | grid, 0, 6},
        {"tall", 260, 700, labels | grid, 0, 6},
        {"tall and narrow, clipped", 60, 530, keys, 0, 6},
    };
    HDC screen = GetDC(nullptr);
    for (const FrameCase& c : cases)
        for (int section = 0; section < 2; ++section)
            for (int peak_colour = 0; peak_colour < 2; ++peak_colour)
                for (uint8_t style = 0; style < 6; ++style) {
                    SpectrumSettings s{};
                    load_preset(s, 1);
                    s.font = test_font();
                    s.flags = (s.flags | c.flags_on | peaks) & ~c.flags_off;
                    s.flags = peak_colour ? (s.flags | use_peak_color) : (s.flags & ~uint32_t(use_peak_color));
                    s.white_key_color = 0x203040;
                    s.black_key_color = 0x402010;
                    s.bar_colors->resize(size_t(c.colours));
                    s.bar_style = style;
                    SpectrumAnalyzer analyzer(s);
                    SpectrumRenderer renderer(s, analyzer), plain(s, analyzer);
                    Surface got, want;
                    if (section)
                        ASSERT_TRUE(SpectrumRenderer::make_back_buffer(got, screen, c.width, c.height));
                    else
                        ASSERT_TRUE(got.create(screen, c.width, c.height));
                    ASSERT_EQ(bool(got.bits()), bool(section));
                    ASSERT_TRUE(want.create(screen, c.width, c.height));
                    for (const Surface* back : {&got, &want}) SpectrumRenderer::prepare_back_buffer(back->dc());
                    renderer.layout(got, c.width, c.height);
                    plain.layout(want, c.width, c.height);
                    for (int tick = 0; tick < 7; ++tick) {
                        set_levels(analyzer, s, tick);
                        renderer.draw(got);
                        draw_plainly(want.dc(), s, analyzer, plain.geometry(), plain.bar_image().dc());
                        EXPECT_EQ(first_difference(pixels_of(got), pixels_of(want), c.width), "")
                            << c.name << (section ? ", section" : ", compatible bitmap") << ", style " << int(style)
                            << (peak_colour ? ", peak colour" : ", peaks by style") << ", tick " << tick;
                    }
                }
    ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace quenby::test
