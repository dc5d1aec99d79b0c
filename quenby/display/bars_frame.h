#pragma once
// The bars rectangle composed in memory: a 32-bit section that a tick paints with plain
// stores and then copies to the back buffer in one piece. Each GDI call on a narrow column
// costs per row, so a tick of one fill per column and one copy per bar and peak spends most
// of its time in call overhead; here those become writes of a few pixels each.
//
// The section starts as the background of the bars rectangle (what layout left there, key
// columns and grid lines). Each slot remembers the highest row its bar or peak covered, so a
// tick puts back only what the previous one painted over.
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
    ~BarsFrame() { reset(); }

    // A blank section of width x height; false (and nothing kept) when it cannot be made.
    bool create(HDC like, int width, int height);
    void reset();

    HDC dc() const { return surface_.dc(); }
    explicit operator bool() const { return bool(surface_); }

    // Takes what has been drawn into the section so far as the background, and `slots` bar
    // columns, none of them painted.
    void keep_background(int slots);
    // The pixels of the bar image (empty when there is none), for copies by row.
    void take_image(HDC image, int width, int height);
    bool has_image() const { return !image_.empty(); }

    // The slot's bar columns [x, x + width) back to the background from the highest row the
    // last tick painted down to row `until` (exclusive); `until` becomes the slot's highest.
    void restore(int slot, int x, int width, int until);
    // Marks row `row` of the slot as painted (a peak above its bar).
    void painted(int slot, int row) {
        if (row < painted_top_[size_t(slot)]) painted_top_[size_t(slot)] = row;
    }

    void fill(int x, int y, int width, int height, COLORREF colour);
    // Rows [from, from + count) of the bar image to (x, y), `width` pixels of each.
    void copy_image_rows(int x, int y, int width, int from, int count);

private:
    uint32_t* bits() const { return static_cast<uint32_t*>(surface_.bits()); }
    uint32_t* row(int y) const { return bits() + size_t(y) * size_t(surface_.width()); }

    Surface surface_;
    std::vector<uint32_t> background_;
    std::vector<uint32_t> image_;
    int image_width_ = 0, image_height_ = 0;
    std::vector<int> painted_top_;
};

}  // namespace quenby
