/*
 * Draws the spectrum into a view's back buffer in two passes. layout computes the Geometry from
 * the settings and the label font, paints the static picture (background, baseline, key
 * separators, dB and note labels), renders the bar gradient into bar_image_, and attaches frame_
 * when the back buffer's pixels are reachable. draw runs each tick: with an attached frame,
 * compose_frame writes only changed bar and peak rows into the pixels; otherwise the key columns
 * and grid are repainted and every bar and peak is drawn with GDI fills and blits from bar_image_.
 * layout must run on each new back buffer before draw, since geometry_, bar_image_ and frame_ all
 * come from it.
 */
#include "quenby/display/renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "orvex/shared/shared.h"
#include "quenby/analysis/notes.h"

namespace quenby {

namespace {

// Widens byte by byte, which keeps ASCII intact; any other byte becomes the code point of the same
// value.
std::wstring wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

SIZE measure(HDC dc, std::string_view text) {
    const std::wstring w = wide(text);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, w.c_str(), int(w.size()), &size);
    return size;
}

void text_out(HDC dc, int x, int y, UINT align, COLORREF colour, std::string_view text) {
    const std::wstring w = wide(text);
    SetTextAlign(dc, align);
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, w.c_str(), int(w.size()));
}

}  // namespace

void fill_gradient(HDC dc, const SpectrumSettings& s, int width, int height) {
    const std::vector<uint32_t>& stops = *s.bar_colors;
    // Style 5 runs the gradient across the columns; every other style runs it down the rows.
    const bool columns = s.bar_style == 5;
    const int run = columns ? width : height;
    // Below two pixels the divisor run - 1 would be 0, so the first stop fills everything;
    // bar_colors must hold at least one colour.
    if (run < 2) {
        fill(dc, 0, 0, width, height, stops[0]);
        return;
    }
    for (int i = 0; i < run; ++i) {
        // Each pixel's place is passed as i out of run - 1, from 0 at the first pixel to run - 1
        // at the last.
        const Colour c = gradient_color(stops, uint32_t(i), uint32_t(run - 1));
        if (columns)
            fill(dc, i, 0, 1, height, c);
        else
            fill(dc, 0, i, width, 1, c);
    }
}

void SpectrumRenderer::prepare_back_buffer(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    SetStretchBltMode(dc, COLORONCOLOR);
}

bool SpectrumRenderer::make_back_buffer(Surface& back, HDC like, int width, int height) {
    // A 32-bit section is tried first and a compatible bitmap is the fallback; false comes only
    // when both fail.
    if (!back.create_section(like, width, height, 32) && !back.create(like, width, height)) return false;
    prepare_back_buffer(back.dc());
    return true;
}

void SpectrumRenderer::layout(const Surface& back, int client_width, int client_height) {
    HDC dc = back.dc();
    t_font_description description;
    static_assert(sizeof description == font_size);
    // The settings keep the font as raw bytes of a t_font_description, which is why the sizes must
    // match.
    std::memcpy(&description, settings_.font.data(), font_size);
    Font font(description.create());
    // Declared after font, so the guard deselects it before the font object is destroyed when
    // layout returns.
    SelectGuard font_selection(dc, font.get());

    // The sample label's extent is the room reserved for the dB labels.
    const SIZE label = measure(dc, "-40dB");
    geometry_ = compute_geometry(settings_, client_width, client_height, label.cx, label.cy,
                                 [dc](std::string_view text) { return int(measure(dc, text).cx); });
    const Geometry& g = geometry_;
    const KeyColours keys = key_colours(settings_);

    fill(dc, 0, 0, client_width, client_height, settings_.background_color);
    // The baseline under the bars, a blend of the key mix and the text colour.
    fill(dc, g.left, g.bottom, g.total, 1, blend(keys.mix, settings_.text_color, 128));
    draw_key_separators(dc);
    if (settings_.has(left_labels) || settings_.has(right_labels)) draw_db_labels(dc);
    if (settings_.has(top_labels) || settings_.has(bottom_labels)) draw_note_labels(dc);

    // If the new image cannot be made it stays empty, and draw_bar and draw_peak then skip their
    // blits.
    bar_image_.reset();
    if (bar_image_.create(dc, g.bar_image_width, g.height))
        fill_gradient(bar_image_.dc(), settings_, g.bar_image_width, g.height);
    attach_frame(back);
    analyzer_.clear_hidden_peaks();
}

void SpectrumRenderer::attach_frame(const Surface& back) {
    const Geometry& g = geometry_;
    frame_.reset();
    // Without pixel access frame_ stays reset, and draw takes the GDI path.
    if (!back.bits()) return;
    // The key columns and grid are painted once here; compose_frame never repaints them.
    draw_bars_background(back.dc());
    if (!frame_.attach(back, g.left, g.top, g.total, g.height, g.notes)) return;
    frame_.take_image(bar_image_.dc(), g.bar_image_width, g.height);
    // Style 2 is the one draw_bar stretches per bar, and the one for which the frame takes stretch
    // rows.
    if (settings_.bar_style == 2) frame_.take_stretch_rows(back.dc());
}

