#include "quenby/display/bars_frame.h"

#include <algorithm>

namespace quenby {

namespace {

// A few pixels at a time: a call of the C library's memcpy per row of a bar costs more than
// the copy, so the loop must stay a loop.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void copy_pixels(uint32_t* to, const uint32_t* from,
                                                                               int count) {
    for (int i = 0; i < count; ++i) to[i] = from[i];
}

// A colour (0x00BBGGRR) as the section stores it (0x00RRGGBB).
uint32_t pixel(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

bool BarsFrame::create(HDC like, int width, int height) {
    reset();
    return surface_.create_section(like, width, height, 32);
}

void BarsFrame::reset() {
    surface_.reset();
    background_ = {};
    image_ = {};
    image_width_ = image_height_ = 0;
    painted_top_ = {};
}

void BarsFrame::keep_background(int slots) {
    GdiFlush();
    background_.assign(bits(), bits() + size_t(surface_.width()) * size_t(surface_.height()));
    painted_top_.assign(size_t(slots), surface_.height());
}

void BarsFrame::take_image(HDC image, int width, int height) {
    image_ = {};
    image_width_ = image_height_ = 0;
    if (!image || width <= 0 || height <= 0) return;
    BITMAPINFO info = section_info(width, height, 32);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HBITMAP bitmap = HBITMAP(GetCurrentObject(image, OBJ_BITMAP));
    if (GetDIBits(image, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height) return;
    image_ = std::move(pixels);
    image_width_ = width;
    image_height_ = height;
}

void BarsFrame::restore(int slot, int x, int width, int until) {
    int& top = painted_top_[size_t(slot)];
    for (int y = top; y < until; ++y)
        copy_pixels(row(y) + x, background_.data() + size_t(y) * size_t(surface_.width()) + size_t(x), width);
    top = until;
}

void BarsFrame::fill(int x, int y, int width, int height, COLORREF colour) {
    const uint32_t p = pixel(colour);
    for (int r = y; r < y + height; ++r) std::fill_n(row(r) + x, width, p);
}

void BarsFrame::copy_image_rows(int x, int y, int width, int from, int count) {
    const int w = std::min(width, image_width_);
    for (int r = 0; r < count; ++r)
        copy_pixels(row(y + r) + x, image_.data() + size_t(from + r) * size_t(image_width_), w);
}

}  // namespace quenby
