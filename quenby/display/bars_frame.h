#pragma once
// The bars rectangle composed in the back buffer's own pixels: when the back buffer is a
// 32-bit section, a tick paints it with plain stores and no GDI call at all. Each GDI call on
// a narrow column costs per row, so a tick of one fill per column and one copy per bar and
// peak spends most of its time in call overhead; here those become writes of a few pixels.
//
// The frame keeps the background of the bars rectangle (what layout left there: key columns
// and grid lines) and the bar image's pixels. Each slot remembers the highest row its bar or
// peak covered, so a tick puts back only what the previous one painted over. Coordinates are
// the frame's (the rectangle's top left at 0, 0); what falls outside the back buffer is
// clipped, as the system clips a bar that reaches past the window's edge.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "quenby/display/gdi.h"

namespace quenby {

class BarsFrame {
public:
    BarsFrame() = default;
    BarsFrame(const BarsFrame&) = delete;
    BarsFrame& operator=(const BarsFrame&) = delete;

    // Works on `back` (a 32-bit section; false and nothing kept otherwise) in the rectangle at
    // (left, top) of width x height. What has been drawn there so far becomes the background,
    // and `slots` bar columns start unpainted.
    bool attach(const Surface& back, int left, int top, int width, int height, int slots);
    void reset();
    bool attached_to(const Surface& back) const { return back_bits_ && back_bits_ == back.bits(); }

    // The pixels of the bar image (empty when there is none), for copies by row.
    void take_image(HDC image, int width, int height);
    bool has_image() const { return !image_.empty(); }
    // For "Vertical C": the image rows that the system's stretch of the whole bar image keeps
    // for each bar height, asked of the system once (a stretch per height into a scratch
    // section), so that drawing from memory gives its pixels exactly.
    void take_stretch_rows(HDC like);

    // The slot's bar columns [x, x + width) back to the background from the highest row the
    // last tick painted down to row `until` (exclusive); `until` becomes the slot's highest.
    void restore(int slot, int x, int width, int until);
    // Marks row `row` of the slot as painted (a peak above its bar).
    void painted(int slot, int row) {
        if (row < painted_top_[size_t(slot)]) painted_top_[size_t(slot)] = row;
    }
    // The height of the bar that the slot shows intact at its bottom, as the last tick drew
    // it; 0 (the background) after attach, -1 when nothing there can be reused.
    int intact_bar(int slot) const { return intact_bar_[size_t(slot)]; }
    void set_intact_bar(int slot, int height) { intact_bar_[size_t(slot)] = height; }

    void fill(int x, int y, int width, int height, COLORREF colour);
    // Rows [from, from + count) of the bar image to (x, y), `width` pixels of each.
    void copy_image_rows(int x, int y, int width, int from, int count);
    // The whole bar image stretched to `height` rows at (x, y), as the system stretches it.
    void stretch_image(int x, int y, int width, int height);

private:
    // The part of columns [x, x + width) and rows [y, y + height) inside the back buffer.
    struct Span {
        int x, width, y, height;
        bool empty() const { return width <= 0 || height <= 0; }
    };
    Span clip(int x, int width, int y, int height) const;
    // The back buffer's pixel at the frame's (x, y), which must be inside the back buffer.
    uint32_t* at(int x, int y) const { return back_bits_ + (ptrdiff_t(top_ + y) * pitch_ + left_ + x); }
    const uint32_t* image_row(int r) const { return image_.data() + size_t(r) * size_t(image_width_); }

    uint32_t* back_bits_ = nullptr;
    ptrdiff_t pitch_ = 0;
    int back_height_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::vector<uint32_t> background_;  // width_ x height_, only its visible part meaningful
    std::vector<uint32_t> image_;
    int image_width_ = 0, image_height_ = 0;
    // Row of the image the stretch to height h puts at row r: stretch_rows_[h (h - 1) / 2 + r].
    std::vector<uint16_t> stretch_rows_;
    std::vector<int> painted_top_;
    std::vector<int> intact_bar_;
};

}  // namespace quenby