void SpectrumRenderer::draw_key_separators(HDC dc) const {
    // Separators appear only when exactly one of the white and black key colours is in use; with
    // both or neither this returns.
    if (settings_.has(use_white_key_color) == settings_.has(use_black_key_color)) return;
    const Geometry& g = geometry_;
    const KeyColours keys = key_colours(settings_);
    for (int k = 0; k + 1 < g.notes; ++k) {
        const int n = settings_.note_first + k;
        // A gap beside a sharp takes the mix colour, a gap between two naturals the black key
        // colour.
        const bool by_black = is_sharp(note_label(n)) || is_sharp(note_label(n + 1));
        fill(dc, gap_x(g, k), g.top, 1, g.height, by_black ? keys.mix : keys.black);
    }
}

void SpectrumRenderer::draw_db_labels(HDC dc) const {
    const Geometry& g = geometry_;
    // Left labels are right-aligned one pixel left of the bars, right labels left-aligned one
    // pixel right of them.
    for (const DbLabel& label : db_labels(settings_, g)) {
        if (settings_.has(left_labels))
            text_out(dc, g.left - 1, label.y, TA_RIGHT | TA_TOP, settings_.text_color, label.text);
        if (settings_.has(right_labels))
            text_out(dc, g.right + 1, label.y, TA_LEFT | TA_TOP, settings_.text_color, label.text);
    }
}

void SpectrumRenderer::draw_note_labels(HDC dc) const {
    const Geometry& g = geometry_;
    for (int k = 0; k < g.notes; ++k) {
        const int n = settings_.note_first + k;
        const NoteLabelPlacement p = note_label_placement(g, k, n);
        // A note whose placement is not drawn gets a label at neither edge.
        if (!p.drawn) continue;
        const std::string text = label_text(note_label(n), p.long_form);
        const COLORREF colour = label_shade(settings_, p.shade);
        // Top labels sit one text height above the bars, bottom labels one pixel below the
        // baseline.
        if (settings_.has(top_labels)) text_out(dc, p.x, g.top - g.text_height, TA_CENTER | TA_TOP, colour, text);
        if (settings_.has(bottom_labels)) text_out(dc, p.x, g.bottom + 1, TA_CENTER | TA_TOP, colour, text);
    }
}

void SpectrumRenderer::draw_bars_background(HDC dc) const {
    const Geometry& g = geometry_;
    const KeyColours keys = key_colours(settings_);
    const auto& notes = analyzer_.notes();

    for (int k = 0; k < g.notes; ++k) {
        // Indexed by absolute note number, so notes() must cover note_first through note_first +
        // notes - 1.
        const bool sharp = is_sharp(notes[size_t(settings_.note_first + k)].label);
        // Filling bar_width - 1 leaves the slot's last pixel column unfilled.
        fill(dc, slot_x(g, k), g.top, g.bar_width - 1, g.height, sharp ? keys.black : keys.white);
    }
    if (settings_.has(horizontal_gridlines)) {
        const Colour line = blend(keys.mix, settings_.text_color, 64);
        for (int offset : grid_line_offsets(settings_, g))
            if (offset != 0) fill(dc, g.left, g.bottom - offset, g.total, 1, line);
    }
    if (settings_.has(vertical_gridlines)) {
        const Colour line = blend(keys.mix, settings_.text_color, 128);
        for (int k = 0; k + 1 < g.notes; ++k)
            if ((settings_.note_first + k) % 12 == 11) fill(dc, gap_x(g, k), g.top, 1, g.height, line);
    }
}

void SpectrumRenderer::draw(const Surface& back) const {
    if (!back) return;
    HDC dc = back.dc();
    const Geometry& g = geometry_;
    // With a frame attached the tick writes pixels itself and skips the GDI path entirely.
    if (frame_.attached_to(back)) {
        compose_frame();
        return;
    }
    const auto& notes = analyzer_.notes();
    draw_bars_background(dc);
    for (int k = 0; k < g.notes; ++k) {
        const int h = analyzer_.level_to_height(notes[size_t(settings_.note_first + k)].level, g.pixels_per_db);
        // Heights above the rectangle are cut at its height; zero or below draws nothing.
        if (h > 0) draw_bar(dc, k, bar_x(g, k), std::min(h, g.height));
    }
    if (settings_.has(peaks)) {
        SetDCBrushColor(dc, settings_.peak_color);
        for (int k = 0; k < g.notes; ++k) {
            const int p = analyzer_.level_to_height(notes[size_t(settings_.note_first + k)].peak, g.pixels_per_db);
            // Peaks below 0 or at the full height and above are skipped.
            if (p >= 0 && p < g.height) draw_peak(dc, k, bar_x(g, k), p);
        }
    }
}

