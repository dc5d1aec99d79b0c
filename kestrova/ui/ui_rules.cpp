/*
 * Two window-free helpers: clamp_rect_to slides a rectangle back inside a screen area by moving
 * whole edges, and the digit parsers share one routine that checks overflow against the width the
 * caller asks for.
 */
#include "kestrova/ui/ui_rules.h"

namespace kestrova {

bool clamp_rect_to(ScreenRect& rect, const ScreenRect& screen) {
    const ScreenRect before = rect;
    auto shift_x = [&](long dx) { rect.left += dx, rect.right += dx; };
    auto shift_y = [&](long dy) { rect.top += dy, rect.bottom += dy; };
    if (rect.left < screen.left) shift_x(screen.left - rect.left);
    if (rect.right > screen.right) shift_x(screen.right - rect.right);
    if (rect.top < screen.top) shift_y(screen.top - rect.top);
    if (rect.bottom > screen.bottom) shift_y(screen.bottom - rect.bottom);
    return !(rect == before);
}

namespace {

uint64_t parse_unsigned(std::string_view text, uint64_t max) {
    if (text.empty()) return 0;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        const uint64_t digit = uint64_t(c - '0');
        // The sum value*10+digit exceeds max exactly when value > (max-digit)/10, so the test
        // never overflows. For UINT32_MAX, digit 6 gives a limit of 429496728, and "4294967296"
        // yields 0 instead of wrapping.
        if (value > (max - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

uint32_t parse_unsigned32(std::string_view text) { return uint32_t(parse_unsigned(text, UINT32_MAX)); }

uint64_t parse_unsigned64(std::string_view text) { return parse_unsigned(text, UINT64_MAX); }

}  // namespace kestrova
