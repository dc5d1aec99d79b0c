#pragma once
// Draws a view into its back buffer. layout draws what changes only with size, settings or
// font (background, labels, separators, baseline, the bar gradient); draw repaints the bars
// rectangle on every tick from the levels and peaks.
#include <windows.h>

#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/display/bars_frame.h"
#include "quenby/display/gdi.h"
#include "quenby/display/layout_geometry.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby {

// Paints the bar gradient over (0, 0, width, height): columns for "Horizontal C", rows
// otherwise, the first colour alone when the run is shorter than two pixels.
void fill_gradient(HDC dc, const SpectrumSettings& settings, int width, int height);

class SpectrumRenderer {
public:
    SpectrumRenderer(const SpectrumSettings& settings, SpectrumAnalyzer& analyzer)
        : settings_(settings), analyzer_(analyzer) {}
    SpectrumRenderer(const SpectrumRenderer&) = delete;
    SpectrumRenderer& operator=(const SpectrumRenderer&) = delete;

    // Gives a new back buffer the text and stretch modes the drawing relies on.
    static void prepare_back_buffer(HDC dc);
    // A back buffer of width x height like `like`, prepared: a 32-bit section, whose pixels a
    // tick writes without a GDI call, or where that cannot be made a bitmap compatible with
    // `like` (or a 24-bit section), which a tick draws into with GDI calls.
    static bool make_back_buffer(Surface& back, HDC like, int width, int height);

    // Geometry, the static parts of the picture, the bar image, and the peaks of hidden
    // notes cleared. The label font is selected only while this runs.
    void layout(const Surface& back, int client_width, int client_height);
    // Key columns, grid lines, bars and peaks inside the bars rectangle.
    void draw(const Surface& back) const;

    // What layout made for the back buffer: the bar image and the frame on the back buffer.
    // Before the back buffer goes.
    void free_images() {
        bar_image_.reset();
        frame_.reset();
    }
    const Geometry& geometry() const { return geometry_; }
    RECT bars_rect() const { return RECT{geometry_.left, geometry_.top, geometry_.right, geometry_.bottom}; }
    const Surface& bar_image() const { return bar_image_; }

private:
    void draw_db_labels(HDC dc) const;
    void draw_note_labels(HDC dc) const;
    void draw_key_separators(HDC dc) const;
    void draw_bars_background(HDC dc) const;
    void attach_frame(const Surface& back);
    void compose_frame() const;
    void draw_bar(HDC dc, int k, int x, int h) const;
    void draw_peak(HDC dc, int k, int x, int p) const;

    const SpectrumSettings& settings_;
    SpectrumAnalyzer& analyzer_;
    Geometry geometry_;
    Surface bar_image_;
    // How a tick composes the bars rectangle in a back buffer that is a 32-bit section. With
    // another back buffer the tick draws every fill and copy with GDI.
    mutable BarsFrame frame_;
};

}  // namespace quenby
