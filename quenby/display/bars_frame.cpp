/*
 * Composes the bars rectangle directly in a 32-bit section's pixels. attach records the section
 * geometry and copies the rectangle's current pixels as the background. take_image and
 * take_stretch_rows then load the bar image and the table of rows the system's stretch picks. Each
 * tick restores a slot's columns from the background, fills or copies image rows into them and
 * marks what it painted. Every write goes through clip, so only pixels inside the back buffer are
 * touched. reset drops all of it, so attach must run again before drawing.
 */
#include "quenby/display/bars_frame.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

namespace {

// A few pixels at a time, four to a store where there is SSE2: a call of the C library's
// memcpy or memset per row of a bar costs more than the copy, so the loops must stay loops.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void copy_pixels(uint32_t* to, const uint32_t* from,
                                                                               int count) {
    int i = 0;
#if defined(__SSE2__)
    // Unaligned loads and stores, since a row may start at any pixel.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#endif
    for (; i < count; ++i) to[i] = from[i];
}

__attribute__((optimize("no-tree-loop-distribute-patterns"))) void fill_pixels(uint32_t* to, uint32_t value,
                                                                               int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(value));
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
#endif
    for (; i < count; ++i) to[i] = value;
}

// A colour (0x00BBGGRR) as the section stores it (0x00RRGGBB).
uint32_t pixel(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

bool BarsFrame::attach(const Surface& back, int left, int top, int width, int height, int slots) {
    reset();
    // Any other depth makes the uint32_t stores meaningless, so the frame returns false in its
    // reset state.
    if (!back.bits() || back.bit_count() != 32 || width <= 0 || height <= 0) return false;
    back_bits_ = static_cast<uint32_t*>(back.bits());
    pitch_ = back.width();
    back_height_ = back.height();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Flushing first makes the pending GDI drawing land in the section before it is copied.
    GdiFlush();
    background_.assign(size_t(width) * size_t(height), 0);
    // Only the clipped part is copied. Rows outside the back buffer stay 0, and restore never
    // reads them because it clips the same way.
    const Span all = clip(0, width, 0, height);
    for (int y = all.y; y < all.y + all.height; ++y)
        std::copy_n(at(all.x, y), all.width, background_.data() + size_t(y) * size_t(width) + size_t(all.x));
    // A top equal to height means nothing painted yet. The first restore of a slot copies nothing
    // unless until lies below height.
    painted_top_.assign(size_t(slots), height);
    intact_bar_.assign(size_t(slots), 0);
    return true;
}

void BarsFrame::reset() {
    back_bits_ = nullptr;
    pitch_ = 0;
    back_height_ = left_ = top_ = width_ = height_ = 0;
    background_ = {};
    image_ = {};
    image_width_ = image_height_ = 0;
    stretch_rows_ = {};
    painted_top_ = {};
    intact_bar_ = {};
}

void BarsFrame::take_image(HDC image, int width, int height) {
    image_ = {};
    image_width_ = image_height_ = 0;
    if (!image || width <= 0 || height <= 0) return;
    BITMAPINFO info = section_info(width, height, 32);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HBITMAP bitmap = HBITMAP(GetCurrentObject(image, OBJ_BITMAP));
    // GetDIBits answers the number of rows copied; a short count leaves the image empty.
    if (GetDIBits(image, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height) return;
    image_ = std::move(pixels);
    image_width_ = width;
    image_height_ = height;
}

void BarsFrame::take_stretch_rows(HDC like) {
    stretch_rows_ = {};
    const int rows = image_height_;
    // Row numbers must fit the uint16_t entries.
    if (rows <= 0 || rows > 0xFFFF) return;
    // A one-pixel column whose pixel values are their own row numbers, stretched to every
    // height, a batch of heights side by side per flush.
    constexpr int batch = 64;
    Surface source, target;
    if (!source.create_section(like, 1, rows, 32) || !target.create_section(like, batch, rows, 32)) return;
    SetStretchBltMode(target.dc(), COLORONCOLOR);
    auto* numbers = static_cast<uint32_t*>(source.bits());
    // Each source pixel holds its own row number, so after the stretch a target pixel names the
    // image row it came from.
    for (int r = 0; r < rows; ++r) numbers[r] = uint32_t(r);
    const auto* stretched = static_cast<const uint32_t*>(target.bits());
    // Triangular layout: height h takes h entries from h(h-1)/2. For 3 rows the offsets are 0, 1
    // and 3, and 6 entries in all.
    std::vector<uint16_t> table(size_t(rows) * size_t(rows + 1) / 2);
    for (int first = 1; first <= rows; first += batch) {
        const int last = std::min(rows, first + batch - 1);
        for (int h = first; h <= last; ++h)
            StretchBlt(target.dc(), h - first, 0, 1, h, source.dc(), 0, 0, 1, rows, SRCCOPY);
        // The batch of stretches must be finished before their pixels are read through
        // target.bits().
        GdiFlush();
        for (int h = first; h <= last; ++h)
            for (int r = 0; r < h; ++r) {
                // The top byte is dropped; the row number sits in the low bytes.
                const uint32_t from = stretched[size_t(r) * batch + size_t(h - first)] & 0xFFFFFF;
                // Any out-of-range value abandons the table, leaving stretch_rows_ empty so
                // stretch_image draws nothing.
                if (from >= uint32_t(rows)) return;
                table[size_t(h) * size_t(h - 1) / 2 + size_t(r)] = uint16_t(from);
            }
    }
    stretch_rows_ = std::move(table);
}

BarsFrame::Span BarsFrame::clip(int x, int width, int y, int height) const {
    // Shifts into buffer coordinates. With left_ 10 and a pitch of 100, x runs from -10 to 89.
    const int x0 = std::max(x, -left_), x1 = std::min(x + width, int(pitch_) - left_);
    const int y0 = std::max(y, -top_), y1 = std::min(y + height, back_height_ - top_);
    return {x0, x1 - x0, y0, y1 - y0};
}

void BarsFrame::restore(int slot, int x, int width, int until) {
    int& top = painted_top_[size_t(slot)];
    const Span s = clip(x, width, top, until - top);
    // The slot's top moves to until even when nothing is visible, so the next tick starts there.
    top = until;
    if (s.empty()) return;
    for (int y = s.y; y < s.y + s.height; ++y)
        copy_pixels(at(s.x, y), background_.data() + size_t(y) * size_t(width_) + size_t(s.x), s.width);
}

void BarsFrame::fill(int x, int y, int width, int height, COLORREF colour) {
    const Span s = clip(x, width, y, height);
    if (s.empty()) return;
    const uint32_t p = pixel(colour);
    for (int r = s.y; r < s.y + s.height; ++r) fill_pixels(at(s.x, r), p, s.width);
}

void BarsFrame::copy_image_rows(int x, int y, int width, int from, int count) {
    // A bar wider than the image takes only image_width_ columns. Rows clipped at the top skip as
    // many image rows.
    const Span s = clip(x, std::min(width, image_width_), y, count);
    if (s.empty()) return;
    for (int r = s.y; r < s.y + s.height; ++r) copy_pixels(at(s.x, r), image_row(from + r - y) + (s.x - x), s.width);
}

void BarsFrame::stretch_image(int x, int y, int width, int height) {
    // Heights beyond image_height_ have no table entries.
    if (stretch_rows_.empty() || height <= 0 || height > image_height_) return;
    const uint16_t* rows = stretch_rows_.data() + size_t(height) * size_t(height - 1) / 2;
    const Span s = clip(x, std::min(width, image_width_), y, height);
    if (s.empty()) return;
    // rows[r - y] is the image row the system's stretch shows at bar row r - y.
    for (int r = s.y; r < s.y + s.height; ++r) copy_pixels(at(s.x, r), image_row(rows[r - y]) + (s.x - x), s.width);
}

}  // namespace quenby