// The same bars and peaks as draw_bar and draw_peak, in the frame's coordinates (the bars
// rectangle's top left at 0, 0), written into the back buffer's pixels. Only what differs from
// the last tick is written: a bar of the same height as the one still intact in its slot is
// left as it is, and in the styles whose rows look the same at every height (0, 3 and 5) a
// bar that grew gets only its new rows.
void SpectrumRenderer::compose_frame() const {
    const Geometry& g = geometry_;
    const auto& notes = analyzer_.notes();
    const int H = g.height, bw = g.bar_image_width;
    const uint8_t style = settings_.bar_style;
    const bool rows_by_position = style == 0 || style == 3 || style == 5;
    // Pending GDI drawing into the section is flushed before its pixels are written directly, so
    // the two do not overlap.
    GdiFlush();
    for (int k = 0; k < g.notes; ++k) {
        const NoteRecord& note = notes[size_t(settings_.note_first + k)];
        // x is relative to the bars rectangle: the spacing plus the slot's start.
        const int x = g.spacing + k * g.bar_width;
        const int h = std::clamp(analyzer_.level_to_height(note.level, g.pixels_per_db), 0, H);
        const int y = H - h;
        const int intact = frame_.intact_bar(k);
        frame_.restore(k, x, bw, y);
        // Where rows go by position, a bar grown from 40 to 55 with 40 intact writes 15 rows and a
        // shorter one writes none; elsewhere an unchanged height writes nothing and any change
        // rewrites all h rows.
        const int rows = rows_by_position && intact >= 0 ? std::max(0, h - intact) : intact == h ? 0 : h;
        if (rows > 0) switch (style) {
                case 3:
                case 4: frame_.fill(x, y, bw, rows, fill_style_colour(settings_, g, k, h)); break;
                // Source row equals destination row, so a bar shows the gradient's bottom part, as
                // draw_bar's source row height - h does.
                case 0: frame_.copy_image_rows(x, y, bw, y, rows); break;
                case 2: frame_.stretch_image(x, y, bw, h); break;
                // Style 5's image has the same pixels in every row.
                default: frame_.copy_image_rows(x, y, bw, 0, rows); break;
            }
        // Recorded as intact before the peak, which may lower it.
        frame_.set_intact_bar(k, h);
        if (!settings_.has(peaks)) continue;
        const int p = analyzer_.level_to_height(note.peak, g.pixels_per_db);
        if (p < 0 || p >= H) continue;
        // p counts from the bottom: with H 100 and p 0 the peak row is 99, the bottom row.
        const int row = H - p - 1;
        frame_.painted(k, row);
        // A peak below the bar's top (levels recomputed without moving the peaks) spoils the
        // bar: only the rows under it stay reusable, and only where rows go by position.
        if (row >= y) frame_.set_intact_bar(k, rows_by_position ? H - row - 1 : -1);
        const int source = peak_image_row(style, H, p);
        if (settings_.has(use_peak_color))
            frame_.fill(x, row, bw, 1, settings_.peak_color);
        else if (source < 0)
            frame_.fill(x, row, bw, 1, gradient_color(*settings_.bar_colors, uint32_t(k), uint32_t(g.notes - 1)));
        else
            frame_.copy_image_rows(x, row, bw, source, 1);
    }
}

void SpectrumRenderer::draw_bar(HDC dc, int k, int x, int h) const {
    const Geometry& g = geometry_;
    const int y = g.bottom - h;
    const int bw = g.bar_image_width;
    HDC image = bar_image_.dc();
    switch (settings_.bar_style) {
        case 3:
        case 4: fill(dc, x, y, bw, h, fill_style_colour(settings_, g, k, h)); return;
        case 0:
            // The blit takes the image's bottom h rows, so a short bar shows the lower part of the
            // gradient.
            if (image) BitBlt(dc, x, y, bw, h, image, 0, g.height - h, SRCCOPY);
            return;
        case 2:
            // The full image height is squeezed into h rows, so each bar shows the whole gradient.
            if (image) StretchBlt(dc, x, y, bw, h, image, 0, 0, bw, g.height, SRCCOPY);
            return;
        default:
            // Other styles take the image's top h rows.
            if (image) BitBlt(dc, x, y, bw, h, image, 0, 0, SRCCOPY);
            return;
    }
}

void SpectrumRenderer::draw_peak(HDC dc, int k, int x, int p) const {
    const Geometry& g = geometry_;
    // The row one above height p: p 0 lands on the row just above g.bottom.
    const int y = g.bottom - p - 1;
    const int bw = g.bar_image_width;
    if (settings_.has(use_peak_color)) {
        fill(dc, x, y, bw, 1, settings_.peak_color);
        return;
    }
    const int row = peak_image_row(settings_.bar_style, g.height, p);
    if (row < 0) {
        fill(dc, x, y, bw, 1, gradient_color(*settings_.bar_colors, uint32_t(k), uint32_t(g.notes - 1)));
        return;
    }
    if (HDC image = bar_image_.dc()) BitBlt(dc, x, y, bw, 1, image, 0, row, SRCCOPY);
}

}  // namespace quenby
