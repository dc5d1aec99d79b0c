#pragma once
// The rules of the dialogs that need no window: kept apart so they are tested natively.
#include <cstdint>
#include <string_view>

namespace kestrova {

struct ScreenRect {
    long left, top, right, bottom;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Moves `rect` onto `screen` without changing its size: left edge first, then the right edge
// (so a rectangle wider than the screen ends on its right border), then top, then bottom.
// Answers whether anything moved.
bool clamp_rect_to(ScreenRect& rect, const ScreenRect& screen);

// The value of a field that accepts digits only: text that is empty, holds anything but
// decimal digits or does not fit the field's width counts as 0.
uint32_t parse_unsigned32(std::string_view text);
uint64_t parse_unsigned64(std::string_view text);

}  // namespace kestrova
